// Interstitial pacing, rewarded videos with their interstitial fallback, and reward
// delivery through SafeCallback.
#include "AdsTestSupport.h"

#include <stdexcept>
#include <thread>

#include "game/ads/AnalyticsManager.h"
#include "game/ads/SafeCallback.h"
#include "kits/services/AdMediationService.h"

namespace adstest {
namespace {

// Drives the ads manager through full-screen shows on simulated services and checks which side
// served, whether pacing held the ad back and whether the reward was paid. A test sets service
// options, starts the stack, asks the manager for an ad, steps the clock, and then reads the event
// log, the ad panel and its own reward counter. Options that must affect the first loads go in
// before Ready, those meant for a later load or show after it. Rewards arrive on a later frame
// than the event that grants them, so a paid reward is checked only after a wait.
class AdsFullScreenTest : public AdsTest {
protected:
    AdsManager* manager = nullptr;

    // Both sources started with one ad of every format loaded.
    void Ready(bool mediation = true) {
        manager = MakeStack(mediation);
        StartAdapters(manager);
        Seconds(0.5f);
    }
    // Makes every full-screen load fail from now on, on the given sides.
    static void NoFill(bool network, bool mediationSide, bool interstitial, bool rewarded) {
        // The flags are only ever switched on: a false argument leaves that setting as it was, so
        // calls add up and nothing here restores filling.
        Options([&](svc::ServiceOptions& o) {
            if (network && interstitial) o.network.interstitial.alwaysFailLoads = true;
            if (network && rewarded) o.network.rewarded.alwaysFailLoads = true;
            if (mediationSide && interstitial) o.mediation.interstitial.alwaysFailLoads = true;
            if (mediationSide && rewarded) o.mediation.rewarded.alwaysFailLoads = true;
        });
    }
    static std::string LastShowService() {
        const auto& recent = svc::EventLog::Recent();
        // Searched from the newest event back, so the last panel opened wins. The result joins
        // service and format, as in AdNetwork/Interstitial, and is empty when no panel has opened.
        // It still names that ad after it closes, so AdOnScreen is needed to tell whether one is
        // showing.
        for (auto it = recent.rbegin(); it != recent.rend(); ++it)
            if (it->name == "AdPanel.Open") return it->fields.value("service", "") + "/" + it->fields.value("format", "");
        return "";
    }
};

TEST_F(AdsFullScreenTest, MediationFirstThenNetwork) {
    Ready();
    manager->ShowInterstitial("GamePlay_Pause");
    Seconds(0.1f);
    EXPECT_EQ(LastShowService(), "AdMediation/Interstitial");
    // Without a mediation interstitial the network serves.
    NoFill(false, true, true, false);
    // Closing is what starts the next load, so the no-fill option has to be in place before it;
    // otherwise mediation would have a fresh ad and serve again.
    ASSERT_TRUE(CloseAd());
    Seconds(3.0f);  // the mediation side's one retry fails too
    // Only about 3.1 s have passed since the first show, inside the default 10 s delay, so pacing
    // must be cleared for the second request to reach a side.
    manager->ResetInterstitialTime();
    manager->ShowInterstitial("GamePlay_Pause");
    Seconds(0.1f);
    EXPECT_EQ(LastShowService(), "AdNetwork/Interstitial");
}

TEST_F(AdsFullScreenTest, PacingAllowsOneInterstitialPerDelayUntilReset) {
    Ready(false);
    manager->ShowInterstitial("MenuLoading");
    Seconds(0.1f);
    ASSERT_TRUE(AdOnScreen());
    ASSERT_TRUE(CloseAd());
    Seconds(0.5f);  // the next one loads
    // Asks the network side directly, past the manager's pacing: an ad is loaded, so the refusals
    // below can come from the timer alone.
    ASSERT_TRUE(manager->Admob->HasInterstitial(false));

    Seconds(5.0f - 0.5f - 0.5f);
    EXPECT_FALSE(manager->ReadyForNextInterstitial());
    EXPECT_FALSE(manager->HasInterstitial());
    manager->ShowInterstitial("MenuLoading");  // 5 s later: paced out
    Seconds(0.1f);
    EXPECT_FALSE(AdOnScreen());

    manager->ResetInterstitialTime();
    EXPECT_TRUE(manager->HasInterstitial());
    manager->ShowInterstitial("MenuLoading");
    Seconds(0.1f);
    EXPECT_TRUE(AdOnScreen());
    // The timer counts game time from the show: 10 s by default.
    EXPECT_NEAR(manager->InterstitialTimer, rw::Time::time() - 0.1f + 10.0f, 0.05f);
}

TEST_F(AdsFullScreenTest, PacingFollowsTheRemoteDelayAndGameTime) {
    AdsRemoteSettings remote;
    remote.NextInterstitialDelay = 3;
    AdsManager::RemoteSettings(remote);
    Ready(false);
    manager->ShowInterstitial("a");
    Seconds(0.1f);
    ASSERT_TRUE(CloseAd());
    rw::Time::SetTimeScale(0.0f);  // paused: game time stands still
    Seconds(5.0f);
    // Five real seconds exceed the 3 s delay, so a timer on real time would already allow the next
    // ad here.
    EXPECT_FALSE(manager->ReadyForNextInterstitial());
    rw::Time::SetTimeScale(1.0f);
    Seconds(2.5f);
    EXPECT_TRUE(manager->ReadyForNextInterstitial());
}

TEST_F(AdsFullScreenTest, RewardedFallsBackToAnUnpacedInterstitial) {
    // Set before Ready so that even the first rewarded loads fail, while interstitials still load
    // on both sides for the fallback.
    NoFill(true, true, false, true);
    Ready();
    ASSERT_FALSE(manager->HasRewarded());
    ASSERT_TRUE(manager->HasAnyRewarded());
    manager->ExtendInterstitialTime();  // inside the pacing interval
    int rewards = 0;
    manager->ShowRewarded([&] { ++rewards; }, "DoubleReward");
    Seconds(0.1f);
    EXPECT_EQ(LastShowService(), "AdMediation/Interstitial");
    EXPECT_EQ(manager->InterstitialType(), AdFormat::RewardedInt);
    ASSERT_TRUE(CloseAd());
    // Delivery waits a little over 0.1 s of real time, so checking right after the close would
    // still find zero.
    Seconds(0.2f);
    EXPECT_EQ(rewards, 1);
    // Its hide is reported as a rewarded interstitial.
    bool sawRewardedInt = false;
    for (const auto& data : CustomEvents("Placements"))
        if (data == R"({"RewardedInt":"DoubleReward"})") sawRewardedInt = true;
    EXPECT_TRUE(sawRewardedInt);
}

TEST_F(AdsFullScreenTest, RewardedWithNothingReadyShowsNothingAndRequestsBothSides) {
    NoFill(true, true, true, true);
    manager = MakeStack();
    StartAdapters(manager);
    // Lets the opening loads fail and settle before the counts are taken, so that a rise
    // afterwards points to ShowRewarded.
    Seconds(3.0f);
    const auto networkLoads = Count("AdNetwork", "Rewarded.Load");
    const auto mediationLoads = Count("AdMediation", "Rewarded.Load");
    int rewards = 0;
    manager->ShowRewarded([&] { ++rewards; }, "Spin");
    Seconds(1.0f);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(rewards, 0);
    EXPECT_GT(Count("AdNetwork", "Rewarded.Load"), networkLoads);
    EXPECT_GT(Count("AdMediation", "Rewarded.Load"), mediationLoads);
    // Nothing pending: a later plain interstitial can never pay this reward.
    EXPECT_FALSE(manager->OnRewardComplete);
    EXPECT_EQ(manager->InterstitialType(), AdFormat::Interstitial);
}

// One way for a rewarded request to fail at the moment of showing: the serving side crossed with
// the ad kind, four combinations in all.
struct ShowFailureCase {
    const char* name;
    bool mediation;      // which side serves (and fails)
    bool rewardedVideo;  // a rewarded video, else the rewarded interstitial fallback
};

class RewardShowFailureTest : public AdsFullScreenTest, public ::testing::WithParamInterface<ShowFailureCase> {};

TEST_P(RewardShowFailureTest, AnAdThatFailsToShowDropsItsReward) {
    const ShowFailureCase& c = GetParam();
    if (!c.rewardedVideo) NoFill(true, true, false, true);  // no rewarded video anywhere
    Ready(c.mediation);
    Options([&](svc::ServiceOptions& o) {
        // Picks the one option block that will serve this request; NetworkInterstitial, with both
        // flags false, ends at o.network.interstitial.
        svc::FormatOptions& side = c.mediation ? (c.rewardedVideo ? o.mediation.rewarded : o.mediation.interstitial)
                                               : (c.rewardedVideo ? o.network.rewarded : o.network.interstitial);
        // Set after Ready, when the ad is loaded, so the request gets as far as showing. It covers
        // a single show, which lets the later interstitial on the same side appear.
        side.failNextShows = 1;
    });
    int rewards = 0;
    manager->ShowRewarded([&] { ++rewards; }, "DoubleReward");
    Seconds(0.2f);
    ASSERT_FALSE(AdOnScreen());
    EXPECT_FALSE(manager->OnRewardComplete);
    EXPECT_EQ(manager->InterstitialType(), AdFormat::Interstitial);

    // A later interstitial from the unpaced core neither pays the dropped reward nor
    // counts as a rewarded one.
    if (manager->Applovin) manager->Applovin->HasInterstitial(true);
    manager->Admob->HasInterstitial(true);
    Seconds(0.5f);
    manager->ResetInterstitialTime();
    manager->ShowInterstitial();
    Seconds(0.1f);
    ASSERT_TRUE(AdOnScreen());
    ASSERT_TRUE(CloseAd());
    Seconds(0.3f);
    EXPECT_EQ(rewards, 0);
    for (const auto& data : CustomEvents("Placements")) EXPECT_EQ(data.find("RewardedInt"), std::string::npos) << data;
}

INSTANTIATE_TEST_SUITE_P(Sides, RewardShowFailureTest,
                         ::testing::Values(ShowFailureCase{"NetworkInterstitial", false, false},
                                           ShowFailureCase{"MediationInterstitial", true, false},
                                           ShowFailureCase{"NetworkRewarded", false, true},
                                           ShowFailureCase{"MediationRewarded", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsFullScreenTest, RewardRunsOnTheMainThreadAtLeastATenthOfASecondLater) {
    Ready();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id rewardThread;
    double rewardedAt = -1.0;
    int rewards = 0;
    manager->ShowRewarded(
        [&] {
            ++rewards;
            rewardThread = std::this_thread::get_id();
            rewardedAt = rw::Time::realtimeSinceStartup();
        },
        "Spin");
    Seconds(0.1f);
    ASSERT_EQ(LastShowService(), "AdMediation/Rewarded");
    ASSERT_TRUE(Until([&] { return manager->invokeReward; }, 5.0f));
    const double grantedAt = rw::Time::realtimeSinceStartup();
    EXPECT_EQ(rewards, 0);  // never inside the service's event
    ASSERT_TRUE(Until([&] { return rewards > 0; }, 1.0f));
    EXPECT_GE(rewardedAt - grantedAt, 0.1 - 1e-4);
    // The upper bound is 0.1 s plus two and a half frames, about 0.142 s: the delay may overrun to
    // the next frame but must not drift.
    EXPECT_LT(rewardedAt - grantedAt, 0.1 + 2.5 / 60.0);
    EXPECT_EQ(rewardThread, mainThread);
    CloseAd();
    Seconds(1.0f);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(manager->invokeReward);
    EXPECT_FALSE(manager->OnRewardComplete);
}

TEST_F(AdsFullScreenTest, RewardDeliveryIgnoresTheTimeScale) {
    Ready();
    int rewards = 0;
    manager->OnRewardComplete = [&] { ++rewards; };
    rw::Time::SetTimeScale(0.0f);
    manager->InvokeReward();
    Step(6);  // 0.1 s of real time: not yet more than 0.1 s
    EXPECT_EQ(rewards, 0);
    Step(2);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsFullScreenTest, SkippedRewardedVideoGrantsNothing) {
    Ready();
    int rewards = 0;
    manager->ShowRewarded([&] { ++rewards; }, "Spin");
    Seconds(0.1f);
    ASSERT_TRUE(AdOnScreen());
    ASSERT_TRUE(Panel()->Skip());
    Seconds(1.0f);
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdsFullScreenTest, ThrowingRewardIsCaughtAndLaterRewardsStillWork) {
    Ready();
    manager->OnRewardComplete = [] { throw std::runtime_error("coins file locked"); };
    manager->InvokeReward();
    Seconds(0.3f);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Error,
                             "Dispatcher : Message = coins file locked, Scene = AdsTestScene, AdPlacement = none.\n"));
    EXPECT_TRUE(log.Contains(rw::LogLevel::Error, "std::runtime_error: coins file locked"));

    int rewards = 0;
    manager->OnRewardComplete = [&] { ++rewards; };
    manager->InvokeReward();
    Seconds(0.3f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsFullScreenTest, WithLogsOffAThrowingRewardGoesToMetrics) {
    rw::PlayerPrefs::SetInt("UseLogs", 0);
    SafeCallback::Execute([] { throw std::logic_error("bad state"); });
    // Throws something that is not a std::exception, which has to be caught and reported as well.
    SafeCallback::Execute([] { throw 42; });
    // An empty callback is skipped without an error, which is why three calls give two events.
    SafeCallback::Execute({});
    const auto errors = Events("Metrics", "Error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].fields.value("message", ""), "Dispatcher");
    EXPECT_NE(errors[0].fields.value("details", "").find("bad state"), std::string::npos);
    EXPECT_EQ(log.Count(rw::LogLevel::Error), 0u);
}

TEST_F(AdsFullScreenTest, ARewardThatAsksForTheNextRewardKeepsIt) {
    Ready();
    int second = 0;
    // The callback replaces itself while it runs. Delivery therefore has to release the old one
    // before calling it; clearing the member afterwards would wipe the new request.
    manager->OnRewardComplete = [&] { manager->OnRewardComplete = [&] { ++second; }; };
    manager->InvokeReward();
    Seconds(0.3f);
    ASSERT_TRUE(manager->OnRewardComplete);
    manager->InvokeReward();
    Seconds(0.3f);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsFullScreenTest, NetworkOnlyVariantsSkipTheMediationSide) {
    Ready();
    manager->ShowInterstitial_Static("Static");
    Seconds(0.1f);
    EXPECT_EQ(LastShowService(), "AdNetwork/Interstitial");
    ASSERT_TRUE(CloseAd());
    Seconds(0.5f);
    // Paced: a second plain one does nothing; the rewarded one ignores pacing.
    manager->ShowInterstitial_Static("Static");
    Seconds(0.1f);
    EXPECT_FALSE(AdOnScreen());
    int rewards = 0;
    manager->ShowInterstitial_Static([&] { ++rewards; }, "StaticReward");
    Seconds(0.1f);
    EXPECT_EQ(LastShowService(), "AdNetwork/Interstitial");
    ASSERT_TRUE(CloseAd());
    Seconds(0.3f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsFullScreenTest, NothingIsReadyBeforeTheSdksStart) {
    // The stack exists but its adapters are not started, so requests must be dropped without
    // reaching either service, as the zero load counts below confirm.
    manager = MakeStack();
    EXPECT_FALSE(manager->HasInterstitial());
    EXPECT_FALSE(manager->HasRewarded());
    EXPECT_FALSE(manager->HasAnyRewarded());
    manager->ShowInterstitial("MenuLoading");
    manager->ShowRewarded([] {}, "x");
    manager->ShowMREC();
    manager->ShowAppOpen();
    Seconds(1.0f);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(Count("AdNetwork", "Interstitial.Load"), 0u);
    EXPECT_EQ(Count("AdMediation", "Interstitial.Load"), 0u);
}

TEST_F(AdsFullScreenTest, RewardedWithoutInternetShowsTheToastAndNeverRewards) {
    Ready();
    // Cut only after the ads have loaded, so a ready video is refused for the connection alone.
    SetInternet(false);
    int rewards = 0;
    manager->ShowRewarded([&] { ++rewards; }, "Spin");
    Seconds(1.0f);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(rewards, 0);
    const auto toasts = Events("Device", "ShowToast");
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back().fields.value("text", ""), "Sorry, No Internet Connection!");
    EXPECT_EQ(toasts.back().fields.value("length", ""), "long");
}

} // namespace
} // namespace adstest
