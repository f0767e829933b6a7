// The arithmetic both per-object counters (Paint3D_AlphaChannelCounter and
// NewAlphaCounter) share: from the dirt captured at activation and the dirt counted
// now to a remaining ratio, a percent of the target and the pixels cleaned toward it.
//
// Contract: no result is ever NaN or infinite. A target of 0 or below counts as
// reached (percent of target 100) and asks for no pixels; a capture of 0 pixels
// means nothing is known yet (ratio 1).
#pragma once

#include <algorithm>

namespace CounterMath {

struct Totals {
    float TotalPixels = 0.0f;
    float desiredTotalPixels = 0.0f;
    float desiredPercentage = 0.0f;
};

inline Totals Capture(int totalAlpha, float targetPercentage) {
    Totals t;
    t.TotalPixels = static_cast<float>(totalAlpha);
    t.desiredTotalPixels = targetPercentage / 100.0f * t.TotalPixels;
    // A target of 0 would make this infinite; AlphaPercentage treats it as reached.
    t.desiredPercentage = targetPercentage > 0.0f ? 100.0f / targetPercentage * 100.0f : 0.0f;
    return t;
}

inline float AlphaRatio(int countA, float totalPixels) {
    if (totalPixels <= 0.0f) return 1.0f;
    return std::clamp(static_cast<float>(countA) / totalPixels, 0.0f, 1.0f);
}

// Percent of the target reached, 0..100.
inline float AlphaPercentage(float desiredPercentage, float alphaRatio, float targetPercentage, bool activated) {
    if (activated && targetPercentage <= 0.0f) return 100.0f;
    return std::clamp(desiredPercentage - desiredPercentage * alphaRatio, 0.0f, 100.0f);
}

// Pixels cleaned toward the target, 0..desiredTotalPixels.
inline float PixelsCount(float desiredTotalPixels, float totalPixels, int countA) {
    if (desiredTotalPixels <= 0.0f) return 0.0f;
    const float cleaned = totalPixels - static_cast<float>(countA);
    return desiredTotalPixels * std::clamp(cleaned / desiredTotalPixels, 0.0f, 1.0f);
}

// Whether the pixels cleaned reach what the target asks for: the very test that makes
// PixelsCount saturate, so "this object is done" and "the level counts it in full"
// always agree.
inline bool Reached(float desiredTotalPixels, float totalPixels, int countA) {
    if (desiredTotalPixels <= 0.0f) return true;
    return PixelsCount(desiredTotalPixels, totalPixels, countA) >= desiredTotalPixels;
}

} // namespace CounterMath
