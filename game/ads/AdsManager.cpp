// AdsManager: start-up, consent, banners, pacing, rewards and app-open ads.
#include "game/ads/AdsManager.h"

#include <cmath>
#include <sstream>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "game/ads/AdConstants.h"
#include "game/ads/AdNetworkAdmob.h"
#include "game/ads/AdNetworkAppLovin.h"
#include "game/ads/AdmobConsentController.h"
#include "game/ads/AdsConfig.h"
#include "game/ads/AdsRuntimeState.h"
#include "game/ads/AnalyticsManager.h"
#include "game/ads/EventAnalyticsSetup.h"
#include "game/ads/FetchAdsRemoteSettings.h"
#include "game/ads/InternetPanelManager.h"
#include "game/ads/MobileToast.h"
#include "game/ads/MonetizationLogger.h"
#include "game/ads/SafeCallback.h"
#include "kits/services/AttributionService.h"
#include "kits/services/ConsentService.h"
#include "kits/services/DeviceUtilities.h"
#include "kits/services/MetricsService.h"
#include "kits/services/ServiceEventLog.h"

namespace {

rw::Ref<AdsManager>& InstanceRef() {
    static rw::Ref<AdsManager> instance;
    return instance;
}

// Null means the settings have not been read in this runtime; RemoteSettings() fills it on first
// use.
std::unique_ptr<AdsRemoteSettings>& RemoteCache() {
    static std::unique_ptr<AdsRemoteSettings> remote;
    return remote;
}

// The engine console as it was before the log switch took it over; given back when
// the runtime goes (a test's runtime, a tool's).
std::optional<bool>& ConsoleBefore() {
    static std::optional<bool> before;
    return before;
}

const char* BoolText(bool value) { return value ? "True" : "False"; }

// "12", "22.5": how a float limit reads in an analytics value.
std::string SecondsText(float seconds) {
    // Stream formatting drops trailing zeros: 12.0f gives "12s", where std::to_string would give
    // "12.000000s".
    std::ostringstream out;
    out << seconds;
    return out.str() + "s";
}

} // namespace

// ==== singleton and remote settings =================================================

AdsManager* AdsManager::Instance() { return InstanceRef().Get(); }

void AdsManager::ResetRuntimeState() {
    InstanceRef().Reset();
    RemoteCache().reset();
    // The console is restored only if an Awake took it over. Clearing the saved value afterwards
    // lets the next runtime record its own starting state.
    if (ConsoleBefore()) rw::Log::SetConsoleEnabled(*ConsoleBefore());
    ConsoleBefore().reset();
}

// Reads the stored settings on the first call and answers from the cache after that. The setter
// replaces the cached object, so a reference returned here must not be kept across a call that may
// store new settings, such as a coroutine wait; call this again instead.
const AdsRemoteSettings& AdsManager::RemoteSettings() {
    auto& cache = RemoteCache();
    if (!cache) {
        AdsRuntimeState::Scope();
        std::optional<AdsRemoteSettings> stored;
        if (rw::PlayerPrefs::HasKey(RemoteValuesKey)) {
            std::string why;
            stored = AdsRemoteSettings::FromJson(rw::PlayerPrefs::GetString(RemoteValuesKey), &why);
            if (!stored)
                rw::Log::Warning("The stored \"RemoteValues\" are unusable (" + why +
                                 "); the defaults are used and stored instead");
        }
        if (stored) {
            cache = std::make_unique<AdsRemoteSettings>(*stored);
        } else {
            cache = std::make_unique<AdsRemoteSettings>();
            // Also overwrites an unusable stored text, so the warning above does not come back on
            // each launch.
            rw::PlayerPrefs::SetString(RemoteValuesKey, cache->ToJson());
        }
        rw::Log::Info("Local RemoteValues : " + cache->ToJson());
    }
    return *cache;
}

