// WM_Events: the washer's two shake hooks. Scenes hang their own listeners on them
// (rumble, camera kick, a hand pose); either may stay empty.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Callback.h"

class WM_Events : public rw::Behaviour {
public:
    rw::Callback<> OnShakeStart;
    rw::Callback<> OnShakeStop;
};
