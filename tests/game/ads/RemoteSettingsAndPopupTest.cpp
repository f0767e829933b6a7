// Remote ad settings (stored, fetched, and refused whole when hostile), the
// no-internet popup in its three modes, and the privacy-policy visit.
#include "AdsTestSupport.h"

#include <filesystem>
#include <fstream>

#include "engine/AudioListener.h"
#include "engine/Resources.h"
#include "engine/UntrustedInput.h"
#include "game/ads/AdsConfig.h"
#include "game/ads/AdConstants.h"
#include "game/ads/CheckInternetOverTime.h"
#include "game/ads/MonetizationDebugger.h"
#include "game/ads/NoInternetPanel.h"
#include "kits/services/DeviceUtilities.h"
#include "kits/services/ToastPanel.h"

namespace adstest {
namespace {

// Checks that the ad settings in force and the JSON stored for them change together or stay as
// they were. RemoteSettings() reads the stored text on first use and writes the defaults back if
// it is missing or unusable, so a test that stores its own text must do so before anything reads
// the settings. Initialize on RemoteConfig fetches a text that meets the same rules as one given
// to ParseData. The later tests change reachability and the scene to raise the popup, open the
// privacy-policy address through a recording spawner, and tap the diagnostics overlay.
class RemoteSettingsTest : public AdsTest {};

TEST_F(RemoteSettingsTest, FirstReadStoresTheDefaults) {
    const AdsRemoteSettings& s = AdsManager::RemoteSettings();
    EXPECT_EQ(s, AdsRemoteSettings{});
    // Compared as one text, so a new, renamed or reordered member of the settings changes this
    // expectation as well.
    const std::string expected =
        R"({"ShowInternetPopup":true,"ShowMaxOn2GBDevices":true,"ShowMaxOnCheapDevices":false,)"
        R"("RaiseEventsOnMainThread":true,"UseConsentTimeout":true,"PauseUntilFormAppears":false,)"
        R"("ShowInGameAd":false,"OptimizeOnLowMemory":true,"NextInterstitialDelay":10})";
    EXPECT_EQ(rw::PlayerPrefs::GetString("RemoteValues"), expected);
    EXPECT_TRUE(log.Contains("Local RemoteValues : " + expected));
}

TEST_F(RemoteSettingsTest, StoredValuesAreWhatTheNextLaunchStartsWith) {
    // Only two members are stored; ShowInternetPopup is absent and so takes its default of true.
    rw::PlayerPrefs::SetString("RemoteValues", R"({"NextInterstitialDelay":25,"ShowInGameAd":true})");
    EXPECT_EQ(AdsManager::RemoteSettings().NextInterstitialDelay, 25);
    EXPECT_TRUE(AdsManager::RemoteSettings().ShowInGameAd);
    EXPECT_TRUE(AdsManager::RemoteSettings().ShowInternetPopup);
}

TEST_F(RemoteSettingsTest, DamagedStoredValuesFallBackToTheDefaults) {
    // Broken twice over: the delay is a text, and the closing brace is absent.
    rw::PlayerPrefs::SetString("RemoteValues", R"({"NextInterstitialDelay":"soon")");
    EXPECT_EQ(AdsManager::RemoteSettings(), AdsRemoteSettings{});
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, "\"RemoteValues\" are unusable"));
    EXPECT_EQ(rw::PlayerPrefs::GetString("RemoteValues"), AdsRemoteSettings{}.ToJson());
}

TEST_F(RemoteSettingsTest, AFetchedValueReplacesTheWholeRecord) {
    AdsRemoteSettings before;
    // 33 differs from the default of 10, so the fetch below shows its effect: it names only
    // ShowInGameAd, and the delay goes back to 10 rather than keeping 33.
    before.NextInterstitialDelay = 33;
    AdsManager::RemoteSettings(before);
    Options([](svc::ServiceOptions& o) { o.remoteConfig.values = {{"AdsSettings", {{"ShowInGameAd", true}}}}; });
    AdsManager* m = MakeStack(false);
    m->RemoteConfig->Initialize();
    Seconds(0.3f);
    AdsRemoteSettings expected;
    expected.ShowInGameAd = true;  // every other member back to its default
    EXPECT_EQ(AdsManager::RemoteSettings(), expected);
    EXPECT_EQ(rw::PlayerPrefs::GetString("RemoteValues"), expected.ToJson());
    EXPECT_TRUE(log.Contains("Cloud RemoteValues : " + expected.ToJson()));
}

