// Custom events, placement events and revenue reports.
#include "game/ads/AnalyticsManager.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "game/ads/AdsRuntimeState.h"
#include "game/ads/EventAnalyticsSetup.h"
#include "kits/services/AttributionService.h"
#include "kits/services/EventAnalyticsService.h"

namespace {

// A JSON string literal of `text`; invalid UTF-8 is replaced rather than thrown on.
std::string Quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Takes its own copy, so the caller's text keeps its case. Going through unsigned char matters:
// std::tolower on a negative char, as UTF-8 bytes can be, is undefined.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Formats whose revenue record names the current placement; for the rest, app-open included, the
// record's placement stays empty.
bool CarriesPlacement(AdFormat format) {
    return format == AdFormat::Interstitial || format == AdFormat::Rewarded || format == AdFormat::RewardedInt;
}

} // namespace

void AnalyticsManager::ReportCustomEvent(AnalyticsType type, const std::vector<std::string>& data) {
    // Comes before the early return and before stringBuilder is touched, so the shared statics are
    // already tied to the runtime's shutdown.
    AdsRuntimeState::Scope();
    if (IsNullOrEmpty(data)) return;
    rw::services::MetricsService::ReportCustomEvent(ToString(type), GetJsonFromParams(data));
}

// Nests the entries into one chain: each entry is the key of the next and the last is the
// innermost value. {"a", "b", "c"} gives {"a":{"b":"c"}}, a single entry gives the bare string
// "a", and an empty list gives empty text. The buffer is static and reused, but callers get a
// copy, so a later call can't change their text.
std::string AnalyticsManager::GetJsonFromParams(const std::vector<std::string>& data) {
    stringBuilder.clear();
    if (data.empty()) return stringBuilder;
    // Written as i + 1 < size rather than i < size - 1, so the unsigned arithmetic can't wrap.
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        stringBuilder += '{';
        stringBuilder += Quoted(data[i]);
        stringBuilder += ':';
    }
    stringBuilder += Quoted(data.back());
    // One closing brace for each one opened in the loop: three entries open two. The early return
    // on empty data keeps size() - 1 from wrapping.
    stringBuilder.append(data.size() - 1, '}');
    return stringBuilder;
}

// The network argument is unnamed and doesn't reach the event. Both key and value go through
// Quoted, so a quote or backslash in PlacementName still yields valid JSON.
void AnalyticsManager::ReportPlacementEvent(AdNetwork, AdFormat format) {
    AdsRuntimeState::Scope();
    const std::string text = "{" + Quoted(ToString(format)) + ":" + Quoted(PlacementName) + "}";
    rw::services::MetricsService::ReportCustomEvent("Placements", text);
}

// Rewarded interstitials count as interstitials, and app-open ads fall under Other.
rw::services::MetricsAdType AnalyticsManager::MetricsType(AdFormat format) {
    using rw::services::MetricsAdType;
    switch (format) {
        case AdFormat::Banner: return MetricsAdType::Banner;
        case AdFormat::MREC: return MetricsAdType::MREC;
        case AdFormat::Interstitial: return MetricsAdType::Interstitial;
        case AdFormat::Rewarded: return MetricsAdType::Rewarded;
        case AdFormat::AppOpen: return MetricsAdType::Other;
        case AdFormat::NativeAd: return MetricsAdType::Native;
        case AdFormat::RewardedInt: return MetricsAdType::Interstitial;
    }
    // Reached only by a value outside the listed cases, such as a bad cast.
    return MetricsAdType::Other;
}

void AnalyticsManager::ReportRevenue_Admob(const std::optional<rw::services::AdValue>& value, AdFormat format,
                                           const std::string& adUnit) {
    AdsRuntimeState::Scope();
    // Without a value none of the three services gets a report.
    if (!value) return;
    // Single precision first, as the revenue has always been computed, then widened.
    const float single = static_cast<float>(value->valueMicros) / 1000000.0f;
    const double revenue = static_cast<double>(single);
    const std::string formatName = ToString(format);

    // Only the event needs event analytics to be running; the attribution and metrics reports
    // below go out either way.
    if (EventAnalyticsSetup::hasInitialized) {
        rw::services::EventAnalyticsService::LogEvent(
            "ad_impression", {{"ad_platform", "Admob"},
                              {"ad_source", "Admob_Native"},
                              {"ad_unit_name", formatName + "_" + adUnit},
                              {"ad_format", "Admob_" + formatName},
                              {"value", revenue},
                              {"currency", value->currencyCode}});
    }

    rw::services::AttributionAdRevenue attribution;
    attribution.source = "admob_sdk";
    attribution.revenue = revenue;
    attribution.currency = "USD";
    rw::services::AttributionService::TrackAdRevenue(attribution);

    rw::services::AdRevenueRecord record;
    record.adNetwork = "Admob_Native";
    record.adUnitId = adUnit;
    // Lower-cased for the revenue record only; ReportPlacementEvent sends the name with its case
    // unchanged.
    record.placement = CarriesPlacement(format) ? Lower(PlacementName) : "";
    record.adType = MetricsType(format);
    record.revenue = revenue;
    record.currency = "USD";
    rw::services::MetricsService::ReportAdRevenue(record);
}

// Follows the same three-step path as ReportRevenue_Admob, but the revenue is used as given, with
// no division by a million, and the ad source is the network named in adInfo.
void AnalyticsManager::ReportRevenue_Applovin(const rw::services::MediationAdInfo& adInfo, AdFormat format) {
    AdsRuntimeState::Scope();
    const double revenue = adInfo.revenue;
    const std::string formatName = ToString(format);
    const std::string unitName = formatName + "_" + adInfo.adUnitIdentifier;

    if (EventAnalyticsSetup::hasInitialized) {
        rw::services::EventAnalyticsService::LogEvent("ad_impression", {{"ad_platform", "AppLovin"},
                                                                        {"ad_source", adInfo.networkName},
                                                                        {"ad_unit_name", unitName},
                                                                        {"ad_format", "Applovin_" + formatName},
                                                                        {"value", revenue},
                                                                        {"currency", "USD"}});
    }

    rw::services::AttributionAdRevenue attribution;
    attribution.source = "applovin_max_sdk";
    attribution.revenue = revenue;
    attribution.currency = "USD";
    attribution.network = adInfo.networkName;
    // The same format-prefixed name as the event's ad_unit_name, while the metrics record below
    // carries the bare unit identifier.
    attribution.unit = unitName;
    rw::services::AttributionService::TrackAdRevenue(attribution);

    rw::services::AdRevenueRecord record;
    record.adNetwork = adInfo.networkName;
    record.adUnitId = adInfo.adUnitIdentifier;
    record.placement = CarriesPlacement(format) ? Lower(PlacementName) : "";
    record.adType = MetricsType(format);
    record.revenue = revenue;
    record.currency = "USD";
    rw::services::MetricsService::ReportAdRevenue(record);
}

void AnalyticsManager::ResetRuntimeState() {
    // Placement events sent before another name is set report "none".
    PlacementName = "none";
    stringBuilder.clear();
}
