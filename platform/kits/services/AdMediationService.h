// The ad mediation stand-in: a service that starts with a key and a list of ad units,
// serves a self-refreshing adaptive banner, interstitials and rewarded videos, and
// names on every event the (stand-in) network that served the ad.
//
// Usage:
//   using namespace rw::services;
//   AdMediationService::SetSdkKey(key);
//   AdMediationService::SetTestDeviceAdvertisingIdentifiers({id});
//   AdMediationService::SetVerboseLogging(true);
//   AdMediationService::SetIsAgeRestrictedUser(false);
//   AdMediationService::SetHasUserConsent(true);
//   AdMediationService::SdkInitialized().AddListener([](const MediationSdkConfiguration& c) { ... });
//   AdMediationService::InitializeSdk({interstitialUnit, rewardedUnit, bannerUnit});
//
//   AdMediationService::CreateBanner(bannerUnit, MediationBannerPosition::BottomCenter);
//   AdMediationService::SetBannerExtraParameter(bannerUnit, "adaptive_banner", "true");
//   AdMediationService::SetBannerBackgroundColor(bannerUnit, {0, 0, 0, 1});
//   AdMediationService::StartBannerAutoRefresh(bannerUnit);
//   AdMediationService::Banner().Loaded.AddListener([](const std::string& unit, const MediationAdInfo& info) {...});
//
//   AdMediationService::Interstitial().Hidden.AddListener(...);
//   AdMediationService::LoadInterstitial(unit);
//   if (AdMediationService::IsInterstitialReady(unit)) AdMediationService::ShowInterstitial(unit, "GamePlay_Pause");
//
// Contract:
// - InitializeSdk answers through SdkInitialized once, on the main thread, after the
//   start latency; isSuccessfullyInitialized is false without an SDK key or with
//   MediationOptions::initFails, and then every load fails (Unspecified). Loads before
//   the answer fail with NotInitialized.
// - Loads answer after the format's latency: Loaded (with the serving network's name,
//   picked from MediationOptions::networks) or LoadFailed (NoFill, NoNetwork without
//   internet, or an injected failure). A load while one is loaded or loading for the
//   same unit does nothing.
// - Show of an unready unit, or while any full-screen ad is on screen, raises
//   DisplayFailed. A show: the full-screen panel appears and the game loses focus,
//   then Displayed and RevenuePaid (revenue in USD; placement = the show's placement);
//   closing (after the countdown) gives focus back and raises Hidden. Rewarded raises
//   ReceivedReward before Hidden, only when watched to the end ("Skip" grants
//   nothing). A shown ad is used up: IsReady is false until the next load answers.
// - The banner: CreateBanner makes it (hidden until ShowBanner) and loads at once;
//   auto refresh is on from creation (StopBannerAutoRefresh pauses it) and loads new
//   content every bannerRefreshSeconds of real time after the last answer, raising
//   Loaded or LoadFailed each time (a failure leaves the banner without content). Content that is on screen for the
//   first time raises RevenuePaid. HideBanner/ShowBanner flip visibility; DestroyBanner
//   removes it and cancels its loads. Calls on a unit with no banner are logged and
//   ignored.
// - SetIsAgeRestrictedUser / SetHasUserConsent act on later loads: without consent
//   revenue is halved (non-personalized), which the event log records.
// - Every event is raised on the main thread, in the drain after its cause.
#pragma once

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/Callback.h"

namespace rw::services {

enum class MediationBannerPosition {
    TopLeft, TopCenter, TopRight, Centered, CenterLeft, CenterRight, BottomLeft, BottomCenter, BottomRight,
};
const char* ToString(MediationBannerPosition position);

struct MediationAdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;            // "BANNER", "INTER", "REWARDED"
    std::string networkName;         // the network that served the ad
    std::string networkPlacement;
    std::string placement;           // given to Show, "" otherwise
    std::string creativeIdentifier;
    double revenue = 0.0;            // USD for this impression (RevenuePaid), else 0
    std::string revenuePrecision = "estimated";
};

enum class MediationErrorCode : int {
    Unspecified = -1,
    NoFill = 204,
    NoNetwork = -1009,
    NotInitialized = -5601,
    AdNotReady = -24,
    AnotherAdShowing = -23,
};

struct MediationErrorInfo {
    MediationErrorCode code = MediationErrorCode::Unspecified;
    std::string message;
    int Code() const { return static_cast<int>(code); }
};

struct MediationReward {
    std::string label = "coins";
    int amount = 1;
};

struct MediationSdkConfiguration {
    bool isSuccessfullyInitialized = false;
    std::string countryCode = "US";
};

// Events of one format. `adUnit` is the unit the event is about.
struct MediationFormatEvents {
    rw::Callback<const std::string&, const MediationAdInfo&> Loaded;
    rw::Callback<const std::string&, const MediationErrorInfo&> LoadFailed;
    rw::Callback<const std::string&, const MediationAdInfo&> Displayed;        // full-screen
    rw::Callback<const std::string&, const MediationErrorInfo&, const MediationAdInfo&> DisplayFailed;
    rw::Callback<const std::string&, const MediationAdInfo&> Hidden;           // full-screen
    rw::Callback<const std::string&, const MediationAdInfo&> Clicked;
    rw::Callback<const std::string&, const MediationAdInfo&> RevenuePaid;
    rw::Callback<const std::string&, const MediationReward&, const MediationAdInfo&> ReceivedReward;  // rewarded
};

namespace AdMediationService {
void SetSdkKey(std::string key);
void SetVerboseLogging(bool enabled);
void SetTestDeviceAdvertisingIdentifiers(std::vector<std::string> ids);  // only their count is recorded
void SetIsAgeRestrictedUser(bool value);
void SetHasUserConsent(bool value);
void InitializeSdk(std::vector<std::string> adUnitIds);
bool IsInitialized();   // answered and successful
rw::Callback<const MediationSdkConfiguration&>& SdkInitialized();

// Banner
void CreateBanner(const std::string& adUnit, MediationBannerPosition position);
void SetBannerBackgroundColor(const std::string& adUnit, glm::vec4 rgba);
void SetBannerWidth(const std::string& adUnit, float width);
void SetBannerExtraParameter(const std::string& adUnit, const std::string& key, const std::string& value);
void StartBannerAutoRefresh(const std::string& adUnit);
void StopBannerAutoRefresh(const std::string& adUnit);
void ShowBanner(const std::string& adUnit);
void HideBanner(const std::string& adUnit);
void DestroyBanner(const std::string& adUnit);
void UpdateBannerPosition(const std::string& adUnit, MediationBannerPosition position);
bool BannerExists(const std::string& adUnit);
bool IsBannerShowing(const std::string& adUnit);   // created, shown and loaded
MediationFormatEvents& Banner();

// Interstitial
void LoadInterstitial(const std::string& adUnit);
bool IsInterstitialReady(const std::string& adUnit);
void ShowInterstitial(const std::string& adUnit, const std::string& placement = "");
MediationFormatEvents& Interstitial();

// Rewarded
void LoadRewardedAd(const std::string& adUnit);
bool IsRewardedAdReady(const std::string& adUnit);
void ShowRewardedAd(const std::string& adUnit, const std::string& placement = "");
MediationFormatEvents& Rewarded();
} // namespace AdMediationService

} // namespace rw::services
