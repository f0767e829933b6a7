// The six gameplay scenes: each turns a place (content/Place.h) into a playable level
// scene — the sun, the gameplay controller with the remaining-dirt preview, the player
// template with the five washer guns and a confetti burst, one level object per task
// (numbered level handler, adapter list, start point, scenario with the task's gun),
// and the vehicle mover where the place has one. The in-game interface (GameCanvas) is
// loaded over it by the controller.
//
// Contract:
// - Career scene c (1..3), task k (0..4) carries Level(5(c-1)+k+1)Handler; challenge
//   scene c carries Level(c)Handler. Level objects are inactive (the controller
//   switches on the one it plays) and listed in task order.
// - Adapter list of task k: the objects task k washes NeedsToBeWashed, the ones an
//   earlier task washed IsClean, every other RemainsDirty.
// - PlayerPos of a task stands at its start (yaw on it) with a first child carrying
//   the camera's pitch.
// - A place whose tasks are missing or refer past its washables logs one error naming
//   the scene and the fix; a bad index is left out (never indexes past the list).
#pragma once

#include "content/Place.h"
#include "content/look/Environment.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"

class LevelBase;

namespace content {

void RegisterGameplayScenes();

// The light a gameplay scene is played in (career scene or challenge, 1..3; others
// clamp to the nearest).
look::Daylight DaylightOf(bool career, int levelNumber);

// Builds the gameplay scene for `place` (the builder of every gameplay scene uses it):
// the environment of DaylightOf (sky, sun, fog, ambient) first.
void BuildGameplayScene(const char* sceneName, Place place, bool career, int levelNumber);

// Moves the place's vehicle to its spot after cleaning: at once in a task after the
// one that washes it, and when that task's objective completes in that task.
class VehicleAfterClean : public rw::Behaviour {
public:
    std::vector<rw::Ref<LevelBase>> tasks;  // the scene's level objects in task order
    int moveAfterTask = -1;
    void Start() override;

private:
    bool m_hooked = false;
};

} // namespace content
