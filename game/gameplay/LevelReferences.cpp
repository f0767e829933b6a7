// LevelReferences: moves the washed vehicle to its spot after cleaning.
#include "game/gameplay/LevelReferences.h"

#include "engine/Physics.h"
#include "game/core/RuntimeScope.h"

namespace {
// Holds the scene's single vehicle reference point and, when asked, moves the van to its clean
// spot, position and rotation together, then syncs physics so that colliders do not lag behind the
// visible move.
RuntimeInstance<LevelReferences> s_instance;
} // namespace

LevelReferences* LevelReferences::Instance() { return s_instance.Get(); }

void LevelReferences::Awake() {
    if (!s_instance.Claim(this)) return;
}

void LevelReferences::SetVehiclePos() {
    rw::Transform* van = WashableVan.Get();
    rw::Transform* spot = NewPosAfterClean.Get();
    if (!van || !spot) return;
    van->SetPositionAndRotation(spot->position(), spot->rotation());
    rw::Physics::SyncTransforms();
}
