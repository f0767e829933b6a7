// Small shared conversions: percentages and ratios. (Stored records read their JSON
// members through StoredJsonReader, game/core/StoredJson.h.)
//
// Usage:
//   float pct = ExtensionMethods::ToPercentage(0.35f);     // 35
//   float ratio = ExtensionMethods::ToRatio(35.0f);        // 0.35
#pragma once

class ExtensionMethods {
public:
    ExtensionMethods() = delete;

    static float ToPercentage(float value);
    static float ToRatio(float value);
};
