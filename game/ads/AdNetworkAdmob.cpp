// The ad network adapter: requests, shows and the handling of every ad event.
#include "game/ads/AdNetworkAdmob.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "game/ads/AdNetwork.h"
#include "game/ads/AdmobConsentController.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AnalyticsManager.h"
#include "game/ads/MonetizationLogger.h"

using namespace rw::services;

namespace {
// Events may arrive after the adapter is gone (shutdown, a test tearing down): they
// resolve the weak handle and stop.
using Self = rw::Ref<AdNetworkAdmob>;
} // namespace

// ==== start-up ======================================================================

void AdNetworkAdmob::Initialize() {
    // Sets the service up before starting it, and requests no ads itself: unit ids and first loads
    // wait for OnInitializationComplete.
    MonetizationLogger::Log("Initializing Admob...");
    AdsManager* manager = AdsManager::Instance();
    // Without a manager the game counts as not for families, here and in OnInitializationComplete.
    const bool forFamily = manager && manager->IsForFamily;

    AdNetworkService::SetAppPauseOnFullScreenAd(true);
    RequestConfiguration configuration;
    configuration.tagForUnderAgeOfConsent =
        forFamily ? TagForUnderAgeOfConsent::True : TagForUnderAgeOfConsent::False;
    AdNetworkService::SetRequestConfiguration(configuration);
    AdNetworkService::SetRaiseAdEventsOnMainThread(AdsManager::RemoteSettings().RaiseEventsOnMainThread);
    if (manager && !manager->AppID.empty()) AdNetworkService::SetApplicationId(manager->AppID);

    const Self self(this);
    AdNetworkService::Initialize([self](const InitializationStatus& status) {
        if (self) self->OnInitializationComplete(status);
    });
    // A repeated Initialize must not add a second listener, or each app state change would reach
    // the manager twice. The lambda looks the manager up when the event arrives, so it holds no
    // pointer that could go stale.
    if (m_appStateListener == rw::kNoListener) {
        m_appStateListener = AdNetworkService::AppStateChanged().AddListener([](AppState state) {
            if (AdsManager* m = AdsManager::Instance()) m->OnAppStateChanged(state);
        });
    }
    // The service delivers every event from the frame loop itself; there is no
    // separate main-thread dispatcher object to remove here.
}

void AdNetworkAdmob::OnInitializationComplete(const InitializationStatus&) {
    // A second start answers again; the ads already kept stay.
    const bool first = !isInitialized;
    // This flag and the unit ids must be in place before the requests below, which return at once
    // when either is missing.
    isInitialized = true;
    SetAdUnits();
    // A repeated answer refreshes the unit ids but starts no loads, so banners on screen aren't
    // rebuilt.
    if (!first) return;
    RequestRewardedAd();
    RequestInterstitial();
    // A ShowBanner call made before start-up finished left just this flag behind; the banner it
    // wanted is requested now.
    if (BannerStatus) RequestBanner();
    AdsManager* manager = AdsManager::Instance();
    if (!(manager && manager->IsForFamily)) RequestAppOpenAd();
}

// Falls back to the test units when there is no manager, so configured ids are used only when a
// manager exists with TestAds off. An empty configured id switches that format off, because its
// request function returns early.
void AdNetworkAdmob::SetAdUnits() {
    AdsManager* manager = AdsManager::Instance();
    if (!manager || manager->TestAds) {
        bannerAdUnit = TestAdUnits::kBanner;
        mrecAdUnit = TestAdUnits::kMediumRectangle;
        interAdUnitId = TestAdUnits::kInterstitial;
        rewardAdUnitId = TestAdUnits::kRewarded;
        appopenAdUnit = TestAdUnits::kAppOpen;
        return;
    }
    bannerAdUnit = manager->BannerID;
    mrecAdUnit = manager->MrecID;
    interAdUnitId = manager->InterstitialID;
    rewardAdUnitId = manager->RewardedID;
    appopenAdUnit = manager->AppOpenID;
}

AdRequest AdNetworkAdmob::CreateAdRequest() const {
    AdRequest request;
    // The extra "npa" set to "1" asks for non-personalised ads. It is read anew for each request,
    // so a change of consent applies from the next load.
    request.AddExtra("npa", AdmobConsentController::isPersonalized() ? "0" : "1");
    return request;
}

// Parks a reference until the next Update. Close and failure handlers run inside an event of the
// very object they drop, and releasing the last reference there could free its listeners while
// they are still being called. shared_ptr<void> lets one list hold different ad types and still
// delete each correctly.
void AdNetworkAdmob::Retire(std::shared_ptr<void> object) {
    if (object) m_retired.push_back(std::move(object));
}

