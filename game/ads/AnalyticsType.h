// Custom analytics event kinds; the enumerator's name is the event name sent.
#pragma once

#include <cstdint>

enum class AnalyticsType : int32_t {
    Extras = 0,
    GameData = 1,
};

inline const char* ToString(AnalyticsType type) {
    switch (type) {
        case AnalyticsType::Extras: return "Extras";
        case AnalyticsType::GameData: return "GameData";
    }
    return "Unknown";
}
