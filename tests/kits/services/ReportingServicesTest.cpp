// Event analytics, metrics and attribution: the dependency check and collection gate,
// validation of events, buffering before the start, and what each records.
#include "kits/services/AttributionService.h"
#include "kits/services/EventAnalyticsService.h"
#include "kits/services/MetricsService.h"
#include "ServicesFixture.h"

namespace rwtest {
namespace {

using namespace rw::services;

using ReportingTest = ServicesTest;

// Two gates stand before an event is logged: an available dependency check, then collection
// switched on. Events logged too early are dropped, not buffered, as the count of 1 after both
// gates are open shows.
TEST_F(ReportingTest, AnalyticsNeedsAnAvailableCheckAndCollectionOn) {
    EventAnalyticsService::LogEvent("ad_impression", {{"value", 0.25}});
    EXPECT_EQ(EventAnalyticsService::LoggedEventCount(), 0u);
    std::optional<DependencyStatus> status;
    EventAnalyticsService::CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    // The callback must not run inside the call itself; it needs time to be stepped.
    EXPECT_FALSE(status);
    StepSeconds(0.25f);
    ASSERT_EQ(status, DependencyStatus::Available);
    EventAnalyticsService::LogEvent("ad_impression", {{"value", 0.25}});
    EXPECT_EQ(EventAnalyticsService::LoggedEventCount(), 0u) << "collection is still off";
    EventAnalyticsService::SetAnalyticsCollectionEnabled(true);
    // Denied consent is recorded but does not stop logging: the event below is still counted.
    EventAnalyticsService::SetConsent({{AnalyticsConsentType::AdStorage, AnalyticsConsentStatus::Denied},
                                       {AnalyticsConsentType::AnalyticsStorage, AnalyticsConsentStatus::Denied},
                                       {AnalyticsConsentType::AdUserData, AnalyticsConsentStatus::Denied},
                                       {AnalyticsConsentType::AdPersonalization, AnalyticsConsentStatus::Denied}});
    EXPECT_EQ(EventAnalyticsService::GetConsent().size(), 4u);
    // Five parameters go in and one has an invalid name. That one is left out and listed in
    // droppedParameters, while the event is logged with the other four in their given order.
    EventAnalyticsService::LogEvent("ad_impression", {{"ad_platform", "Network"},
                                                      {"ad_source", "Network_Native"},
                                                      {"value", 0.25},
                                                      {"count", 3},
                                                      {"bad name!", 1}});
    EXPECT_EQ(EventAnalyticsService::LoggedEventCount(), 1u);
    const ServiceEvent* e = EventLog::Last("EventAnalytics", "LogEvent");
    ASSERT_TRUE(e);
    const auto& params = e->fields["parameters"];
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0]["name"], "ad_platform");
    EXPECT_EQ(params[2]["type"], "double");
    EXPECT_EQ(params[3]["type"], "int");
    EXPECT_EQ(e->fields["droppedParameters"][0], "bad name!");

    // Here the event's own name is invalid, so the whole event is refused and the count stays at
    // 1.
    for (const char* bad : {"", "1starts_with_digit", "has space", "this_event_name_is_far_too_long_for_the_service"}) {
        EventAnalyticsService::LogEvent(bad);
        EXPECT_EQ(EventAnalyticsService::LoggedEventCount(), 1u) << bad;
    }

    Apply(R"({"analytics":{"available":false}})");
    // status still holds Available from the first check, so the new value shows that the check ran
    // again and read the changed options.
    EventAnalyticsService::CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    StepSeconds(0.25f);
    EXPECT_EQ(status, DependencyStatus::UnavailableMissing);
}