void AdNetworkAdmob::Update() {
    // Drops the parked references, which frees the objects nothing else holds.
    if (!m_retired.empty()) m_retired.clear();
}

void AdNetworkAdmob::OnDestroy() {
    if (m_appStateListener != rw::kNoListener) {
        AdNetworkService::AppStateChanged().RemoveListener(m_appStateListener);
        // Clearing the handle makes a second OnDestroy harmless and lets a later Initialize
        // register again.
        m_appStateListener = rw::kNoListener;
    }
}

// ==== interstitial ==================================================================

bool AdNetworkAdmob::HasInterstitial(bool doRequest) {
    if (!isInitialized) return false;
    if (interstitialAd && interstitialAd->CanShowAd()) return true;
    // The load finishes later, so this call still answers false; a caller that polls sees true
    // once the ad has arrived.
    if (doRequest) RequestInterstitial();
    return false;
}

void AdNetworkAdmob::RequestInterstitial() {
    if (interAdUnitId.empty()) return;
    if (!isInitialized) return;
    // One load at a time, and never destroy an ad that is on screen: its close asks
    // for the next one.
    if (m_loadingInterstitial) return;
    if (interstitialAd && interstitialAd->IsShowing()) return;
    // Replaces a kept ad even when it is still ready to show. HasInterstitial avoids that waste by
    // returning before the request when CanShowAd is true.
    if (interstitialAd) {
        interstitialAd->Destroy();
        interstitialAd.reset();
    }
    // Set before Load, so a callback that arrived during the call itself would still leave the
    // flag cleared.
    m_loadingInterstitial = true;
    const Self self(this);
    InterstitialAd::Load(interAdUnitId, CreateAdRequest(),
                         [self](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
                             if (!self) return;
                             // Cleared before the error check; otherwise one failed load would
                             // block later requests.
                             self->m_loadingInterstitial = false;
                             if (error || !ad) return;  // no retry on this side
                             self->HandleInterstitialLoaded(std::move(ad));
                         });
}

void AdNetworkAdmob::HandleInterstitialLoaded(std::shared_ptr<InterstitialAd> ad) {
    interstitialAd = std::move(ad);
    // The listeners capture the weak handle and not the ad, so the ad doesn't keep itself alive
    // through its own listener lists.
    const Self self(this);
    interstitialAd->OnAdPaid.AddListener([self](const AdValue& v) {
        if (self) self->HandleInterstitialPaid(v);
    });
    interstitialAd->OnAdImpressionRecorded.AddListener([self] {
        if (self) self->HandleInterstitialImpression();
    });
    interstitialAd->OnAdFullScreenContentClosed.AddListener([self] {
        if (self) self->HandleInterstitialClosed();
    });
    interstitialAd->OnAdFullScreenContentFailed.AddListener([self](const AdError& e) {
        if (self) self->HandleInterstitialFailedToShow(e);
    });
}

void AdNetworkAdmob::ShowInterstitial() {
    if (interstitialAd && interstitialAd->CanShowAd()) interstitialAd->Show();
}

void AdNetworkAdmob::HandleInterstitialImpression() {
    AdsManager* manager = AdsManager::Instance();
    // Reports the format the manager gives at the moment of the impression, while
    // HandleInterstitialPaid books revenue under Interstitial.
    AnalyticsManager::ReportPlacementEvent(AdNetwork::Admob,
                                           manager ? manager->InterstitialType() : AdFormat::Interstitial);
}

void AdNetworkAdmob::HandleInterstitialPaid(const AdValue& value) {
    AnalyticsManager::ReportRevenue_Admob(value, AdFormat::Interstitial, interAdUnitId);
}

void AdNetworkAdmob::HandleInterstitialClosed() {
    // Raises the same flag that HandleUserEarnedReward sets, on each close and without checking
    // which format the ad stood for.
    if (AdsManager* manager = AdsManager::Instance()) manager->invokeReward = true;
    // Retire takes its own copy of the pointer, so the ad survives the reset while its closed
    // event is still running. The new request comes last and finds no old ad to test or destroy.
    Retire(interstitialAd);
    interstitialAd.reset();
    RequestInterstitial();
}

// Keeps the ad and starts no load. The next HasInterstitial call with doRequest replaces it if it
// can no longer be shown.
void AdNetworkAdmob::HandleInterstitialFailedToShow(const AdError& error) {
    rw::Log::Info("Interstitial failed to show: " + error.message);
    if (AdsManager* manager = AdsManager::Instance()) manager->FullScreenAdFailedToShow();
}

