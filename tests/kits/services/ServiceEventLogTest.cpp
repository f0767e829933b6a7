// The event log (JSON lines in the data directory and the in-memory ring) and the
// options: services.json at start-up, strict merging, flag-style assignments.
#include "kits/services/AdNetworkService.h"
#include "kits/services/ServiceStatus.h"
#include "ServicesFixture.h"

namespace rwtest {
namespace {

using namespace rw::services;

using ServiceEventLogTest = ServicesTest;

// Checks what the service kit records and how it takes its options. The log tests make ad calls,
// step the runtime past the fixture's fixed latencies, then read the records back from the file or
// from the in-memory ring. The options tests feed in JSON text, a file or key=value assignments
// and compare CurrentOptions() before and after. Options have to be in place before the calls that
// depend on them, and an options file before the runtime starts.
TEST_F(ServiceEventLogTest, EveryCallAndEventIsOneJsonLineInTheDataDirectory) {
    Restart(/*filePrefs=*/true);
    AdNetworkService::Initialize({});
    // 0.6 s outlasts the fixture's fixed 0.5 s latency, so Initialized is recorded before the load
    // is requested.
    StepSeconds(0.6f);
    InterstitialAd::Load("unit/i", AdRequest{}.AddExtra("npa", "1"), {});  // nobody keeps the ad
    StepSeconds(0.6f);
    EXPECT_EQ(EventLog::FilePath(), (dir / kEventLogFileName).string());
    // Ending the runtime before the file is read means the lines cover the whole run, shutdown
    // included.
    runtime.reset();

    const auto lines = FileLines(kEventLogFileName);
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> names;
    uint64_t lastSeq = 0;
    for (const std::string& line : lines) {
        // With exceptions turned off, a malformed line gives a discarded value, so the next check
        // fails and prints the line instead of throwing.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(j.is_object()) << line;
        for (const char* key : {"seq", "t", "frame", "wall", "service", "kind", "name", "fields"})
            EXPECT_TRUE(j.contains(key)) << key << " in " << line;
        // lastSeq starts at 0, so the first number must be at least 1. Numbers must rise strictly,
        // but gaps are accepted.
        EXPECT_GT(j["seq"].get<uint64_t>(), lastSeq);
        lastSeq = j["seq"];
        // Records of other services are left out, so the comparison below fixes the order of the
        // AdNetwork records alone.
        if (j["service"] == "AdNetwork") names.push_back(j["kind"].get<std::string>() + ":" + j["name"].get<std::string>());
        if (j["name"] == "Interstitial.Load") EXPECT_EQ(j["fields"]["extras"]["npa"], "1");
    }
    const std::vector<std::string> expected = {"call:Initialize", "event:Initialized", "call:Interstitial.Load",
                                               "event:Interstitial.Loaded", "note:Interstitial.Released"};
    EXPECT_EQ(names, expected);

    // A second run appends.
    Start(/*filePrefs=*/true);
    // This run makes one call and no load. A line count above the first run's therefore depends on
    // the earlier lines still being there.
    AdNetworkService::Initialize({});
    runtime.reset();
    EXPECT_GT(FileLines(kEventLogFileName).size(), lines.size());
}

TEST_F(ServiceEventLogTest, InMemoryPreferencesMeanNoFilesAndTheRingKeepsTheLastRecords) {
    Apply(R"({"eventRingSize":5})");
    // Twenty calls go into a ring of five, so the older records must give way while the total
    // keeps counting.
    for (int i = 0; i < 20; ++i) AdNetworkService::SetRaiseAdEventsOnMainThread(i % 2 == 0);
    EXPECT_EQ(EventLog::Recent().size(), 5u);
    EXPECT_EQ(EventLog::Recent().back().name, "SetRaiseAdEventsOnMainThread");
    // A lower bound, because records other than these twenty calls may count as well.
    EXPECT_GE(EventLog::TotalRecorded(), 20u);
    EXPECT_EQ(EventLog::FilePath(), "");
    EXPECT_FALSE(std::filesystem::exists(dir / kEventLogFileName));
    int heard = 0;
    // Added after the loop, so the single call below must bring exactly one notification.
    EventLog::Recorded().AddListener([&](const ServiceEvent&) { ++heard; });
    AdNetworkService::SetAppPauseOnFullScreenAd(true);
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(ServiceStatusLines().empty());
    EXPECT_TRUE(ServiceStatusSnapshot().contains("consent"));
}

TEST_F(ServiceEventLogTest, OptionsFileIsReadAtStartAndBadOptionsChangeNothing) {
    WriteFile(kOptionsFileName, R"({"network":{"rewarded":{"fillRate":0.25}},"consent":{"geography":"EEA","answer":"accept"}})");
    // The file must exist before this restart. Start() then changes latencies on a copy of the
    // current options, so the values read from the file survive.
    Restart(/*filePrefs=*/true);
    EXPECT_FLOAT_EQ(CurrentOptions().network.rewarded.fillRate, 0.25f);
    EXPECT_EQ(CurrentOptions().consent.geography, DebugGeography::EEA);
    EXPECT_EQ(CurrentOptions().consent.answer, ConsentAnswerScript::Accept);

    // The whole option set as text serves as the snapshot, so a change to any serialised field
    // shows up, not just to the fields named in the bad inputs.
    const std::string before = OptionsToJson(CurrentOptions()).dump();
    const char* bad[] = {
        "{not json",
        R"([1,2])",
        R"({"network":{"rewarded":{"fillRate":"high"}}})",
        R"({"network":{"rewarded":{"fillRate":1.5}}})",
        R"({"network":{"rewarded":{"fillRate":0.5},"bogus":1}})",  // the good half must not stick
        R"({"consent":{"geography":"Mars"}})",
        R"({"internetReachable":"yes"})",
        R"({"latency":{"min":2,"max":1}})",
        R"({"eventRingSize":0})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(ApplyOptionsJson(text, &error));
        EXPECT_FALSE(error.empty());
        // Compared after each input. The entry pairing fillRate 0.5 with an unknown key must still
        // leave 0.25, which means nothing is merged until the whole text has passed.
        EXPECT_EQ(OptionsToJson(CurrentOptions()).dump(), before);
    }
    std::string error;
    EXPECT_FALSE(ApplyOptionsJson(R"({"network":{"bogus":1}})", &error));
    // The message gives the full dotted path, so the user can find the key in a nested file.
    EXPECT_NE(error.find("network.bogus"), std::string::npos) << error;

    // A damaged services.json is reported and ignored.
    WriteFile(kOptionsFileName, R"({"network":)");
    Restart(/*filePrefs=*/true);
    // 1.0 and not 0.25: the options of the previous runtime do not carry over when the new file
    // cannot be read.
    EXPECT_FLOAT_EQ(CurrentOptions().network.rewarded.fillRate, 1.0f);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, kOptionsFileName));
}

