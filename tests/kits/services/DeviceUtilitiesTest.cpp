// Device utilities: the web-address rule against hostile input, the argument list
// given to the spawner, the advertising identifier (stable, never in a log), toasts.
#include "engine/Time.h"
#include "kits/services/DeviceUtilities.h"
#include "kits/services/ToastPanel.h"
#include "ServicesFixture.h"

namespace rwtest {
namespace {

using namespace rw::services;

using DeviceUtilitiesTest = ServicesTest;

TEST_F(DeviceUtilitiesTest, OpenUrlRefusesUnsafeAddressesWithoutSpawningAnything) {
    const std::string refused[] = {
        "",
        "www.example.com/privacy",                         // no scheme
        "example.com",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com/policy",
        "mailto:privacy@example.com",
        "https:example.com",
        "https://",                                        // no host
        "https:///path",
        "https://?q=1",
        "https://:8080/",
        "https://example.com/privacy policy",              // space
        "https://example.com/privacy\n--new-window",       // newline
        "https://example.com/\tx",
        "https://example.com/\r",
        std::string("https://example.com/\0x", 22),        // NUL
        "https://example.com/\x7f",
        "https://example.com/; rm -rf ~",                  // the space
        "https://example.com/a|b",                         // characters no address holds
        "https://example.com/<script>",
        "https://example.com/\"quoted\"",
        "https://example.com/`id`",
        "https://example.com/{x}",
        "https://example.com/a\\b",
        "https://user@evil.example.com/",                 // user info hides the host
        "https://exa_mple.com/",
        "https://example.com:port/",
        "https://example.com:123456/",
        "https://example.com:0/",
        "https://example.com:65536/",
        "https://[::1/",
        "https://[]/",
        "-https://example.com",                            // an option to the opener
        "--help",
        " https://example.com",
        "https://example.com/caf\xe9",                     // Latin-1, not UTF-8
        "https://example.com/\xc3",                        // a cut sequence
        "https://ex\xc3\xa4mple.com/",                     // a host beyond ASCII (use its ASCII form)
        "https://example.com/a\xc2\xa0" "b",               // no-break space
        "https://example.com/\xc2\x85",                    // a C1 control (next line)
        "https://example.com/\xe2\x80\xae" "fdp.exe",      // right-to-left override
        "https://example.com/a\xe2\x80\x8b" "b",           // zero-width space
        "https://example.com/" + std::string(2048, 'a'),   // too long
    };
    for (const std::string& address : refused) {
        SCOPED_TRACE(testing::PrintToString(address));
        EXPECT_FALSE(DeviceUtilities::IsSafeWebAddress(address));
        EXPECT_FALSE(DeviceUtilities::OpenUrl(address));
    }
    EXPECT_TRUE(spawned.empty());
    EXPECT_GE(log.Count(rw::LogLevel::Warning), std::size(refused));
    // A refused newline cannot forge a log line: the address is quoted and escaped.
    for (const rw::LogRecord& r : log.Records()) EXPECT_EQ(r.text.find('\n'), std::string::npos) << r.text;
}

TEST_F(DeviceUtilitiesTest, OpenUrlStartsTheBrowserWithAnArgumentList) {
    // No shell sees the address: an ordinary query with its punctuation is opened as it is.
    const std::string opened[] = {
        "https://example.com/privacy-policy",
        "http://example.com",
        "HTTPS://Example.COM:8443/p?lang=en#top",
        "https://sub.example.co.uk/a/b/c.html",
        "https://example.com/policy?app=rinse&lang=en",
        "https://example.com/wiki/Policy_(2024)",
        "https://example.com/p?name='wash'&v=1",
        "https://example.com/a&&b",
        "https://example.com/$(id);x=1",                  // shell text, but never given to one
        "https://example.com/p?q=a+b,c*d!e~f@g:h/i[0]=%20",
        "https://example.com/caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac",
        "http://[::1]:8080/local",
        "http://127.0.0.1:65535/",
    };
    for (const std::string& address : opened) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(DeviceUtilities::IsSafeWebAddress(address));
        spawned.clear();
        EXPECT_TRUE(DeviceUtilities::OpenUrl(address));
        ASSERT_EQ(spawned.size(), 1u);
        EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", address}));
    }
    // A spawner that cannot start answers false.
    DeviceUtilities::SetSpawner([](const std::vector<std::string>&) { return false; });
    EXPECT_FALSE(DeviceUtilities::OpenUrl(opened[0]));
    // Without an injected spawner nothing starts unless external launch is allowed.
    DeviceUtilities::SetSpawner({});
    EXPECT_FALSE(DeviceUtilities::OpenUrl(opened[0]));
    EXPECT_EQ(EventLog::Last("Device", "OpenUrl")->fields["how"], "external launch is off");
    EXPECT_FALSE(DeviceUtilities::OpenWifiPicker());
}

TEST_F(DeviceUtilitiesTest, SpawnDetachedUsesNoShell) {
    // A command line that only a shell would split: as one program name it does not exist.
    EXPECT_FALSE(DeviceUtilities::SpawnDetached({"true; touch /tmp/rw-should-not-exist"}));
    EXPECT_FALSE(std::filesystem::exists("/tmp/rw-should-not-exist"));
    EXPECT_FALSE(DeviceUtilities::SpawnDetached({}));
    EXPECT_TRUE(DeviceUtilities::SpawnDetached({"true"}));
}

TEST_F(DeviceUtilitiesTest, WifiPickerAndVibration) {
    EXPECT_TRUE(DeviceUtilities::OpenWifiPicker());
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0], std::vector<std::string>{"nm-connection-editor"});
    DeviceUtilities::Vibrate(40);
    DeviceUtilities::Vibrate(-1);
    EXPECT_EQ(Count("Device", "Vibrate"), 2u);
    EXPECT_TRUE(EventLog::Last("Device", "Vibrate")->fields.value("refused", false));
}

