// Scene registry of the shipped game. Today it holds the empty start scene the
// headless runtime steps; the game's own scenes join it as they are built.
#include "content/Scenes.h"

#include "content/AdsLab.h"
#include "content/Sandbox.h"
#include "content/WashYard.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace content {

void RegisterScenes() {
    rw::SceneManager::Register("Empty", [](rw::Scene) { rw::GameObject::Create("Main Camera"); });
    // Development scenes: registered by name after the game's own.
    rw::SceneManager::Register("Sandbox", BuildSandbox);
    rw::SceneManager::Register("AdsLab", BuildAdsLab);
    rw::SceneManager::Register("WashYard", BuildWashYard);
    RegisterAdsPrefabs();
}

} // namespace content
