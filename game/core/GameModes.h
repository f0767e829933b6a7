// The game modes. Names go out in analytics events and the mode-choice log, so
// they are spelt exactly as the game has always sent them.
//
// Numbers are stored in save records and used as indices, so names and numbers are
// both fixed. ToString gives the value's name ("" for a number outside the table);
// ParseGameModes is the inverse (std::nullopt for an unknown name; case-sensitive).
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

enum class GameModes : int32_t {
    Career = 0,
    Challenge = 1,
    Steam = 2,
    Laser = 3,
    Travel = 4,
};

inline constexpr const char* kGameModesNames[] = {
    "Career",
    "Challenge",
    "Steam",
    "Laser",
    "Travel",
};
inline constexpr int32_t kGameModesCount = static_cast<int32_t>(std::size(kGameModesNames));

inline constexpr const char* ToString(GameModes value) {
    const auto i = static_cast<int32_t>(value);
    return i >= 0 && i < kGameModesCount ? kGameModesNames[i] : "";
}

inline constexpr std::optional<GameModes> ParseGameModes(std::string_view name) {
    for (int32_t i = 0; i < kGameModesCount; ++i)
        if (name == kGameModesNames[i]) return static_cast<GameModes>(i);
    return std::nullopt;
}