TEST_F(RemoteSettingsTest, ShortValuesAndFailedFetchesChangeNothing) {
    AdsRemoteSettings before;
    before.NextInterstitialDelay = 33;
    AdsManager::RemoteSettings(before);
    AdsManager* m = MakeStack(false);
    // An empty object is treated as no value. Taken as a record it would reset the delay from 33
    // to 10.
    EXPECT_FALSE(m->RemoteConfig->ParseData("{}"));
    EXPECT_FALSE(m->RemoteConfig->ParseData(""));
    Options([](svc::ServiceOptions& o) {
        o.remoteConfig.values = {{"AdsSettings", {{"ShowInGameAd", true}}}};
        // The served value alone would be accepted, so unchanged settings show that a failed fetch
        // is not used.
        o.remoteConfig.alwaysFail = true;
    });
    m->RemoteConfig->Initialize();
    Seconds(0.3f);
    EXPECT_EQ(AdsManager::RemoteSettings(), before);
}

class HostileRemoteValueTest : public RemoteSettingsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(HostileRemoteValueTest, IsRefusedWholeAndTheSettingsInForceStay) {
    AdsRemoteSettings before;
    // Two members differ from the defaults, so falling back to the defaults would be told apart
    // from keeping the record.
    before.NextInterstitialDelay = 33;
    before.ShowInternetPopup = false;
    AdsManager::RemoteSettings(before);
    const std::string stored = rw::PlayerPrefs::GetString("RemoteValues");
    AdsManager* m = MakeStack(false);
    log.Clear();
    EXPECT_FALSE(m->RemoteConfig->ParseData(GetParam()));
    EXPECT_EQ(AdsManager::RemoteSettings(), before);
    EXPECT_EQ(rw::PlayerPrefs::GetString("RemoteValues"), stored);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, "Remote \"AdsSettings\" refused"));
    EXPECT_FALSE(log.Contains("Cloud RemoteValues"));
}

// Types are strict: 10.0 is refused although it equals 10, and 1 is not accepted for true.
// 99999999999 exceeds a 32-bit int and 18446744073709551615 is the largest unsigned 64-bit value,
// so both must be refused instead of wrapping. The row with 70000 letters is valid JSON with only
// an unknown member, so its length is what refuses it. The last row passes its length of 3 because
// its first byte is zero and would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Values, HostileRemoteValueTest,
    ::testing::Values(std::string("{not json"), std::string("[1,2,3]"), std::string("\"text\""),
                      std::string("null"), std::string("12345"), std::string(R"({"ShowInGameAd":true} trailing)"),
                      std::string(R"({"ShowInGameAd":true,})"), std::string(R"({"ShowInGameAd":1})"),
                      std::string(R"({"ShowInGameAd":"true"})"), std::string(R"({"ShowInGameAd":null})"),
                      std::string(R"({"ShowInGameAd":true,"UseConsentTimeout":[true]})"),
                      std::string(R"({"NextInterstitialDelay":10.5})"), std::string(R"({"NextInterstitialDelay":10.0})"),
                      std::string(R"({"NextInterstitialDelay":"10"})"), std::string(R"({"NextInterstitialDelay":true})"),
                      std::string(R"({"NextInterstitialDelay":-1})"),
                      std::string(R"({"NextInterstitialDelay":99999999999})"),
                      std::string(R"({"NextInterstitialDelay":18446744073709551615})"),
                      std::string(R"({"ShowInGameAd":true,"NextInterstitialDelay":{}})"),
                      std::string(100000, '[') + std::string(100000, ']'),
                      std::string(R"({"x":")") + std::string(70000, 'a') + "\"}",
                      std::string("{\"ShowInGameAd\":\"\xff\xfe\"}"), std::string("\x00\x01\x02", 3)));

// ---- nesting past the shared limit, wherever the stack reads JSON ----------------------

// {"Future":[[...]],<rest>} nested `depth` levels deep in all (the outer object is one).
std::string NestedIn(int depth, const std::string& rest = R"("ShowInGameAd":true)") {
    // NestedIn(3) gives {"Future":[[]],"ShowInGameAd":true}, the object plus two arrays. Use a
    // depth of 2 or more: 1 leaves no value after the colon, and 0 asks for a string of length -1,
    // which throws.
    return R"({"Future":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "," + rest + "}";
}