// ==== rewarded ======================================================================

bool AdNetworkAdmob::HasRewarded(bool doRequest) {
    if (!isInitialized) return false;
    if (rewardedAd && rewardedAd->CanShowAd()) return true;
    if (doRequest) RequestRewardedAd();
    return false;
}

// Follows the same guards as RequestInterstitial: a unit id, finished start-up, no load under way
// and no ad on screen.
void AdNetworkAdmob::RequestRewardedAd() {
    if (rewardAdUnitId.empty()) return;
    if (!isInitialized) return;
    if (m_loadingRewarded) return;
    if (rewardedAd && rewardedAd->IsShowing()) return;
    if (rewardedAd) {
        rewardedAd->Destroy();
        rewardedAd.reset();
    }
    m_loadingRewarded = true;
    const Self self(this);
    RewardedAd::Load(rewardAdUnitId, CreateAdRequest(),
                     [self](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
                         if (!self) return;
                         self->m_loadingRewarded = false;
                         if (error || !ad) return;
                         self->HandleRewardedLoaded(std::move(ad));
                     });
}

void AdNetworkAdmob::HandleRewardedLoaded(std::shared_ptr<RewardedAd> ad) {
    rewardedAd = std::move(ad);
    const Self self(this);
    rewardedAd->OnAdPaid.AddListener([self](const AdValue& v) {
        if (self) self->HandleRewardedPaid(v);
    });
    rewardedAd->OnAdImpressionRecorded.AddListener([self] {
        if (self) self->HandleRewardedImpression();
    });
    rewardedAd->OnAdFullScreenContentClosed.AddListener([self] {
        if (self) self->HandleRewardedClosed();
    });
    rewardedAd->OnAdFullScreenContentFailed.AddListener([self](const AdError& e) {
        if (self) self->HandleRewardedFailedToShow(e);
    });
}

void AdNetworkAdmob::ShowRewardedAd() {
    if (!rewardedAd || !rewardedAd->CanShowAd()) return;
    const Self self(this);
    // The reward comes through the callback given to Show, separate from the close event, which
    // may arrive with no reward earned.
    rewardedAd->Show([self](const Reward& reward) {
        if (self) self->HandleUserEarnedReward(reward);
    });
}

// The reward's type and amount aren't read; the manager just learns that one was earned.
void AdNetworkAdmob::HandleUserEarnedReward(const Reward&) {
    if (AdsManager* manager = AdsManager::Instance()) manager->invokeReward = true;
}

void AdNetworkAdmob::HandleRewardedImpression() {
    AnalyticsManager::ReportPlacementEvent(AdNetwork::Admob, AdFormat::Rewarded);
}

void AdNetworkAdmob::HandleRewardedPaid(const AdValue& value) {
    AnalyticsManager::ReportRevenue_Admob(value, AdFormat::Rewarded, rewardAdUnitId);
}

// Unlike the interstitial's close, this leaves invokeReward alone, so a video closed early gives
// nothing. It then drops the ad and loads the next one.
void AdNetworkAdmob::HandleRewardedClosed() {
    Retire(rewardedAd);
    rewardedAd.reset();
    RequestRewardedAd();
}

void AdNetworkAdmob::HandleRewardedFailedToShow(const AdError& error) {
    rw::Log::Info("Rewarded video failed to show: " + error.message);
    if (AdsManager* manager = AdsManager::Instance()) manager->FullScreenAdFailedToShow();
}

// ==== banner ========================================================================

void AdNetworkAdmob::ShowBanner() {
    // Records the wish before the start-up check, so an early call is carried out by
    // OnInitializationComplete.
    BannerStatus = true;
    if (!isInitialized) return;
    if (bannerView)
        bannerView->Show();
    else
        RequestBanner();
}

