// Place: what a gameplay scene's builder makes of a location before the game is wired
// in — the scenery, the washable objects, and for each task (level object) which of
// them are washed, where the player starts and which gun the task is meant for.
// content/GameplayScenes.cpp turns a Place into a playable scene (controller, player,
// level objects, adapters, guns); the place builders know nothing of that.
//
// Usage (a place builder, inside a scene builder):
//   Place p;
//   rw::GameObject* van = Props::Solid("Van", Props::VanBody(), Props::Grimy(...), {0, 0, 2});
//   p.washables.push_back(content::MakeWashable(van, {.name = "Van", .surface = "Metal", .target = 90}));
//   p.tasks.push_back({.wash = {0}, .start = {{0, 0.02f, -4}, 0.0f, 8.0f}, .gun = InventoryType::WideAngle_Gun1});
//
// Contract:
// - washables are every object of the place that ever carries dirt, in the order the
//   tasks refer to them; each was made by MakeWashable (so it carries the washing
//   components and a Paint3D_Activation) and is on no particular layer yet.
// - tasks are in task order. A washable listed in task k's wash is NeedsToBeWashed in
//   task k, IsClean in later tasks and RemainsDirty in earlier ones (a career place
//   fills up with clean things as the player works through it). An object that no task
//   washes stays RemainsDirty. Challenge places have one task.
// - start is where the player's feet stand, the yaw they face (degrees, 0 = +Z) and the
//   camera's pitch down (degrees); it must stand on ground with nothing in the way.
// - vehicle/vehicleAfter (optional) name a vehicle that moves once the task `moveAfterTask`
//   is complete (LevelReferences.SetVehiclePos).
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "game/economy/InventoryType.h"

class Paint3D_Activation;

namespace content {

struct PlaceStart {
    glm::vec3 feet{0.0f};
    float yaw = 0.0f;
    float pitch = 8.0f;
};

struct PlaceTask {
    std::vector<int> wash;  // indices into Place::washables
    PlaceStart start;
    InventoryType gun = InventoryType::WideAngle_Gun1;
};

struct Place {
    std::string name;  // for logs
    std::vector<Paint3D_Activation*> washables;
    std::vector<PlaceTask> tasks;
    glm::vec4 sky{0.58f, 0.76f, 0.93f, 1.0f};
    float farClip = 150.0f;
    rw::Transform* vehicle = nullptr;
    rw::Transform* vehicleAfter = nullptr;
    int moveAfterTask = -1;
};

// What a washable object is (content values).
struct WashableSpec {
    std::string name;             // shown in the stats panel
    std::string surface = "Metal";  // a WasherSurface name
    float target = 95.0f;         // TargetWashPercentage
    int maskWidth = 512;
    int maskHeight = 512;
    uint32_t seed = 1;            // grime pattern
    float coverage = 0.9f;        // share of the mask that starts dirty
};

// Gives `go` (which has a MeshRenderer with a Grimy material) its collider, the
// painting kit's paintable and mask, the counters, the washable object and a
// Paint3D_Activation. Everything washing-related starts disabled: the level's adapter
// switches on what the task needs.
Paint3D_Activation* MakeWashable(rw::GameObject* go, const WashableSpec& spec);

} // namespace content
