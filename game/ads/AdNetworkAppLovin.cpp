// The ad mediation adapter: start, banner, interstitials, rewarded videos, one retry.
#include "game/ads/AdNetworkAppLovin.h"

#include "engine/Object.h"
#include "game/ads/AdConstants.h"
#include "game/ads/AdNetwork.h"
#include "game/ads/AdmobConsentController.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AnalyticsManager.h"
#include "game/ads/MonetizationLogger.h"

using namespace rw::services;

namespace {
using Self = rw::Ref<AdNetworkAppLovin>;
} // namespace

// ==== start-up ======================================================================

void AdNetworkAppLovin::Initialize() {
    // Only configures and starts the service; ads are set up later, when the start event reaches
    // OnSdkInitialized. AdsManager may be absent here, so each use of it is guarded or has a
    // fallback.
    MonetizationLogger::Log("Initializing Applovin...");
    AdsManager* manager = AdsManager::Instance();
    if (manager && manager->TestAds) {
        if (auto id = AdsManager::GetAdvertisingID()) AdMediationService::SetTestDeviceAdvertisingIdentifiers({*id});
    }
    // Callbacks capture this Ref and test it before calling, so an event that arrives when it no
    // longer refers to a live object is dropped.
    const Self self(this);
    // The id doubles as a "registered" flag, so calling Initialize twice adds one listener.
    // Registration comes before InitializeSdk so that the start event cannot be missed.
    if (m_sdkListener == rw::kNoListener) {
        m_sdkListener = AdMediationService::SdkInitialized().AddListener([self](const MediationSdkConfiguration& c) {
            if (self) self->OnSdkInitialized(c);
        });
    }
    // The ids must be in place before InitializeSdk, which receives them, and before
    // OnSdkInitialized, whose set-up steps skip a format with an empty id. Without a manager they
    // keep their earlier values.
    if (manager) {
        BannerID = manager->MaxBanner;
        InterstitialID = manager->MaxInterstitial;
        RewardedID = manager->MaxRewarded;
    }
    AdMediationService::SetVerboseLogging(AdConstants::UseLogs());
    // The age and consent settings are passed on before the start below, so they are already set
    // when the first ads are requested.
    AdMediationService::SetIsAgeRestrictedUser(manager && manager->IsForFamily);
    AdMediationService::SetHasUserConsent(AdmobConsentController::isPersonalized());
    AdMediationService::SetSdkKey(manager ? manager->MediationSdkKey : std::string());
    AdMediationService::InitializeSdk({InterstitialID, RewardedID, BannerID});
}

void AdNetworkAppLovin::OnSdkInitialized(const MediationSdkConfiguration&) {
    if (isInitialized) return;  // the start answers once; be safe against a repeat
    // Must be set before the three calls below: RequestRewardedAd and RequestInterstitial return
    // at once while it is false, so setting it afterwards would skip the first loads.
    isInitialized = true;
    InitializeRewardedAds();
    InitializeBannerAds();
    InitializeInterstitialAds();
}

// Drops only the start listener; banner and full-screen listeners stay registered until OnDestroy.
// Resetting the id lets a later Initialize register again.
void AdNetworkAppLovin::OnDisable() {
    if (m_sdkListener != rw::kNoListener) {
        AdMediationService::SdkInitialized().RemoveListener(m_sdkListener);
        m_sdkListener = rw::kNoListener;
    }
}

void AdNetworkAppLovin::OnDestroy() {
    // Harmless if OnDisable has already run, because the id is then kNoListener and nothing is
    // removed twice.
    OnDisable();
    RemoveBannerListeners();
    RemoveFullScreenListeners();
}

void AdNetworkAppLovin::RemoveFullScreenListeners() {
    // Generic because the events carry different argument lists. The id is taken by reference and
    // reset, so a second pass does nothing and the set-up methods can see that the listener is
    // gone.
    auto drop = [](auto& callback, rw::ListenerId& id) {
        if (id != rw::kNoListener) callback.RemoveListener(id);
        id = rw::kNoListener;
    };
    // Each listener added in InitializeInterstitialAds or InitializeRewardedAds needs a matching
    // line here. The set-up methods test only the Hidden ids, so each group has to be removed as a
    // whole.
    drop(AdMediationService::Interstitial().Hidden, m_interHidden);
    drop(AdMediationService::Interstitial().LoadFailed, m_interFailed);
    drop(AdMediationService::Interstitial().RevenuePaid, m_interRevenue);
    drop(AdMediationService::Interstitial().DisplayFailed, m_interDisplayFailed);
    drop(AdMediationService::Rewarded().Hidden, m_rewardHidden);
    drop(AdMediationService::Rewarded().LoadFailed, m_rewardFailed);
    drop(AdMediationService::Rewarded().RevenuePaid, m_rewardRevenue);
    drop(AdMediationService::Rewarded().ReceivedReward, m_rewardReceived);
    drop(AdMediationService::Rewarded().DisplayFailed, m_rewardDisplayFailed);
}

