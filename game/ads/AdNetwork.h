// The ad sources the advertising stack can report about.
#pragma once

#include <cstdint>

enum class AdNetwork : int32_t {
    Admob = 0,
    Applovin = 1,
    ironSource = 2,
};
