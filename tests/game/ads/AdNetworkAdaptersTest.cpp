// The two ad source adapters: requests and the "npa" extra, the mediation side's
// retry-once rule, the "Placements" events and the revenue reports.
#include "AdsTestSupport.h"

#include "game/ads/AnalyticsManager.h"
#include "game/ads/EventAnalyticsSetup.h"
#include "kits/services/AdMediationService.h"
#include "kits/services/EventAnalyticsService.h"

namespace adstest {
namespace {

class AdNetworkAdaptersTest : public AdsTest {
protected:
    // Null until a test calls MakeStack. Settings on the manager, such as TestAds or the unit ids,
    // are made after that call and before StartAdapters, so the adapters start with them.
    AdsManager* manager = nullptr;
};

TEST_F(AdNetworkAdaptersTest, NetworkStartRequestsEveryFormatWithTheConsentExtra) {
    // A stored 0 means consent to personalised ads was not given, which the requests must carry as
    // the extra npa = "1".
    rw::PlayerPrefs::SetInt("CNS_isPersonalized", 0);
    manager = MakeStack(false);
    StartAdapters(manager);
    EXPECT_TRUE(manager->Admob->isInitialized);
    for (const char* load : {"Interstitial.Load", "Rewarded.Load", "AppOpen.Load"}) {
        SCOPED_TRACE(load);
        auto found = Events("AdNetwork", load);
        // The exact count also shows that startup asks once per format. ASSERT is needed because
        // found[0] is read next.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].fields["extras"].value("npa", ""), "1");
    }
    EXPECT_EQ(manager->Admob->interAdUnitId, manager->InterstitialID);
    EXPECT_TRUE(svc::EventLog::Last("AdNetwork", "SetRaiseAdEventsOnMainThread")->fields.value("value", false));
}

TEST_F(AdNetworkAdaptersTest, TestAdsUseThePublishedTestUnits) {
    manager = MakeStack(false);
    manager->TestAds = true;
    // A production id is set on purpose, so the checks below prove that the test unit replaces a
    // filled-in id and not merely an empty one.
    manager->InterstitialID = "prod/interstitial";
    StartAdapters(manager);
    EXPECT_EQ(manager->Admob->interAdUnitId, svc::TestAdUnits::kInterstitial);
    EXPECT_EQ(manager->Admob->rewardAdUnitId, svc::TestAdUnits::kRewarded);
}

TEST_F(AdNetworkAdaptersTest, EmptyUnitsAreSkipped) {
    manager = MakeStack(false);
    manager->InterstitialID.clear();
    manager->BannerID.clear();
    StartAdapters(manager);
    manager->ShowBanner();
    // Passing true asks for a load when none is ready, so an empty unit must block this explicit
    // request as well as the one at startup.
    EXPECT_FALSE(manager->Admob->HasInterstitial(true));
    Seconds(0.5f);
    EXPECT_EQ(Count("AdNetwork", "Interstitial.Load"), 0u);
    // ShowBanner with an empty unit must not even create a view.
    EXPECT_FALSE(manager->Admob->bannerView);
}

TEST_F(AdNetworkAdaptersTest, NetworkSideLoadsOneAtATimeAndNeverRetriesByItself) {
    Options([](svc::ServiceOptions& o) {
        o.network.interstitial.alwaysFailLoads = true;
        // Equal bounds fix the latency at one second, so the load begun at startup is still in
        // flight when the two questions below are asked.
        o.network.interstitial.latency = svc::LatencyRange{1.0f, 1.0f};
    });
    manager = MakeStack(false);
    manager->Admob->Initialize();
    Seconds(0.3f);  // started, the first load in flight
    manager->Admob->HasInterstitial(true);
    manager->Admob->HasInterstitial(true);
    // Long enough for the load to fail after one second and for any automatic retry to show up.
    // The count staying at 1 proves both rules: no parallel load, and no retry without being
    // asked.
    Seconds(3.0f);
    EXPECT_EQ(Count("AdNetwork", "Interstitial.Load"), 1u);
    manager->Admob->HasInterstitial(true);  // the next question asks again
    Seconds(0.3f);
    EXPECT_EQ(Count("AdNetwork", "Interstitial.Load"), 2u);
}

TEST_F(AdNetworkAdaptersTest, ARequestWhileAnAdIsOnScreenKeepsIt) {
    manager = MakeStack(false);
    StartAdapters(manager);
    manager->ShowInterstitial("a");
    Seconds(0.1f);
    ASSERT_TRUE(AdOnScreen());
    // A new request must not drop the ad being shown. HasInterstitial reports false meanwhile,
    // since the ad on screen cannot be shown again.
    manager->Admob->RequestInterstitial();
    EXPECT_FALSE(manager->Admob->HasInterstitial(true));
    Seconds(0.2f);
    EXPECT_TRUE(AdOnScreen());
    ASSERT_TRUE(CloseAd());
    EXPECT_TRUE(manager->invokeReward);  // a closed interstitial counts as "reward"
}

TEST_F(AdNetworkAdaptersTest, MediationRetriesOnceAfterAnAdWasSeenReady) {
    // The mediation tests call MakeStack without an argument, while the tests of the network side
    // pass false.
    manager = MakeStack();
    StartAdapters(manager);
    // The question has a side effect: a true answer sets reqInterstitialOnFail, the permission for
    // a single retry.
    ASSERT_TRUE(manager->Applovin->HasInterstitial(false));  // seen ready: one retry allowed
    EXPECT_TRUE(manager->Applovin->reqInterstitialOnFail);

    // Failures are switched on only now, after the first ad has loaded. Set earlier, there would
    // be no ad to show and close.
    Options([](svc::ServiceOptions& o) { o.mediation.interstitial.alwaysFailLoads = true; });
    svc::AdMediationService::ShowInterstitial(manager->MaxInterstitial);
    Seconds(0.1f);
    ASSERT_TRUE(CloseAd());  // the hide asks for the next one, which fails
    Seconds(0.3f);
    const auto afterFirstFailure = Count("AdMediation", "Interstitial.Load");
    // The permission is used up at the failure itself, before the delayed retry runs, so a second
    // failure finds nothing left to spend.
    EXPECT_FALSE(manager->Applovin->reqInterstitialOnFail);

    // The failure fell somewhere in the 0.3 s after closing, so the retry is due 2.0 to 2.3 s
    // after it. This wait ends at 1.8 s, just before that window, and the next one at 2.3 s, at
    // its end.
    Seconds(1.5f);  // not yet 2 s
    EXPECT_EQ(Count("AdMediation", "Interstitial.Load"), afterFirstFailure);
    Seconds(0.5f);
    EXPECT_EQ(Count("AdMediation", "Interstitial.Load"), afterFirstFailure + 1);  // the one retry
    Seconds(5.0f);  // it fails again: nothing more
    EXPECT_EQ(Count("AdMediation", "Interstitial.Load"), afterFirstFailure + 1);
}

TEST_F(AdNetworkAdaptersTest, MediationRewardedRetryUsesGameTime) {
    manager = MakeStack();
    StartAdapters(manager);
    // Called for its side effect as much as its answer: seeing the ad ready is what allows the
    // retry.
    ASSERT_TRUE(manager->Applovin->HasRewarded(false));
    Options([](svc::ServiceOptions& o) { o.mediation.rewarded.alwaysFailLoads = true; });
    svc::AdMediationService::ShowRewardedAd(manager->MaxRewarded);
    Seconds(0.1f);
    ASSERT_TRUE(CloseAd());
    Seconds(0.3f);
    const auto loads = Count("AdMediation", "Rewarded.Load");
    // With the time scale at 0 the retry's delay stands still, so even four seconds must not bring
    // another load.
    rw::Time::SetTimeScale(0.0f);
    Seconds(4.0f);
    EXPECT_EQ(Count("AdMediation", "Rewarded.Load"), loads);  // paused: the retry waits
    rw::Time::SetTimeScale(1.0f);
    // The delay picks up where it stopped. At normal speed 2.1 s is enough to finish it, and
    // exactly one more load follows.
    Seconds(2.1f);
    EXPECT_EQ(Count("AdMediation", "Rewarded.Load"), loads + 1);
}

TEST_F(AdNetworkAdaptersTest, MediationStartPassesTheFlags) {
    rw::PlayerPrefs::SetInt("CNS_isPersonalized", 0);
    manager = MakeStack();
    manager->TestAds = true;
    manager->IsForFamily = true;
    StartAdapters(manager);
    // The fallback given to value() is the opposite of what is expected, here and in the next two
    // checks, so a missing field fails instead of passing by default.
    EXPECT_FALSE(svc::EventLog::Last("AdMediation", "SetHasUserConsent")->fields.value("value", true));
    EXPECT_TRUE(svc::EventLog::Last("AdMediation", "SetIsAgeRestrictedUser")->fields.value("value", false));
    EXPECT_TRUE(svc::EventLog::Last("AdMediation", "SetVerboseLogging")->fields.value("enabled", false));
    EXPECT_EQ(Count("AdMediation", "SetTestDeviceAdvertisingIdentifiers"), 1u);
    const auto units = svc::EventLog::Last("AdMediation", "InitializeSdk")->fields.dump();
    // The unit ids are searched for in the dumped event, so the check does not depend on which
    // field holds them.
    EXPECT_NE(units.find(manager->MaxInterstitial), std::string::npos);
    EXPECT_NE(units.find(manager->MaxBanner), std::string::npos);
    EXPECT_EQ(svc::EventLog::Last("AdMediation", "Banner.SetExtraParameter")->fields.value("key", ""),
              "adaptive_banner");
}

TEST_F(AdNetworkAdaptersTest, AdvertisingIdNeverReachesTheLogsInTheClear) {
    manager = MakeStack();
    manager->TestAds = true;
    StartAdapters(manager);
    const auto id = AdsManager::GetAdvertisingID();
    // The id must exist for the search to mean anything, and it is dereferenced in the loops
    // below.
    ASSERT_TRUE(id);
    for (const auto& r : log.Records()) {
        EXPECT_EQ(r.text.find(*id), std::string::npos) << r.text;
        EXPECT_EQ(r.text.find(svc::Redact(*id)), std::string::npos) << r.text;  // nor its hash
    }
    // The event log is a second output besides the text log, so its JSON lines are searched for
    // the id too.
    for (const auto& e : svc::EventLog::Recent()) EXPECT_EQ(e.ToJsonLine().find(*id), std::string::npos);
    // When the device offers no advertising id, the result is empty rather than a made-up value.
    Options([](svc::ServiceOptions& o) { o.device.advertisingIdAvailable = false; });
    EXPECT_FALSE(AdsManager::GetAdvertisingID());
}

// ---- placement events ------------------------------------------------------------------

TEST_F(AdNetworkAdaptersTest, PlacementEventsNameTheFormatAndThePlacement) {
    manager = MakeStack(false);
    StartAdapters(manager);
    manager->ShowInterstitial("GamePlay_Pause");
    Seconds(0.2f);
    ASSERT_TRUE(CloseAd());
    // Leaves time for another interstitial to be loaded; the second show needs one on screen for
    // CloseAd to succeed.
    Seconds(0.5f);
    // The overload taking a callback shows an interstitial as well, but its event is named
    // RewardedInt, as the second expected string below shows.
    manager->ShowInterstitial([] {}, "Double\"Coins");  // an odd placement name stays valid JSON
    Seconds(0.2f);
    ASSERT_TRUE(CloseAd());
    manager->ShowRewarded([] {}, "Spin");
    Seconds(0.2f);
    ASSERT_TRUE(CloseAd());

    const auto placements = CustomEvents("Placements");
    // One event per show, in the order of the shows; the indexes below rely on it.
    ASSERT_EQ(placements.size(), 3u);
    EXPECT_EQ(placements[0], R"({"Interstitial":"GamePlay_Pause"})");
    EXPECT_EQ(placements[1], R"({"RewardedInt":"Double\"Coins"})");
    EXPECT_EQ(placements[2], R"({"Rewarded":"Spin"})");
    // With exceptions turned off, parse returns a discarded value for bad JSON, so an unescaped
    // quote would show up as a failed check and not as a throw.
    EXPECT_FALSE(nlohmann::json::parse(placements[1], nullptr, false).is_discarded());
}

// ---- revenue ---------------------------------------------------------------------------

class RevenueTest : public AdNetworkAdaptersTest {
protected:
    // Needed by the tests that look for a LogEvent impression, because none is sent until event
    // analytics has started. The short wait lets the start finish before the flag is checked.
    void StartAnalytics() {
        EventAnalyticsSetup::Initialize();
        Seconds(0.3f);
        ASSERT_TRUE(EventAnalyticsSetup::hasInitialized);
    }
};

TEST_F(RevenueTest, NetworkRevenueInMicrosWithTheLowerCasePlacement) {
    StartAnalytics();
    AnalyticsManager::PlacementName = "GamePlay_Pause";
    svc::AdValue value;
    // Micros are millionths of a currency unit: 250000 / 1000000 = 0.25, the revenue expected in
    // all three reports.
    value.valueMicros = 250000;
    value.currencyCode = "EUR";
    AnalyticsManager::ReportRevenue_Admob(value, AdFormat::Interstitial, "unit/1");

    const auto* impression = svc::EventLog::Last("EventAnalytics", "LogEvent");
    ASSERT_TRUE(impression);
    const std::string line = impression->fields.dump();
    // The quotes are part of the search text, so a whole string has to match: "Admob" with its
    // closing quote is not satisfied by "Admob_Native". The unit appears with its format in front,
    // as Interstitial_unit/1.
    for (const char* part : {"\"ad_impression\"", "\"Admob\"", "\"Admob_Native\"", "\"Interstitial_unit/1\"",
                             "\"Admob_Interstitial\"", "0.25", "\"EUR\""})
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;

    const auto* attribution = svc::EventLog::Last("Attribution", "AdRevenue");
    ASSERT_TRUE(attribution);
    EXPECT_EQ(attribution->fields.value("source", ""), "admob_sdk");
    EXPECT_DOUBLE_EQ(attribution->fields.value("revenue", 0.0), 0.25);
    EXPECT_EQ(attribution->fields.value("currency", ""), "USD");

    const auto* metrics = svc::EventLog::Last("Metrics", "AdRevenue");
    ASSERT_TRUE(metrics);
    EXPECT_DOUBLE_EQ(metrics->fields.value("revenue", 0.0), 0.25);
    EXPECT_EQ(metrics->fields.value("currency", ""), "USD");
    EXPECT_EQ(metrics->fields.value("adNetwork", ""), "Admob_Native");
    EXPECT_EQ(metrics->fields.value("adUnitId", ""), "unit/1");
    EXPECT_EQ(metrics->fields.value("placement", ""), "gameplay_pause");
    EXPECT_EQ(metrics->fields.value("adType", ""), svc::ToString(svc::MetricsAdType::Interstitial));
}

TEST_F(RevenueTest, PlacementOnlyForFullScreenFormatsAndTypesByTable) {
    AnalyticsManager::PlacementName = "GamePlay_Pause";
    // The flag tells whether the metrics report carries the placement. PlacementName stays set
    // throughout, so the formats marked false must actively leave it out.
    const std::pair<AdFormat, bool> formats[] = {{AdFormat::Banner, false},     {AdFormat::MREC, false},
                                                 {AdFormat::Interstitial, true}, {AdFormat::Rewarded, true},
                                                 {AdFormat::AppOpen, false},     {AdFormat::NativeAd, false},
                                                 {AdFormat::RewardedInt, true}};
    for (const auto& [format, carries] : formats) {
        AnalyticsManager::ReportRevenue_Admob(svc::AdValue{1000, "USD"}, format, "u");
        // Fetched again in each pass, so the check reads the report just made and not the one for
        // the previous format.
        const auto* metrics = svc::EventLog::Last("Metrics", "AdRevenue");
        ASSERT_TRUE(metrics);
        // With an empty fallback, a missing placement field and an empty one both count as no
        // placement.
        EXPECT_EQ(metrics->fields.value("placement", ""), carries ? "gameplay_pause" : "") << ToString(format);
    }
    using T = svc::MetricsAdType;
    EXPECT_EQ(AnalyticsManager::MetricsType(AdFormat::Banner), T::Banner);
    EXPECT_EQ(AnalyticsManager::MetricsType(AdFormat::MREC), T::MREC);
    EXPECT_EQ(AnalyticsManager::MetricsType(AdFormat::Interstitial), T::Interstitial);
    EXPECT_EQ(AnalyticsManager::MetricsType(AdFormat::Rewarded), T::Rewarded);
    // AppOpen has no metrics type of its own and falls under Other, as does a number outside the
    // enum, like the 99 below.
    EXPECT_EQ(AnalyticsManager::MetricsType(AdFormat::AppOpen), T::Other);
    EXPECT_EQ(AnalyticsManager::MetricsType(AdFormat::NativeAd), T::Native);
    // RewardedInt is a separate format for placement events but is counted as an interstitial in
    // the metrics.
    EXPECT_EQ(AnalyticsManager::MetricsType(AdFormat::RewardedInt), T::Interstitial);
    EXPECT_EQ(AnalyticsManager::MetricsType(static_cast<AdFormat>(99)), T::Other);
    // Before event analytics has started, it hears nothing.
    EXPECT_EQ(Count("EventAnalytics", "LogEvent"), 0u);
    // A missing value reports nothing at all.
    const auto before = Count("Metrics", "AdRevenue");
    AnalyticsManager::ReportRevenue_Admob(std::nullopt, AdFormat::Banner, "u");
    // Counts are compared because Last would still return the report from the loop above.
    EXPECT_EQ(Count("Metrics", "AdRevenue"), before);
}

TEST_F(RevenueTest, AShownNetworkInterstitialReportsItsPaidValue) {
    // Set before the stack is built, so the ad loaded at startup already carries this revenue.
    Options([](svc::ServiceOptions& o) { o.network.interstitial.revenue = 0.25; });
    manager = MakeStack(false);
    StartAdapters(manager);
    manager->ShowInterstitial("GamePlay_Pause");
    // The ad is still open at this point: the paid value is reported on showing, without waiting
    // for the close.
    Seconds(0.2f);
    const auto* metrics = svc::EventLog::Last("Metrics", "AdRevenue");
    ASSERT_TRUE(metrics);
    EXPECT_DOUBLE_EQ(metrics->fields.value("revenue", 0.0), 0.25);
    // The placement handed to ShowInterstitial reaches the revenue report without the test setting
    // PlacementName, and arrives in lower case.
    EXPECT_EQ(metrics->fields.value("placement", ""), "gameplay_pause");
    EXPECT_EQ(metrics->fields.value("adUnitId", ""), manager->InterstitialID);
}

TEST_F(RevenueTest, MediationRevenueNamesTheServingNetwork) {
    // Started before any ad is shown, so the impression event read at the end exists.
    StartAnalytics();
    manager = MakeStack();
    StartAdapters(manager);
    manager->ShowRewarded([] {}, "Spin_Wheel");
    Seconds(0.2f);
    const auto* paid = svc::EventLog::Last("AdMediation", "Rewarded.RevenuePaid");
    ASSERT_TRUE(paid);
    // The service picks the serving network, so the expected name is read from its own paid event.
    // It must not be empty, or the comparisons below would also pass for reports that lack the
    // field.
    const std::string network = paid->fields.value("network", "");
    ASSERT_FALSE(network.empty());

    const auto* attribution = svc::EventLog::Last("Attribution", "AdRevenue");
    ASSERT_TRUE(attribution);
    EXPECT_EQ(attribution->fields.value("source", ""), "applovin_max_sdk");
    EXPECT_EQ(attribution->fields.value("network", ""), network);
    // The attribution unit is the format name, an underscore and the mediation unit id.
    EXPECT_EQ(attribution->fields.value("unit", ""), "Rewarded_" + manager->MaxRewarded);
    const auto* metrics = svc::EventLog::Last("Metrics", "AdRevenue");
    EXPECT_EQ(metrics->fields.value("adNetwork", ""), network);
    EXPECT_EQ(metrics->fields.value("placement", ""), "spin_wheel");
    const std::string impression = svc::EventLog::Last("EventAnalytics", "LogEvent")->fields.dump();
    // The impression names the mediation platform as AppLovin, while the combined format string
    // spells it Applovin_Rewarded. The search is case-sensitive, so both spellings matter.
    EXPECT_NE(impression.find("\"AppLovin\""), std::string::npos);
    EXPECT_NE(impression.find("\"Applovin_Rewarded\""), std::string::npos);
}

} // namespace
} // namespace adstest