// ==== banner ========================================================================

void AdNetworkAppLovin::InitializeBannerAds() {
    // Reached from OnSdkInitialized and again from HasBanner after a DestroyBanner. This guard
    // prevents a second banner and a second set of listeners.
    if (bannerCreated) return;
    if (BannerID.empty()) return;
    AdsManager* manager = AdsManager::Instance();
    const MediationBannerPosition position =
        manager ? manager->MaxBannerPos() : MediationBannerPosition::BottomCenter;
    AdMediationService::CreateBanner(BannerID, position);
    AdMediationService::StartBannerAutoRefresh(BannerID);
    AdMediationService::SetBannerExtraParameter(BannerID, "adaptive_banner", "true");
    if (manager) AdMediationService::SetBannerBackgroundColor(BannerID, manager->BannerBgColor);

    const Self self(this);
    // The three ids are overwritten without a check. That works because bannerCreated is false
    // here only before the first creation or after DestroyBanner, which removes the old listeners.
    m_bannerLoaded = AdMediationService::Banner().Loaded.AddListener(
        [self](const std::string& unit, const MediationAdInfo& info) {
            if (self) self->OnBannerLoaded(unit, info);
        });
    m_bannerFailed = AdMediationService::Banner().LoadFailed.AddListener(
        [self](const std::string& unit, const MediationErrorInfo& error) {
            if (self) self->OnBannerLoadFailed(unit, error);
        });
    m_bannerRevenue = AdMediationService::Banner().RevenuePaid.AddListener(
        [self](const std::string& unit, const MediationAdInfo& info) {
            if (self) self->OnBannerRevenuePaid(unit, info);
        });
    bannerCreated = true;
    // Half pins the banner to a width of 320; with other sizes, or without a manager, no width is
    // set.
    if (manager && manager->BannerSize == AdsManager::BannerWidth::Half)
        AdMediationService::SetBannerWidth(BannerID, 320.0f);
}

bool AdNetworkAppLovin::HasBanner() {
    // Creates the banner on demand. After DestroyBanner, the first call starts a new one and
    // returns false; later calls return bannerLoaded, which turns true once OnBannerLoaded has
    // run. With an empty BannerID the answer stays false.
    if (bannerCreated) return bannerLoaded;
    if (isInitialized) InitializeBannerAds();
    return false;
}

void AdNetworkAppLovin::ShowBanner() {
    // Tests that the banner exists, not that it has loaded; callers that care ask HasBanner first.
    if (isInitialized && bannerCreated) AdMediationService::ShowBanner(BannerID);
}

void AdNetworkAppLovin::HideBanner() {
    if (isInitialized && bannerCreated) AdMediationService::HideBanner(BannerID);
}

void AdNetworkAppLovin::DestroyBanner() {
    if (isInitialized) bannerLoaded = false;
    if (bannerCreated) {
        // Clearing the flag lets HasBanner build a new banner. The listeners go before the banner
        // itself, so no event raised during its destruction gets back here.
        bannerCreated = false;
        RemoveBannerListeners();
        AdMediationService::DestroyBanner(BannerID);
    }
}

void AdNetworkAppLovin::RemoveBannerListeners() {
    auto drop = [](auto& callback, rw::ListenerId& id) {
        if (id != rw::kNoListener) callback.RemoveListener(id);
        id = rw::kNoListener;
    };
    drop(AdMediationService::Banner().Loaded, m_bannerLoaded);
    drop(AdMediationService::Banner().LoadFailed, m_bannerFailed);
    drop(AdMediationService::Banner().RevenuePaid, m_bannerRevenue);
}

void AdNetworkAppLovin::OnBannerLoaded(const std::string& adUnit, const MediationAdInfo&) {
    // The events are shared by all ad units of the format, so each handler first drops those meant
    // for another unit.
    if (adUnit != BannerID) return;
    // Set before the manager's callback runs, so a handler that calls HasBanner from inside it
    // already gets true.
    bannerLoaded = true;
    AdsManager* manager = AdsManager::Instance();
    if (manager && manager->OnMaxBannerLoaded) manager->OnMaxBannerLoaded();
}

