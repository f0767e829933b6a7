// Small shared conversions: percentages and ratios, and the typed member reads every
// stored record uses when it takes its values from JSON.
//
// Usage:
//   float pct = ExtensionMethods::ToPercentage(0.35f);     // 35
//   if (auto v = ExtensionMethods::ReadInt32(json, "Price")) Price = *v;
//
// Contract: the readers give std::nullopt when the member is absent, when `object` is
// not an object, or when the value has the wrong JSON type (a string or bool for an
// int, a float for an int, an integer outside int32, a number for a bool). Records
// treat that as "absent" and keep their defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

class ExtensionMethods {
public:
    ExtensionMethods() = delete;

    static float ToPercentage(float value);
    static float ToRatio(float value);

    static std::optional<int32_t> ReadInt32(const nlohmann::ordered_json& object, std::string_view member);
    static std::optional<bool> ReadBool(const nlohmann::ordered_json& object, std::string_view member);
    // The member when it is an array whose every element is an object, else nullptr
    // (one bad element makes the whole array unusable).
    static const nlohmann::ordered_json* ReadObjectArray(const nlohmann::ordered_json& object,
                                                         std::string_view member);
};