// Takes effect at once for later reads and is persisted, so the next launch starts from these
// values before any new ones arrive.
void AdsManager::RemoteSettings(const AdsRemoteSettings& value) {
    AdsRuntimeState::Scope();
    RemoteCache() = std::make_unique<AdsRemoteSettings>(value);
    const std::string json = value.ToJson();
    rw::PlayerPrefs::SetString(RemoteValuesKey, json);
    rw::Log::Info("Cloud RemoteValues : " + json);
}

// ==== lifecycle =====================================================================

void AdsManager::Awake() {
    // The first manager stays across scenes. A second one, from a scene loaded again, removes its
    // object before it touches the shared instance, the console or the services.
    if (AdsManager* existing = Instance(); existing && existing != this) {
        rw::Object::Destroy(gameObject());
        return;
    }
    AdsRuntimeState::Scope();
    InstanceRef() = rw::Ref<AdsManager>(this);
    rw::Object::DontDestroyOnLoad(gameObject());
    // The log switch governs the whole engine console, as a release build's log is
    // off unless a tester turned it on (or --logs forces it). Sinks see every record.
    if (!ConsoleBefore()) ConsoleBefore() = rw::Log::IsConsoleEnabled();
    // The earlier console state has to be saved before this call; afterwards it would read back
    // the switched value, and ResetRuntimeState would restore the wrong one.
    rw::Log::SetConsoleEnabled(AdConstants::UseLogs());
    LoadConfiguration();
}

void AdsManager::LoadConfiguration() {
    const AdsConfig config = AdsConfig::Load();
    // Values already set on the component take precedence; the asset only supplies those left
    // empty.
    auto fill = [](std::string& field, const std::string& value) {
        if (field.empty()) field = value;
    };
    fill(AppID, config.AppID);
    fill(BannerID, config.BannerID);
    fill(MrecID, config.MrecID);
    fill(InterstitialID, config.InterstitialID);
    fill(RewardedID, config.RewardedID);
    fill(AppOpenID, config.AppOpenID);
    fill(MediationSdkKey, config.MediationSdkKey);
    fill(MaxBanner, config.MaxBanner);
    fill(MaxInterstitial, config.MaxInterstitial);
    fill(MaxRewarded, config.MaxRewarded);
    fill(PrivacyPolicy, config.PrivacyPolicy);
    // The metrics and attribution services start with the app, as their SDKs do;
    // whatever is reported before that is buffered by them.
    if (!config.MetricsKey.empty() && !rw::services::MetricsService::IsInitialized())
        rw::services::MetricsService::Initialize(config.MetricsKey);
    // Starts the service only with a token and only once, so loading the configuration again does
    // not start it twice.
    if (!config.AttributionToken.empty() && !rw::services::AttributionService::IsStarted())
        rw::services::AttributionService::Start(config.AttributionToken);
}

void AdsManager::Start() {
    // A desktop screen has no sleep timer for the game to hold off; nothing to set.
}

void AdsManager::OnDestroy() {
    // A duplicate destroyed by Awake also gets here. Without the comparison it would clear the
    // surviving manager's registration.
    if (InstanceRef().Get() == this) InstanceRef().Reset();
}

// Pays a reward a little after the ad reports it, once more than 0.1 s has built up. With frames
// of 0.04 s the sums are 0.04, 0.08 and 0.12, so the third frame pays. Unscaled time keeps this
// going while the game is paused with a zero time scale.
void AdsManager::Update() {
    if (!invokeReward) return;
    rewardTimer += rw::Time::unscaledDeltaTime();
    if (rewardTimer <= 0.1f) return;
    // Take the reward out first: a reward that asks for another rewarded video sets a
    // new callback that must survive this delivery.
    std::function<void()> reward = std::move(OnRewardComplete);
    // A moved-from std::function has no guaranteed state. InterstitialType tests this member, so
    // it is emptied explicitly.
    OnRewardComplete = nullptr;
    // The flag and timer are reset before the callback runs, so a reward raised from inside it
    // gets its own full delay.
    invokeReward = false;
    rewardTimer = 0.0f;
    SafeCallback::Execute(reward);
}