void AdNetworkAppLovin::OnBannerLoadFailed(const std::string& adUnit, const MediationErrorInfo&) {
    if (adUnit != BannerID) return;
    // The banner still exists, so HasBanner returns false without creating another, and a later
    // Loaded event sets the flag back to true.
    bannerLoaded = false;
    AdsManager* manager = AdsManager::Instance();
    if (manager && manager->OnMaxBannerFailed) manager->OnMaxBannerFailed();
}

void AdNetworkAppLovin::OnBannerRevenuePaid(const std::string& adUnit, const MediationAdInfo& info) {
    if (adUnit != BannerID) return;
    AnalyticsManager::ReportRevenue_Applovin(info, AdFormat::Banner);
}

// ==== interstitial ==================================================================

void AdNetworkAppLovin::InitializeInterstitialAds() {
    const Self self(this);
    // m_interHidden stands for all four listeners, which are added and removed together. The load
    // request after this block runs on each call, registered or not.
    if (m_interHidden == rw::kNoListener) {
        m_interHidden = AdMediationService::Interstitial().Hidden.AddListener(
            [self](const std::string& unit, const MediationAdInfo& info) {
                if (self) self->OnInterstitialHidden(unit, info);
            });
        m_interFailed = AdMediationService::Interstitial().LoadFailed.AddListener(
            [self](const std::string& unit, const MediationErrorInfo& error) {
                if (self) self->OnInterstitialLoadFailed(unit, error);
            });
        m_interRevenue = AdMediationService::Interstitial().RevenuePaid.AddListener(
            [self](const std::string& unit, const MediationAdInfo& info) {
                if (self) self->OnInterstitialRevenuePaid(unit, info);
            });
        m_interDisplayFailed = AdMediationService::Interstitial().DisplayFailed.AddListener(
            [self](const std::string& unit, const MediationErrorInfo& error, const MediationAdInfo& info) {
                if (self) self->OnInterstitialDisplayFailed(unit, error, info);
            });
    }
    RequestInterstitial();
}

bool AdNetworkAppLovin::HasInterstitial(bool doRequest) {
    if (!isInitialized) return false;
    // Finding a ready ad also re-arms the single retry used by OnInterstitialLoadFailed, so this
    // query changes state even when doRequest is false.
    if (!InterstitialID.empty() && AdMediationService::IsInterstitialReady(InterstitialID)) {
        reqInterstitialOnFail = true;
        return true;
    }
    // Still returns false after starting a load; the caller has to ask again later.
    if (doRequest) RequestInterstitial();
    return false;
}

void AdNetworkAppLovin::ShowInterstitial() {
    if (isInitialized && !InterstitialID.empty())
        AdMediationService::ShowInterstitial(InterstitialID, AnalyticsManager::PlacementName);
}

void AdNetworkAppLovin::RequestInterstitial() {
    if (!isInitialized || InterstitialID.empty()) return;
    AdMediationService::LoadInterstitial(InterstitialID);
}

void AdNetworkAppLovin::OnInterstitialHidden(const std::string& adUnit, const MediationAdInfo&) {
    if (adUnit != InterstitialID) return;
    AdsManager* manager = AdsManager::Instance();
    AnalyticsManager::ReportPlacementEvent(AdNetwork::Applovin,
                                           manager ? manager->InterstitialType() : AdFormat::Interstitial);
    // For an interstitial, closing it is enough to set the reward flag. Rewarded ads set it in
    // OnRewardedReceivedReward instead.
    if (manager) manager->invokeReward = true;
    // Loads the next ad as soon as this one closes, so it can be ready before the next
    // HasInterstitial call.
    RequestInterstitial();
}

void AdNetworkAppLovin::OnInterstitialLoadFailed(const std::string& adUnit, const MediationErrorInfo&) {
    if (adUnit != InterstitialID) return;
    // Allows one retry per ready ad. For example, with the flag set, a failure clears it and loads
    // again after 2 seconds; if that load fails too, nothing more is scheduled. HasInterstitial
    // sets the flag again once it finds a ready ad, which prevents an endless retry loop while
    // offline.
    if (!reqInterstitialOnFail) return;
    reqInterstitialOnFail = false;
    const Self self(this);
    Invoke("RequestInterstitial", 2.0f, [self] {
        if (self) self->RequestInterstitial();
    });
}

void AdNetworkAppLovin::OnInterstitialRevenuePaid(const std::string& adUnit, const MediationAdInfo& info) {
    if (adUnit != InterstitialID) return;
    AnalyticsManager::ReportRevenue_Applovin(info, AdFormat::Interstitial);
}

