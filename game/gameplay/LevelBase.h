// LevelBase: a level object's script. The gameplay controller picks one level object
// per run and drives it through scene load (build the objective from the adapter's
// list), player activation (the remaining-dirt preview) and paint activation
// (counting, the readout, the water). Subclasses decide what completion does.
//
// Usage (content):
//   auto* level = taskGo->AddComponent<Level3Handler>();   // adds a LevelAdapter too
//   level->PlayerPos = start->transform();
//   level->GameplayScenarios[0].GunType = InventoryType::MediumAngle_Gun2;
//
// Contract:
// - Awake adds a LevelAdapter to the object when it has none. A level object built
//   inactive wakes only when it is chosen, after OnSceneLoad has used the adapter:
//   such a builder adds the LevelAdapter itself (OnSceneLoad adds an empty one when
//   there is none).
// - GameplayScenarios has 2 entries when created; CurrentScenario() is the first.
//   An empty list is a scene fault: CurrentScenario() then returns a default
//   scenario and logs one error naming the object.
// - OnSceneLoad(): adapter Initialize(), a new objective, its m_WashingObjects =
//   adapter GetOnlyCleanables().
// - OnPlayerActivate(): the controller's preview gets the objective's objects and
//   Preview(1, 1).
// - OnPaintKit_Activation(): adds "UIManager LevelCompleted = true" to OnComplete,
//   hands the objective to the readout (mainObjective, isInitialized), ForceToSpray on
//   the selected gun, then alphaCounter Activate() of each object in order.
#pragma once

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "game/gameplay/GameplayScenario.h"
#include "game/gameplay/LevelAdapter.h"
#include "game/washing/Paint3D_OurMainObjective.h"

class LevelBase : public rw::Behaviour {
public:
    rw::Ref<rw::Transform> PlayerPos;
    std::vector<GameplayScenario> GameplayScenarios = std::vector<GameplayScenario>(2);
    // Replaced at scene load; shared so routines and callbacks can hold it safely.
    std::shared_ptr<Paint3D_OurMainObjective> m_LevelObjective = std::make_shared<Paint3D_OurMainObjective>();

    virtual void OnSceneLoad();
    virtual void OnPlayerActivate();
    void OnPaintKit_Activation();

    const GameplayScenario& CurrentScenario() const;

    void Awake() override;

private:
    mutable bool m_warnedNoScenario = false;
};
