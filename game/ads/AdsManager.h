// The one advertising controller of the game. It lives on an object that survives
// every scene load and is the only entry point game code uses for ads: banners and
// the medium rectangle, paced interstitials, rewarded videos with their reward, and
// app-open ads. It drives both ad sources (the mediation adapter first for every
// full-screen format, then the ad network adapter), owns the start-up of the whole
// advertising stack and the remotely tunable settings.
//
// Usage:
//   AdsManager::Instance()->Initialize_AdNetworks();      // once the policy is accepted
//   AdsManager::Instance()->ShowBanner();
//   AdsManager::Instance()->ResetInterstitialTime();
//   AdsManager::Instance()->ShowInterstitial("GamePlay_LevelComplete");
//   AdsManager::Instance()->ShowRewarded([] { DoubleTheReward(); }, "LevelComplete_x2");
//   bool popup = AdsManager::RemoteSettings().ShowInternetPopup;
//
// Contract:
// - Singleton: the first live AdsManager becomes Instance() on Awake, its object is
//   kept across scene loads, and it loads its empty identifier fields from the ads
//   configuration asset (AdsConfig.h). A second one destroys its own object.
// - Log switch: on Awake the engine console is switched on or off by
//   AdConstants::UseLogs() (all levels; forced on by --logs; log sinks see every
//   record either way). The console's earlier state comes back when the runtime
//   shuts down.
// - Start-up (Initialize_AdNetworks, once; later calls are logged and ignored): the
//   popup manager is initialized and Initialize_Routine runs: wait for internet in
//   1 s steps of real time; remote fetch, 1 s; consent (first launch: wait for it to
//   end; returning launch: it runs alongside), pass consent to attribution, 1 s; ad
//   network, 1 s; mediation when the memory rule allows, 1 s; event analytics, 1 s;
//   the device-info report. Every wait is real time.
// - Consent routine: ends the frame after the consent answer. Time-outs count
//   unscaled frame time: 12 s (form: 10 s while the controller's form mark is set).
//   UseConsentTimeout is read at each time-out (a remote change meanwhile counts).
//   With it on, the time-out turns personalized ads off and ends the routine; off, each time-out sends Extras "Consent", "Timeout" (or
//   "FormTimeout"), "<limit>s" and the limit grows by 12 s (10 s).
// - Pacing uses game time: no paced interstitial until Time::time() > InterstitialTimer.
//   Every interstitial and rewarded display pushes both the interstitial and the
//   app-open timers; the policy visit pushes the app-open timer.
// - Rewards: the adapters set invokeReward; in the first Update where more than 0.1 s
//   of unscaled time has gathered since, the reward runs through SafeCallback, on
//   the main thread. The reward is taken out before it runs, so a reward that asks
//   for the next rewarded video keeps its new callback. A rewarded request (or a
//   rewarded interstitial) that can show nothing, or whose ad fails to show, drops
//   its callback, so InterstitialType() is Interstitial again.
// - Every game-facing call is safe in any state: before the adapters have started
//   they report nothing ready and request nothing (a banner asked for early comes
//   when the ad network has started).
// - Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec4.hpp>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "game/ads/AdFormat.h"
#include "game/ads/AdsRemoteSettings.h"
#include "kits/services/AdMediationService.h"
#include "kits/services/AdNetworkTypes.h"

class AdNetworkAdmob;
class AdNetworkAppLovin;
class AdmobConsentController;
class InternetPanelManager;
class FetchAdsRemoteSettings;

class AdsManager : public rw::Behaviour {
public:
    enum class BannerWidth : int32_t { Full = 0, Half = 1 };
    using AdPosition = rw::services::AdPosition;
    using AppState = rw::services::AppState;

    static constexpr const char* Version = "3.0.0";
    static constexpr const char* RemoteValuesKey = "RemoteValues";
    static constexpr const char* FirstLaunchKey = "FirstLaunch";
    static constexpr const char* AppVersionKey = "AppVersion";

    static AdsManager* Instance();

