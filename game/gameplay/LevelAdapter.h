// LevelAdapter: a level's list of washable objects with what each is in this level,
// applied once when the level's scene loads.
//
// Usage (content):
//   adapter->WashablesActivation = {{vanAct, WashableStatus::NeedsToBeWashed}, {wallAct, WashableStatus::IsClean}};
//
// Contract:
// - Initialize(): for each entry in order, copies Status into Washable.objStatus and
//   calls Washable.ActivateObject(). An entry whose Washable is gone is skipped.
// - GetOnlyCleanables(): the objToBeWashed of each NeedsToBeWashed entry, list order.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "game/washing/ActivationType.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"

class LevelAdapter : public rw::Behaviour {
public:
    std::vector<ActivationType> WashablesActivation;

    void Initialize();
    std::vector<rw::Ref<Paint3D_ObjectToBeWashed>> GetOnlyCleanables() const;
};
