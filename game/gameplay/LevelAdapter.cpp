// LevelAdapter: applies the level's washable list when its scene loads.
#include "game/gameplay/LevelAdapter.h"

#include "engine/Physics.h"

#include "game/washing/Paint3D_Activation.h"

void LevelAdapter::Initialize() {
    for (ActivationType& entry : WashablesActivation) {
        Paint3D_Activation* washable = entry.Washable.Get();
        if (!washable) continue;
        washable->objStatus = entry.Status;
        washable->ActivateObject();
    }
    // The objects changed layers: physics takes that over now, not as a surprise later.
    rw::Physics::SyncTransforms();
}

std::vector<rw::Ref<Paint3D_ObjectToBeWashed>> LevelAdapter::GetOnlyCleanables() const {
    std::vector<rw::Ref<Paint3D_ObjectToBeWashed>> out;
    for (const ActivationType& entry : WashablesActivation)
        if (entry.Status == WashableStatus::NeedsToBeWashed && entry.Washable)
            out.push_back(entry.Washable->objToBeWashed);
    return out;
}