// ==== start-up ======================================================================

void AdsManager::Initialize_AdNetworks() {
    // Start-up runs once per manager. The flag is set only after the inactive check below, so a
    // call refused for an inactive object can be repeated once the object is active.
    if (m_initializeCalled) {
        rw::Log::Warning("AdsManager::Initialize_AdNetworks: the ad stack is already starting; call it once");
        return;
    }
    if (!gameObject()->activeInHierarchy()) {
        rw::Log::Warning("AdsManager::Initialize_AdNetworks: the AdsManager object is inactive; activate it first");
        return;
    }
    m_initializeCalled = true;
    if (InternetPanel) InternetPanel->Initialize();
    m_initRoutine = StartCoroutine(Initialize_Routine());
    MonetizationLogger::Log(std::string("Initializing Ads v") + Version);
}

rw::Routine AdsManager::WaitForInternet() {
    // The caller has already found the connection missing, so the wait comes before the first new
    // check. Real time lets it go on while the game is paused.
    do {
        co_await rw::WaitForSecondsRealtime{1.0f};
    } while (!AdConstants::InternetAvailable());
}

// Starts the stack in a fixed order: connection, remote settings, consent, attribution consent,
// the ad networks, analytics, device report. The one-second waits spread the work over time; with
// a connection and stored consent they add up to about five seconds. Consent is placed before the
// networks so that they start with an answer, stored or new.
rw::Routine AdsManager::Initialize_Routine() {
    if (!AdConstants::InternetAvailable()) co_await WaitForInternet();

    if (RemoteConfig) RemoteConfig->Initialize();
    co_await rw::WaitForSecondsRealtime{1.0f};

    // Read before Gather_Consent starts, because GatherConsent sets this same flag when its first
    // attempt finishes. Reading it later could make a first launch look like a returning one.
    // Without a controller there is nothing to wait for.
    const bool consentDone = !ConsentSettings || ConsentSettings->CanInitializeAds();
    m_consentRoutine = StartCoroutine(Gather_Consent());
    if (consentDone) {
        // Returning launch: the SDKs start with the stored consent while the form runs.
        PassAttributionConsentParameters();
        co_await rw::WaitForSecondsRealtime{1.0f};
    } else {
        // On a first launch nothing is started until the consent routine ends, by an answer or by
        // the time-out.
        co_await m_consentRoutine;
        PassAttributionConsentParameters();
        co_await rw::WaitForSecondsRealtime{1.0f};
    }

    if (Admob) Admob->Initialize();
    co_await rw::WaitForSecondsRealtime{1.0f};

    // MaxShouldInitialize also installs the banner handlers, so it has to run before Initialize;
    // the first banner load or failure would otherwise find none. When it refuses, the adapter is
    // never started from here.
    if (Applovin && MaxShouldInitialize()) Applovin->Initialize();
    co_await rw::WaitForSecondsRealtime{1.0f};

    EventAnalyticsSetup::Initialize();
    co_await rw::WaitForSecondsRealtime{1.0f};

    ReportDeviceInfo();
}

