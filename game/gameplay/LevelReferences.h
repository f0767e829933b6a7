// LevelReferences: the scene's washed vehicle and where it goes once clean; a scene
// event calls SetVehiclePos. Execution order -2001.
//
// Contract:
// - Instance(): the first LevelReferences created while none is live.
// - SetVehiclePos(): WashableVan takes NewPosAfterClean's world position and rotation,
//   and physics sees it at once (transform sync). Missing references do nothing.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Transform.h"

class LevelReferences : public rw::Behaviour {
public:
    static LevelReferences* Instance();

    rw::Ref<rw::Transform> WashableVan;
    rw::Ref<rw::Transform> NewPosAfterClean;

    void SetVehiclePos();

    int ExecutionOrder() const override { return -2001; }
    void Awake() override;
};
