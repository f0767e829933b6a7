// The ads start-up routine: its order and one-second real-time gaps, waiting for the
// internet, the consent routine and its time-outs, the memory rule and the
// device-info report.
#include "AdsTestSupport.h"

#include "kits/services/AttributionService.h"
#include "kits/services/ConsentService.h"

namespace adstest {
namespace {

// Runs the ads start-up routine on simulated services and judges it by the event log: which calls
// were made, how often and when. Starting conditions go in before MakeStack, then
// Initialize_AdNetworks starts the routine and stepping the clock carries it through fetch,
// consent, attribution sharing, the two ad SDKs, analytics and the report. The gaps run on real
// time and resume on whole frames, so their bounds are written in frames of kTick. The memory
// cases stop at the built stack and read the decision from the manager.
constexpr float kTick = 1.0f / 60.0f;

class AdsStartupTest : public AdsTest {};

TEST_F(AdsStartupTest, FirstLaunchRunsEveryStepInOrderOneSecondApart) {
    AdsManager* m = MakeStack();
    m->Initialize_AdNetworks();
    EXPECT_TRUE(log.Contains("Initializing Ads v3.0.0"));
    // Counted from the fetch, consent comes at 1.0 s, sharing at about 1.1, the network at 2.1,
    // mediation at 3.1, analytics at 4.1 and the report at 5.1, so 8 s leave a margin.
    Seconds(8.0f);
    EXPECT_FALSE(m->IsInitializing());

    const double fetch = FirstTime("RemoteConfig", "FetchConfigs");
    const double consent = FirstTime("Consent", "RequestConsentInfoUpdate");
    const double sharing = FirstTime("Attribution", "ThirdPartySharing");
    const double network = FirstTime("AdNetwork", "Initialize");
    const double mediation = FirstTime("AdMediation", "InitializeSdk");
    const double analytics = FirstTime("EventAnalytics", "CheckAndFixDependencies");
    double report = -1.0;
    for (const auto& e : Events("Metrics", "CustomEvent"))
        if (e.fields.value("data", "") == R"({"Monetization":{"Version":"3.0.0"}})") report = e.time;
    // A negative time stands for a step that did not happen; stopping here keeps it out of the gap
    // arithmetic.
    for (double t : {fetch, consent, sharing, network, mediation, analytics, report}) ASSERT_GE(t, 0.0);

    // Each gap is one second of real time (resumed in the first frame past it).
    EXPECT_NEAR(consent - fetch, 1.0, 1.5 * kTick);
    // First launch: attribution hears about consent only after the answer (0.1 s).
    EXPECT_GE(sharing - consent, 0.1 - 1e-4);
    EXPECT_LT(sharing - consent, 0.1 + 3 * kTick);
    EXPECT_NEAR(network - sharing, 1.0, 1.5 * kTick);
    EXPECT_NEAR(mediation - network, 1.0, 1.5 * kTick);
    EXPECT_NEAR(analytics - mediation, 1.0, 1.5 * kTick);
    EXPECT_NEAR(report - analytics, 1.0, 1.5 * kTick);

    EXPECT_TRUE(log.Contains("Consent is gathered with status : NotRequired"));
    EXPECT_TRUE(log.Contains("isPersonalized = True, isEurArea = False"));
    EXPECT_EQ(CustomEvents("Extras").back(), R"({"Monetization":{"PersonalizedAds":"True"}})");
    EXPECT_TRUE(m->ConsentSettings->CanInitializeAds());
    EXPECT_TRUE(m->Admob->isInitialized);
    EXPECT_TRUE(m->Applovin->isInitialized);
}

TEST_F(AdsStartupTest, FirstLaunchWaitsForTheConsentAnswer) {
    // The default geography answers NotRequired without a form; EEA makes the form appear and
    // wait, which is what holds the routine up here.
    Options([](svc::ServiceOptions& o) { o.consent.geography = svc::DebugGeography::EEA; });
    AdsManager* m = MakeStack();
    m->Initialize_AdNetworks();
    Seconds(8.0f);  // the form waits for the user; the time-out (12 s) is not reached
    EXPECT_TRUE(svc::ConsentService::IsFormShowing());
    EXPECT_EQ(Count("AdNetwork", "Initialize"), 0u);
    EXPECT_EQ(Count("Attribution", "ThirdPartySharing"), 0u);

    // A refusal still counts as an answer, so the routine goes on; it only turns personalization
    // off, while the region stays European.
    ASSERT_TRUE(svc::ConsentService::AnswerForm(false));
    Seconds(0.2f);
    EXPECT_FALSE(m->IsGatheringConsent());
    EXPECT_FALSE(AdmobConsentController::isPersonalized());
    EXPECT_TRUE(AdmobConsentController::isEurArea());
    EXPECT_EQ(svc::AttributionService::GranularOptionValue("google_dma", "eea"), "1");
    EXPECT_EQ(svc::AttributionService::GranularOptionValue("google_dma", "ad_personalization"), "0");
    EXPECT_EQ(svc::AttributionService::GranularOptionValue("google_dma", "ad_user_data"), "0");
    Seconds(1.1f);
    EXPECT_EQ(Count("AdNetwork", "Initialize"), 1u);
}

TEST_F(AdsStartupTest, ReturningLaunchStartsTheSdksWhileTheConsentFormRuns) {
    // Marks the launch as one with consent already stored. It must be written before the routine
    // reaches consent, or the run would behave like a first launch and wait for the form.
    rw::PlayerPrefs::SetInt("CNS_initializeAds", 1);
    Options([](svc::ServiceOptions& o) { o.consent.geography = svc::DebugGeography::EEA; });
    AdsManager* m = MakeStack();
    m->Initialize_AdNetworks();
    Seconds(4.5f);
    // The stored consent is used at once: sharing right at the consent start, the
    // network one second later, the mediation one more — with the form still open.
    const double consent = FirstTime("Consent", "RequestConsentInfoUpdate");
    const double sharing = FirstTime("Attribution", "ThirdPartySharing");
    const double network = FirstTime("AdNetwork", "Initialize");
    const double mediation = FirstTime("AdMediation", "InitializeSdk");
    // Practically zero, so both calls fall in the same frame; a first launch would show the answer
    // time between them.
    EXPECT_NEAR(sharing, consent, 1e-6);
    EXPECT_NEAR(network - consent, 1.0, 1.5 * kTick);
    EXPECT_NEAR(mediation - network, 1.0, 1.5 * kTick);
    EXPECT_TRUE(m->IsGatheringConsent());
    EXPECT_TRUE(svc::ConsentService::IsFormShowing());

    ASSERT_TRUE(svc::ConsentService::AnswerForm(true));
    Seconds(0.2f);
    EXPECT_FALSE(m->IsGatheringConsent());
    EXPECT_TRUE(AdmobConsentController::isPersonalized());
    EXPECT_TRUE(AdmobConsentController::isEurArea());
}

TEST_F(AdsStartupTest, WithoutInternetNothingStartsUntilItIsBack) {
    SetInternet(false);
    AdsManager* m = MakeStack();
    m->Initialize_AdNetworks();
    Seconds(5.0f);
    EXPECT_EQ(Count("RemoteConfig", "FetchConfigs"), 0u);
    EXPECT_EQ(Count("Consent", "RequestConsentInfoUpdate"), 0u);
    const double back = rw::Time::realtimeSinceStartup();
    SetInternet(true);
    // The connection is polled once a second, so 1.1 s are sure to contain a check wherever in the
    // interval the internet returned.
    Seconds(1.1f);
    const double fetch = FirstTime("RemoteConfig", "FetchConfigs");
    ASSERT_GE(fetch, 0.0);
    EXPECT_LE(fetch - back, 1.0 + 1e-3);  // the next one-second check sees it
    EXPECT_TRUE(m->IsInitializing());
}

TEST_F(AdsStartupTest, SecondInitializeIsIgnored) {
    AdsManager* m = MakeStack();
    m->Initialize_AdNetworks();
    m->Initialize_AdNetworks();
    Seconds(2.0f);
    EXPECT_EQ(Count("RemoteConfig", "FetchConfigs"), 1u);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, "already starting"));
}

