// The ad mediation adapter: starts the mediation service, keeps its self-refreshing
// banner, interstitials and rewarded videos, tells AdsManager when its banner loads
// or fails, and reports impressions and revenue with the serving network's name.
//
// Usage (AdsManager does this; game code goes through AdsManager):
//   applovin->Initialize();
//   if (applovin->HasRewarded(true)) applovin->ShowRewardedAd();
//
// Contract:
// - Nothing loads or shows before the service has started (isInitialized). Empty ad
//   units are skipped.
// - The banner is created once (bannerCreated) at AdsManager's banner position, with
//   automatic refresh, "adaptive_banner" = "true", the background colour, and width
//   320 for Half; each load calls AdsManager::OnMaxBannerLoaded, each failure
//   OnMaxBannerFailed. Destroying forgets it; it is made again on demand.
// - Full-screen: a hidden ad requests the next one. A failed load is retried once,
//   2 s of game time later, only when an ad of that format has been seen ready since
//   the last retry (reqInterstitialOnFail / reqRewardedOnFail); a run of failures
//   does not loop. A closed interstitial and a received reward set
//   AdsManager::invokeReward; a display failure drops the pending reward
//   (AdsManager::FullScreenAdFailedToShow).
// - Events are filtered by this adapter's ad units; every listener is removed when
//   the adapter is destroyed (the SDK-started one already when it is disabled).
#pragma once

#include <string>

#include "engine/Callback.h"
#include "game/ads/AdNetworkBase.h"
#include "kits/services/AdMediationService.h"

class AdNetworkAppLovin : public AdNetworkBase {
public:
    std::string BannerID, InterstitialID, RewardedID;
    bool reqInterstitialOnFail = false;
    bool reqRewardedOnFail = false;
    bool bannerCreated = false;
    bool bannerLoaded = false;

    void Initialize() override;
    bool HasInterstitial(bool doRequest) override;
    bool HasRewarded(bool doRequest) override;

    void InitializeBannerAds();
    bool HasBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void InitializeInterstitialAds();
    void ShowInterstitial();
    void RequestInterstitial();
    void InitializeRewardedAds();
    void ShowRewardedAd();
    void RequestRewardedAd();

    void OnDisable() override;
    void OnDestroy() override;

    // ---- service events ----
    void OnSdkInitialized(const rw::services::MediationSdkConfiguration& configuration);
    void OnBannerLoaded(const std::string& adUnit, const rw::services::MediationAdInfo& info);
    void OnBannerLoadFailed(const std::string& adUnit, const rw::services::MediationErrorInfo& error);
    void OnBannerRevenuePaid(const std::string& adUnit, const rw::services::MediationAdInfo& info);
    void OnInterstitialHidden(const std::string& adUnit, const rw::services::MediationAdInfo& info);
    void OnInterstitialLoadFailed(const std::string& adUnit, const rw::services::MediationErrorInfo& error);
    void OnInterstitialRevenuePaid(const std::string& adUnit, const rw::services::MediationAdInfo& info);
    void OnInterstitialDisplayFailed(const std::string& adUnit, const rw::services::MediationErrorInfo& error,
                                     const rw::services::MediationAdInfo& info);
    void OnRewardedHidden(const std::string& adUnit, const rw::services::MediationAdInfo& info);
    void OnRewardedLoadFailed(const std::string& adUnit, const rw::services::MediationErrorInfo& error);
    void OnRewardedRevenuePaid(const std::string& adUnit, const rw::services::MediationAdInfo& info);
    void OnRewardedDisplayFailed(const std::string& adUnit, const rw::services::MediationErrorInfo& error,
                                 const rw::services::MediationAdInfo& info);
    void OnRewardedReceivedReward(const std::string& adUnit, const rw::services::MediationReward& reward,
                                  const rw::services::MediationAdInfo& info);

private:
    void RemoveBannerListeners();
    void RemoveFullScreenListeners();

    rw::ListenerId m_sdkListener = rw::kNoListener;
    rw::ListenerId m_bannerLoaded = rw::kNoListener, m_bannerFailed = rw::kNoListener,
                   m_bannerRevenue = rw::kNoListener;
    rw::ListenerId m_interHidden = rw::kNoListener, m_interFailed = rw::kNoListener,
                   m_interRevenue = rw::kNoListener, m_interDisplayFailed = rw::kNoListener;
    rw::ListenerId m_rewardHidden = rw::kNoListener, m_rewardFailed = rw::kNoListener,
                   m_rewardRevenue = rw::kNoListener, m_rewardReceived = rw::kNoListener,
                   m_rewardDisplayFailed = rw::kNoListener;
};
