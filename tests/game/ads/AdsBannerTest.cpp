// Banners from both sources (the mediation banner taking the slot when it loads and
// handing it back when it fails), repositioning, the medium rectangle, and app-open
// ads with their timing and the first-launch rule.
#include "AdsTestSupport.h"

#include "kits/services/AdMediationService.h"

namespace adstest {
namespace {

// The manager is left null here and built in each test, because many of them have to change
// service options or manager fields before the adapters start.
class AdsBannerTest : public AdsTest {
protected:
    AdsManager* manager = nullptr;

    // The view is empty until a banner is asked for, and again after a failed load or a change of
    // position, so it's checked before use. Both helpers ask what is really on screen, which lets
    // the tests compare that with the status flags.
    bool NetworkBannerOnScreen() const {
        return manager->Admob->bannerView && manager->Admob->bannerView->IsOnScreen();
    }
    bool MediationBannerOnScreen() const { return svc::AdMediationService::IsBannerShowing(manager->MaxBanner); }
};

// BannerStatus records the wish and not the result. A request made too early is kept, and the
// start of the network fulfils it without a second ShowBanner.
TEST_F(AdsBannerTest, BannerAskedForBeforeTheStartComesWhenTheNetworkHasStarted) {
    manager = MakeStack(false);
    manager->ShowBanner();
    Seconds(0.5f);
    EXPECT_FALSE(manager->Admob->bannerView);
    StartAdapters(manager);
    EXPECT_TRUE(NetworkBannerOnScreen());
    EXPECT_TRUE(manager->BannerStatus);
}

TEST_F(AdsBannerTest, BannerThatLoadsAfterAHideStaysHidden) {
    manager = MakeStack(false);
    StartAdapters(manager);
    manager->ShowBanner();
    // Hidden in the same frame as it was asked for, so the load is still under way. When it
    // finishes, the view has to obey the latest wish and stay off screen.
    manager->HideBanner();
    Seconds(0.5f);
    ASSERT_TRUE(manager->Admob->bannerView);
    EXPECT_TRUE(manager->Admob->bannerView->IsLoaded());
    EXPECT_FALSE(NetworkBannerOnScreen());
    manager->ShowBanner();  // the same view, shown again
    EXPECT_TRUE(NetworkBannerOnScreen());
}

TEST_F(AdsBannerTest, LoadedMediationBannerTakesTheSlot) {
    manager = MakeStack();
    StartAdapters(manager);
    // Created at the start, hidden until wanted.
    ASSERT_TRUE(manager->Applovin->bannerCreated);
    ASSERT_TRUE(manager->Applovin->bannerLoaded);
    EXPECT_FALSE(MediationBannerOnScreen());

    manager->ShowBanner();
    EXPECT_TRUE(MediationBannerOnScreen());
    EXPECT_FALSE(manager->Admob->bannerView);  // the network was never asked
    manager->HideBanner();
    EXPECT_FALSE(MediationBannerOnScreen());
    EXPECT_FALSE(manager->BannerStatus);
}

TEST_F(AdsBannerTest, NetworkBannerGivesWayWhenTheMediationBannerLoads) {
    // Both ends of the range are 1 s, which fixes the load time. At 0.3 s the network banner has
    // the slot alone; at 1.3 s the mediation banner must have arrived.
    Options([](svc::ServiceOptions& o) { o.mediation.banner.latency = svc::LatencyRange{1.0f, 1.0f}; });
    manager = MakeStack();
    StartAdapters(manager);  // the mediation banner is still loading
    manager->ShowBanner();
    Seconds(0.3f);
    EXPECT_TRUE(NetworkBannerOnScreen());
    EXPECT_FALSE(MediationBannerOnScreen());
    Seconds(1.0f);
    EXPECT_TRUE(MediationBannerOnScreen());
    EXPECT_FALSE(NetworkBannerOnScreen());
    // The two flags mean different things: the network side has given up its banner, while the
    // manager still wants one on screen. Clearing the manager's flag here would lose the wish.
    EXPECT_FALSE(manager->Admob->BannerStatus);
    EXPECT_TRUE(manager->BannerStatus);
}

// With a refresh every 2 s, each wait of 2.5 s holds at least one refresh, so the options set
// before a wait decide how that refresh ends.
TEST_F(AdsBannerTest, FailedMediationBannerHandsTheSlotBackAndTakesItOnARefresh) {
    Options([](svc::ServiceOptions& o) {
        o.mediation.banner.alwaysFailLoads = true;
        o.mediation.bannerRefreshSeconds = 2.0f;
    });
    manager = MakeStack();
    StartAdapters(manager);
    // Creating the banner and filling it are separate: the mediation banner exists even though its
    // load failed, and it's this existing banner that later refreshes.
    ASSERT_TRUE(manager->Applovin->bannerCreated);
    EXPECT_FALSE(manager->Applovin->bannerLoaded);

    manager->ShowBanner();
    Seconds(0.5f);
    EXPECT_TRUE(NetworkBannerOnScreen());
    EXPECT_FALSE(MediationBannerOnScreen());

    // A refresh that fails again keeps the network banner up.
    Seconds(2.5f);
    EXPECT_TRUE(NetworkBannerOnScreen());

    // The next refresh fills: the mediation banner takes over.
    Options([](svc::ServiceOptions& o) { o.mediation.banner.alwaysFailLoads = false; });
    Seconds(2.5f);
    EXPECT_TRUE(MediationBannerOnScreen());
    EXPECT_FALSE(NetworkBannerOnScreen());

    // Hidden while a refresh fails: neither comes back by itself.
    manager->HideBanner();
    // A failed refresh normally hands the slot to the network banner. After a hide that must not
    // happen, so the hand-back has to respect the wish as well.
    Options([](svc::ServiceOptions& o) { o.mediation.banner.alwaysFailLoads = true; });
    Seconds(2.5f);
    EXPECT_FALSE(MediationBannerOnScreen());
    EXPECT_FALSE(NetworkBannerOnScreen());
    EXPECT_FALSE(manager->Admob->BannerStatus);
}

TEST_F(AdsBannerTest, RepositionDestroysOnlyOnAChange) {
    manager = MakeStack();
    // Set after the stack is built but before the adapters start, which is early enough for the
    // first load. The mediation banner is then created but empty, and the network one is on
    // screen.
    Options([](svc::ServiceOptions& o) { o.mediation.banner.alwaysFailLoads = true; });
    StartAdapters(manager);
    manager->ShowBanner();
    Seconds(0.5f);
    ASSERT_TRUE(NetworkBannerOnScreen());
    // Kept for comparing addresses only. After the real change of position below the view is gone
    // and this pointer must not be followed.
    const auto* view = manager->Admob->bannerView.get();

    // These are the values already in use, so the same view has to survive. Rebuilding it would
    // cost a new load for nothing.
    manager->RepositionBanner(AdsManager::AdPosition::Bottom, AdsManager::BannerWidth::Full);
    EXPECT_EQ(manager->Admob->bannerView.get(), view);
    EXPECT_TRUE(manager->Applovin->bannerCreated);

    manager->RepositionBanner(AdsManager::AdPosition::TopLeft, AdsManager::BannerWidth::Half);
    EXPECT_FALSE(manager->Admob->bannerView);
    EXPECT_FALSE(manager->Applovin->bannerCreated);
    EXPECT_TRUE(manager->BannerStatus);  // the want is kept

    // Repositioning destroys the banners without making new ones; the next ShowBanner builds them
    // with the new place and width. Half width comes out as 320 on both sides.
    manager->ShowBanner();
    Seconds(0.5f);
    ASSERT_TRUE(manager->Admob->bannerView);
    EXPECT_EQ(manager->Admob->bannerView->Position(), svc::AdPosition::TopLeft);
    EXPECT_EQ(manager->Admob->bannerView->Size().width, 320);
    // The mediation banner has no view object to ask, so its position and width are read from the
    // last logged calls.
    EXPECT_EQ(svc::EventLog::Last("AdMediation", "Banner.Create")->fields.value("position", ""),
              svc::ToString(svc::MediationBannerPosition::TopLeft));
    EXPECT_EQ(svc::EventLog::Last("AdMediation", "Banner.SetWidth")->fields.value("width", 0.0), 320.0);
}

TEST_F(AdsBannerTest, MediationPositionsFollowTheTable) {
    using P = AdsManager::AdPosition;
    using M = svc::MediationBannerPosition;
    // Custom has no counterpart and falls back to the bottom centre, and so does 42, a value
    // outside the enum that stands for a bad setting.
    const std::pair<P, M> table[] = {{P::Top, M::TopCenter},       {P::Bottom, M::BottomCenter},
                                     {P::TopLeft, M::TopLeft},     {P::TopRight, M::TopRight},
                                     {P::BottomLeft, M::BottomLeft}, {P::BottomRight, M::BottomRight},
                                     {P::Center, M::Centered},     {P::Custom, M::BottomCenter},
                                     {static_cast<P>(42), M::BottomCenter}};
    for (const auto& [from, to] : table) EXPECT_EQ(AdsManager::ToMediationPosition(from), to);
}

TEST_F(AdsBannerTest, MrecShowsOnlyWhenWantedAndIsDestroyedOnFailure) {
    manager = MakeStack();
    StartAdapters(manager);
    manager->ShowMREC();
    // Hidden before its load arrives: the view is still created and loaded, ready for the next
    // ShowMREC, which then needs no waiting.
    manager->HideMREC();
    Seconds(0.5f);
    ASSERT_TRUE(manager->Admob->mrecView);
    EXPECT_TRUE(manager->Admob->mrecView->IsMediumRectangle());
    EXPECT_EQ(manager->Admob->mrecView->Position(), svc::AdPosition::BottomLeft);
    EXPECT_FALSE(manager->Admob->mrecView->IsOnScreen());
    manager->ShowMREC();
    EXPECT_TRUE(manager->Admob->mrecView->IsOnScreen());

    const auto* view = manager->Admob->mrecView.get();
    manager->RepositionMREC(AdsManager::AdPosition::BottomLeft);
    EXPECT_EQ(manager->Admob->mrecView.get(), view);
    manager->RepositionMREC(AdsManager::AdPosition::TopRight);
    EXPECT_FALSE(manager->Admob->mrecView);
    manager->ShowMREC();
    Seconds(0.5f);
    ASSERT_TRUE(manager->Admob->mrecView);
    EXPECT_EQ(manager->Admob->mrecView->Position(), svc::AdPosition::TopRight);

    // An existing view would simply be shown again, with no load that could fail. It has to be
    // destroyed first so that the next call makes a new request.
    manager->DestroyMREC();
    Options([](svc::ServiceOptions& o) { o.network.mrec.alwaysFailLoads = true; });
    manager->ShowMREC();
    Seconds(0.5f);
    EXPECT_FALSE(manager->Admob->mrecView);
    // A failed load also withdraws the wish, so nothing brings the rectangle back until the game
    // asks again.
    EXPECT_FALSE(manager->MrecStatus);
}

TEST_F(AdsBannerTest, HideAllAndResumeRestoreWhatWasWanted) {
    manager = MakeStack(false);
    StartAdapters(manager);
    manager->ShowBanner();
    Seconds(0.5f);
    // Hiding everything first notes which banners were wanted. Resuming reads those notes, so the
    // rectangle, which nobody had asked for, isn't brought up along with the banner.
    manager->HideAllBanners();
    EXPECT_FALSE(NetworkBannerOnScreen());
    EXPECT_TRUE(manager->BannerWasActive);
    EXPECT_FALSE(manager->MrecWasActive);
    manager->ResumeAllBanners();
    EXPECT_TRUE(NetworkBannerOnScreen());
    EXPECT_FALSE(manager->MrecStatus);
}

TEST_F(AdsBannerTest, FailedNetworkBannerIsForgottenAndAskedForAgain) {
    // One load fails and the next succeeds. The failed view is dropped, so the second ShowBanner
    // starts a new load instead of showing a view with nothing in it.
    Options([](svc::ServiceOptions& o) { o.network.banner.failNextLoads = 1; });
    manager = MakeStack(false);
    StartAdapters(manager);
    manager->ShowBanner();
    Seconds(0.5f);
    EXPECT_FALSE(manager->Admob->bannerView);
    EXPECT_FALSE(manager->Admob->BannerStatus);
    manager->ShowBanner();
    Seconds(0.5f);
    EXPECT_TRUE(NetworkBannerOnScreen());
}

// ---- app-open ------------------------------------------------------------------------

class AdsAppOpenTest : public AdsBannerTest {
protected:
    // Plays a trip out of the app and back. A frame passes while focus is lost, and two after the
    // return give the app-open ad time to appear.
    void Foreground() {
        runtime->SendApplicationFocus(false);
        Step(1);
        runtime->SendApplicationFocus(true);
        Step(2);
    }
    // Counts requests to show, including those that fail; the last test relies on this when it
    // expects 1 after a failed show.
    static std::size_t AppOpenShows() { return svc::EventLog::Count("AdNetwork", "AppOpen.Show"); }
};

TEST_F(AdsAppOpenTest, FirstLaunchSkipsTheFirstArmingOnly) {
    manager = MakeStack(false);
    EXPECT_TRUE(rw::PlayerPrefs::GetInt("FirstLaunch", 0) == 0);
    // On a first launch this call only stores the key and leaves the ads unarmed. The second call
    // finds the key at 1 and arms them.
    manager->SetAppOpenAutoShow(true);
    EXPECT_FALSE(manager->Admob->ShowAppOpenOnLoad);
    EXPECT_EQ(rw::PlayerPrefs::GetInt("FirstLaunch", 0), 1);
    manager->SetAppOpenAutoShow(true);
    EXPECT_TRUE(manager->Admob->ShowAppOpenOnLoad);
    EXPECT_FALSE(manager->isFirstLaunch());

    // Armed: the first app-open ad that loads shows at once.
    StartAdapters(manager);
    EXPECT_TRUE(AdOnScreen());
    EXPECT_EQ(Panel()->GetContent().format, "AppOpen");
    // Arming is used up by the ad it shows, so a later load doesn't put up another one by itself.
    EXPECT_FALSE(manager->Admob->ShowAppOpenOnLoad);
}

TEST_F(AdsAppOpenTest, FirstLaunchRuleIsOffWithoutSkipFirstAppopen) {
    manager = MakeStack(false);
    // With the rule off, the very first call arms the ads even though the first-launch key has not
    // been stored.
    manager->SkipFirstAppopen = false;
    manager->SetAppOpenAutoShow(true);
    EXPECT_TRUE(manager->Admob->ShowAppOpenOnLoad);
}

TEST_F(AdsAppOpenTest, ReturnWithinTheDelayAfterAnInterstitialShowsNothing) {
    manager = MakeStack(false);
    StartAdapters(manager);
    Seconds(6.0f);  // past the start
    manager->ShowInterstitial("MenuLoading");
    Seconds(0.1f);
    ASSERT_TRUE(CloseAd());
    Seconds(1.0f);
    Foreground();  // about 2 s after the show
    EXPECT_EQ(AppOpenShows(), 0u);
    // The waits alone add up to 0.1 + 1.0 + 4.0 = 5.1 s since the interstitial, just past the 5 s
    // delay, and the frames in between add a little more.
    Seconds(4.0f);
    Foreground();  // more than 5 s after it
    EXPECT_EQ(AppOpenShows(), 1u);
    EXPECT_TRUE(AdOnScreen());
}

TEST_F(AdsAppOpenTest, AppOpenHidesTheBannersAndGivesThemBack) {
    manager = MakeStack(false);
    StartAdapters(manager);
    Seconds(6.0f);
    manager->ShowBanner();
    Seconds(0.3f);
    ASSERT_TRUE(NetworkBannerOnScreen());
    Foreground();
    ASSERT_TRUE(AdOnScreen());
    EXPECT_FALSE(NetworkBannerOnScreen());
    ASSERT_TRUE(CloseAd());
    // Checked right after the close with no further step: the banners come back with the closing
    // itself.
    EXPECT_TRUE(NetworkBannerOnScreen());
    EXPECT_FALSE(manager->Admob->m_IsShowingAppOpenAd);
    Seconds(0.5f);
    EXPECT_TRUE(manager->Admob->appOpenAd);  // the next one is loaded
}

TEST_F(AdsAppOpenTest, PolicyVisitPushesTheAppOpenTimer) {
    manager = MakeStack(false);
    StartAdapters(manager);
    Seconds(6.0f);
    manager->VisitPrivacyPolicy();
    Seconds(2.0f);
    Foreground();
    EXPECT_EQ(AppOpenShows(), 0u);
    // The first return comes 2 s after the visit and is held back. With 3.5 s more the second
    // comes after at least 5.5 s, beyond the 5 s push.
    Seconds(3.5f);
    Foreground();
    EXPECT_EQ(AppOpenShows(), 1u);
}

TEST_F(AdsAppOpenTest, FamilyAppsNeverShowAppOpenAds) {
    manager = MakeStack(false);
    // Must be set before the adapters start, because that is when the first load would be made.
    // Both ways to an ad are then tried, returning to the app and asking directly, and neither may
    // even request one.
    manager->IsForFamily = true;
    StartAdapters(manager);
    Seconds(6.0f);
    Foreground();
    manager->ShowAppOpen();
    Seconds(1.0f);
    EXPECT_EQ(Count("AdNetwork", "AppOpen.Load"), 0u);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(svc::AdNetworkService::GetRequestConfiguration().tagForUnderAgeOfConsent,
              svc::TagForUnderAgeOfConsent::True);
}

TEST_F(AdsAppOpenTest, ShowWithNothingLoadedRequestsOnceAndAFailedShowLeavesBannersHidden) {
    Options([](svc::ServiceOptions& o) { o.network.appOpen.failNextLoads = 1; });
    manager = MakeStack(false);
    StartAdapters(manager);  // the first app-open load fails
    EXPECT_FALSE(manager->Admob->appOpenAd);
    Seconds(6.0f);
    manager->ShowAppOpen();
    manager->Admob->ShowAppOpen();  // a second ask while loading requests nothing more
    // The first request is the failed one at the start, the second comes from ShowAppOpen finding
    // nothing loaded. The ask that follows finds a load under way and adds none.
    EXPECT_EQ(Count("AdNetwork", "AppOpen.Load"), 2u);
    Seconds(0.5f);
    ASSERT_TRUE(manager->Admob->appOpenAd);

    manager->ShowBanner();
    Seconds(0.3f);
    Options([](svc::ServiceOptions& o) { o.network.appOpen.failNextShows = 1; });
    manager->Admob->ShowAppOpen();
    manager->Admob->ShowAppOpen();  // not shown twice
    Seconds(0.2f);
    EXPECT_EQ(AppOpenShows(), 1u);
    // The failed ad is dropped and the showing flag cleared, so a later request isn't blocked by
    // an ad that never appeared. This path differs from a normal close, which gives the banners
    // back and loads the next ad.
    EXPECT_FALSE(manager->Admob->appOpenAd);
    EXPECT_FALSE(manager->Admob->m_IsShowingAppOpenAd);
    // The banners hidden for the ad stay hidden, and no new app-open ad is asked for.
    Seconds(0.5f);
    EXPECT_FALSE(NetworkBannerOnScreen());
    EXPECT_FALSE(manager->BannerStatus);
    EXPECT_EQ(Count("AdNetwork", "AppOpen.Load"), 2u);
    // The game's next ShowBanner brings it back.
    manager->ShowBanner();
    Seconds(0.3f);
    EXPECT_TRUE(NetworkBannerOnScreen());
}

} // namespace
} // namespace adstest