TEST_F(ServiceEventLogTest, FlagStyleAssignments) {
    struct Case {
        const char* assignment;
        bool ok;
    };
    // The rows run in order on the same options, so accepted values add up. The right-hand side
    // may be a number, a bare word, a boolean, an array or an object. Refused are a number where
    // an object belongs, an unknown key, an empty key, an empty path segment and a missing equals
    // sign.
    const Case cases[] = {
        {"network.interstitial.failNextLoads=3", true},
        {"consent.geography=EEA", true},
        {"internetReachable=false", true},
        {"mediation.networks=[\"A\",\"B\"]", true},
        {"network.interstitial.latency={\"min\":0.1,\"max\":0.2}", true},
        {"network.interstitial=3", false},
        {"nope=1", false},
        {"=1", false},
        {"network..fillRate=1", false},
        {"consent.answer", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyOptionAssignment(c.assignment), c.ok) << c.assignment;
    const ServiceOptions& o = CurrentOptions();
    // Still 3 after the refused rows, including the one that tried to replace the whole
    // interstitial object.
    EXPECT_EQ(o.network.interstitial.failNextLoads, 3);
    EXPECT_EQ(o.consent.geography, DebugGeography::EEA);
    // The option is an optional, so an explicit false differs from not set.
    EXPECT_EQ(o.internetReachable, std::optional<bool>(false));
    // The assignment also has to reach the engine's own reachability, which game code asks.
    EXPECT_EQ(rw::Application::internetReachability(), rw::NetworkReachability::NotReachable);
    EXPECT_EQ(o.mediation.networks, (std::vector<std::string>{"A", "B"}));
    // Fatal on failure, because the next line dereferences the optional.
    ASSERT_TRUE(o.network.interstitial.latency);
    EXPECT_FLOAT_EQ(o.network.interstitial.latency->max, 0.2f);
    // Round trip of the whole form.
    ServiceOptions copy;
    ASSERT_TRUE(OptionsFromJson(OptionsToJson(o), copy));
    EXPECT_EQ(OptionsToJson(copy), OptionsToJson(o));
}

TEST_F(ServiceEventLogTest, RedactSaysOnlyThatAValueIsSet) {
    EXPECT_EQ(Redact(""), "");
    EXPECT_EQ(Redact("0f8fad5b-d9cb-469f-a165-70867728950e"), kRedacted);
    // Values of different length and content give the same text, so a log reader learns neither.
    EXPECT_EQ(Redact("1111111111"), Redact("0"));
}

} // namespace
} // namespace rwtest
