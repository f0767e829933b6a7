// The advertising stack's identifiers, kept in the configuration asset
// "Config/AdsConfig" (assets/Config/AdsConfig.json) rather than in code: the ad
// network's application id and ad units, the mediation key and ad units, the privacy
// policy address, the consent test-device hash, and the metrics and attribution keys.
//
// Usage:
//   AdsConfig config = AdsConfig::Load();
//   if (manager->BannerID.empty()) manager->BannerID = config.BannerID;
//
// Contract: Load reads the asset through rw::Resources each call (the resource cache
// keeps it), after checking its file without parsing it: a file that is not a
// regular file, is over 256 KiB, or nests deeper than rw::untrusted::kMaxJsonDepth
// (as does a registered asset's text) is refused whole. A refused, missing or
// unreadable asset gives every member empty; a member that is absent or not a string
// stays empty; a TestDeviceHashedId that is not 32 hexadecimal digits is dropped.
// Each such fault is warned once per runtime, however many components read it.
#pragma once

#include <string>

class AdsConfig {
public:
    static constexpr const char* ResourcePath = "Config/AdsConfig";

    std::string AppID;
    std::string BannerID, MrecID, InterstitialID, RewardedID, AppOpenID;
    std::string MediationSdkKey;
    std::string MaxBanner, MaxInterstitial, MaxRewarded;
    std::string PrivacyPolicy;
    std::string TestDeviceHashedId;
    std::string MetricsKey;
    std::string AttributionToken;
    bool loaded = false;

    static AdsConfig Load();
    // Forgets which faults were already warned about (the runtime shuts down).
    static void ResetRuntimeState();
};
