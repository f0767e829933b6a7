// RGBChannels: how strongly one washer gun's water writes each channel of a dirt mask
// (weights 0..1; 0 leaves that channel untouched by the gun).
#pragma once

#include "game/economy/InventoryType.h"

struct RGBChannels {
    InventoryType Type = InventoryType::WideAngle_Gun1;
    float R = 1.0f;
    float G = 1.0f;
    float B = 1.0f;
    float A = 0.0f;

    RGBChannels() = default;
    explicit RGBChannels(InventoryType type) : Type(type) {}
};