// Asks for consent and waits frame by frame until the answer clears m_isFetchingConsent or the
// time-out gives up. The callback holds a reference it tests first, as the answer can outlive the
// manager.
rw::Routine AdsManager::Gather_Consent() {
    if (!ConsentSettings) {
        rw::Log::Warning("AdsManager: no consent controller is set (ConsentSettings); ads go on with the stored consent");
        co_return;
    }
    // Set before the request: an answer delivered inside the call would otherwise be overwritten
    // with true, and the loop below would wait for nothing.
    m_isFetchingConsent = true;
    const rw::Ref<AdsManager> self(this);
    ConsentSettings->GatherConsent(TestAds, IsForFamily, [self](std::optional<std::string> error) {
        if (!self) return;
        self->m_isFetchingConsent = false;
        if (error) {
            rw::Log::Info("Failed to gather consent with error : " + *error);
            // No answer is treated as a refusal: ads go on, not personalized.
            if (self->ConsentSettings) self->ConsentSettings->SetPersonalizedAds(false);
        } else {
            rw::Log::Info(std::string("Consent is gathered with status : ") +
                          rw::services::ToString(rw::services::ConsentService::GetConsentStatus()));
        }
    });

    // Two separate clocks. The first runs while no form is pending and can end the wait; the
    // second runs while isLoadingFrom is set and only reports, so a user reading the form is not
    // cut off.
    float elapsed = 0.0f, limit = 12.0f;
    float formElapsed = 0.0f, formLimit = 10.0f;
    while (m_isFetchingConsent) {
        const float dt = rw::Time::unscaledDeltaTime();
        if (ConsentSettings && ConsentSettings->isLoadingFrom) {
            formElapsed += dt;
            if (formElapsed > formLimit) {
                AnalyticsManager::ReportCustomEvent(AnalyticsType::Extras,
                                                    {"Consent", "FormTimeout", SecondsText(formLimit)});
                // Raises the limit so each further ten seconds gives one event, "10s", "20s" and
                // so on, rather than one per frame.
                formLimit += 10.0f;
            }
        } else {
            elapsed += dt;
            if (elapsed > limit) {
                // Read now, not at the start: a remote change that arrived while
                // waiting decides this time-out.
                if (RemoteSettings().UseConsentTimeout) {
                    // This also marks consent as gathered, so the next launch does not wait. The
                    // request itself is not cancelled, and a late answer can still change the
                    // stored flags.
                    if (ConsentSettings) ConsentSettings->SetPersonalizedAds(false);
                    co_return;
                }
                AnalyticsManager::ReportCustomEvent(AnalyticsType::Extras, {"Consent", "Timeout", SecondsText(limit)});
                // Without the remote time-out the wait goes on, with one event at 12 s, one at 24
                // s and so on.
                limit += 12.0f;
            }
        }
        co_await rw::NextFrame{};
    }
}

// Turns the stored flags into the options the attribution service takes. Call it after consent is
// settled or known from an earlier launch, since it reads the flags as they stand at that moment.
// One answer serves both the personalization and the user-data option.
void AdsManager::PassAttributionConsentParameters() {
    const char* personalized = AdmobConsentController::isPersonalized() ? "1" : "0";
    rw::services::ThirdPartySharing sharing;  // granular options only, no on/off state
    sharing.AddGranularOption("google_dma", "eea", AdmobConsentController::isEurArea() ? "1" : "0");
    sharing.AddGranularOption("google_dma", "ad_personalization", personalized);
    sharing.AddGranularOption("google_dma", "ad_user_data", personalized);
    rw::services::AttributionService::TrackThirdPartySharing(sharing);
}

void AdsManager::ReportDeviceInfo() {
    const std::string version = rw::Application::version();
    // The application version is what is remembered, while the event carries the ad stack's own
    // Version. The event is therefore sent once after each application update, and on a first run.
    if (rw::PlayerPrefs::GetString(AppVersionKey, "") != version) {
        rw::PlayerPrefs::SetString(AppVersionKey, version);
        AnalyticsManager::ReportCustomEvent(AnalyticsType::Extras, {"Monetization", "Version", Version});
    }
    const bool personalized = AdmobConsentController::isPersonalized();
    rw::Log::Info(std::string("isPersonalized = ") + BoolText(personalized) +
                  ", isEurArea = " + BoolText(AdmobConsentController::isEurArea()));
    AnalyticsManager::ReportCustomEvent(AnalyticsType::Extras, {"Monetization", "PersonalizedAds", BoolText(personalized)});
}