std::size_t Warnings(const rw::MemoryLogSink& sink) {
    std::size_t n = 0;
    // The comparison adds 1 or 0, so this counts the warnings since the last log.Clear().
    for (const auto& r : sink.Records()) n += r.level == rw::LogLevel::Warning;
    return n;
}

TEST_F(RemoteSettingsTest, TooDeepRemoteValueIsRefusedWholeWithOneWarning) {
    AdsManager* m = MakeStack(false);
    // Taken before the log is cleared, so lines from the first read of the settings stay out of
    // the count. It is a copy, so a change to the record in force would show.
    const AdsRemoteSettings before = AdsManager::RemoteSettings();
    // One level too many, then far too many. At depth 30000 the text has 60029 characters, so it
    // is still the nesting that refuses it, not the length.
    for (const int depth : {rw::untrusted::kMaxJsonDepth + 1, 30000}) {  // 30000: still under the size cap
        log.Clear();
        EXPECT_FALSE(m->RemoteConfig->ParseData(NestedIn(depth))) << depth;
        EXPECT_EQ(AdsManager::RemoteSettings(), before);
        EXPECT_EQ(Warnings(log), 1u);
        EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, "nested too deeply"));
    }
    // At the limit the text is an ordinary record with a member nobody reads.
    EXPECT_TRUE(m->RemoteConfig->ParseData(NestedIn(rw::untrusted::kMaxJsonDepth)));
    EXPECT_TRUE(AdsManager::RemoteSettings().ShowInGameAd);
}

TEST_F(RemoteSettingsTest, TooDeepStoredValuesFallBackToTheDefaultsWithOneWarning) {
    rw::PlayerPrefs::SetString("RemoteValues", NestedIn(rw::untrusted::kMaxJsonDepth + 1, R"("NextInterstitialDelay":25)"));
    log.Clear();
    EXPECT_EQ(AdsManager::RemoteSettings(), AdsRemoteSettings{});
    EXPECT_EQ(Warnings(log), 1u);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, "\"RemoteValues\" are unusable (the text is nested too deeply)"));
    EXPECT_EQ(rw::PlayerPrefs::GetString("RemoteValues"), AdsRemoteSettings{}.ToJson());
}

class AdsConfigDepthTest : public RemoteSettingsTest {
protected:
    void TearDown() override {
        // The asset, roots and cache are shared by the process, so they are put back here;
        // otherwise later tests would load this test's config.
        rw::Resources::Unregister(AdsConfig::ResourcePath);
        rw::Resources::SetAssetRoots(m_roots);
        rw::Resources::ClearCache();
        RemoteSettingsTest::TearDown();
    }
    // Filled while the fixture is constructed, before a test body can replace the roots.
    std::vector<std::filesystem::path> m_roots = rw::Resources::AssetRoots();
};

TEST_F(AdsConfigDepthTest, TooDeepAssetIsRefusedWholeWithOneWarning) {
    const std::string text = NestedIn(rw::untrusted::kMaxJsonDepth + 1, R"("BannerID":"unit-1","AppID":"app-1")");
    // Registers a tree that is already parsed, so the file loader is not involved and the depth
    // check in AdsConfig itself must refuse it.
    rw::Resources::Register(AdsConfig::ResourcePath,
                            std::make_shared<rw::JsonAsset>(AdsConfig::ResourcePath, text,
                                                            nlohmann::ordered_json::parse(text)));
    log.Clear();
    AdsManager* m = MakeStack(false);  // the manager and the consent controller both read it
    EXPECT_TRUE(m->BannerID.empty());
    EXPECT_TRUE(m->AppID.empty());
    EXPECT_FALSE(AdsConfig::Load().loaded);
    // The config is asked for by the manager, by the consent controller and by Load() above, but
    // the warning comes once.
    EXPECT_EQ(Warnings(log), 1u);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, "AdsConfig: \"Config/AdsConfig\" nests deeper than 32"));
}

