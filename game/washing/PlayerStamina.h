// PlayerStamina: an optional limit on running. Beside the first-person controller, a
// pool drains while the player runs and refills otherwise; an empty pool makes the
// player walk and forbids running until the run key (or the run button) is let go.
//
// Usage:
//   auto* stamina = player->AddComponent<PlayerStamina>();   // in a wake batch:
//   stamina->UseStamina = true;                               // off, it removes itself
//   bar->fillAmount = stamina->GetClampedValue();
//
// Contract:
// - Awake: with UseStamina off the component disables and destroys itself (the player
//   runs without limit).
// - Start: CurrentStamina = MaxStamina; firstPerson = the controller on this object.
// - LateUpdate (game time), the first matching case only:
//   1. Running: CurrentStamina >= 0 drains by frame time * DrainSpeed, else the
//      controller walks and may not run (the pool may dip just below 0 first).
//   2. The run was let go this frame (Left Shift released, or the controller's run
//      button went up: the only release a touch screen has) and the pool is not full:
//      the controller walks and may run again.
//   3. Running allowed and the pool not full: it refills by frame time * RefillSpeed
//      (the last step may pass MaxStamina a little). An exhausted pool does not refill
//      until running is allowed again.
// - GetClampedValue() is CurrentStamina / MaxStamina in 0..1 (0 when MaxStamina <= 0).
#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "kits/fps/FirstPersonController.h"

class PlayerStamina : public rw::Behaviour {
public:
    bool UseStamina = false;
    float MaxStamina = 5.0f;
    float CurrentStamina = 0.0f;
    float RefillSpeed = 1.0f;
    float DrainSpeed = 1.0f;
    rw::Ref<rw::fps::FirstPersonController> firstPerson;

    float GetClampedValue() const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    bool RunLetGo() const;
};
