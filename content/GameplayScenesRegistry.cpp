// The six gameplay scenes under their AllScenes names.
#include "content/CareerPlaces.h"
#include "content/ChallengePlaces.h"
#include "content/GameplayScenes.h"
#include "engine/SceneManager.h"
#include "game/core/AllScenes.h"

namespace content {

// Ties each gameplay scene name to a place builder and a level number. Registering builds nothing:
// the place is made when the scene's callback runs, and then goes straight to BuildGameplayScene.
void RegisterGameplayScenes() {
    struct Entry {
        AllScenes scene;
        Place (*build)();
        bool career;
        int level;
    };
    static const Entry kEntries[] = {
        {AllScenes::GamePlay_Career_1, &BuildDrivewayPlace, true, 1},
        {AllScenes::GamePlay_Career_2, &BuildBackYardPlace, true, 2},
        {AllScenes::GamePlay_Career_3, &BuildShopFrontPlace, true, 3},
        {AllScenes::GamePlay_Challenge_1, &BuildBusDepotPlace, false, 1},
        {AllScenes::GamePlay_Challenge_2, &BuildHouseFrontPlace, false, 2},
        {AllScenes::GamePlay_Challenge_3, &BuildJettyPlace, false, 3},
    };
    for (const Entry& e : kEntries) {
        const char* name = ToString(e.scene);
        // The entry and name are captured by value, so the callback does not depend on the loop's
        // variables. The place is built as an argument, hence before BuildGameplayScene opens its
        // wake batch.
        rw::SceneManager::Register(name, [e, name](rw::Scene) { BuildGameplayScene(name, e.build(), e.career, e.level); });
    }
}

} // namespace content