TEST_F(DeviceUtilitiesTest, AdvertisingIdIsStableAcrossRunsAndNeverLogged) {
    Restart(/*filePrefs=*/true);
    const std::string id = DeviceUtilities::GetAdvertisingIdentifier();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4') << "a version-4 UUID";
    EXPECT_EQ(DeviceUtilities::GetAdvertisingIdentifier(), id);
    const std::string hashed = DeviceUtilities::HashedDeviceId();
    EXPECT_EQ(hashed.size(), 32u);
    DeviceUtilities::ForwardLog(rw::LogLevel::Info, "Monetization", "Initializing Ads v3.0.0");
    EXPECT_TRUE(log.Contains("[Monetization] Initializing Ads v3.0.0"));

    Restart(/*filePrefs=*/true);
    EXPECT_EQ(DeviceUtilities::GetAdvertisingIdentifier(), id);
    EXPECT_EQ(DeviceUtilities::HashedDeviceId(), hashed);
    runtime.reset();  // flush everything

    const std::string events = FileText(kEventLogFileName);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.find(id), std::string::npos);
    EXPECT_NE(events.find("GetAdvertisingIdentifier"), std::string::npos);
    for (const rw::LogRecord& r : log.Records()) EXPECT_EQ(r.text.find(id), std::string::npos) << r.text;

    // A damaged file is replaced by a new identifier; unavailable answers "".
    WriteFile(DeviceUtilities::kAdvertisingIdFileName, "not-a-uuid\n");
    Start(/*filePrefs=*/true);
    const std::string fresh = DeviceUtilities::GetAdvertisingIdentifier();
    EXPECT_EQ(fresh.size(), 36u);
    EXPECT_NE(fresh, id);
    Apply(R"({"device":{"advertisingIdAvailable":false}})");
    EXPECT_EQ(DeviceUtilities::GetAdvertisingIdentifier(), "");
}

TEST_F(DeviceUtilitiesTest, ToastsShowOnScreenOneAfterAnotherForTheirTime) {
    DeviceUtilities::ShowToast("No Internet Connection!", ToastLength::Short);
    DeviceUtilities::ShowToast("Sorry, No Internet Connection!", ToastLength::Long);
    Step();
    ToastPanel* toasts = ToastPanel::Instance();
    ASSERT_TRUE(toasts);
    EXPECT_TRUE(toasts->IsShowing());
    EXPECT_EQ(toasts->CurrentText(), "No Internet Connection!");
    EXPECT_EQ(toasts->QueuedCount(), 1u);
    rw::Time::SetTimeScale(0.0f);  // real time: a paused game still sees toasts go
    StepSeconds(1.9f);
    EXPECT_EQ(toasts->CurrentText(), "No Internet Connection!");
    StepSeconds(0.2f);
    EXPECT_EQ(toasts->CurrentText(), "Sorry, No Internet Connection!");
    StepSeconds(3.4f);
    EXPECT_TRUE(toasts->IsShowing());
    StepSeconds(0.2f);
    EXPECT_FALSE(toasts->IsShowing());
    EXPECT_EQ(Count("Device", "Toast.Shown"), 2u);
}

} // namespace
} // namespace rwtest
