// The attribution stand-in: a start with an app token, third-party sharing with
// granular options per partner, and ad revenue.
//
// Usage:
//   using namespace rw::services;
//   AttributionService::Start(token);
//   ThirdPartySharing sharing;                        // no on/off state
//   sharing.AddGranularOption("partner_dma", "eea", "1");
//   AttributionService::TrackThirdPartySharing(sharing);
//   AttributionService::TrackAdRevenue({.source = "network_sdk", .revenue = 0.25, .currency = "USD"});
//
// Contract:
// - Calls before Start are kept and sent once Start is called (like the SDK's
//   pre-start buffer). An empty token is refused (logged).
// - The latest sharing options per partner and key are kept (GranularOption) so a
//   tester can see what the game last said; every call is recorded in the event log.
// - Revenue that is negative or not finite is refused (logged).
// - Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rw::services {

struct GranularOption {
    std::string partner;
    std::string key;
    std::string value;
};

struct ThirdPartySharing {
    std::optional<bool> enabled;          // none: only the granular options are sent
    std::vector<GranularOption> granularOptions;
    ThirdPartySharing& AddGranularOption(std::string partner, std::string key, std::string value) {
        granularOptions.push_back({std::move(partner), std::move(key), std::move(value)});
        return *this;
    }
};

struct AttributionAdRevenue {
    std::string source;       // "network_sdk", "mediation_sdk", ...
    double revenue = 0.0;
    std::string currency = "USD";
    std::string network;      // "" when none
    std::string unit;
    std::string placement;
};

namespace AttributionService {
void Start(const std::string& appToken);
bool IsStarted();
void TrackThirdPartySharing(const ThirdPartySharing& sharing);
void TrackAdRevenue(const AttributionAdRevenue& revenue);
// The last value sent for partner/key, or none.
std::optional<std::string> GranularOptionValue(const std::string& partner, const std::string& key);
uint64_t SentCount();
} // namespace AttributionService

} // namespace rw::services