// Builds a new view and discards the old one. It doesn't test isInitialized itself; ShowBanner and
// OnInitializationComplete call it once start-up is done.
void AdNetworkAdmob::RequestBanner() {
    if (bannerAdUnit.empty()) return;
    AdsManager* manager = AdsManager::Instance();
    const bool half = manager && manager->BannerSize == AdsManager::BannerWidth::Half;
    const int width = half ? 320 : AdSize::kFullWidth;
    const AdSize size = AdSize::AnchoredAdaptive(width);
    if (bannerView) {
        bannerView->Destroy();
        // Moving the pointer into the retired list leaves bannerView empty, ready for the new
        // view.
        Retire(std::move(bannerView));
    }
    bannerView = BannerView::Create(bannerAdUnit, size, manager ? manager->BannerPos : AdPosition::Bottom);
    const Self self(this);
    bannerView->OnBannerAdLoaded.AddListener([self] {
        if (self) self->HandleBannerLoaded();
    });
    bannerView->OnBannerAdLoadFailed.AddListener([self](const AdError& e) {
        if (self) self->HandleBannerLoadFailed(e);
    });
    bannerView->OnAdPaid.AddListener([self](const AdValue& v) {
        if (self) self->HandleBannerPaid(v);
    });
    // Loading starts after the listeners are attached, so no early result is missed.
    bannerView->LoadAd(CreateAdRequest());
}

void AdNetworkAdmob::HandleBannerLoaded() {
    // HideBanner may have been called while the load was under way, so the view is hidden again
    // when its content arrives.
    if (!BannerStatus && bannerView) bannerView->Hide();
}

void AdNetworkAdmob::HandleBannerLoadFailed(const AdError&) {
    // Forget the failed view, so the next ShowBanner asks for a new one.
    if (bannerView) {
        bannerView->Destroy();
        Retire(std::move(bannerView));
        bannerView.reset();
    }
    // The wish is dropped along with the view: nothing retries until ShowBanner is called again.
    BannerStatus = false;
}

void AdNetworkAdmob::HandleBannerPaid(const AdValue& value) {
    AnalyticsManager::ReportRevenue_Admob(value, AdFormat::Banner, bannerAdUnit);
}

// Keeps the loaded view, so the next ShowBanner shows it without a new request; DestroyBanner
// gives it up and makes the next show load again.
void AdNetworkAdmob::HideBanner() {
    if (bannerView) bannerView->Hide();
    BannerStatus = false;
}

void AdNetworkAdmob::DestroyBanner() {
    if (bannerView) {
        bannerView->Destroy();
        Retire(std::move(bannerView));
        bannerView.reset();
    }
    BannerStatus = false;
}

// ==== MREC ==========================================================================

void AdNetworkAdmob::ShowMREC() {
    // Unlike ShowBanner, a call before start-up leaves no wish behind and must be repeated.
    if (!isInitialized) return;
    if (mrecView)
        mrecView->Show();
    else
        RequestMREC();
}

void AdNetworkAdmob::RequestMREC() {
    if (mrecAdUnit.empty()) return;
    AdsManager* manager = AdsManager::Instance();
    if (mrecView) {
        mrecView->Destroy();
        Retire(std::move(mrecView));
    }
    mrecView = BannerView::Create(mrecAdUnit, AdSize::MediumRectangle(),
                                  manager ? manager->MrecPos : AdPosition::BottomLeft);
    const Self self(this);
    mrecView->OnBannerAdLoadFailed.AddListener([self](const AdError& e) {
        if (self) self->HandleMrecLoadFailed(e);
    });
    mrecView->OnBannerAdLoaded.AddListener([self] {
        if (self) self->HandleMrecLoaded();
    });
    mrecView->OnAdPaid.AddListener([self](const AdValue& v) {
        if (self) self->HandleMrecPaid(v);
    });
    mrecView->LoadAd(CreateAdRequest());
}

void AdNetworkAdmob::HandleMrecLoaded() {
    AdsManager* manager = AdsManager::Instance();
    // Whether the MREC should be visible is kept in the manager's MrecStatus and not here, so
    // without a manager a loaded view is hidden.
    if (mrecView && !(manager && manager->MrecStatus)) mrecView->Hide();
}

void AdNetworkAdmob::HandleMrecLoadFailed(const AdError&) {
    // The manager holds the wanted state, so it handles the failure when there is one; otherwise
    // the view is dropped directly.
    if (AdsManager* manager = AdsManager::Instance())
        manager->DestroyMREC();
    else
        DestroyMREC();
}

void AdNetworkAdmob::HandleMrecPaid(const AdValue& value) {
    AnalyticsManager::ReportRevenue_Admob(value, AdFormat::MREC, mrecAdUnit);
}

void AdNetworkAdmob::HideMREC() {
    if (mrecView) mrecView->Hide();
}

void AdNetworkAdmob::DestroyMREC() {
    if (!mrecView) return;
    mrecView->Destroy();
    // Retired and not just released, because a failed load can lead here from inside the view's
    // own event.
    Retire(std::move(mrecView));
    mrecView.reset();
}

// ==== app-open ======================================================================

