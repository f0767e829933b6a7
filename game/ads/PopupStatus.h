// When the no-internet popup is looked after: never, by a once-a-second check, or on
// every change of the active scene.
#pragma once

#include <cstdint>

enum class PopupStatus : int32_t {
    NeverShow = 0,
    OnUpdateLoop = 1,
    OnSceneChange = 2,
};
