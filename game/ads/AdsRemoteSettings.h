// The remotely tunable settings of the advertising stack: one plain record, stored as
// JSON under "RemoteValues" and served by remote configuration under "AdsSettings".
//
// Usage:
//   std::string text = settings.ToJson();      // {"ShowInternetPopup":true,...}
//   std::string why;
//   if (auto s = AdsRemoteSettings::FromJson(remoteText, &why)) AdsManager::RemoteSettings(*s);
//
// Contract:
// - ToJson writes the nine members in declaration order, compact.
// - FromJson reads a JSON object over the defaults: absent members keep their default,
//   unknown members are ignored. Anything else refuses the whole text (nothing is
//   half-applied): text that is not JSON or not an object, JSON nested deeper than
//   rw::untrusted::kMaxJsonDepth anywhere in it, a member of the wrong JSON
//   type (a number or string for a bool; a float, bool or string for the delay; an
//   integer outside int32), a negative delay, or a text over kMaxTextBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class AdsRemoteSettings {
public:
    bool ShowInternetPopup = true;
    bool ShowMaxOn2GBDevices = true;
    bool ShowMaxOnCheapDevices = false;
    bool RaiseEventsOnMainThread = true;
    bool UseConsentTimeout = true;
    bool PauseUntilFormAppears = false;
    bool ShowInGameAd = false;
    bool OptimizeOnLowMemory = true;
    int32_t NextInterstitialDelay = 10;

    static constexpr std::size_t kMaxTextBytes = 64 * 1024;

    std::string ToJson() const;
    static std::optional<AdsRemoteSettings> FromJson(std::string_view text, std::string* error = nullptr);

    bool operator==(const AdsRemoteSettings&) const = default;
};