// ==== memory rule ===================================================================

float AdsManager::Ram() {
    // -1 marks a size not measured yet. Any other value, including one set beforehand, is returned
    // without asking the system.
    if (RamSize == -1.0f) {
        // ceil(MB / 102.4) / 10, in whole numbers so 2048 MB is exactly 2.0.
        const long long mb = rw::SystemInfo::systemMemorySize();
        // Adding 1023 before the whole-number division rounds up. 1900 MB gives 20023 / 1024 = 19,
        // so 1.9; 2000 MB gives 21023 / 1024 = 20, so 2.0. A size of zero or less becomes 0 and
        // counts as low memory.
        const long long tenths = mb <= 0 ? 0 : (mb * 10 + 1023) / 1024;
        RamSize = static_cast<float>(tenths) / 10.0f;
    }
    return RamSize;
}

// Without an override both features are taken as present, so only an override can make the device
// check in MaxShouldInitialize fail.
bool AdsManager::SupportsASTC4x4() { return ASTC4x4Override.value_or(true); }
bool AdsManager::SupportsInstancing() { return InstancingOverride.value_or(true); }

// Decides whether the mediation adapter may start and, if so, connects its banner events to the
// other network. Refusal leaves the handlers untouched.
bool AdsManager::MaxShouldInitialize() {
    const AdsRemoteSettings& remote = RemoteSettings();
    // The limit is strict: 1.9 needs the remote permission, 2.0 does not.
    if (Ram() < 2.0f && !remote.ShowMaxOn2GBDevices) return false;
    // Lacking either feature is enough to need the second permission.
    if ((!SupportsASTC4x4() || !SupportsInstancing()) && !remote.ShowMaxOnCheapDevices) return false;

    const rw::Ref<AdsManager> self(this);
    // A loaded mediation banner takes the place of the other network's. The banner refreshes
    // itself, so a load can arrive after the game has hidden it; BannerStatus, the game's last
    // wish, decides whether it becomes visible.
    OnMaxBannerLoaded = [self] {
        if (!self) return;
        if (self->Admob) self->Admob->HideBanner();  // also clears its banner flag
        if (!self->Applovin) return;
        if (self->BannerStatus)
            self->Applovin->ShowBanner();
        else
            self->Applovin->HideBanner();
    };
    // The reverse switch: the failed banner is hidden and the other network fills the place, again
    // only if the game wants a banner.
    OnMaxBannerFailed = [self] {
        if (!self) return;
        if (self->Applovin) self->Applovin->HideBanner();
        if (!self->Admob) return;
        if (self->BannerStatus)
            self->Admob->ShowBanner();
        else
            self->Admob->HideBanner();
    };
    return true;
}

// ==== banners and MREC ==============================================================

void AdsManager::ShowBanner() {
    // Recorded before any network is asked, because the load and failure handlers read it later,
    // when the answer arrives.
    BannerStatus = true;
    // HasBanner creates the mediation banner when the adapter has started.
    if (Applovin && Applovin->HasBanner()) {
        Applovin->ShowBanner();
        return;
    }
    // Covers the time until mediation has a banner, and devices where it never starts. Once a
    // mediation banner loads, OnMaxBannerLoaded hides this one.
    if (Admob) Admob->ShowBanner();
}

void AdsManager::HideBanner() {
    BannerStatus = false;
    // Tests bannerCreated rather than HasBanner, which could create a banner just to hide it.
    if (Applovin && Applovin->bannerCreated) Applovin->HideBanner();
    if (Admob) Admob->HideBanner();
}

void AdsManager::DestroyBanner() {
    BannerStatus = false;
    if (Applovin) Applovin->DestroyBanner();
    if (Admob) Admob->DestroyBanner();
}