void AdNetworkAppLovin::OnInterstitialDisplayFailed(const std::string& adUnit, const MediationErrorInfo&,
                                                    const MediationAdInfo&) {
    if (adUnit != InterstitialID) return;
    // Tells the manager that the show ended without an ad; invokeReward is not set on this path.
    if (AdsManager* manager = AdsManager::Instance()) manager->FullScreenAdFailedToShow();
}

// ==== rewarded ======================================================================

void AdNetworkAppLovin::InitializeRewardedAds() {
    const Self self(this);
    // As with interstitials, the Hidden id stands for the whole group, here five listeners
    // including ReceivedReward.
    if (m_rewardHidden == rw::kNoListener) {
        m_rewardHidden = AdMediationService::Rewarded().Hidden.AddListener(
            [self](const std::string& unit, const MediationAdInfo& info) {
                if (self) self->OnRewardedHidden(unit, info);
            });
        m_rewardFailed = AdMediationService::Rewarded().LoadFailed.AddListener(
            [self](const std::string& unit, const MediationErrorInfo& error) {
                if (self) self->OnRewardedLoadFailed(unit, error);
            });
        m_rewardRevenue = AdMediationService::Rewarded().RevenuePaid.AddListener(
            [self](const std::string& unit, const MediationAdInfo& info) {
                if (self) self->OnRewardedRevenuePaid(unit, info);
            });
        m_rewardReceived = AdMediationService::Rewarded().ReceivedReward.AddListener(
            [self](const std::string& unit, const MediationReward& reward, const MediationAdInfo& info) {
                if (self) self->OnRewardedReceivedReward(unit, reward, info);
            });
        m_rewardDisplayFailed = AdMediationService::Rewarded().DisplayFailed.AddListener(
            [self](const std::string& unit, const MediationErrorInfo& error, const MediationAdInfo& info) {
                if (self) self->OnRewardedDisplayFailed(unit, error, info);
            });
    }
    RequestRewardedAd();
}

bool AdNetworkAppLovin::HasRewarded(bool doRequest) {
    if (!isInitialized) return false;
    // A ready ad re-arms the rewarded retry, which has its own flag, so failures of one format do
    // not use up the other's retry.
    if (!RewardedID.empty() && AdMediationService::IsRewardedAdReady(RewardedID)) {
        reqRewardedOnFail = true;
        return true;
    }
    if (doRequest) RequestRewardedAd();
    return false;
}

void AdNetworkAppLovin::ShowRewardedAd() {
    if (isInitialized && !RewardedID.empty())
        AdMediationService::ShowRewardedAd(RewardedID, AnalyticsManager::PlacementName);
}

void AdNetworkAppLovin::RequestRewardedAd() {
    if (!isInitialized || RewardedID.empty()) return;
    AdMediationService::LoadRewardedAd(RewardedID);
}

void AdNetworkAppLovin::OnRewardedReceivedReward(const std::string& adUnit, const MediationReward&,
                                                 const MediationAdInfo&) {
    if (adUnit != RewardedID) return;
    // The reward flag is set here and not in OnRewardedHidden, so a video closed before the reward
    // is earned grants nothing.
    if (AdsManager* manager = AdsManager::Instance()) manager->invokeReward = true;
}

void AdNetworkAppLovin::OnRewardedHidden(const std::string& adUnit, const MediationAdInfo&) {
    if (adUnit != RewardedID) return;
    AnalyticsManager::ReportPlacementEvent(AdNetwork::Applovin, AdFormat::Rewarded);
    // Closing the video loads the next one, whether or not a reward was earned.
    RequestRewardedAd();
}

void AdNetworkAppLovin::OnRewardedLoadFailed(const std::string& adUnit, const MediationErrorInfo&) {
    if (adUnit != RewardedID) return;
    // Same single retry as for interstitials: the first failure clears the flag and loads again
    // after 2 seconds, and a second failure in a row stops there.
    if (!reqRewardedOnFail) return;
    reqRewardedOnFail = false;
    const Self self(this);
    Invoke("RequestRewardedAd", 2.0f, [self] {
        if (self) self->RequestRewardedAd();
    });
}

void AdNetworkAppLovin::OnRewardedRevenuePaid(const std::string& adUnit, const MediationAdInfo& info) {
    if (adUnit != RewardedID) return;
    AnalyticsManager::ReportRevenue_Applovin(info, AdFormat::Rewarded);
}

void AdNetworkAppLovin::OnRewardedDisplayFailed(const std::string& adUnit, const MediationErrorInfo&,
                                                const MediationAdInfo&) {
    if (adUnit != RewardedID) return;
    if (AdsManager* manager = AdsManager::Instance()) manager->FullScreenAdFailedToShow();
}