// ---- consent time-outs ---------------------------------------------------------------

struct TimeoutCase {
    const char* name;
    // False makes the routine report the passed time and keep waiting; true lets it give up,
    // except while the form clock runs.
    bool useConsentTimeout;
    // Changes the clock from 12 s consent periods to 10 s form periods, which name themselves
    // FormTimeout in the events.
    bool pauseUntilFormAppears;
    std::vector<std::string> expectedEvents;  // Extras data texts, in order
    bool routineEnds;
};

class ConsentTimeoutTest : public AdsStartupTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(ConsentTimeoutTest, TimesOutAsTheSettingsSay) {
    const TimeoutCase& c = GetParam();
    // The form appears and nobody answers it.
    Options([](svc::ServiceOptions& o) { o.consent.geography = svc::DebugGeography::EEA; });
    AdsRemoteSettings remote;
    remote.UseConsentTimeout = c.useConsentTimeout;
    remote.PauseUntilFormAppears = c.pauseUntilFormAppears;
    AdsManager::RemoteSettings(remote);
    // The remote fetch must not replace these settings.
    Options([&](svc::ServiceOptions& o) { o.remoteConfig.values = {{"AdsSettings", nlohmann::json::parse(remote.ToJson())}}; });

    AdsManager* m = MakeStack();
    m->Initialize_AdNetworks();
    // Chosen to fall after the third period of either clock and before the fourth: 36 and 48 s for
    // consent, 30 and 40 s for the form. That is why the tables list three events.
    Seconds(1.0f + 36.5f);  // fetch gap, then 36.5 s of consent

