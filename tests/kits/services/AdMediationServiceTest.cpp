// The ad mediation stand-in: start-up with and without a key, readiness, the
// self-refreshing banner, full-screen events with the serving network's name.
#include "kits/services/AdMediationService.h"
#include "kits/services/AdPanel.h"
#include "ServicesFixture.h"

namespace rwtest {
namespace {

using namespace rw::services;

// Runs the mediation calls in simulated time and compares what the listeners hear with the state
// that can be polled. Tests begin with Start, which sets the key, starts the SDK and reports
// whether that succeeded. They then subscribe to the event group of one ad format, request a load
// or a show, and step time until the answers are delivered. Apply changes the service options in
// mid-test, so failures and lost network can be placed between two loads. The order matters:
// listeners are attached before the step that delivers their event.
class AdMediationTest : public ServicesTest {
protected:
    bool Start(const std::string& key = "key-123") {
        bool answered = false, success = false;
        AdMediationService::SdkInitialized().AddListener([&](const MediationSdkConfiguration& c) {
            answered = true;
            success = c.isSuccessfullyInitialized;
        });
        AdMediationService::SetSdkKey(key);
        AdMediationService::InitializeSdk({"m/inter", "m/rewarded", "m/banner"});
        // The start answers later, not inside the call, and has to do so within 0.6 simulated
        // seconds. The check on answered tells a start that failed from one that never answered,
        // since both leave success false.
        StepSeconds(0.6f);
        EXPECT_TRUE(answered);
        return success;
    }
};

TEST_F(AdMediationTest, WithoutAKeyTheStartFailsAndLoadsFail) {
    EXPECT_FALSE(Start(""));
    EXPECT_TRUE(log.Contains(rw::LogLevel::Error, "SetSdkKey"));
    int failed = 0;
    AdMediationService::Interstitial().LoadFailed.AddListener([&](const std::string&, const MediationErrorInfo&) { ++failed; });
    // A load after a failed start is still answered, once and through LoadFailed, so a caller
    // waiting for an event isn't left hanging.
    AdMediationService::LoadInterstitial("m/inter");
    StepSeconds(0.6f);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(AdMediationService::IsInterstitialReady("m/inter"));
}

TEST_F(AdMediationTest, InterstitialLoadShowHideWithNetworkNameAndRevenue) {
    ASSERT_TRUE(Start());
    // All four listeners append to this one list, so the comparisons below check the sequence and
    // the number of events together.
    std::vector<std::string> order;
    MediationAdInfo revenue;
    auto& ev = AdMediationService::Interstitial();
    ev.Loaded.AddListener([&](const std::string& unit, const MediationAdInfo& info) {
        order.push_back("loaded");
        EXPECT_EQ(unit, "m/inter");
        EXPECT_FALSE(info.networkName.empty());
    });
    ev.Displayed.AddListener([&](const std::string&, const MediationAdInfo&) { order.push_back("displayed"); });
    ev.RevenuePaid.AddListener([&](const std::string&, const MediationAdInfo& info) {
        order.push_back("revenue");
        revenue = info;
    });
    ev.Hidden.AddListener([&](const std::string&, const MediationAdInfo&) { order.push_back("hidden"); });

    AdMediationService::LoadInterstitial("m/inter");
    AdMediationService::LoadInterstitial("m/inter");  // already loading: nothing more
    StepSeconds(0.6f);
    // Two load calls give a single "loaded", because the second was made while the first was
    // pending.
    EXPECT_EQ(order, std::vector<std::string>{"loaded"});
    ASSERT_TRUE(AdMediationService::IsInterstitialReady("m/inter"));

    AdMediationService::ShowInterstitial("m/inter", "GamePlay_Pause");
    // Readiness drops inside the show call, before any step, while the events and the loss of
    // focus are checked only after the next Step.
    EXPECT_FALSE(AdMediationService::IsInterstitialReady("m/inter")) << "a shown ad is used up";
    Step();
    EXPECT_FALSE(runtime->HasFocus());
    EXPECT_EQ(order, (std::vector<std::string>{"loaded", "displayed", "revenue"}));
    // The placement given to the show call comes back in the revenue event, which is how income is
    // tied to a place in the game.
    EXPECT_EQ(revenue.placement, "GamePlay_Pause");
    EXPECT_EQ(revenue.adUnitIdentifier, "m/inter");
    EXPECT_FALSE(revenue.networkName.empty());
    EXPECT_DOUBLE_EQ(revenue.revenue, CurrentOptions().mediation.interstitial.revenue);
    EXPECT_EQ(AdPanel::Instance()->GetContent().network, revenue.networkName);
    // After 5.1 seconds on screen the panel accepts Close. The hidden event and the returned focus
    // are checked one step later.
    StepSeconds(5.1f);
    ASSERT_TRUE(AdPanel::Instance()->Close());
    Step();
    EXPECT_TRUE(runtime->HasFocus());
    EXPECT_EQ(order.back(), "hidden");

    // Showing what is not ready fails to display.
    int displayFailed = 0;
    ev.DisplayFailed.AddListener([&](const std::string&, const MediationErrorInfo& e, const MediationAdInfo&) {
        ++displayFailed;
        EXPECT_EQ(e.code, MediationErrorCode::AdNotReady);
    });
    // Nothing was loaded after the first show used up the ad, so this unit isn't ready. The
    // failure arrives as an event in the next step.
    AdMediationService::ShowInterstitial("m/inter", "x");
    Step();
    EXPECT_EQ(displayFailed, 1);
}

TEST_F(AdMediationTest, RewardedGrantsTheRewardWhenWatchedAndConsentHalvesRevenue) {
    ASSERT_TRUE(Start());
    AdMediationService::SetHasUserConsent(false);
    int rewards = 0;
    // Starting at -1 makes a missing revenue event fail the comparison below.
    double revenue = -1;
    // Amounts are added up, so the expected 1 is the total granted and not a count of events.
    AdMediationService::Rewarded().ReceivedReward.AddListener(
        [&](const std::string&, const MediationReward& r, const MediationAdInfo&) { rewards += r.amount; });
    AdMediationService::Rewarded().RevenuePaid.AddListener(
        [&](const std::string&, const MediationAdInfo& info) { revenue = info.revenue; });
    AdMediationService::LoadRewardedAd("m/rewarded");
    StepSeconds(0.6f);
    ASSERT_TRUE(AdMediationService::IsRewardedAdReady("m/rewarded"));
    AdMediationService::ShowRewardedAd("m/rewarded", "DoubleReward");
    // Watching for 10.1 seconds earns the reward while the panel is still open. Close comes after
    // the checks, so the reward can't depend on it.
    StepSeconds(10.1f);
    EXPECT_EQ(rewards, 1);
    EXPECT_DOUBLE_EQ(revenue, CurrentOptions().mediation.rewarded.revenue * 0.5);
    EXPECT_TRUE(AdPanel::Instance()->Close());
}

TEST_F(AdMediationTest, BannerRefreshesByItselfAndReportsEachLoadOrFailure) {
    // A 2 second period keeps the waits short: 2.0 seconds plus a load that answers within 0.6
    // gives the 2.6 second steps used below.
    Apply(R"({"mediation":{"bannerRefreshSeconds":2.0}})");
    ASSERT_TRUE(Start());
    int loaded = 0, failed = 0, revenue = 0;
    std::string network;
    auto& ev = AdMediationService::Banner();
    ev.Loaded.AddListener([&](const std::string&, const MediationAdInfo& i) {
        ++loaded;
        network = i.networkName;
    });
    ev.LoadFailed.AddListener([&](const std::string&, const MediationErrorInfo&) { ++failed; });
    ev.RevenuePaid.AddListener([&](const std::string&, const MediationAdInfo&) { ++revenue; });

    AdMediationService::CreateBanner("m/banner", MediationBannerPosition::BottomCenter);
    AdMediationService::SetBannerExtraParameter("m/banner", "adaptive_banner", "true");
    AdMediationService::SetBannerBackgroundColor("m/banner", {0, 0, 0, 1});
    // No load is requested by hand here. The first content has to arrive from creating the banner
    // and starting its refresh.
    AdMediationService::StartBannerAutoRefresh("m/banner");
    StepSeconds(0.6f);
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(network.empty());
    EXPECT_FALSE(AdMediationService::IsBannerShowing("m/banner")) << "hidden until shown";
    // Loaded content that is still hidden earns nothing; the first revenue comes with ShowBanner.
    EXPECT_EQ(revenue, 0);
    AdMediationService::ShowBanner("m/banner");
    Step();
    EXPECT_TRUE(AdMediationService::IsBannerShowing("m/banner"));
    EXPECT_EQ(revenue, 1);

    StepSeconds(2.6f);  // refresh period, then the load latency
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(revenue, 2) << "new content on screen earns again";

    // The count covers one load, so the next refresh fails and the one after it succeeds: failed
    // goes to 1, then loaded goes from 2 to 3.
    Apply(R"({"mediation":{"banner":{"failNextLoads":1}}})");
    StepSeconds(2.6f);
    EXPECT_EQ(failed, 1);
    // A failed refresh also takes the banner off the screen, although it had been showing content
    // before.
    EXPECT_FALSE(AdMediationService::IsBannerShowing("m/banner"));
    StepSeconds(2.6f);
    EXPECT_EQ(loaded, 3) << "the refresh goes on after a failure";

    AdMediationService::DestroyBanner("m/banner");
    // Five seconds would hold two more refreshes at a 2 second period, so an unchanged count shows
    // that destroying the banner ended them.
    StepSeconds(5.0f);
    EXPECT_EQ(loaded, 3);
    EXPECT_FALSE(AdMediationService::BannerExists("m/banner"));
    AdMediationService::ShowBanner("m/banner");  // logged and ignored
    // The default is an empty string, so an event without the "ignored" field fails this check.
    EXPECT_NE(rw::services::EventLog::Last("AdMediation", "Banner.Show")->fields.value("ignored", ""), "");
}

TEST_F(AdMediationTest, LoadFailureInjectionAndNoNetwork) {
    ASSERT_TRUE(Start());
    std::vector<MediationErrorCode> codes;
    AdMediationService::Interstitial().LoadFailed.AddListener(
        [&](const std::string&, const MediationErrorInfo& e) { codes.push_back(e.code); });
    // The first load uses up this single failure. The second then fails for lack of network alone,
    // which keeps the two error codes apart.
    Apply(R"({"mediation":{"interstitial":{"failNextLoads":1}}})");
    AdMediationService::LoadInterstitial("m/inter");
    StepSeconds(0.6f);
    Apply(R"({"internetReachable":false})");
    AdMediationService::LoadInterstitial("m/inter");
    StepSeconds(0.6f);
    Apply(R"({"internetReachable":true})");
    AdMediationService::LoadInterstitial("m/inter");
    StepSeconds(0.6f);
    // Three loads leave two codes: NoFill, then NoNetwork. The third adds none and makes the ad
    // ready, so neither failure blocks later loads.
    EXPECT_EQ(codes, (std::vector<MediationErrorCode>{MediationErrorCode::NoFill, MediationErrorCode::NoNetwork}));
    EXPECT_TRUE(AdMediationService::IsInterstitialReady("m/inter"));
}

} // namespace
} // namespace rwtest
