// GunsData: what the in-game gun switch knows of one gun: its button, where the
// selector circle points for it (degrees about the screen axis) and its icon.
#pragma once

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"

struct GunsData {
    rw::Ref<rw::Button> GunButton;
    float RotationVlaue = 0.0f;
    rw::Sprite GunPng;
};
