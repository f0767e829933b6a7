// Scene registry of the shipped game. Build indices are the AllScenes numbers (saves,
// SceneHandler's reloads and the game's own lookups use them); a game scene without
// content yet keeps its index reserved. The development scenes come after them.
#include "content/Scenes.h"

#include <string>

#include "content/AdsLab.h"
#include "content/CareerPlaces.h"
#include "content/ChallengePlaces.h"
#include "content/GameCanvas.h"
#include "content/GameplayScenes.h"
#include "content/Sandbox.h"
#include "content/WashYard.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "game/core/AllScenes.h"

namespace content {

void RegisterScenes() {
    // The game's scenes first, at their AllScenes numbers. Their builders join here
    // (Register under ToString(AllScenes::X)) as their content is made.
    for (int32_t i = 0; i < kAllScenesCount; ++i) {
        const int index = rw::SceneManager::Reserve(kAllScenesNames[i]);
        if (index != i)
            rw::Log::Error(std::string("Scene '") + kAllScenesNames[i] + "' got build index " + std::to_string(index) +
                           " instead of " + std::to_string(i) +
                           ": register other scenes after content::RegisterScenes");
    }
    rw::SceneManager::Register(ToString(AllScenes::GameCanvas), BuildGameCanvas);
    RegisterGameplayScenes();
    // Development scenes.
    rw::SceneManager::Register("Sandbox", BuildSandbox);
    rw::SceneManager::Register("WashYard", BuildWashYard);
    rw::SceneManager::Register("AdsLab", BuildAdsLab);
    rw::SceneManager::Register("Empty", [](rw::Scene) { rw::GameObject::Create("Main Camera"); });
    rw::SceneManager::Register("CanvasLab", BuildCanvasLab);
    rw::SceneManager::Register("Place_Driveway", BuildDrivewayPreview);
    rw::SceneManager::Register("Place_BackYard", BuildBackYardPreview);
    rw::SceneManager::Register("Place_ShopFront", BuildShopFrontPreview);
    rw::SceneManager::Register("Place_BusDepot", BuildBusDepotPreview);
    rw::SceneManager::Register("Place_HouseFront", BuildHouseFrontPreview);
    rw::SceneManager::Register("Place_Jetty", BuildJettyPreview);
    RegisterAdsPrefabs();
}

} // namespace content
