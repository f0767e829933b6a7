// The five washer guns, in inventory order (a gun's value is its index in the
// inventory).
//
// Numbers are stored in save records and used as indices, so names and numbers are
// both fixed. ToString gives the value's name ("" for a number outside the table);
// ParseInventoryType is the inverse (std::nullopt for an unknown name; case-sensitive).
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

enum class InventoryType : int32_t {
    WideAngle_Gun1 = 0,
    MediumAngle_Gun2 = 1,
    SmallAngle_Gun3 = 2,
    DirectBeam_Gun4 = 3,
    RotateBeam_Gun5 = 4,
};

inline constexpr const char* kInventoryTypeNames[] = {
    "WideAngle_Gun1",
    "MediumAngle_Gun2",
    "SmallAngle_Gun3",
    "DirectBeam_Gun4",
    "RotateBeam_Gun5",
};
inline constexpr int32_t kInventoryTypeCount = static_cast<int32_t>(std::size(kInventoryTypeNames));

inline constexpr const char* ToString(InventoryType value) {
    const auto i = static_cast<int32_t>(value);
    return i >= 0 && i < kInventoryTypeCount ? kInventoryTypeNames[i] : "";
}

inline constexpr std::optional<InventoryType> ParseInventoryType(std::string_view name) {
    for (int32_t i = 0; i < kInventoryTypeCount; ++i)
        if (name == kInventoryTypeNames[i]) return static_cast<InventoryType>(i);
    return std::nullopt;
}