void AdNetworkAdmob::RequestAppOpenAd() {
    if (appopenAdUnit.empty()) return;
    if (!isInitialized) return;
    // ShowAppOpen reads this flag to avoid starting a second load while one is pending.
    LoadingAppOpen = true;
    if (appOpenAd) {
        appOpenAd->Destroy();
        Retire(std::move(appOpenAd));
        appOpenAd.reset();
    }
    const Self self(this);
    AppOpenAd::Load(appopenAdUnit, CreateAdRequest(),
                    [self](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
                        if (!self) return;
                        self->LoadingAppOpen = false;
                        if (error || !ad) {
                            // A missing ad without an error is treated as a failure too, with an
                            // empty error in its place.
                            self->HandleAppOpenLoadFailed(error ? *error : AdError{});
                            return;
                        }
                        self->HandleAppOpenLoaded(std::move(ad));
                    });
}

void AdNetworkAdmob::HandleAppOpenLoaded(std::shared_ptr<AppOpenAd> ad) {
    appOpenAd = std::move(ad);
    const Self self(this);
    appOpenAd->OnAdFullScreenContentOpened.AddListener([self] {
        if (self) self->HandleAppOpenOpened();
    });
    appOpenAd->OnAdFullScreenContentClosed.AddListener([self] {
        if (self) self->HandleAppOpenClosed();
    });
    appOpenAd->OnAdFullScreenContentFailed.AddListener([self](const AdError& e) {
        if (self) self->HandleAppOpenFailedToShow(e);
    });
    appOpenAd->OnAdPaid.AddListener([self](const AdValue& v) {
        if (self) self->HandleAppOpenPaid(v);
    });
    if (ShowAppOpenOnLoad) {
        // Cleared before showing, so the wish counts for one ad. The show comes after the
        // listeners above are attached, since its opened, closed and failed events drive the
        // state.
        ShowAppOpenOnLoad = false;
        ShowAppOpen();
    }
}

void AdNetworkAdmob::HandleAppOpenLoadFailed(const AdError&) {
    m_IsShowingAppOpenAd = false;
    ForgetAppOpen();
}

void AdNetworkAdmob::ShowAppOpen() {
    if (!isInitialized || m_IsShowingAppOpenAd) return;
    if (!appOpenAd) {
        // With no ad kept, this call just makes sure one is loading; that ad is shown on arrival
        // if ShowAppOpenOnLoad is set.
        if (!LoadingAppOpen) RequestAppOpenAd();
        return;
    }
    // Hides the banners before the ad covers the screen; HandleAppOpenClosed brings them back.
    if (AdsManager* manager = AdsManager::Instance()) manager->HideAllBanners();
    // Showing from the request on: a second ShowAppOpen before the opened event must
    // not show the same ad again (that would fail and throw the ad on screen away).
    m_IsShowingAppOpenAd = true;
    appOpenAd->Show();
}

void AdNetworkAdmob::HandleAppOpenOpened() { m_IsShowingAppOpenAd = true; }

void AdNetworkAdmob::HandleAppOpenClosed() {
    // Clearing the flag first lets later ShowAppOpen calls through. The old ad goes before the new
    // request, and the banners return last.
    m_IsShowingAppOpenAd = false;
    ForgetAppOpen();
    RequestAppOpenAd();
    if (AdsManager* manager = AdsManager::Instance()) manager->ResumeAllBanners();
}

void AdNetworkAdmob::HandleAppOpenFailedToShow(const AdError& error) {
    m_IsShowingAppOpenAd = false;
    ForgetAppOpen();
    // No new request, and the banners hidden for this ad stay hidden until the game
    // shows them again: a failed show brings nothing back on screen.
    rw::Log::Warning("App-open ad failed to show: " + error.message);
}

void AdNetworkAdmob::HandleAppOpenPaid(const AdValue& value) {
    AnalyticsManager::ReportRevenue_Admob(value, AdFormat::AppOpen, appopenAdUnit);
}

// Drops the ad without requesting another; the next ShowAppOpen starts a load if none is pending.
void AdNetworkAdmob::DestroyAppOpen() {
    m_IsShowingAppOpenAd = false;
    ForgetAppOpen();
}

// Shared by the close, failure and destroy paths. The first two run inside the ad's or loader's
// callback, so the object is retired and not freed on the spot.
void AdNetworkAdmob::ForgetAppOpen() {
    if (!appOpenAd) return;
    appOpenAd->Destroy();
    Retire(std::move(appOpenAd));
    appOpenAd.reset();
}
