// SpraySwitching: the registry of the player's washer guns, one WM_Spray per
// InventoryType in inventory order, and the way other parts find the gun in use.
//
// Usage:
//   if (WM_Spray* gun = SpraySwitching::Instance() ? SpraySwitching::Instance()->SelectedGun() : nullptr)
//       gun->StopSprayingForced();
//   SpraySwitching::Instance()->TurnOffAllGuns();
//
// Contract:
// - Instance(): the first SpraySwitching created; a later one takes its place only
//   once that one is destroyed. Forgotten when the runtime shuts down.
// - SelectedGun(): SprayGuns[GunSwitch_InGame::Instance()->selectedGun], or null when
//   there is no gun switch, the index is outside the list or the gun is gone.
// - TurnOffAllGuns() stops the selected gun's water (a normal stop) and does nothing
//   when there is no selected gun.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"

class WM_Spray;

class SpraySwitching : public rw::Behaviour {
public:
    static SpraySwitching* Instance();

    std::vector<rw::Ref<WM_Spray>> SprayGuns;

    WM_Spray* SelectedGun() const;
    void TurnOffAllGuns();

    void Awake() override;
};
