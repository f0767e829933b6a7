// The ad formats the advertising stack knows. Their names are what analytics sees
// ("Placements" events, revenue reports), so they are spelled exactly as the enum.
#pragma once

#include <cstdint>

enum class AdFormat : int32_t {
    Banner = 0,
    MREC = 1,
    Interstitial = 2,
    Rewarded = 3,
    AppOpen = 4,
    NativeAd = 5,
    RewardedInt = 6,  // an interstitial shown in place of a rewarded video
};

// "Banner", "MREC", ... ; an unknown value gives "Unknown".
inline const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "Banner";
        case AdFormat::MREC: return "MREC";
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded";
        case AdFormat::AppOpen: return "AppOpen";
        case AdFormat::NativeAd: return "NativeAd";
        case AdFormat::RewardedInt: return "RewardedInt";
    }
    return "Unknown";
}
