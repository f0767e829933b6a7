// PlayerStamina: drain while running, refill otherwise, forbid running when empty.
#include "game/washing/PlayerStamina.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Time.h"

void PlayerStamina::Awake() {
    if (UseStamina) return;
    // Destruction waits for the end of the frame: disabled, it does not act before then.
    SetEnabled(false);
    rw::Object::Destroy(this);
}

void PlayerStamina::Start() {
    CurrentStamina = MaxStamina;
    firstPerson = GetComponent<rw::fps::FirstPersonController>();
}

float PlayerStamina::GetClampedValue() const {
    if (!(MaxStamina > 0.0f)) return 0.0f;  // an unset pool reads empty, never NaN
    return std::clamp(CurrentStamina / MaxStamina, 0.0f, 1.0f);
}

bool PlayerStamina::RunLetGo() const {
    if (rw::Input::GetKeyUp(rw::KeyCode::LeftShift)) return true;
    rw::fps::FirstPersonController* fp = firstPerson.Get();
    rw::fps::TouchButton* run = fp ? fp->runButton.Get() : nullptr;
    return run && run->WentUp();
}

void PlayerStamina::LateUpdate() {
    rw::fps::FirstPersonController* fp = firstPerson.Get();
    if (!fp) return;
    const float dt = rw::Time::deltaTime();

    if (fp->IsRunning()) {
        if (CurrentStamina >= 0.0f) CurrentStamina -= dt * DrainSpeed;
        else fp->SetWalking(true, false);
    } else if (RunLetGo() && CurrentStamina < MaxStamina) {
        fp->SetWalking(true, true);
    } else if (fp->canRun && CurrentStamina < MaxStamina) {
        CurrentStamina += dt * RefillSpeed;
    }
}
