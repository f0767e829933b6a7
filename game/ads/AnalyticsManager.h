// Analytics reports of the game and its advertising: custom events with a nested JSON
// text, the "Placements" event of each shown ad, and ad revenue to event analytics,
// attribution and metrics.
//
// Usage:
//   AnalyticsManager::ReportCustomEvent(AnalyticsType::Extras, {"Consent", "Timeout", "12s"});
//       // metrics event "Extras" with {"Consent":{"Timeout":"12s"}}
//   AnalyticsManager::PlacementName = "GamePlay_Pause";    // set before each ad request
//   AnalyticsManager::ReportPlacementEvent(AdNetwork::Admob, AdFormat::Interstitial);
//       // "Placements" with {"Interstitial":"GamePlay_Pause"}
//
// Contract:
// - GetJsonFromParams: every element but the last opens an object keyed by it, the
//   last is a string value; a single element is just that string in quotes; no
//   elements give "". Elements are written as JSON strings (quotes, backslashes and
//   control characters escaped), so the text is always valid JSON.
// - ReportCustomEvent sends nothing for empty data.
// - ReportRevenue_Admob: revenue = micros / 1,000,000 in single precision, widened.
//   "ad_impression" goes to event analytics only once it has started
//   (EventAnalyticsSetup::hasInitialized). The metrics record carries the placement
//   name in lower case for Interstitial, Rewarded and RewardedInt only.
// - PlacementName is "none" until set; it returns to "none" with each new runtime.
// - Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/ads/AdFormat.h"
#include "game/ads/AdNetwork.h"
#include "game/ads/AnalyticsType.h"
#include "kits/services/AdMediationService.h"
#include "kits/services/AdNetworkTypes.h"
#include "kits/services/MetricsService.h"

class AnalyticsManager {
public:
    AnalyticsManager() = delete;

    inline static std::string stringBuilder;
    inline static std::string PlacementName = "none";

    static void ReportCustomEvent(AnalyticsType type, const std::vector<std::string>& data);
    static std::string GetJsonFromParams(const std::vector<std::string>& data);
    static bool IsNullOrEmpty(const std::vector<std::string>& data) { return data.empty(); }

    static void ReportPlacementEvent(AdNetwork network, AdFormat format);
    static void ReportRevenue_Admob(const std::optional<rw::services::AdValue>& value, AdFormat format,
                                    const std::string& adUnit);
    static void ReportRevenue_Applovin(const rw::services::MediationAdInfo& adInfo, AdFormat format);

    // The metrics ad type of a format: Banner, MREC, Interstitial (and RewardedInt),
    // Rewarded, Native; AppOpen and anything else: Other.
    static rw::services::MetricsAdType MetricsType(AdFormat format);

    // PlacementName back to "none" and the builder emptied (a new runtime).
    static void ResetRuntimeState();
};