void AdsManager::RepositionBanner(AdPosition position, BannerWidth width) {
    // Asking for the current place and size keeps the live banner instead of destroying it and
    // loading another.
    if (position == BannerPos && width == BannerSize) return;
    BannerPos = position;
    BannerSize = width;
    // The mediation banner takes its position when it is created, so it has to be made anew.
    // BannerStatus is kept, but nothing is shown from here; a ShowBanner call brings the banner
    // back in the new place.
    if (Applovin) Applovin->DestroyBanner();
    if (Admob) Admob->DestroyBanner();
}

void AdsManager::ShowMREC() {
    MrecStatus = true;
    if (Admob) Admob->ShowMREC();
}

void AdsManager::HideMREC() {
    MrecStatus = false;
    if (Admob) Admob->HideMREC();
}

void AdsManager::DestroyMREC() {
    MrecStatus = false;
    if (Admob) Admob->DestroyMREC();
}

void AdsManager::RepositionMREC(AdPosition position) {
    // Works as RepositionBanner does: the old MREC is dropped only on a real change and returns
    // with the next ShowMREC.
    if (position == MrecPos) return;
    MrecPos = position;
    if (Admob) Admob->DestroyMREC();
}

void AdsManager::HideAllBanners() {
    // Both wishes are saved first, since the hide calls below clear them. Pair each call with
    // ResumeAllBanners: a second HideAllBanners in between would record both as hidden.
    BannerWasActive = BannerStatus;
    MrecWasActive = MrecStatus;
    HideBanner();
    HideMREC();
}

void AdsManager::ResumeAllBanners() {
    // Brings back only what was wanted when HideAllBanners ran; a banner that was hidden then
    // stays hidden.
    if (BannerWasActive) ShowBanner();
    if (MrecWasActive) ShowMREC();
}

rw::services::MediationBannerPosition AdsManager::ToMediationPosition(AdPosition position) {
    using rw::services::MediationBannerPosition;
    switch (position) {
        case AdPosition::Top: return MediationBannerPosition::TopCenter;
        case AdPosition::Bottom: return MediationBannerPosition::BottomCenter;
        case AdPosition::TopLeft: return MediationBannerPosition::TopLeft;
        case AdPosition::TopRight: return MediationBannerPosition::TopRight;
        case AdPosition::BottomLeft: return MediationBannerPosition::BottomLeft;
        case AdPosition::BottomRight: return MediationBannerPosition::BottomRight;
        case AdPosition::Center: return MediationBannerPosition::Centered;
        // Any position not listed above falls back to the bottom centre.
        default: return MediationBannerPosition::BottomCenter;
    }
}

rw::services::MediationBannerPosition AdsManager::MaxBannerPos() const { return ToMediationPosition(BannerPos); }

// ==== interstitials =================================================================

bool AdsManager::ReadyForNextInterstitial() const { return rw::Time::time() > InterstitialTimer; }

AdFormat AdsManager::InterstitialType() const {
    // A waiting reward is what tells a rewarded interstitial from a plain one. The methods below
    // therefore clear OnRewardComplete when no ad takes it, or a later plain ad would be classed
    // wrongly.
    return OnRewardComplete ? AdFormat::RewardedInt : AdFormat::Interstitial;
}

// Zero lies in the past as soon as game time has advanced, so the next interstitial is not held
// back.
void AdsManager::ResetInterstitialTime() { InterstitialTimer = 0.0f; }

void AdsManager::ExtendInterstitialTime() {
    // With a delay of 30 at time 100 the timer is 130, and the next interstitial is allowed only
    // after 130. The delay is read at each call, so a remote change applies from the next ad on.
    InterstitialTimer = rw::Time::time() + static_cast<float>(RemoteSettings().NextInterstitialDelay);
}

void AdsManager::ExtendAppOpenTime() { AppOpenTimer = rw::Time::time() + static_cast<float>(NextAppOpenDelay); }

