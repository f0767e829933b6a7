// Every scene of the game. A value's name is the scene's name: the loader is handed
// ToString(scene), and build indices follow this order.
//
// Numbers are stored in save records and used as indices, so names and numbers are
// both fixed. ToString gives the value's name ("" for a number outside the table);
// ParseAllScenes is the inverse (std::nullopt for an unknown name; case-sensitive).
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

enum class AllScenes : int32_t {
    Splash = 0,
    MainMenu = 1,
    GameCanvas = 2,
    GamePlay_Career_1 = 3,
    GamePlay_Career_2 = 4,
    GamePlay_Career_3 = 5,
    GamePlay_Challenge_1 = 6,
    GamePlay_Challenge_2 = 7,
    GamePlay_Challenge_3 = 8,
};

inline constexpr const char* kAllScenesNames[] = {
    "Splash",
    "MainMenu",
    "GameCanvas",
    "GamePlay_Career_1",
    "GamePlay_Career_2",
    "GamePlay_Career_3",
    "GamePlay_Challenge_1",
    "GamePlay_Challenge_2",
    "GamePlay_Challenge_3",
};
inline constexpr int32_t kAllScenesCount = static_cast<int32_t>(std::size(kAllScenesNames));

inline constexpr const char* ToString(AllScenes value) {
    const auto i = static_cast<int32_t>(value);
    return i >= 0 && i < kAllScenesCount ? kAllScenesNames[i] : "";
}

inline constexpr std::optional<AllScenes> ParseAllScenes(std::string_view name) {
    for (int32_t i = 0; i < kAllScenesCount; ++i)
        if (name == kAllScenesNames[i]) return static_cast<AllScenes>(i);
    return std::nullopt;
}
