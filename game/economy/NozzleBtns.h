// NozzleBtns: one nozzle button of the in-game switch and the highlight it shows
// while it is the chosen one.
#pragma once

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"

struct NozzleBtns {
    rw::Ref<rw::Button> nozzleBtn;
    rw::Ref<rw::GameObject> selectedBtn;
};