// Used before a full-screen ad is shown. Moving the app-open timer too keeps the return from that
// ad to the foreground from bringing up an app-open ad at once.
void AdsManager::ExtendAdsTime() {
    ExtendInterstitialTime();
    ExtendAppOpenTime();
}

void AdsManager::ShowInterstitial(const std::string& placementName) {
    AnalyticsManager::PlacementName = placementName;
    // Cleared even when pacing then refuses the ad, so a reward left waiting cannot be paid by
    // this interstitial.
    OnRewardComplete = nullptr;
    ShowInterstitialCore();
}

void AdsManager::ShowInterstitial(std::function<void()> onReward, const std::string& placementName) {
    AnalyticsManager::PlacementName = placementName;
    OnRewardComplete = std::move(onReward);
    // The player asked for this ad in return for a reward, so the pacing delay is lifted for it.
    InterstitialTimer = 0.0f;
    // A reward whose ad never showed must not ride on a later, unrelated interstitial.
    if (!ShowInterstitialCore()) OnRewardComplete = nullptr;
}

// Leaves the placement name and any waiting reward as they are, unlike the other overloads.
void AdsManager::ShowInterstitial() { ShowInterstitialCore(); }

// Offers the ad to mediation first and to the other network second. Passing true also requests a
// load from a network that has none ready, so a miss now prepares a later call. A true result
// means an ad was handed over for showing, not that it was displayed.
bool AdsManager::ShowInterstitialCore() {
    if (!ReadyForNextInterstitial()) return false;
    if (Applovin && Applovin->HasInterstitial(true)) {
        ExtendAdsTime();
        Applovin->ShowInterstitial();
        return true;
    }
    if (Admob && Admob->HasInterstitial(true)) {
        ExtendAdsTime();
        Admob->ShowInterstitial();
        return true;
    }
    return false;
}

// Uses just the one network and leaves the pacing check to its callers, yet still moves both
// timers, so the ads that follow are paced from this one.
bool AdsManager::ShowNetworkInterstitialUnpaced() {
    if (Admob && Admob->HasInterstitial(true)) {
        ExtendAdsTime();
        Admob->ShowInterstitial();
        return true;
    }
    return false;
}

void AdsManager::ShowInterstitial_Static(const std::string& placementName) {
    AnalyticsManager::PlacementName = placementName;
    OnRewardComplete = nullptr;  // a plain interstitial earns nothing
    // The plain form respects the pacing delay; the form with a reward, below, does not check it.
    if (ReadyForNextInterstitial()) ShowNetworkInterstitialUnpaced();
}

void AdsManager::ShowInterstitial_Static(std::function<void()> onReward, const std::string& placementName) {
    AnalyticsManager::PlacementName = placementName;
    OnRewardComplete = std::move(onReward);
    // If no ad is ready the reward is dropped, so it cannot be paid by an unrelated one.
    if (!ShowNetworkInterstitialUnpaced()) OnRewardComplete = nullptr;
}

bool AdsManager::HasInterstitial() {
    // Passing false asks without starting a load, so the question can be repeated often, for
    // example to update a button.
    const bool ready = (Applovin && Applovin->HasInterstitial(false)) || (Admob && Admob->HasInterstitial(false));
    return ready && ReadyForNextInterstitial();
}

// ==== rewarded ======================================================================

bool AdsManager::HasRewarded() {
    return (Applovin && Applovin->HasRewarded(false)) || (Admob && Admob->HasRewarded(false));
}

bool AdsManager::HasAnyRewarded() {
    // Interstitials count because ShowRewarded falls back to one. Their pacing is ignored here,
    // since that fallback resets the timer.
    return HasRewarded() || (Applovin && Applovin->HasInterstitial(false)) || (Admob && Admob->HasInterstitial(false));
}