// The resource loader builds (and copies, recursively) whatever tree the file holds:
// a deeply nested file must be refused before it gets there.
TEST_F(AdsConfigDepthTest, AHugelyNestedAssetFileIsRefusedBeforeItIsParsed) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "ads-config-assets";
    const std::filesystem::path file = root / "Config" / "AdsConfig.json";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << NestedIn(100000, R"("BannerID":"unit-1")");
    rw::Resources::SetAssetRoots({root});
    // A config already in the cache would be returned without touching the file.
    rw::Resources::ClearCache();
    log.Clear();
    AdsManager* m = MakeStack(false);  // the manager and the consent controller both read it
    EXPECT_TRUE(m->BannerID.empty());
    EXPECT_FALSE(AdsConfig::Load().loaded);
    EXPECT_EQ(Warnings(log), 1u);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, "AdsConfig.json' nests deeper than 32 levels; it is refused"));
    std::filesystem::remove_all(root);
}

TEST_F(RemoteSettingsTest, UnknownMembersAreIgnored) {
    AdsManager* m = MakeStack(false);
    // 0 is the lowest delay accepted; the hostile table refuses -1.
    EXPECT_TRUE(m->RemoteConfig->ParseData(R"({"Future":{"a":1},"NextInterstitialDelay":0})"));
    EXPECT_EQ(AdsManager::RemoteSettings().NextInterstitialDelay, 0);
}

TEST_F(RemoteSettingsTest, AServedTextThatIsNotJsonIsRefusedEndToEnd) {
    // The served value is a string that breaks off inside true, so the fetch succeeds and only the
    // parsing can refuse it.
    Options([](svc::ServiceOptions& o) { o.remoteConfig.values = {{"AdsSettings", "{\"ShowInGameAd\": tru"}}; });
    AdsManager* m = MakeStack(false);
    const AdsRemoteSettings before = AdsManager::RemoteSettings();
    m->RemoteConfig->Initialize();
    Seconds(0.3f);
    EXPECT_EQ(AdsManager::RemoteSettings(), before);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, "Remote \"AdsSettings\" refused"));
}

// ---- no-internet popup ---------------------------------------------------------------------

constexpr const char* kTemplatePath = "Prefabs/InternetPanel";

class PopupTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        rw::Resources::RegisterPrefab(kTemplatePath, [](rw::Transform* parent) {
            rw::GameObject* go = rw::GameObject::Create("InternetPanel", parent);
            go->AddComponent<NoInternetPanel>();
            return go;
        });
    }
    void TearDown() override {
        rw::Resources::Unregister(kTemplatePath);
        AdsTest::TearDown();
    }
    void ChangeScene() {
        rw::SceneManager::LoadScene("AdsTestScene");
        Step(2);
    }
    static bool PopupUp() { return rw::FindObjectOfType<NoInternetPanel>() != nullptr; }
};

TEST_F(PopupTest, OnSceneChangeLooksAtEveryActiveSceneChange) {
    popupMode = PopupStatus::OnSceneChange;
    AdsManager* m = MakeStack(false);
    m->Initialize_AdNetworks();
    // Turned off after start-up, so the popup has a reason to appear, yet waiting alone does not
    // raise it in this mode.
    SetInternet(false);
    Seconds(3.0f);
    EXPECT_FALSE(PopupUp());  // no scene change yet
    ChangeScene();
    ASSERT_TRUE(PopupUp());
    ChangeScene();  // still offline: one popup, kept across the load
    EXPECT_EQ(rw::FindObjectsOfType<NoInternetPanel>().size(), 1u);
    SetInternet(true);
    ChangeScene();
    EXPECT_FALSE(PopupUp());
    EXPECT_FALSE(m->GetComponent<CheckInternetOverTime>());
}

TEST_F(PopupTest, OnUpdateLoopNeedsTheInternetSeenOnceThenLost) {
    SetInternet(false);
    popupMode = PopupStatus::OnUpdateLoop;
    AdsManager* m = MakeStack(false);
    m->Initialize_AdNetworks();
    ASSERT_TRUE(m->GetComponent<CheckInternetOverTime>());
    Seconds(3.0f);
    EXPECT_FALSE(PopupUp());  // offline from the start: nothing to report yet
    SetInternet(true);
    Seconds(1.2f);
    EXPECT_FALSE(PopupUp());
    SetInternet(false);
    Seconds(1.2f);
    EXPECT_TRUE(PopupUp());
    SetInternet(true);
    Seconds(1.2f);
    EXPECT_FALSE(PopupUp());
    ChangeScene();  // scene changes do not matter in this mode
    SetInternet(false);
    ChangeScene();
    // Checked within the two frames of ChangeScene. After a longer wait the periodic check would
    // notice the loss and raise the popup, as it did after 1.2 s above.
    EXPECT_FALSE(PopupUp());
}