    // ---- configuration (set on the scene object) ----
    bool SkipFirstAppopen = true;
    bool IsForFamily = false;
    bool TestAds = false;
    rw::Ref<AdNetworkAdmob> Admob;
    rw::Ref<AdNetworkAppLovin> Applovin;
    rw::Ref<AdmobConsentController> ConsentSettings;
    rw::Ref<InternetPanelManager> InternetPanel;
    rw::Ref<FetchAdsRemoteSettings> RemoteConfig;
    std::string AppID;
    std::string BannerID, MrecID, InterstitialID, RewardedID, AppOpenID;
    std::string MediationSdkKey;
    std::string MaxBanner, MaxInterstitial, MaxRewarded;
    glm::vec4 BannerBgColor{0.0f, 0.0f, 0.0f, 1.0f};
    BannerWidth BannerSize = BannerWidth::Full;
    AdPosition BannerPos = AdPosition::Bottom;
    AdPosition MrecPos = AdPosition::BottomLeft;
    std::string PrivacyPolicy;
    int NextAppOpenDelay = 5;

    // ---- runtime state ----
    bool BannerStatus = false;
    bool MrecStatus = false;
    bool BannerWasActive = false;
    bool MrecWasActive = false;
    std::function<void()> OnMaxBannerLoaded;
    std::function<void()> OnMaxBannerFailed;
    std::function<void()> OnRewardComplete;
    float InterstitialTimer = 0.0f;
    bool invokeReward = false;
    float rewardTimer = 0.0f;
    float AppOpenTimer = 0.0f;
    float RamSize = -1.0f;

    // ---- remote settings (process-wide; a new runtime loads them again) ----
    static const AdsRemoteSettings& RemoteSettings();
    static void RemoteSettings(const AdsRemoteSettings& value);

    // ---- lifecycle ----
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- start-up ----
    void Initialize_AdNetworks();
    static void PassAttributionConsentParameters();
    void ReportDeviceInfo();
    bool MaxShouldInitialize();
    float Ram();
    bool IsInitializing() const { return m_initRoutine.IsRunning(); }
    bool HasStartedInitializing() const { return m_initializeCalled; }
    bool IsGatheringConsent() const { return m_consentRoutine.IsRunning(); }

    // ---- banners and MREC ----
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void RepositionBanner(AdPosition position, BannerWidth width);
    void ShowMREC();
    void HideMREC();
    void DestroyMREC();
    void RepositionMREC(AdPosition position);
    void HideAllBanners();
    void ResumeAllBanners();
    rw::services::MediationBannerPosition MaxBannerPos() const;
    static rw::services::MediationBannerPosition ToMediationPosition(AdPosition position);

    // ---- interstitials ----
    void ShowInterstitial(const std::string& placementName);
    void ShowInterstitial(std::function<void()> onReward, const std::string& placementName);
    void ShowInterstitial();
    void ShowInterstitial_Static(const std::string& placementName);
    void ShowInterstitial_Static(std::function<void()> onReward, const std::string& placementName);
    bool HasInterstitial();
    bool ReadyForNextInterstitial() const;
    AdFormat InterstitialType() const;
    void ResetInterstitialTime();
    void ExtendInterstitialTime();
    void ExtendAppOpenTime();
    void ExtendAdsTime();

    // ---- rewarded ----
    bool HasRewarded();
    bool HasAnyRewarded();
    void ShowRewarded(std::function<void()> UserReward, const std::string& placementName);
    void InvokeReward();
    // An adapter's interstitial or rewarded video failed to show: the reward waiting on
    // it is dropped (one already earned is still delivered).
    void FullScreenAdFailedToShow();

    // ---- app-open ----
    bool isFirstLaunch();
    void SetAppOpenAutoShow(bool value);
    void ShowAppOpen();
    void OnAppStateChanged(AppState state);

    // ---- outside visits and identity ----
    void VisitPrivacyPolicy();
    static std::optional<std::string> GetAdvertisingID();

    // Device capabilities the memory rule asks about. The engine does not report
    // compressed-texture formats or instancing yet; a desktop GL 3.3 context has
    // both, so they answer true unless a test or a flag overrides them.
    static bool SupportsASTC4x4();
    static bool SupportsInstancing();
    inline static std::optional<bool> ASTC4x4Override;
    inline static std::optional<bool> InstancingOverride;

    // Forgets the instance and the cached remote settings (a runtime shuts down).
    static void ResetRuntimeState();

private:
    rw::Routine Initialize_Routine();
    rw::Routine WaitForInternet();
    rw::Routine Gather_Consent();
    void LoadConfiguration();
    bool ShowInterstitialCore();
    bool ShowNetworkInterstitialUnpaced();

    bool m_initializeCalled = false;
    bool m_isFetchingConsent = false;
    rw::RoutineHandle m_initRoutine;
    rw::RoutineHandle m_consentRoutine;
};