void AdsManager::ShowRewarded(std::function<void()> UserReward, const std::string& placementName) {
    // Returns before anything is stored, so an offline attempt leaves the waiting reward and the
    // placement name alone.
    if (!AdConstants::InternetAvailable()) {
        MobileToast::Show("Sorry, No Internet Connection!", true);
        return;
    }
    // Copied, not moved, because the fallback at the end still needs the callback.
    OnRewardComplete = UserReward;
    AnalyticsManager::PlacementName = placementName;
    if (Applovin && Applovin->HasRewarded(true)) {
        ExtendAdsTime();
        Applovin->ShowRewardedAd();
        return;
    }
    if (Admob && Admob->HasRewarded(true)) {
        ExtendAdsTime();
        Admob->ShowRewardedAd();
        return;
    }
    // With no rewarded video ready, an interstitial earns the same reward. If that is not ready
    // either, the called method clears the reward again and the callback never runs.
    ShowInterstitial(std::move(UserReward), placementName);
}

// Only raises the flag; Update pays the reward after its short delay. The callback therefore does
// not run inside the ad service's event.
void AdsManager::InvokeReward() { invokeReward = true; }

void AdsManager::FullScreenAdFailedToShow() {
    // The ad that would have earned the reward never showed; a later, unrelated
    // interstitial must neither pay it nor be reported as a rewarded one.
    if (invokeReward) return;
    OnRewardComplete = nullptr;
}

// ==== app-open ======================================================================

bool AdsManager::isFirstLaunch() {
    // Asking is what uses up the first launch: the key is written right away and each later call,
    // in this run or another, answers false. Keep the result rather than calling twice.
    if (rw::PlayerPrefs::HasKey(FirstLaunchKey)) return false;
    rw::PlayerPrefs::SetInt(FirstLaunchKey, 1);
    return true;
}

void AdsManager::SetAppOpenAutoShow(bool value) {
    const bool first = isFirstLaunch();  // always read: the first call uses it up
    // Only a first launch with SkipFirstAppopen set is left out; the adapter's ShowAppOpenOnLoad
    // then keeps the value it had.
    if (!first || !SkipFirstAppopen) {
        if (Admob) Admob->ShowAppOpenOnLoad = value;
    }
}

void AdsManager::OnAppStateChanged(AppState state) {
    if (state == AppState::Foreground) ShowAppOpen();
}

void AdsManager::ShowAppOpen() {
    if (IsForFamily) return;
    if (rw::Time::time() > AppOpenTimer) {
        // The timer moves before the ad is tried and whatever comes of it, so quick switches
        // between applications make one attempt per delay.
        AppOpenTimer = rw::Time::time() + static_cast<float>(NextAppOpenDelay);
        if (Admob) Admob->ShowAppOpen();
    }
}

// ==== outside visits and identity ===================================================

void AdsManager::VisitPrivacyPolicy() {
    // Opening the browser sends the game to the background; without this, coming back could bring
    // up an app-open ad.
    ExtendAppOpenTime();
    if (PrivacyPolicy.empty() || !rw::services::DeviceUtilities::IsSafeWebAddress(PrivacyPolicy)) {
        if (!PrivacyPolicy.empty())
            rw::Log::Warning("AdsManager: the privacy policy address is not an http(s) address without spaces or "
                             "control characters; it is not opened (fix \"PrivacyPolicy\" in the ads configuration)");
        // The player gets the same message for an empty and a refused address; only the log tells
        // the two apart.
        MobileToast::Show("PrivacyPolicy is missing!", false);
        return;
    }
    if (!rw::services::DeviceUtilities::OpenUrl(PrivacyPolicy))
        rw::Log::Info("AdsManager: the browser was not started for the privacy policy");
}

std::optional<std::string> AdsManager::GetAdvertisingID() {
    std::string id = rw::services::DeviceUtilities::GetAdvertisingIdentifier();
    // An empty identifier becomes no value, so callers have one case to test and cannot pass on an
    // empty text as an id.
    if (id.empty()) return std::nullopt;
    return id;
}