// Four events wait in the buffer and go out at the first Initialize() with a key. Parsed data is
// recorded under json, text that does not parse under data with validJson false.
TEST_F(ReportingTest, MetricsBuffersUntilInitializedAndRecordsJsonAsGiven) {
    MetricsService::ReportCustomEvent("Extras", R"({"Monetization":{"Version":"3.0.0"}})");
    MetricsService::ReportCustomEvent("Extras", R"("x")");
    MetricsService::ReportCustomEvent("Placements", R"({"Interstitial":"GamePlay_Pause"})");
    MetricsService::ReportCustomEvent("Extras", R"({"a":{"b")");  // not valid JSON: still sent
    EXPECT_EQ(MetricsService::PendingCount(), 4u);
    EXPECT_EQ(MetricsService::SentCount(), 0u);
    // An empty key does not start the service and does not cost the buffered events, as all four
    // are sent after the real key.
    MetricsService::Initialize("");
    EXPECT_FALSE(MetricsService::IsInitialized());
    MetricsService::Initialize("project-key");
    EXPECT_EQ(MetricsService::PendingCount(), 0u);
    EXPECT_EQ(MetricsService::SentCount(), 4u);
    const auto sent = EventLog::Find("Metrics", "CustomEvent.Sent");
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].fields["json"]["Monetization"]["Version"], "3.0.0");
    // The data was a JSON string with its quotes; parsed, it is the bare x.
    EXPECT_EQ(sent[1].fields["json"], "x");
    EXPECT_EQ(sent[3].fields["validJson"], false);
    EXPECT_EQ(sent[3].fields["data"], R"({"a":{"b")");

    MetricsService::ReportAdRevenue({.adNetwork = "Network_Native", .adUnitId = "u", .placement = "gameplay_pause",
                                     .adType = MetricsAdType::Interstitial, .revenue = 0.25, .currency = "USD"});
    // A negative amount and a NaN are both refused but still recorded, with the reason under
    // refused.
    MetricsService::ReportAdRevenue({.revenue = -1.0});
    MetricsService::ReportAdRevenue({.revenue = std::nan("")});
    MetricsService::ReportError("Dispatcher", "what: game bug");
    // 4 custom events, 1 accepted revenue and 1 error make 6; the two refused revenues do not
    // count.
    EXPECT_EQ(MetricsService::SentCount(), 6u);
    const ServiceEvent* rev = EventLog::Last("Metrics", "AdRevenue");
    ASSERT_TRUE(rev);
    EXPECT_TRUE(rev->fields.contains("refused"));
    // Find() gives the oldest first here, so front() is the accepted revenue, while Last() above
    // is the NaN one.
    const auto revenues = EventLog::Find("Metrics", "AdRevenue");
    EXPECT_EQ(revenues.front().fields["adType"], "interstitial");
    EXPECT_DOUBLE_EQ(revenues.front().fields["revenue"].get<double>(), 0.25);
    // JSON has no NaN, so the refused amount must not reach the line as a number.
    EXPECT_EQ(EventLog::Last("Metrics", "AdRevenue")->ToJsonLine().find("nan"), std::string::npos);
}

// Sharing options and revenue are held until Start(), but the option values can be read back at
// once.
TEST_F(ReportingTest, AttributionKeepsTheLatestGranularOptionsAndBuffersBeforeStart) {
    ThirdPartySharing sharing;
    sharing.AddGranularOption("partner_dma", "eea", "1")
        .AddGranularOption("partner_dma", "ad_personalization", "0")
        .AddGranularOption("partner_dma", "ad_user_data", "0");
    AttributionService::TrackThirdPartySharing(sharing);
    AttributionService::TrackAdRevenue({.source = "network_sdk", .revenue = 0.25, .currency = "USD"});
    EXPECT_EQ(AttributionService::SentCount(), 0u);
    EXPECT_EQ(AttributionService::GranularOptionValue("partner_dma", "eea"), "1");
    AttributionService::Start("app-token");
    // The sharing and the revenue tracked before the start, sent together.
    EXPECT_EQ(AttributionService::SentCount(), 2u);
    // A later sharing is merged option by option: ad_personalization goes from "0" to "1", and
    // ad_user_data, which it does not mention, keeps its "0".
    ThirdPartySharing later;
    later.AddGranularOption("partner_dma", "ad_personalization", "1");
    AttributionService::TrackThirdPartySharing(later);
    EXPECT_EQ(AttributionService::GranularOptionValue("partner_dma", "ad_personalization"), "1");
    EXPECT_EQ(AttributionService::GranularOptionValue("partner_dma", "ad_user_data"), "0");
    // A partner that was not given gives an empty result, which differs from an option set to "0".
    EXPECT_FALSE(AttributionService::GranularOptionValue("other", "eea"));
    const ServiceEvent* start = EventLog::Last("Attribution", "Start");
    ASSERT_TRUE(start);
    // The start is recorded without the app token.
    EXPECT_EQ(start->ToJsonLine().find("app-token"), std::string::npos);
    const ServiceEvent* s = EventLog::Last("Attribution", "ThirdPartySharing");
    // Nothing switched sharing on or off here, and null keeps that apart from an explicit false.
    EXPECT_TRUE(s->fields["enabled"].is_null());
}

} // namespace
} // namespace rwtest
