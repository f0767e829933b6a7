// Reading of the advertising configuration asset.
#include "game/ads/AdsConfig.h"

#include <cctype>
#include <filesystem>
#include <set>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/UntrustedInput.h"
#include "game/ads/AdsRuntimeState.h"

namespace {

// A configuration file is a few hundred bytes; anything near this is not one.
constexpr std::size_t kMaxFileBytes = 256 * 1024;

bool IsHex32(const std::string& s) {
    if (s.size() != 32) return false;
    for (unsigned char c : s)
        if (!std::isxdigit(c)) return false;
    return true;
}

// Several components read the asset at start-up: each thing wrong with it is said
// once per runtime, not once per reader.
std::set<std::string>& Said() {
    static std::set<std::string> said;
    return said;
}

void WarnOnce(const std::string& text) {
    if (Said().insert(text).second) rw::Log::Warning(text);
}

// Why the asset file must not be handed to the resource loader (which reads whatever
// is there and builds the whole tree), or empty when it may. No file is fine: a
// registered asset or nothing is what the loader then finds.
std::string RefuseFile() {
    const std::filesystem::path file = rw::Resources::FindAsset(std::string(AdsConfig::ResourcePath) + ".json");
    if (file.empty()) return {};
    const rw::untrusted::FileRead read = rw::untrusted::ReadRegularFile(file, kMaxFileBytes);
    const std::string where = rw::untrusted::PathForLog(file);
    switch (read.status) {
        case rw::untrusted::FileStatus::Ok: break;
        case rw::untrusted::FileStatus::Missing: return {};
        case rw::untrusted::FileStatus::NotRegular: return where + " is " + read.what + ", not a file";
        case rw::untrusted::FileStatus::TooLarge:
            return where + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        case rw::untrusted::FileStatus::IoError: return where + " could not be read (" + read.what + ")";
    }
    if (!rw::untrusted::JsonDepthWithin(read.text))
        return where + " nests deeper than " + std::to_string(rw::untrusted::kMaxJsonDepth) + " levels";
    return {};
}

} // namespace

void AdsConfig::ResetRuntimeState() { Said().clear(); }

AdsConfig AdsConfig::Load() {
    AdsRuntimeState::Scope();
    AdsConfig config;
    // The file is one anyone can edit: one that nests past the shared limit, or is a
    // pipe or a device, is refused whole before anything reads or parses it.
    if (const std::string why = RefuseFile(); !why.empty()) {
        WarnOnce("AdsConfig: " + why + "; it is refused, ad units stay empty and no ads are requested");
        return config;
    }
    auto asset = rw::Resources::Load<rw::JsonAsset>(ResourcePath);
    if (!asset || !asset->json().is_object()) {
        WarnOnce(std::string("AdsConfig: \"") + ResourcePath +
                 "\" is missing or not a JSON object; ad units stay empty and no ads are requested");
        return config;
    }
    // An asset registered in code is held to the same limit.
    if (!rw::untrusted::JsonDepthWithin(asset->text())) {
        WarnOnce(std::string("AdsConfig: \"") + ResourcePath + "\" nests deeper than " +
                 std::to_string(rw::untrusted::kMaxJsonDepth) +
                 " levels; it is refused, ad units stay empty and no ads are requested");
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
            WarnOnce(std::string("AdsConfig: \"") + m.name + "\" is missing or not a string in \"" +
                     ResourcePath + "\"; it stays empty");
            continue;
        }
        config.*m.field = it->get<std::string>();
    }
    if (!config.TestDeviceHashedId.empty() && !IsHex32(config.TestDeviceHashedId)) {
        WarnOnce("AdsConfig: \"TestDeviceHashedId\" must be 32 hexadecimal digits; it is not used");
        config.TestDeviceHashedId.clear();
    }
    config.loaded = true;
    return config;
}
