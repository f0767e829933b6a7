// JSON form of AdsRemoteSettings, read strictly: a bad remote value must never leave
// the stack with half of it applied.
#include "game/ads/AdsRemoteSettings.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/UntrustedInput.h"

namespace {

using Json = nlohmann::ordered_json;

struct BoolMember {
    const char* name;
    bool AdsRemoteSettings::*field;
};

constexpr BoolMember kBools[] = {
    {"ShowInternetPopup", &AdsRemoteSettings::ShowInternetPopup},
    {"ShowMaxOn2GBDevices", &AdsRemoteSettings::ShowMaxOn2GBDevices},
    {"ShowMaxOnCheapDevices", &AdsRemoteSettings::ShowMaxOnCheapDevices},
    {"RaiseEventsOnMainThread", &AdsRemoteSettings::RaiseEventsOnMainThread},
    {"UseConsentTimeout", &AdsRemoteSettings::UseConsentTimeout},
    {"PauseUntilFormAppears", &AdsRemoteSettings::PauseUntilFormAppears},
    {"ShowInGameAd", &AdsRemoteSettings::ShowInGameAd},
    {"OptimizeOnLowMemory", &AdsRemoteSettings::OptimizeOnLowMemory},
};

constexpr const char* kDelay = "NextInterstitialDelay";

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

} // namespace

std::string AdsRemoteSettings::ToJson() const {
    Json j = Json::object();
    for (const auto& m : kBools) j[m.name] = this->*m.field;
    j[kDelay] = NextInterstitialDelay;
    return j.dump();
}

std::optional<AdsRemoteSettings> AdsRemoteSettings::FromJson(std::string_view text, std::string* error) {
    if (text.size() > kMaxTextBytes) {
        Fail(error, "the text is " + std::to_string(text.size()) + " bytes, more than " +
                        std::to_string(kMaxTextBytes));
        return std::nullopt;
    }
    // Nesting past the shared limit is refused before parsing, even inside members
    // this record ignores: the text as a whole is not a settings record.
    std::string why;
    const Json j = rw::untrusted::ParseOrderedJson(text, &why);
    if (j.is_discarded()) {
        Fail(error, "the text is " + why);
        return std::nullopt;
    }
    if (!j.is_object()) {
        Fail(error, "the text is not a JSON object");
        return std::nullopt;
    }
    AdsRemoteSettings parsed;  // defaults for every absent member
    for (const auto& m : kBools) {
        auto it = j.find(m.name);
        if (it == j.end()) continue;
        if (!it->is_boolean()) {
            Fail(error, std::string("\"") + m.name + "\" must be true or false");
            return std::nullopt;
        }
        parsed.*m.field = it->get<bool>();
    }
    if (auto it = j.find(kDelay); it != j.end()) {
        // Only a JSON integer counts: 10.0, "10" and true are refused.
        if (!it->is_number_integer()) {
            Fail(error, std::string("\"") + kDelay + "\" must be a whole number of seconds");
            return std::nullopt;
        }
        const bool fits = it->is_number_unsigned()
                              ? it->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                              : it->get<int64_t>() >= 0 &&
                                    it->get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) {
            Fail(error, std::string("\"") + kDelay + "\" must be between 0 and 2147483647");
            return std::nullopt;
        }
        parsed.NextInterstitialDelay = static_cast<int32_t>(it->get<int64_t>());
    }
    return parsed;
}
