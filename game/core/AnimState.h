// Pose states of the washer gun model.
//
// Numbers are stored in save records and used as indices, so names and numbers are
// both fixed. ToString gives the value's name ("" for a number outside the table);
// ParseAnimState is the inverse (std::nullopt for an unknown name; case-sensitive).
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

enum class AnimState : int32_t {
    Default = 0,
    Shake = 1,
    Hold = 2,
};

inline constexpr const char* kAnimStateNames[] = {
    "Default",
    "Shake",
    "Hold",
};
inline constexpr int32_t kAnimStateCount = static_cast<int32_t>(std::size(kAnimStateNames));

inline constexpr const char* ToString(AnimState value) {
    const auto i = static_cast<int32_t>(value);
    return i >= 0 && i < kAnimStateCount ? kAnimStateNames[i] : "";
}

inline constexpr std::optional<AnimState> ParseAnimState(std::string_view name) {
    for (int32_t i = 0; i < kAnimStateCount; ++i)
        if (name == kAnimStateNames[i]) return static_cast<AnimState>(i);
    return std::nullopt;
}
