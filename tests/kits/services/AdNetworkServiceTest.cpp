// The ad network stand-in: start-up, latency and main-thread delivery, fill and
// failure injection, banners, full-screen ads with their panel and the focus they take.
#include <thread>

#include "kits/services/AdNetworkService.h"
#include "kits/services/AdPanel.h"
#include "ServicesFixture.h"

namespace rwtest {
namespace {

using namespace rw::services;

// Checks when and in what order ad callbacks arrive, and how full-screen ads share one panel and
// the application focus. Tests call Started first, since loads before initialization are refused,
// then load an ad, step time past the latency and attach listeners to the ad object. Show, Close
// and failures report through events delivered in a later step, whereas Destroy takes effect at
// once. The panel is reached through AdPanel::Instance and stands in for the user, who closes or
// skips the ad.
class AdNetworkTest : public ServicesTest {
protected:
    // Returns void because ASSERT_TRUE can only be used in a function without a return value.
    void Started() {
        bool done = false;
        AdNetworkService::Initialize([&](const InitializationStatus& s) {
            done = true;
            EXPECT_FALSE(s.adapters.empty());
        });
        StepSeconds(0.6f);
        ASSERT_TRUE(done);
    }

    // Collects the outcome of one load. The answers count tells "no answer yet" from "answered
    // with an error" and would expose a callback that ran twice.
    struct Loaded {
        std::shared_ptr<InterstitialAd> ad;
        std::optional<AdError> error;
        int answers = 0;
    };
    // The callback keeps a reference to out, so the Loaded object must stay in scope until the
    // answer has been delivered. Callers therefore step time before leaving the scope.
    void LoadInterstitial(Loaded& out, const std::string& unit = "unit/inter", AdRequest request = {}) {
        InterstitialAd::Load(unit, request, [&out](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
            out.ad = ad;
            out.error = e;
            ++out.answers;
        });
    }
};

TEST_F(AdNetworkTest, AnswersArriveAfterTheLatencyOnTheMainThreadNeverInsideTheCall) {
    bool started = false;
    // Taken in the test body, which also steps the runtime, so the callback must run on the thread
    // that drives the steps.
    const auto mainThread = std::this_thread::get_id();
    AdNetworkService::Initialize([&](const InitializationStatus&) {
        started = true;
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
    });
    EXPECT_FALSE(started) << "the completion ran inside Initialize";
    // The two steps bracket the latency: still silent after 0.45 seconds, answered after 0.45 +
    // 0.1 = 0.55. The load below is measured in the same way.
    StepSeconds(0.45f);
    EXPECT_FALSE(started);
    StepSeconds(0.1f);
    EXPECT_TRUE(started);
    EXPECT_TRUE(AdNetworkService::IsInitialized());

    Loaded l;
    LoadInterstitial(l);
    EXPECT_EQ(l.answers, 0);
    StepSeconds(0.45f);
    EXPECT_EQ(l.answers, 0);
    StepSeconds(0.1f);
    ASSERT_EQ(l.answers, 1);
    ASSERT_TRUE(l.ad);
    EXPECT_FALSE(l.error);
    EXPECT_TRUE(l.ad->CanShowAd());
}

TEST_F(AdNetworkTest, LoadsBeforeTheStartOrWithoutAUnitAreInvalidRequests) {
    Loaded early;
    LoadInterstitial(early);
    // Two steps are enough here, because a request refused as invalid doesn't wait out the load
    // latency.
    Step(2);
    ASSERT_TRUE(early.error);
    EXPECT_EQ(early.error->code, AdErrorCode::InvalidRequest);
    Started();
    Loaded empty;
    LoadInterstitial(empty, "");
    Step(2);
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(empty.error->code, AdErrorCode::InvalidRequest);
}

TEST_F(AdNetworkTest, FillAndFailureInjection) {
    Started();
    struct Case {
        const char* options;
        std::vector<bool> fills;   // outcome of consecutive loads
        // The code expected for each load marked false; loads that fill don't look at it.
        AdErrorCode code;
    };
    // With failNextLoads at 2, three loads run: the first two answer NoFill and use up the count,
    // and the third fills. With alwaysFailLoads there is no count to use up, so all three fail.
    const Case cases[] = {
        {R"({"network":{"interstitial":{"fillRate":0.0}}})", {false, false}, AdErrorCode::NoFill},
        {R"({"network":{"interstitial":{"failNextLoads":2}}})", {false, false, true}, AdErrorCode::NoFill},
        {R"({"network":{"interstitial":{"alwaysFailLoads":true}}})", {false, false, false}, AdErrorCode::NoFill},
        {R"({"internetReachable":false})", {false}, AdErrorCode::NetworkError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // Each case changes the live options, so they are saved here and put back after the loads.
        // Otherwise a fill rate of zero from the first case would spoil the third load of the
        // second.
        const ServiceOptions before = CurrentOptions();
        Apply(c.options);
        for (bool fill : c.fills) {
            Loaded l;
            LoadInterstitial(l);
            StepSeconds(0.6f);
            // One answer per load, whether it fills or fails. The error is examined only when no
            // ad came.
            ASSERT_EQ(l.answers, 1);
            EXPECT_EQ(static_cast<bool>(l.ad), fill);
            if (!fill) {
                ASSERT_TRUE(l.error);
                EXPECT_EQ(l.error->code, c.code);
            }
        }
        ApplyOptions(before);
    }
    // A test unit fills even at a zero fill rate.
    Apply(R"({"network":{"interstitial":{"fillRate":0.0}}})");
    Loaded t;
    LoadInterstitial(t, TestAdUnits::kInterstitial);
    StepSeconds(0.6f);
    EXPECT_TRUE(t.ad);
}

TEST_F(AdNetworkTest, FullScreenAdTakesFocusAndGivesItBackOnClose) {
    Started();
    Loaded l;
    // The "npa" extra marks the request as non-personalized, which halves the paid value checked
    // below.
    LoadInterstitial(l, "unit/inter", AdRequest{}.AddExtra("npa", "1"));
    StepSeconds(0.6f);
    ASSERT_TRUE(l.ad);
    std::vector<std::string> events;
    // The value is in millionths of the currency unit: 0.01 USD is 10,000 and half of that is
    // 5,000. Starting at -1 shows a missing event.
    int64_t paid = -1;
    l.ad->OnAdFullScreenContentOpened.AddListener([&] { events.push_back("opened"); });
    l.ad->OnAdImpressionRecorded.AddListener([&] { events.push_back("impression"); });
    l.ad->OnAdPaid.AddListener([&](const AdValue& v) {
        events.push_back("paid");
        paid = v.valueMicros;
    });
    l.ad->OnAdFullScreenContentClosed.AddListener([&] { events.push_back("closed"); });
    std::vector<AppState> appStates;
    AdNetworkService::AppStateChanged().AddListener([&](AppState s) { appStates.push_back(s); });

    // Show only queues the ad. Events, panel and focus all change in the following Step, so a
    // listener never runs inside the caller's Show.
    l.ad->Show();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(runtime->HasFocus());
    Step();
    AdPanel* panel = AdPanel::Instance();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(panel->TitleText(), "Advertisement");
    EXPECT_FALSE(runtime->HasFocus());
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid"}));
    EXPECT_EQ(paid, 5000) << "0.01 USD halved for a non-personalized request";
    EXPECT_FALSE(l.ad->CanShowAd());

    EXPECT_FALSE(panel->Close()) << "the close button waits for the countdown";
    // After 5.1 seconds the countdown is over and the same Close that was just refused is
    // accepted.
    StepSeconds(5.1f);
    EXPECT_TRUE(panel->CanClose());
    EXPECT_TRUE(panel->Close());
    EXPECT_EQ(events.size(), 3u) << "closed is delivered in the next drain";
    Step();
    EXPECT_TRUE(runtime->HasFocus());
    EXPECT_EQ(events.back(), "closed");
    EXPECT_TRUE(appStates.empty()) << "the stand-in's own panel is not the app going to the background";

    // The window going away and coming back is.
    runtime->SendApplicationFocus(false);
    Step();
    runtime->SendApplicationFocus(true);
    Step();
    EXPECT_EQ(appStates, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
}

TEST_F(AdNetworkTest, ShowFailuresUsedAdsAndOneAdAtATime) {
    Started();
    // Both ads can be loaded and held at once; only showing is limited to one at a time.
    Loaded a, b;
    LoadInterstitial(a);
    LoadInterstitial(b);
    StepSeconds(0.6f);
    ASSERT_TRUE(a.ad && b.ad);
    std::vector<AdErrorCode> failures;
    b.ad->OnAdFullScreenContentFailed.AddListener([&](const AdError& e) { failures.push_back(e.code); });
    // The screen is claimed by this call, before the panel opens, so the second Show in the same
    // frame already fails with AnotherAdShowing.
    a.ad->Show();
    b.ad->Show();  // a is about to be on screen
    Step();
    EXPECT_EQ(failures, std::vector<AdErrorCode>{AdErrorCode::AnotherAdShowing});
    StepSeconds(5.1f);
    ASSERT_TRUE(AdPanel::Instance()->Close());
    Step();
    a.ad->Show();  // used up
    int aFailed = 0;
    // Attaching this after Show still works, because the failure is delivered in the next Step and
    // not inside the call.
    a.ad->OnAdFullScreenContentFailed.AddListener([&](const AdError& e) {
        ++aFailed;
        EXPECT_EQ(e.code, AdErrorCode::AlreadyUsed);
    });
    Step();
    EXPECT_EQ(aFailed, 1);

    // The load still succeeds; only the show fails. The panel must stay closed and the focus must
    // stay with the game, or the game would be stuck without input.
    Apply(R"({"network":{"interstitial":{"failNextShows":1}}})");
    Loaded c;
    LoadInterstitial(c);
    StepSeconds(0.6f);
    int cFailed = 0;
    c.ad->OnAdFullScreenContentFailed.AddListener([&](const AdError&) { ++cFailed; });
    c.ad->Show();
    Step();
    EXPECT_EQ(cFailed, 1);
    EXPECT_FALSE(AdPanel::Instance()->IsOpen());
    EXPECT_TRUE(runtime->HasFocus());
}

TEST_F(AdNetworkTest, RewardOnlyWhenWatchedToTheEnd) {
    Started();
    // The callback writes to a local, so the time step has to come before the return. A failed
    // load gives back a null pointer.
    auto load = [&] {
        std::shared_ptr<RewardedAd> ad;
        RewardedAd::Load("unit/rewarded", {}, [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = a; });
        StepSeconds(0.6f);
        return ad;
    };
    // Skipped half way: closed, no reward.
    auto skipped = load();
    ASSERT_TRUE(skipped);
    int rewards = 0, closes = 0;
    skipped->OnAdFullScreenContentClosed.AddListener([&] { ++closes; });
    skipped->Show([&](const Reward&) { ++rewards; });
    // After 5 seconds the rewarded ad still refuses Close, but Skip ends it. That raises the
    // closed event without a reward.
    StepSeconds(5.0f);
    EXPECT_FALSE(AdPanel::Instance()->Close());
    EXPECT_TRUE(AdPanel::Instance()->Skip());
    Step(2);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(rewards, 0);

    // Watched to the end: the reward comes before the close.
    auto watched = load();
    // Reward and close go into one list, so their order is checked and not just that both
    // happened.
    std::vector<std::string> order;
    watched->OnAdFullScreenContentClosed.AddListener([&] { order.push_back("closed"); });
    watched->Show([&](const Reward& r) {
        order.push_back("reward");
        EXPECT_GT(r.amount, 0);
    });
    // After 10.1 seconds the reward has been delivered with the panel still open, and Close adds
    // only the "closed" event.
    StepSeconds(10.1f);
    EXPECT_EQ(order, std::vector<std::string>{"reward"});
    EXPECT_TRUE(AdPanel::Instance()->Close());
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"reward", "closed"}));
}

TEST_F(AdNetworkTest, DestroyingAShowingAdClosesThePanelAndDropsItsEvents) {
    Started();
    Loaded l;
    LoadInterstitial(l);
    StepSeconds(0.6f);
    int closed = 0;
    l.ad->OnAdFullScreenContentClosed.AddListener([&] { ++closed; });
    l.ad->Show();
    Step();
    ASSERT_FALSE(runtime->HasFocus());
    // Destroy closes the panel and returns the focus at once, with no step in between. Close, by
    // contrast, reports in a later step.
    l.ad->Destroy();
    EXPECT_FALSE(AdPanel::Instance()->IsOpen());
    EXPECT_TRUE(runtime->HasFocus());
    // Six seconds is longer than the countdown, so a closed event left over from the destroyed ad
    // would show up here.
    StepSeconds(6.0f);
    EXPECT_EQ(closed, 0);
    // The next ad can show.
    Loaded next;
    // A new ad reaching the screen proves that the destroyed one gave up its claim to it;
    // otherwise this show would fail as AnotherAdShowing.
    LoadInterstitial(next);
    StepSeconds(0.6f);
    next.ad->Show();
    Step();
    EXPECT_TRUE(AdPanel::Instance()->IsOpen());
}

TEST_F(AdNetworkTest, BannerLoadedAfterHideStaysHiddenAndEarnsNothingUntilShown) {
    Started();
    auto view = BannerView::Create("unit/banner", AdSize::AnchoredAdaptive(320), AdPosition::Bottom);
    EXPECT_EQ(view->Size().width, 320);
    EXPECT_EQ(view->Size().height, 50);
    int loaded = 0, paid = 0;
    view->OnBannerAdLoaded.AddListener([&] { ++loaded; });
    view->OnAdPaid.AddListener([&](const AdValue&) { ++paid; });
    view->LoadAd({});
    // Hide comes while the load is pending, so the view has to remember it and not appear when the
    // content arrives.
    view->Hide();
    StepSeconds(0.6f);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(view->IsLoaded());
    EXPECT_FALSE(view->IsOnScreen());
    EXPECT_EQ(paid, 0);
    view->Show();
    Step();
    EXPECT_EQ(paid, 1);
    // Hiding and showing the same content again doesn't pay twice; the count stays at 1 until new
    // content is loaded.
    view->Hide();
    view->Show();
    Step();
    EXPECT_EQ(paid, 1) << "one paid event per loaded content";

    // A destroyed view hears nothing more.
    view->LoadAd({});
    // The load is still pending when the view is destroyed, and its answer must be dropped: loaded
    // stays at 1.
    view->Destroy();
    StepSeconds(0.6f);
    EXPECT_EQ(loaded, 1);

    auto mrec = BannerView::Create("unit/mrec", AdSize::MediumRectangle(), AdPosition::BottomLeft);
    EXPECT_TRUE(mrec->IsMediumRectangle());
    int x, y, w, h;
    // Fills its four arguments. An x of 0 places the bottom-left rectangle against the left edge.
    mrec->ScreenRect(x, y, w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 250);
    EXPECT_EQ(x, 0);
}

TEST_F(AdNetworkTest, AThrowingListenerIsLoggedAndTheQueueGoesOn) {
    Started();
    Loaded later;
    // This load is requested first and its callback throws. The next one waits behind it, so its
    // single answer shows that the exception didn't stop the delivery of the rest.
    InterstitialAd::Load("unit/a", {}, [](std::shared_ptr<InterstitialAd>, std::optional<AdError>) {
        throw std::runtime_error("game bug");
    });
    LoadInterstitial(later, "unit/b");
    StepSeconds(0.6f);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Error, "game bug"));
    EXPECT_EQ(later.answers, 1);
}

} // namespace
} // namespace rwtest
