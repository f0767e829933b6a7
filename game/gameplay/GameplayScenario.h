// GameplayScenario: what a level is played with — the gun it is meant for and its
// per-gun spray-channel table. A plain record the scene fills in.
#pragma once

#include "game/economy/InventoryType.h"
#include "game/washing/SprayChannels.h"

struct GameplayScenario {
    InventoryType GunType = InventoryType::WideAngle_Gun1;
    SprayChannels SprayChannel;
};
