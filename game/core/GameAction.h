// Level progression actions reported to analytics; the name is the event's last
// element.
//
// Numbers are stored in save records and used as indices, so names and numbers are
// both fixed. ToString gives the value's name ("" for a number outside the table);
// ParseGameAction is the inverse (std::nullopt for an unknown name; case-sensitive).
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

enum class GameAction : int32_t {
    Start = 0,
    Complete = 1,
    Fail = 2,
};

inline constexpr const char* kGameActionNames[] = {
    "Start",
    "Complete",
    "Fail",
};
inline constexpr int32_t kGameActionCount = static_cast<int32_t>(std::size(kGameActionNames));

inline constexpr const char* ToString(GameAction value) {
    const auto i = static_cast<int32_t>(value);
    return i >= 0 && i < kGameActionCount ? kGameActionNames[i] : "";
}

inline constexpr std::optional<GameAction> ParseGameAction(std::string_view name) {
    for (int32_t i = 0; i < kGameActionCount; ++i)
        if (name == kGameActionNames[i]) return static_cast<GameAction>(i);
    return std::nullopt;
}