TEST_F(PopupTest, NeverShowNeverShows) {
    popupMode = PopupStatus::NeverShow;
    AdsManager* m = MakeStack(false);
    m->Initialize_AdNetworks();
    EXPECT_FALSE(m->GetComponent<CheckInternetOverTime>());
    // Online and then offline is what raises the popup in the update-loop mode, and the scene
    // change is what raises it in the other, so both triggers are tried.
    SetInternet(true);
    Seconds(1.5f);
    SetInternet(false);
    Seconds(1.5f);
    ChangeScene();
    EXPECT_FALSE(PopupUp());
}

TEST_F(PopupTest, RemoteSwitchTurnsThePopupOff) {
    AdsRemoteSettings remote;
    remote.ShowInternetPopup = false;
    AdsManager::RemoteSettings(remote);
    AdsManager* m = MakeStack(false);
    // Hide(false) is the call that asks for the popup; with the remote switch off it creates
    // nothing.
    m->InternetPanel->Hide(false);
    Step(1);
    EXPECT_FALSE(PopupUp());
}

TEST_F(PopupTest, PopupPausesTheGameHidesBannersAndUndoesItAll) {
    AdsManager* m = MakeStack(false);
    StartAdapters(m);
    m->ShowBanner();
    Seconds(0.3f);
    ASSERT_TRUE(m->Admob->bannerView && m->Admob->bannerView->IsOnScreen());
    rw::Time::SetTimeScale(0.5f);
    SetInternet(false);
    m->InternetPanel->Hide(false);
    Step(2);
    ASSERT_TRUE(PopupUp());
    EXPECT_EQ(rw::Time::timeScale(), 0.0f);
    EXPECT_TRUE(rw::AudioListener::pause);
    EXPECT_FALSE(m->Admob->bannerView->IsOnScreen());

    // Retry without internet, English: the short toast, the popup stays.
    rw::DeviceInfo::Current().overrides.language = rw::SystemLanguage::English;
    rw::FindObjectOfType<NoInternetPanel>()->Panel_RetryBtn();
    EXPECT_EQ(svc::EventLog::Last("Device", "ShowToast")->fields.value("text", ""), "No Internet Connection!");
    EXPECT_EQ(svc::EventLog::Last("Device", "ShowToast")->fields.value("length", ""), "short");
    // Another language: the Wi-Fi picker instead of a toast.
    rw::DeviceInfo::Current().overrides.language = rw::SystemLanguage::German;
    const auto toasts = Count("Device", "ShowToast");
    rw::FindObjectOfType<NoInternetPanel>()->Panel_RetryBtn();
    EXPECT_EQ(Count("Device", "OpenWifiPicker"), 1u);
    EXPECT_EQ(Count("Device", "ShowToast"), toasts);
    Step(1);
    EXPECT_TRUE(PopupUp());

    SetInternet(true);
    // Retry looks at the connection again: with it back, the popup closes and puts the time scale,
    // audio and banner back.
    rw::FindObjectOfType<NoInternetPanel>()->Panel_RetryBtn();
    Step(2);
    EXPECT_FALSE(PopupUp());
    EXPECT_EQ(rw::Time::timeScale(), 0.5f);  // what it was, not 1
    EXPECT_FALSE(rw::AudioListener::pause);
    EXPECT_TRUE(m->Admob->bannerView->IsOnScreen());
}

TEST_F(PopupTest, MissingTemplateIsReportedOnce) {
    rw::Resources::Unregister(kTemplatePath);
    AdsManager* m = MakeStack(false);
    // Neither path leads to a template now, as the registered one was removed as well. The second
    // Hide(false) must not log again, so repeated offline checks do not fill the log.
    m->InternetPanel->resourcePath = "Prefabs/NoSuchPanel";
    m->InternetPanel->Hide(false);
    m->InternetPanel->Hide(false);
    Step(1);
    EXPECT_FALSE(PopupUp());
    std::size_t reports = 0;
    for (const auto& r : log.Records())
        if (r.text.find("no popup template") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1u);
}

// ---- privacy policy ------------------------------------------------------------------------

