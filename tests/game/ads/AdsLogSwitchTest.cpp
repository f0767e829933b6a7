// The log switch: "UseLogs" switches the engine console when AdsManager wakes, a
// forced-on console (the --logs flag) overrides it, and log sinks see every record
// whatever the console does.
#include "AdsTestSupport.h"

#include "game/ads/AdConstants.h"
#include "game/ads/MonetizationLogger.h"

namespace adstest {
namespace {

// What the engine console prints while `write` runs (errors only: the test runner
// keeps the console at that level).
std::string ConsoleOutput(const std::function<void()>& write) {
    ::testing::internal::CaptureStderr();
    write();
    return ::testing::internal::GetCapturedStderr();
}

class AdsLogSwitchTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        rw::Log::SetConsoleEnabled(true);
        rw::Log::ForceConsoleOn(false);
    }
    void TearDown() override {
        AdsTest::TearDown();  // the runtime's end gives the console back
        EXPECT_TRUE(rw::Log::IsConsoleEnabled());
        rw::Log::ForceConsoleOn(false);
        rw::Log::SetConsoleEnabled(true);
    }
};

TEST(EngineLogConsole, TheSwitchSilencesTheConsoleAndForcingKeepsItOn) {
    struct Case {
        bool enabled, forced, prints;
    };
    for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{false, true, true},
                         Case{true, true, true}}) {
        rw::Log::SetConsoleEnabled(c.enabled);
        rw::Log::ForceConsoleOn(c.forced);
        rw::MemoryLogSink sink;
        const std::string printed = ConsoleOutput([] { rw::Log::Error("console switch probe"); });
        EXPECT_EQ(printed.find("console switch probe") != std::string::npos, c.prints)
            << "enabled " << c.enabled << ", forced " << c.forced;
        EXPECT_TRUE(sink.Contains(rw::LogLevel::Error, "console switch probe"));  // sinks always
    }
    rw::Log::ForceConsoleOn(false);
    rw::Log::SetConsoleEnabled(true);
}

TEST_F(AdsLogSwitchTest, WithLogsOffTheConsoleIsSilentAndSinksStillSeeEverything) {
    rw::PlayerPrefs::SetInt("UseLogs", 0);
    AdsManager* m = MakeStack(false);
    EXPECT_FALSE(rw::Log::IsConsoleEnabled());
    const std::string printed = ConsoleOutput([&] {
        m->Initialize_AdNetworks();  // "Initializing Ads" goes through the stack's own logger
        AdsManager::RemoteSettings();
        rw::Log::Error("an error while the log is off");
    });
    EXPECT_EQ(printed.find("an error while the log is off"), std::string::npos) << printed;
    EXPECT_TRUE(log.Contains(rw::LogLevel::Error, "an error while the log is off"));
    EXPECT_TRUE(log.Contains("Local RemoteValues : "));
    // The stack's own logger writes nothing at all while the switch is off.
    EXPECT_FALSE(log.Contains("Initializing Ads"));
}

TEST_F(AdsLogSwitchTest, WithLogsOnTheConsolePrints) {
    rw::PlayerPrefs::SetInt("UseLogs", 1);
    MakeStack(false);
    EXPECT_TRUE(rw::Log::IsConsoleEnabled());
    const std::string printed = ConsoleOutput([] { MonetizationLogger::LogError("stack error probe"); });
    EXPECT_NE(printed.find("[Monetization] stack error probe"), std::string::npos) << printed;
}

TEST_F(AdsLogSwitchTest, AForcedConsoleActsAsTheEditorDoes) {
    rw::PlayerPrefs::SetInt("UseLogs", 0);
    rw::Log::ForceConsoleOn(true);
    EXPECT_TRUE(AdConstants::UseLogs());
    AdsManager* m = MakeStack();
    const std::string printed = ConsoleOutput([&] {
        m->Initialize_AdNetworks();
        MonetizationLogger::LogError("forced probe");
    });
    EXPECT_NE(printed.find("[Monetization] forced probe"), std::string::npos) << printed;
    EXPECT_TRUE(log.Contains("[Monetization] Initializing Ads v3.0.0"));
    // The mediation service's verbose log follows the same switch.
    StartAdapters(m);
    const auto* verbose = svc::EventLog::Last("AdMediation", "SetVerboseLogging");
    ASSERT_TRUE(verbose);
    EXPECT_TRUE(verbose->fields.value("enabled", false));
}

TEST_F(AdsLogSwitchTest, EnablingLogsSwitchesTheConsoleOnAtOnce) {
    rw::PlayerPrefs::SetInt("UseLogs", 0);
    MakeStack(false);
    ASSERT_FALSE(rw::Log::IsConsoleEnabled());
    AdConstants::EnableLogs();
    EXPECT_TRUE(rw::Log::IsConsoleEnabled());
    EXPECT_EQ(rw::PlayerPrefs::GetInt("UseLogs", 0), 1);
    const std::string printed = ConsoleOutput([] { MonetizationLogger::LogError("after enabling"); });
    EXPECT_NE(printed.find("after enabling"), std::string::npos) << printed;
}

TEST_F(AdsLogSwitchTest, TheConsoleComesBackWithTheRuntimesEnd) {
    rw::PlayerPrefs::SetInt("UseLogs", 0);
    MakeStack(false);
    ASSERT_FALSE(rw::Log::IsConsoleEnabled());
    runtime.reset();
    EXPECT_TRUE(rw::Log::IsConsoleEnabled());
}

} // namespace
} // namespace adstest
