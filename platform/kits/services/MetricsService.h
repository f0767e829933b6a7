// The metrics stand-in: custom events carrying a JSON text, error reports, and ad
// revenue records.
//
// Usage:
//   using namespace rw::services;
//   MetricsService::Initialize(key);
//   MetricsService::ReportCustomEvent("Extras", R"({"Monetization":{"Version":"3.0.0"}})");
//   MetricsService::ReportError("Dispatcher", "what() and where");
//   MetricsService::ReportAdRevenue({.adNetwork = "Network_Native", .adUnitId = unit,
//                                   .placement = "gameplay_pause", .adType = MetricsAdType::Interstitial,
//                                   .revenue = 0.25, .currency = "USD"});
//
// Contract:
// - Calls before Initialize are kept and sent (recorded as "sent") once it is called,
//   in their order, as a buffering SDK does; Initialize with an empty key is refused
//   (logged) and the buffer waits.
// - The JSON text is recorded as given ("data") and, when it parses, also as parsed
//   JSON ("json"); text that does not parse is still sent and marked "validJson":false.
//   Text nested deeper than rw::untrusted::kMaxJsonDepth is refused (not sent, one
//   warning). Text that is not UTF-8 is recorded with U+FFFD in place of bad bytes.
// - An empty event name is refused (logged). Revenue that is negative or not finite
//   is refused (logged).
// - Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace rw::services {

enum class MetricsAdType : int { Banner = 0, MREC = 1, Interstitial = 2, Rewarded = 3, Native = 4, Other = 5 };
const char* ToString(MetricsAdType type);

struct AdRevenueRecord {
    std::string adNetwork;
    std::string adUnitId;
    std::string placement;      // "" when none
    MetricsAdType adType = MetricsAdType::Other;
    double revenue = 0.0;
    std::string currency = "USD";
    std::string precision;      // "" when unknown
};

namespace MetricsService {
void Initialize(const std::string& key);
bool IsInitialized();
void ReportCustomEvent(const std::string& name, const std::string& jsonText);
void ReportError(const std::string& message, const std::string& details);
void ReportAdRevenue(const AdRevenueRecord& record);
uint64_t SentCount();      // reports delivered (after Initialize)
uint64_t PendingCount();   // reports buffered before Initialize
} // namespace MetricsService

} // namespace rw::services
