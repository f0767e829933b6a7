// What a level wants done with a washable object.
//
// Numbers are stored in save records and used as indices, so names and numbers are
// both fixed. ToString gives the value's name ("" for a number outside the table);
// ParseWashableStatus is the inverse (std::nullopt for an unknown name; case-sensitive).
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

enum class WashableStatus : int32_t {
    IsClean = 0,
    RemainsDirty = 1,
    NeedsToBeWashed = 2,
};

inline constexpr const char* kWashableStatusNames[] = {
    "IsClean",
    "RemainsDirty",
    "NeedsToBeWashed",
};
inline constexpr int32_t kWashableStatusCount = static_cast<int32_t>(std::size(kWashableStatusNames));

inline constexpr const char* ToString(WashableStatus value) {
    const auto i = static_cast<int32_t>(value);
    return i >= 0 && i < kWashableStatusCount ? kWashableStatusNames[i] : "";
}

inline constexpr std::optional<WashableStatus> ParseWashableStatus(std::string_view name) {
    for (int32_t i = 0; i < kWashableStatusCount; ++i)
        if (name == kWashableStatusNames[i]) return static_cast<WashableStatus>(i);
    return std::nullopt;
}