    std::vector<std::string> consentEvents;
    // Other reports share the Extras event, such as the personalized-ads one; matching the start
    // of the text at position 0 keeps the consent entries alone.
    for (const std::string& data : CustomEvents("Extras"))
        if (data.rfind(R"({"Consent")", 0) == 0) consentEvents.push_back(data);
    EXPECT_EQ(consentEvents, c.expectedEvents);
    EXPECT_EQ(!m->IsGatheringConsent(), c.routineEnds);
    if (c.routineEnds) {
        // Time-out: personalized ads off, consent counted as gathered, the SDKs go on.
        EXPECT_FALSE(AdmobConsentController::isPersonalized());
        EXPECT_TRUE(m->ConsentSettings->CanInitializeAds());
        EXPECT_EQ(Count("AdNetwork", "Initialize"), 1u);
    } else {
        EXPECT_EQ(Count("AdNetwork", "Initialize"), 0u);  // a first launch keeps waiting
    }
}

// The four rows are all combinations of the two switches. Only the time-out without the form pause
// ends the routine, after 12 s and without an event; the other three still wait after reporting.
INSTANTIATE_TEST_SUITE_P(
    Settings, ConsentTimeoutTest,
    ::testing::Values(
        TimeoutCase{"TimeoutOn", true, false, {}, true},
        TimeoutCase{"TimeoutOff",
                    false,
                    false,
                    {R"({"Consent":{"Timeout":"12s"}})", R"({"Consent":{"Timeout":"24s"}})",
                     R"({"Consent":{"Timeout":"36s"}})"},
                    false},
        TimeoutCase{"FormTimeoutOff",
                    false,
                    true,
                    {R"({"Consent":{"FormTimeout":"10s"}})", R"({"Consent":{"FormTimeout":"20s"}})",
                     R"({"Consent":{"FormTimeout":"30s"}})"},
                    false},
        // While the form loads and shows, only the form clock runs, even with the
        // time-out on.
        TimeoutCase{"FormTimeoutOn",
                    true,
                    true,
                    {R"({"Consent":{"FormTimeout":"10s"}})", R"({"Consent":{"FormTimeout":"20s"}})",
                     R"({"Consent":{"FormTimeout":"30s"}})"},
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LateSwitchCase {
    const char* name;
    bool atStart;    // UseConsentTimeout when the consent routine starts
    bool atTimeOut;  // ... after a remote change while it waits
};

class ConsentTimeoutSwitchTest : public AdsStartupTest, public ::testing::WithParamInterface<LateSwitchCase> {};

TEST_P(ConsentTimeoutSwitchTest, TheSettingInForceAtTheTimeOutDecides) {
    const LateSwitchCase& c = GetParam();
    Options([](svc::ServiceOptions& o) { o.consent.geography = svc::DebugGeography::EEA; });
    AdsRemoteSettings remote;
    remote.UseConsentTimeout = c.atStart;
    AdsManager::RemoteSettings(remote);
    Options([&](svc::ServiceOptions& o) { o.remoteConfig.values = {{"AdsSettings", nlohmann::json::parse(remote.ToJson())}}; });

    AdsManager* m = MakeStack();
    m->Initialize_AdNetworks();
    Seconds(1.0f + 6.0f);  // half-way to the 12 s time-out, nobody answers the form
    ASSERT_TRUE(m->IsGatheringConsent());
    remote.UseConsentTimeout = c.atTimeOut;
    // The change lands while the routine is already waiting, so a value copied at the start of
    // consent would give the wrong result in both rows.
    AdsManager::RemoteSettings(remote);  // as a later fetch delivers it
    // Brings consent to 12.5 s, just past the first time-out and far from the second at 24 s, so a
    // waiting routine has reported once.
    Seconds(6.5f);

    std::vector<std::string> consentEvents;
    for (const std::string& data : CustomEvents("Extras"))
        if (data.rfind(R"({"Consent")", 0) == 0) consentEvents.push_back(data);
    if (c.atTimeOut) {
        EXPECT_FALSE(m->IsGatheringConsent());
        EXPECT_TRUE(consentEvents.empty());
        EXPECT_FALSE(AdmobConsentController::isPersonalized());
    } else {
        EXPECT_TRUE(m->IsGatheringConsent());
        EXPECT_EQ(consentEvents, std::vector<std::string>{R"({"Consent":{"Timeout":"12s"}})"});
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ConsentTimeoutSwitchTest,
                         ::testing::Values(LateSwitchCase{"TurnedOn", false, true},
                                           LateSwitchCase{"TurnedOff", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsStartupTest, TimeOutUsesUnscaledTimeAndALateAnswerStillCounts) {
    Options([](svc::ServiceOptions& o) { o.consent.geography = svc::DebugGeography::EEA; });
    AdsManager* m = MakeStack();
    m->Initialize_AdNetworks();
    rw::Time::SetTimeScale(0.0f);  // a paused game does not stop the consent clock
    // One second for the fetch gap and 12.3 s of consent, just over the 12 s time-out, which is on
    // without any setting from this test.
    Seconds(1.0f + 12.3f);
    EXPECT_FALSE(m->IsGatheringConsent());
    EXPECT_FALSE(AdmobConsentController::isPersonalized());
    // The answer arrives after the time-out: it is logged and its purposes apply.
    ASSERT_TRUE(svc::ConsentService::AnswerForm(true));
    Seconds(0.2f);
    EXPECT_TRUE(log.Contains("Consent is gathered with status : Obtained"));
    EXPECT_TRUE(AdmobConsentController::isPersonalized());
}

TEST_F(AdsStartupTest, ConsentErrorTurnsPersonalizedAdsOff) {
    Options([](svc::ServiceOptions& o) { o.consent.alwaysFailUpdates = true; });
    AdsManager* m = MakeStack();
    m->Initialize_AdNetworks();
    Seconds(1.5f);
    EXPECT_TRUE(log.Contains("Failed to gather consent with error : updateError : "));
    EXPECT_FALSE(AdmobConsentController::isPersonalized());
    // After an error the user counts as being in the area, yet the SDKs may still start: a failed
    // update must not block ads.
    EXPECT_TRUE(AdmobConsentController::isEurArea());
    EXPECT_TRUE(m->ConsentSettings->CanInitializeAds());
}

// ---- memory rule -----------------------------------------------------------------------

struct MemoryCase {
    int memoryMB;
    // The expected figures fit megabytes divided by 1024 and rounded up to one decimal: 1900 gives
    // 1.86 and so 1.9, 3000 gives 2.93 and so 3.0.
    float expectedRam;
    // Matters only below 2.0: it admits a 1.9 device, while 2.0 passes with or without it.
    bool showMaxOn2GB;
    // Waives the demand for astc and instancing, which otherwise must both be true.
    bool showMaxOnCheap;
    bool astc;
    bool instancing;
    bool expected;
};

class MemoryRuleTest : public AdsStartupTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryRuleTest, GatesOnlyTheMediationSdk) {
    const MemoryCase& c = GetParam();
    rw::DeviceInfo::Current().overrides.memoryMB = c.memoryMB;
    AdsManager::ASTC4x4Override = c.astc;
    AdsManager::InstancingOverride = c.instancing;
    AdsRemoteSettings remote;
    remote.ShowMaxOn2GBDevices = c.showMaxOn2GB;
    remote.ShowMaxOnCheapDevices = c.showMaxOnCheap;
    AdsManager::RemoteSettings(remote);
    AdsManager* m = MakeStack();
    EXPECT_FLOAT_EQ(m->Ram(), c.expectedRam);
    EXPECT_EQ(m->MaxShouldInitialize(), c.expected);
    // The banner handlers are attached under the same rule, so a refused device has neither of
    // them set.
    EXPECT_EQ(static_cast<bool>(m->OnMaxBannerLoaded), c.expected);
    EXPECT_EQ(static_cast<bool>(m->OnMaxBannerFailed), c.expected);
}

// A row is allowed when memory is at least 2.0 or showMaxOn2GB is set, and also showMaxOnCheap is
// set or astc and instancing are both true. The 1900 MB row with showMaxOn2GB false fails the
// first half, the 8192 MB row without astc the second. Rows have no names, so gtest numbers them
// and a row inserted in the middle renumbers the rest.
INSTANTIATE_TEST_SUITE_P(Devices, MemoryRuleTest,
                         ::testing::Values(MemoryCase{2048, 2.0f, true, false, true, true, true},
                                           MemoryCase{1900, 1.9f, true, false, true, true, true},
                                           MemoryCase{1900, 1.9f, false, false, true, true, false},
                                           MemoryCase{2048, 2.0f, false, false, true, true, true},
                                           MemoryCase{1024, 1.0f, false, false, true, true, false},
                                           MemoryCase{8192, 8.0f, true, false, false, true, false},
                                           MemoryCase{8192, 8.0f, true, false, true, false, false},
                                           MemoryCase{8192, 8.0f, true, true, false, false, true},
                                           MemoryCase{3000, 3.0f, true, false, true, true, true}));

TEST_F(AdsStartupTest, RamIsMeasuredOnce) {
    rw::DeviceInfo::Current().overrides.memoryMB = 1900;
    AdsManager* m = MakeStack();
    EXPECT_FLOAT_EQ(m->Ram(), 1.9f);
    rw::DeviceInfo::Current().overrides.memoryMB = 8192;
    EXPECT_FLOAT_EQ(m->Ram(), 1.9f);
}

TEST_F(AdsStartupTest, WeakDeviceStartsOnlyTheAdNetwork) {
    rw::DeviceInfo::Current().overrides.memoryMB = 1900;
    AdsRemoteSettings remote;
    remote.ShowMaxOn2GBDevices = false;
    AdsManager::RemoteSettings(remote);
    // The start-up fetch delivers settings again, so it has to return the same ones; else
    // ShowMaxOn2GBDevices could be back on before the mediation step.
    Options([&](svc::ServiceOptions& o) { o.remoteConfig.values = {{"AdsSettings", nlohmann::json::parse(remote.ToJson())}}; });
    AdsManager* m = MakeStack();
    m->Initialize_AdNetworks();
    // Longer than the full sequence needs, so a mediation count of zero means the step was skipped
    // and not merely still to come.
    Seconds(8.0f);
    EXPECT_EQ(Count("AdNetwork", "Initialize"), 1u);
    EXPECT_EQ(Count("AdMediation", "InitializeSdk"), 0u);
    EXPECT_FALSE(m->Applovin->isInitialized);
    // The network alone serves: a paced interstitial still shows.
    m->ShowInterstitial("MenuLoading");
    Seconds(0.2f);
    EXPECT_TRUE(AdOnScreen());
}

// ---- device-info report ----------------------------------------------------------------

TEST_F(AdsStartupTest, VersionIsReportedOncePerAppVersion) {
    AdsManager* m = MakeStack();
    m->ReportDeviceInfo();
    m->ReportDeviceInfo();
    const auto extras = CustomEvents("Extras");
    // The first call sends the version and the personalization state, the second only the state,
    // which makes three. The hard stop protects the indexing below.
    ASSERT_EQ(extras.size(), 3u);
    EXPECT_EQ(extras[0], R"({"Monetization":{"Version":"3.0.0"}})");
    EXPECT_EQ(extras[1], R"({"Monetization":{"PersonalizedAds":"True"}})");
    EXPECT_EQ(extras[2], R"({"Monetization":{"PersonalizedAds":"True"}})");
    EXPECT_EQ(rw::PlayerPrefs::GetString("AppVersion"), rw::Application::version());
}

TEST_F(AdsStartupTest, SecondManagerDestroysItself) {
    AdsManager* first = MakeStack();
    rw::GameObject* other = rw::GameObject::Create("AdsManager (2)");
    other->AddComponent<AdsManager>();
    // One frame lets the newcomer wake, find the first instance and remove its whole object, not
    // just the component.
    Step(1);
    EXPECT_EQ(AdsManager::Instance(), first);
    EXPECT_EQ(rw::GameObject::Find("AdsManager (2)"), nullptr);
    // The survivor keeps its object across a single-mode load.
    rw::SceneManager::LoadScene("AdsTestScene");
    Step(2);
    EXPECT_EQ(AdsManager::Instance(), first);
}

TEST_F(AdsStartupTest, IdentifiersComeFromTheConfigurationAsset) {
    AdsManager* m = MakeStack();
    EXPECT_EQ(m->AppID, svc::TestAdUnits::kApplicationId);
    EXPECT_EQ(m->InterstitialID, svc::TestAdUnits::kInterstitial);
    EXPECT_FALSE(m->MaxRewarded.empty());
    EXPECT_EQ(m->PrivacyPolicy.rfind("https://", 0), 0u);
    EXPECT_EQ(m->ConsentSettings->TestDeviceHashedId.size(), 32u);
}

} // namespace
} // namespace adstest
