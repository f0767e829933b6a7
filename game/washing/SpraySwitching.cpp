// SpraySwitching: the gun registry singleton.
#include "game/washing/SpraySwitching.h"

#include "game/core/RuntimeScope.h"
#include "game/economy/GunSwitch_InGame.h"
#include "game/washing/WM_Spray.h"

namespace {
// Awake claims this slot, so look the registry up only after it has woken.
RuntimeInstance<SpraySwitching> s_instance;
} // namespace

SpraySwitching* SpraySwitching::Instance() { return s_instance.Get(); }

void SpraySwitching::Awake() {
    if (!s_instance.Claim(this)) return;
}

WM_Spray* SpraySwitching::SelectedGun() const {
    GunSwitch_InGame* gunSwitch = GunSwitch_InGame::Instance();
    if (!gunSwitch) return nullptr;
    const int index = gunSwitch->selectedGun;
    // Checking for a negative index first matters, because the cast to size_t below would turn -1
    // into a huge index. With three guns, -1 and 3 both give null.
    if (index < 0 || index >= static_cast<int>(SprayGuns.size())) return nullptr;
    return SprayGuns[static_cast<size_t>(index)].Get();
}

void SpraySwitching::TurnOffAllGuns() {
    if (WM_Spray* gun = SelectedGun()) gun->StopSpraying();
}
