// The ad network stand-in: start-up, request configuration, app-state events and the
// published test ad units. Ads themselves are BannerView.h and FullScreenAd.h.
//
// Usage:
//   using namespace rw::services;
//   RequestConfiguration rc;
//   rc.tagForUnderAgeOfConsent = isForFamily ? TagForUnderAgeOfConsent::True : TagForUnderAgeOfConsent::False;
//   AdNetworkService::SetRequestConfiguration(rc);
//   AdNetworkService::SetRaiseAdEventsOnMainThread(true);
//   AdNetworkService::SetAppPauseOnFullScreenAd(true);
//   AdNetworkService::Initialize([](const InitializationStatus& s) { ... });
//   AdNetworkService::AppStateChanged().AddListener([](AppState s) { ... });
//
// Contract:
// - Initialize answers once, on the main thread, after the start latency (every
//   adapter Ready). A second Initialize while starting or started answers the same way
//   again (the completion runs once more) and does not restart anything. Until the
//   first answer every load fails with InvalidRequest.
// - Events are always delivered on the main thread (the game is single-threaded):
//   SetRaiseAdEventsOnMainThread(false) is recorded in the event log and otherwise
//   changes nothing. SetAppPauseOnFullScreenAd is recorded only.
// - AppStateChanged: Background when the game's window loses application focus
//   (Runtime::SendApplicationFocus(false), sent by the window backend when the window
//   is hidden or left), Foreground when it is given back. Delivered on the main thread
//   in the drain after the change. Focus changes made by the stand-ins' own ad panels
//   do not count (unless ServiceOptions::appStateFromAdPanels).
// - Listeners of AppStateChanged stay until removed; they are dropped when the runtime
//   shuts down.
// - An ad unit listed in TestAdUnits always fills (failure injection still applies);
//   its panels say "Test Ad".
#pragma once

#include <functional>
#include <string>

#include "engine/Callback.h"
#include "kits/services/AdNetworkTypes.h"
#include "kits/services/BannerView.h"
#include "kits/services/FullScreenAd.h"

namespace rw::services {

// The stand-in's published test ad units, one per format.
namespace TestAdUnits {
inline constexpr const char* kApplicationId = "rw-test-app~0000000000";
inline constexpr const char* kBanner = "rw-test/banner";
inline constexpr const char* kMediumRectangle = "rw-test/mrec";
inline constexpr const char* kInterstitial = "rw-test/interstitial";
inline constexpr const char* kRewarded = "rw-test/rewarded";
inline constexpr const char* kAppOpen = "rw-test/app-open";
bool IsTestUnit(const std::string& adUnitId);
} // namespace TestAdUnits

namespace AdNetworkService {
void SetApplicationId(std::string applicationId);
void SetRequestConfiguration(const RequestConfiguration& configuration);
RequestConfiguration GetRequestConfiguration();
void SetRaiseAdEventsOnMainThread(bool value);
void SetAppPauseOnFullScreenAd(bool value);
void Initialize(std::function<void(const InitializationStatus&)> completion);
bool IsInitialized();
bool IsInitializing();
rw::Callback<AppState>& AppStateChanged();
} // namespace AdNetworkService

} // namespace rw::services
