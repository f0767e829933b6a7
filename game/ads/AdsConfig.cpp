// Reading of the advertising configuration asset.
#include "game/ads/AdsConfig.h"

#include <cctype>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

bool IsHex32(const std::string& s) {
    if (s.size() != 32) return false;
    for (unsigned char c : s)
        if (!std::isxdigit(c)) return false;
    return true;
}

} // namespace

AdsConfig AdsConfig::Load() {
    AdsConfig config;
    auto asset = rw::Resources::Load<rw::JsonAsset>(ResourcePath);
    if (!asset || !asset->json().is_object()) {
        rw::Log::Warning(std::string("AdsConfig: \"") + ResourcePath +
                         "\" is missing or not a JSON object; ad units stay empty and no ads are requested");
        return config;
    }
    const auto& j = asset->json();
    struct Member {
        const char* name;
        std::string AdsConfig::*field;
    };
    static constexpr Member kMembers[] = {
        {"AppID", &AdsConfig::AppID},
        {"BannerID", &AdsConfig::BannerID},
        {"MrecID", &AdsConfig::MrecID},
        {"InterstitialID", &AdsConfig::InterstitialID},
        {"RewardedID", &AdsConfig::RewardedID},
        {"AppOpenID", &AdsConfig::AppOpenID},
        {"MediationSdkKey", &AdsConfig::MediationSdkKey},
        {"MaxBanner", &AdsConfig::MaxBanner},
        {"MaxInterstitial", &AdsConfig::MaxInterstitial},
        {"MaxRewarded", &AdsConfig::MaxRewarded},
        {"PrivacyPolicy", &AdsConfig::PrivacyPolicy},
        {"TestDeviceHashedId", &AdsConfig::TestDeviceHashedId},
        {"MetricsKey", &AdsConfig::MetricsKey},
        {"AttributionToken", &AdsConfig::AttributionToken},
    };
    for (const auto& m : kMembers) {
        auto it = j.find(m.name);
        if (it == j.end() || !it->is_string()) {
            rw::Log::Warning(std::string("AdsConfig: \"") + m.name + "\" is missing or not a string in \"" +
                             ResourcePath + "\"; it stays empty");
            continue;
        }
        config.*m.field = it->get<std::string>();
    }
    if (!config.TestDeviceHashedId.empty() && !IsHex32(config.TestDeviceHashedId)) {
        rw::Log::Warning("AdsConfig: \"TestDeviceHashedId\" must be 32 hexadecimal digits; it is not used");
        config.TestDeviceHashedId.clear();
    }
    config.loaded = true;
    return config;
}