class PrivacyPolicyTest : public AdsTest,
                          public ::testing::WithParamInterface<std::pair<std::string, bool>> {
protected:
    void TearDown() override {
        // The spawner captures a local of the test by reference, so it must be gone before another
        // test could call it.
        svc::DeviceUtilities::SetSpawner({});
        AdsTest::TearDown();
    }
};

TEST_P(PrivacyPolicyTest, OnlyAPlainWebAddressIsOpened) {
    const auto& [address, opens] = GetParam();
    std::vector<std::vector<std::string>> spawned;
    // Records the command instead of starting it.
    svc::DeviceUtilities::SetSpawner([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    });
    // Launching is allowed here, so a refusal can only come from the address check.
    Options([](svc::ServiceOptions& o) { o.device.allowExternalLaunch = true; });
    AdsManager* m = MakeStack(false);
    m->PrivacyPolicy = address;
    const float before = rw::Time::time();
    m->VisitPrivacyPolicy();
    // The timer moves 5 s past the current time whether or not the address opens.
    EXPECT_FLOAT_EQ(m->AppOpenTimer, before + 5.0f);
    if (opens) {
        ASSERT_EQ(spawned.size(), 1u);
        // The address is a single argument of its own, so no shell splits or expands it.
        EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", address}));
        EXPECT_EQ(Count("Device", "ShowToast"), 0u);
    } else {
        EXPECT_TRUE(spawned.empty());
        const auto* toast = svc::EventLog::Last("Device", "ShowToast");
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->fields.value("text", ""), "PrivacyPolicy is missing!");
        EXPECT_EQ(toast->fields.value("length", ""), "short");
    }
}

// The refused rows differ in what is wrong: another scheme, no host after the scheme, whitespace
// or a control character inside, or text that a command line could read as an option or command.
INSTANTIATE_TEST_SUITE_P(
    Addresses, PrivacyPolicyTest,
    ::testing::Values(std::make_pair(std::string("https://rinseworks.example/privacy-policy"), true),
                      std::make_pair(std::string("http://rinseworks.example:8080/p?lang=en"), true),
                      std::make_pair(std::string(""), false),
                      std::make_pair(std::string("javascript:alert(1)"), false),
                      std::make_pair(std::string("file:///etc/passwd"), false),
                      std::make_pair(std::string("https://example.com/a b"), false),
                      std::make_pair(std::string("https://example.com/\n--help"), false),
                      std::make_pair(std::string("https://example.com/\t"), false),
                      std::make_pair(std::string("; rm -rf ~"), false),
                      std::make_pair(std::string("$(reboot)"), false),
                      std::make_pair(std::string("--new-window https://x"), false),
                      std::make_pair(std::string("https://"), false),
                      std::make_pair(std::string("ftp://example.com"), false)));

// ---- diagnostics overlay --------------------------------------------------------------------

class DebuggerTest : public AdsTest {};

TEST_F(DebuggerTest, FiveQuickTapsEnableLogsAndTheOverlayGoesAfterTenSeconds) {
    // SetUp turned logs on, so they are turned off first for the taps to have an effect.
    rw::PlayerPrefs::SetInt("UseLogs", 0);
    rw::GameObject* go = rw::GameObject::Create("MonetizationDebugger");
    auto* debugger = go->AddComponent<MonetizationDebugger>();
    ASSERT_TRUE(debugger->CornerButton);
    for (int i = 0; i < 4; ++i) {
        debugger->CornerButton->onClick.Invoke();
        Seconds(0.2f);
    }
    Seconds(3.0f);  // too slow: the window moved on
    // The fifth tap in all, but after the pause the earlier four no longer count. With four more
    // at 0.2 s spacing, this one opens a run of five within 0.8 s.
    debugger->CornerButton->onClick.Invoke();
    EXPECT_FALSE(AdConstants::UseLogs());
    for (int i = 0; i < 4; ++i) {
        Seconds(0.2f);
        debugger->CornerButton->onClick.Invoke();
    }
    EXPECT_TRUE(AdConstants::UseLogs());
    EXPECT_EQ(svc::EventLog::Last("Device", "ShowToast")->fields.value("text", ""), "Logs Enabled");
    // 0.8 + 3 + 0.8 + 6 = 10.6 s have now passed since the overlay was made, just past its ten.
    Seconds(6.0f);
    EXPECT_EQ(rw::GameObject::Find("MonetizationDebugger"), nullptr);
}

} // namespace
} // namespace adstest
