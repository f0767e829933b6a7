// The ad network adapter: starts the ad network service, keeps one loaded ad per
// format (banner, MREC, interstitial, rewarded, app-open), shows them on request,
// turns their events into the few facts AdsManager needs and reports impressions and
// revenue.
//
// Usage (AdsManager does this; game code goes through AdsManager):
//   admob->Initialize();
//   if (admob->HasInterstitial(true)) admob->ShowInterstitial();
//
// Contract:
// - Nothing loads or shows before the service has started (isInitialized); a banner
//   asked for before then is requested when the start completes. Empty ad units are
//   skipped silently. Every load carries "npa" = "0" with personalized ads, else "1".
// - Full-screen ads: one in flight or on screen per format at a time. A request while
//   a load of that format is in flight, or while its ad is on screen, does nothing
//   (the close requests the next one); otherwise the previous ad is destroyed and a
//   new one loaded. No retry after a failed load. A closed interstitial and an earned
//   reward set AdsManager::invokeReward; a failed show drops the pending reward
//   (AdsManager::FullScreenAdFailedToShow).
// - Banner: a view created on demand at AdsManager's BannerPos and width (320 for
//   Half, else full width, anchored adaptive height); a load that answers after a hide
//   stays hidden; a failed load destroys and forgets the view. MREC: 300 x 250 at
//   MrecPos, hidden on load unless AdsManager wants it; a failed load destroys it
//   through AdsManager.
// - App-open: HideAllBanners before showing, ResumeAllBanners after the close; a
//   failure to show forgets the ad, requests none and leaves the banners hidden.
//   ShowAppOpenOnLoad shows the next loaded ad once.
// - Ads released from inside their own events are kept until the next frame so no
//   service object is destroyed while it is raising an event.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/ads/AdFormat.h"
#include "game/ads/AdNetworkBase.h"
#include "kits/services/AdNetworkService.h"
#include "kits/services/BannerView.h"
#include "kits/services/FullScreenAd.h"

class AdNetworkAdmob : public AdNetworkBase {
public:
    std::shared_ptr<rw::services::BannerView> bannerView;
    std::shared_ptr<rw::services::BannerView> mrecView;
    std::shared_ptr<rw::services::InterstitialAd> interstitialAd;
    std::shared_ptr<rw::services::RewardedAd> rewardedAd;
    std::shared_ptr<rw::services::AppOpenAd> appOpenAd;
    bool m_IsShowingAppOpenAd = false;
    bool BannerStatus = false;
    bool LoadingAppOpen = false;
    bool ShowAppOpenOnLoad = false;
    std::string bannerAdUnit, mrecAdUnit, interAdUnitId, rewardAdUnitId, appopenAdUnit;

    void Initialize() override;
    bool HasInterstitial(bool doRequest) override;
    bool HasRewarded(bool doRequest) override;

    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void RequestBanner();
    void ShowMREC();
    void HideMREC();
    void DestroyMREC();
    void RequestMREC();
    void ShowInterstitial();
    void RequestInterstitial();
    void ShowRewardedAd();
    void RequestRewardedAd();
    void RequestAppOpenAd();
    void ShowAppOpen();
    void DestroyAppOpen();
    rw::services::AdRequest CreateAdRequest() const;

    bool IsLoadingInterstitial() const { return m_loadingInterstitial; }
    bool IsLoadingRewarded() const { return m_loadingRewarded; }

    void Update() override;
    void OnDestroy() override;

    // ---- service events ----
    void OnInitializationComplete(const rw::services::InitializationStatus& status);
    void HandleInterstitialLoaded(std::shared_ptr<rw::services::InterstitialAd> ad);
    void HandleInterstitialImpression();
    void HandleInterstitialPaid(const rw::services::AdValue& value);
    void HandleInterstitialClosed();
    void HandleInterstitialFailedToShow(const rw::services::AdError& error);
    void HandleRewardedLoaded(std::shared_ptr<rw::services::RewardedAd> ad);
    void HandleRewardedImpression();
    void HandleRewardedPaid(const rw::services::AdValue& value);
    void HandleRewardedClosed();
    void HandleRewardedFailedToShow(const rw::services::AdError& error);
    void HandleUserEarnedReward(const rw::services::Reward& reward);
    void HandleBannerLoaded();
    void HandleBannerLoadFailed(const rw::services::AdError& error);
    void HandleBannerPaid(const rw::services::AdValue& value);
    void HandleMrecLoaded();
    void HandleMrecLoadFailed(const rw::services::AdError& error);
    void HandleMrecPaid(const rw::services::AdValue& value);
    void HandleAppOpenLoaded(std::shared_ptr<rw::services::AppOpenAd> ad);
    void HandleAppOpenLoadFailed(const rw::services::AdError& error);
    void HandleAppOpenOpened();
    void HandleAppOpenClosed();
    void HandleAppOpenFailedToShow(const rw::services::AdError& error);
    void HandleAppOpenPaid(const rw::services::AdValue& value);

private:
    void SetAdUnits();
    // Keeps a released service object alive until the next Update.
    void Retire(std::shared_ptr<void> object);
    void ForgetAppOpen();

    bool m_loadingInterstitial = false;
    bool m_loadingRewarded = false;
    rw::ListenerId m_appStateListener = rw::kNoListener;
    std::vector<std::shared_ptr<void>> m_retired;
};
