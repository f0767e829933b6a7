// What the stand-ins read from outside (services.json, remote-config.json, the cache,
// --service values, metrics data) and the files they write: deep nesting, paths that
// are not regular files, text that is not UTF-8 and numbers out of range are refused
// or replaced, never a crash, a hang or an abort.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include "engine/UntrustedInput.h"
#include "kits/services/DeviceUtilities.h"
#include "kits/services/MetricsService.h"
#include "kits/services/RemoteConfigService.h"
#include "ServicesFixture.h"

namespace rwtest {
namespace {

using namespace rw::services;
namespace fs = std::filesystem;

// Far deeper than any recursive reader, dumper or copier survives.
std::string Deep(std::size_t levels = 100000) { return std::string(levels, '[') + std::string(levels, ']'); }
// Nests objects where Deep() nests arrays, so that both kinds of container are tried. With levels
// = 2 the result is {"a":{"a":1}}; the default gives 5 * 100000 + 1 + 100000 = 600001 characters.
// The closing braces must match the openings, or the text could be refused as malformed instead of
// as too deep.
std::string DeepObject(std::size_t levels = 100000) {
    std::string s;
    for (std::size_t i = 0; i < levels; ++i) s += "{\"a\":";
    s += "1";
    s += std::string(levels, '}');
    return s;
}

class OutsideInputTest : public ServicesTest {
protected:
    // A running total, so tests either compare it with a reading taken just before the step or
    // clear the log first.
    std::size_t Warnings() const { return log.Count(rw::LogLevel::Warning); }
    // The whole option set as one text. Comparing it before and after a refused input also catches
    // a change that was applied halfway.
    std::string Options() const { return OptionsToJson(CurrentOptions()).dump(); }

    // Runs one fetch to its end and returns the answer. If no event arrives within the stepped
    // time, got keeps its default values. The listener writes to a local variable, so it has to be
    // removed before the function returns.
    ConfigResponse Fetch() {
        ConfigResponse got;
        const auto id = RemoteConfigService::FetchCompleted().AddListener([&](const ConfigResponse& r) { got = r; });
        RemoteConfigService::FetchConfigs(nlohmann::json::object(), nlohmann::json::object());
        // The answer comes after a simulated latency, so time has to be stepped past it before got
        // is read.
        StepSeconds(0.5f);
        RemoteConfigService::FetchCompleted().RemoveListener(id);
        return got;
    }
};

// Feeds the same kind of nesting through whole-document options, single assignments and metrics
// data. A refusal has to leave the options exactly as they were, not merely skip the deep part.
TEST_F(OutsideInputTest, DeeplyNestedJsonIsRefusedWholeWithOneWarning) {
    const std::string before = Options();
    struct Case {
        const char* name;
        std::function<bool()> apply;   // true when accepted
    };
    // The nesting sits in the document, in the assigned value or in the path. The raw strings
    // leave three objects open before Deep(), which the "}}}" after it closes.
    const Case cases[] = {
        {"options json", [] { return ApplyOptionsJson(R"({"remoteConfig":{"values":{"k":)" + Deep() + "}}}"); }},
        {"options object", [] { return ApplyOptionsJson(DeepObject()); }},
        {"assignment value", [] { return ApplyOptionAssignment("remoteConfig.values.k=" + Deep()); }},
        {"assignment object", [] { return ApplyOptionAssignment("remoteConfig.values.k=" + DeepObject()); }},
        {"assignment path", [] {
             // The value here is a plain 1. The depth comes from the path, where 50000 dotted keys
             // would turn into as many nested objects.
             std::string path = "remoteConfig.values";
             for (int i = 0; i < 50000; ++i) path += ".k";
             return ApplyOptionAssignment(path + "=1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for each case, so the + 1 below means one warning for this input, neither
        // silence nor a repeat per level.
        const std::size_t warnings = Warnings();
        EXPECT_FALSE(c.apply());
        EXPECT_EQ(Warnings(), warnings + 1);
        EXPECT_EQ(Options(), before);
    }
    std::string why;
    EXPECT_FALSE(ApplyOptionAssignment("remoteConfig.values.k=" + Deep(), &why));
    EXPECT_EQ(why, "the value is nested too deeply (more than 32 levels)");
    // Just within the limit is still fine.
    EXPECT_TRUE(ApplyOptionAssignment("remoteConfig.values.k=" + Deep(rw::untrusted::kMaxJsonDepth - 3)));

    // Metrics data: refused, not sent, one warning.
    const std::size_t warnings = Warnings();
    // Events reported before Initialize() are buffered. Starting the service first makes a
    // SentCount() of 0 mean refused, not waiting.
    MetricsService::Initialize("key");
    MetricsService::ReportCustomEvent("GameData", Deep());
    MetricsService::ReportCustomEvent("GameData", DeepObject());
    EXPECT_EQ(Warnings(), warnings + 2);
    EXPECT_EQ(MetricsService::SentCount(), 0u);
    // value() returns "" when the key is missing, so a recorded event without the reason fails
    // here.
    for (const ServiceEvent& e : EventLog::Find("Metrics", "CustomEvent"))
        EXPECT_EQ(e.fields.value("refused", ""), "data nested too deeply");
}

// Takes three files in turn, each with its own fallback: default options, the values served so
// far, and an empty configuration. Each stage removes the previous stage's bad file, so that the
// one warning counted belongs to the file under test.
TEST_F(OutsideInputTest, DeeplyNestedDataFilesAreIgnoredWithOneWarning) {
    // services.json at start.
    WriteFile(kOptionsFileName, R"({"remoteConfig":{"values":{"k":)" + Deep() + "}}}");
    // The file has to be on disk before the restart, because the options file is read at start.
    Restart(/*filePrefs=*/true);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, "nested too deeply"));
    EXPECT_EQ(log.Count(rw::LogLevel::Warning), 1u);
    EXPECT_TRUE(CurrentOptions().remoteConfig.values.empty());
    EXPECT_EQ(Count("Services", "OptionsFileRefused"), 1u);

    // remote-config.json at a fetch: the fetch fails, the served values stay.
    fs::remove(dir / kOptionsFileName);
    Apply(R"({"remoteConfig":{"values":{"Name":"kept"}}})");
    // This fetch must succeed first: it puts "kept" among the served values, which the failing
    // fetch below must not disturb.
    ASSERT_EQ(Fetch().requestStatus, ConfigRequestStatus::Success);
    WriteFile(kRemoteConfigFileName, DeepObject());
    // Leaves just the failing fetch's own warning to be counted.
    log.Clear();
    const ConfigResponse r = Fetch();
    EXPECT_EQ(r.requestStatus, ConfigRequestStatus::Failed);
    EXPECT_NE(r.error.find("nested too deeply"), std::string::npos) << r.error;
    EXPECT_EQ(log.Count(rw::LogLevel::Warning), 1u);
    EXPECT_EQ(RemoteConfigService::GetString("Name"), "kept");

    // A damaged cache is ignored at the next start.
    fs::remove(dir / kRemoteConfigFileName);
    WriteFile(RemoteConfigService::kCacheFileName, "{\"k\":" + Deep() + "}");
    Restart(/*filePrefs=*/true);
    // The log is cleared after the restart, yet one warning is expected below. It comes from using
    // the service, not from the restart, and Origin() and HasKey() together must give it once.
    log.Clear();
    EXPECT_EQ(RemoteConfigService::Origin(), ConfigOrigin::Default);
    EXPECT_FALSE(RemoteConfigService::HasKey("k"));
    EXPECT_EQ(log.Count(rw::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, RemoteConfigService::kCacheFileName));
}

// A path where a regular file belongs holds something else. Nothing may block on it,
// read it without end, or write into it; the warning says what it is.
enum class Thing { Fifo, Directory, Device, Socket };

// These texts are searched for in the warnings and in the fetch error, so they must match the
// wording of the services. The device is reached through a symbolic link and is still expected as
// "a character device", so the check has to follow links.
const char* Describe(Thing t) {
    switch (t) {
    case Thing::Fifo: return "a named pipe";
    case Thing::Directory: return "a directory";
    case Thing::Device: return "a character device";
    default: return "a socket";
    }
}

// Keeps a bound socket open for the test's length.
struct Made {
    // -1 stands for no socket, since 0 is a valid descriptor. Closing the descriptor does not
    // remove the socket's path; the test's remove_all does that.
    int socket = -1;
    ~Made() {
        if (socket >= 0) ::close(socket);
    }
};

// Puts the chosen thing at path. The ASSERT_ macros need a function that returns void, so the
// descriptor goes out through made; a failed one leaves this function, not the calling test.
void Make(Thing t, const fs::path& path, Made& made) {
    switch (t) {
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
    case Thing::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Thing::Directory: fs::create_directory(path); break;
    case Thing::Device: fs::create_symlink("/dev/zero", path); break;  // reads without end
    case Thing::Socket: {
        made.socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Strictly less, because strcpy also copies the terminating zero. A path as long as
        // sun_path would write one byte past it.
        ASSERT_LT(path.native().size(), sizeof addr.sun_path);
        std::strcpy(addr.sun_path, path.c_str());
        // bind() is what creates the entry in the file system. No listen() is needed, as nothing
        // connects.
        ASSERT_EQ(::bind(made.socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        break;
    }
    }
}

// Tries 4 kinds of thing under 5 file names, 20 starts in all. In each of them the service
// concerned must go on without its file, and a blocking open would show as a hang.
TEST_F(OutsideInputTest, DataFilesThatAreNotRegularFilesAreNeverOpenedForABlockingReadOrWrite) {
    // A socket path must be short: its own short folder.
    const fs::path root = dir;
    // dir belongs to the fixture and is pointed elsewhere in the loop; root brings it back at the
    // end.
    for (Thing t : {Thing::Fifo, Thing::Directory, Thing::Device, Thing::Socket}) {
        for (const char* name : {kOptionsFileName, kRemoteConfigFileName, RemoteConfigService::kCacheFileName,
                                 kEventLogFileName, DeviceUtilities::kAdvertisingIdFileName}) {
            SCOPED_TRACE(std::string(Describe(t)) + " as " + name);
            // The old runtime has to be gone before dir changes and its folder is deleted, so that
            // it does not work on files that are being replaced.
            runtime.reset();
            // The process id keeps test processes that run side by side out of each other's
            // folder. The remove_all after it clears what an ended process with the same id may
            // have left.
            dir = fs::path("/tmp") / ("rws" + std::to_string(::getpid()));
            fs::remove_all(dir);
            fs::create_directories(dir);
            Made made;
            // Made before Start(), so that files read or opened at start meet it too. The log is
            // cleared between the two, which keeps warnings from the start in the count.
            Make(t, dir / name, made);
            log.Clear();
            Start(/*filePrefs=*/true);
            Apply(R"({"remoteConfig":{"values":{"Name":"from options"}}})");
            const ConfigResponse r = Fetch();
            EXPECT_FALSE(DeviceUtilities::GetAdvertisingIdentifier().empty());
            // Of the five files, just this one makes the fetch fail. An unusable cache costs the
            // next run its values, not this run its answer.
            if (std::string(name) == kRemoteConfigFileName) {
                EXPECT_EQ(r.requestStatus, ConfigRequestStatus::Failed);
                EXPECT_NE(r.error.find(Describe(t)), std::string::npos) << r.error;
            } else {
                EXPECT_EQ(r.requestStatus, ConfigRequestStatus::Success);
            }
            // An empty path tells that the event log has no file; events are then kept in memory,
            // as the next check shows.
            if (std::string(name) == kEventLogFileName) EXPECT_EQ(EventLog::FilePath(), "");
            EXPECT_GT(EventLog::TotalRecorded(), 0u) << "the ring goes on";
            // A warning naming the file and what it is; a directory in place of a file
            // that is rewritten (the cache, the identifier) also fails that write.
            bool named = false;
            // Name and kind must stand in the same warning; two records with one half each do not
            // count.
            for (const rw::LogRecord& rec : log.Records())
                named = named || (rec.level == rw::LogLevel::Warning && rec.text.find(name) != std::string::npos &&
                                  rec.text.find(Describe(t)) != std::string::npos);
            EXPECT_TRUE(named);
            EXPECT_LE(Warnings(), 2u);
            runtime.reset();
            fs::remove_all(dir);
        }
    }
    dir = root;
}

// The bad bytes sit in a plain value, inside JSON text, inside an array and in the path. The same
// message is expected for each, so the check must come before the assignment is interpreted.
TEST_F(OutsideInputTest, ServiceValuesThatAreNotUtf8AreRefusedWithOneClearMessage) {
    const std::string before = Options();
    // A \x escape takes as many hex digits as follow it. "\xffgraphy" works because g is not one;
    // a letter from a to f there would become part of the escape.
    const std::string bad[] = {
        "consent.geography=EEA\xff",                       // a plain string
        "remoteConfig.values.k=\"caf\xe9\"",              // Latin-1 inside JSON
        "mediation.networks=[\"A\",\"\xc3\x28\"]",         // a broken sequence
        "consent.geo\xffgraphy=EEA",                       // in the path
        "remoteConfig.values.k=\xed\xa0\x80",              // a surrogate
    };
    for (const std::string& assignment : bad) {
        // PrintToString writes the invalid bytes as escapes, which keeps the trace itself
        // readable.
        SCOPED_TRACE(testing::PrintToString(assignment));
        const std::size_t warnings = Warnings();
        std::string why;
        EXPECT_FALSE(ApplyOptionAssignment(assignment, &why));
        EXPECT_EQ(why, "not UTF-8 text");
        EXPECT_EQ(Warnings(), warnings + 1);
        EXPECT_EQ(Options(), before);
    }
    std::string why;
    EXPECT_FALSE(ApplyOptionsJson("{\"consent\":{\"geography\":\"E\xff\"}}", &why));
    EXPECT_EQ(why, "not UTF-8 text");
    // A name with a control character is quoted and escaped, not a second log line.
    EXPECT_FALSE(ApplyOptionAssignment("consent.geo\nWARNING forged=1", &why));
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    // The name is still reported as unknown, so escaping changes how it is shown and not why it is
    // refused.
    EXPECT_NE(why.find("no such option"), std::string::npos) << why;
    // Text beyond ASCII that is UTF-8 is a value like any other.
    EXPECT_TRUE(ApplyOptionAssignment("remoteConfig.values.k=caf\xc3\xa9"));
    // Goes over the records of the refusals above too: a message that quoted the input raw would
    // fail here.
    for (const rw::LogRecord& r : log.Records()) EXPECT_TRUE(rw::untrusted::IsUtf8(r.text)) << r.text;
}

// Unlike option text, which is refused, text handed over by code is recorded with the bad bytes
// replaced. The test looks at the places it can end up in: the engine log, the ring, the cache and
// the event log file.
TEST_F(OutsideInputTest, TextThatIsNotUtf8IsRecordedWithReplacementCharacters) {
    const fs::path root = dir;
    // Linux takes file names as plain bytes, so a folder name need not be UTF-8, and a message
    // that quotes the path must convert it.
    dir = root / "data-\xff\xfe";
    fs::create_directories(dir);
    fs::create_directory(dir / kEventLogFileName);  // so the log names the data directory
    Restart(/*filePrefs=*/true);
    DeviceUtilities::ShowToast("bad \xff toast", ToastLength::Short);
    DeviceUtilities::ForwardLog(rw::LogLevel::Info, "Tag\xc0", "message \xff");
    MetricsService::ReportCustomEvent("Extras\xff", "{\"a\":\"\xfe\"}");
    MetricsService::ReportError("oops \xff", "\xfe");
    RemoteConfigService::FetchConfigs(nlohmann::json{{"user\xff", "\xfe"}}, nlohmann::json::object());
    // Code may set values that are not UTF-8; the cache is still written.
    auto o = CurrentOptions();
    o.remoteConfig.values = nlohmann::json{{"k", "v\xff"}};
    o.mediation.networks = {"Net\xff"};
    ApplyOptions(o);
    // The answer is not looked at. The fetch is there to serve the values set above, which writes
    // them to the cache.
    Fetch();
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, kEventLogFileName));
    for (const rw::LogRecord& r : log.Records()) EXPECT_TRUE(rw::untrusted::IsUtf8(r.text)) << r.text;
    for (const ServiceEvent& e : EventLog::Recent()) {
        std::string line;
        // dump() throws on a string that is not UTF-8, so a bad byte left in the fields shows up
        // as an exception.
        EXPECT_NO_THROW(line = e.fields.dump()) << e.name;   // the ring too, not only the file
        EXPECT_TRUE(rw::untrusted::IsUtf8(line + e.name + e.ToJsonLine()));
    }
    // One bad byte becomes U+FFFD, three bytes in UTF-8, so the text grows from 11 to 13 bytes.
    EXPECT_EQ(EventLog::Last("Device", "ShowToast")->fields["text"], "bad \xef\xbf\xbd toast");
    runtime.reset();
    const auto cache = rw::untrusted::ReadRegularFile(dir / RemoteConfigService::kCacheFileName, 1 << 16);
    EXPECT_EQ(cache.status, rw::untrusted::FileStatus::Ok);
    EXPECT_TRUE(rw::untrusted::IsUtf8(cache.text));

    // The event log itself, written where the name is not UTF-8.
    fs::remove(dir / kEventLogFileName);
    // The runtime was reset above, and the directory in the log's place is gone, so this start can
    // create a regular file there.
    Start(/*filePrefs=*/true);
    DeviceUtilities::ShowToast("bad \xff toast", ToastLength::Short);
    // Ending the runtime before reading means that the file is no longer being written.
    runtime.reset();
    for (const std::string& line : FileLines(kEventLogFileName)) {
        EXPECT_TRUE(rw::untrusted::IsUtf8(line));
        EXPECT_FALSE(rw::untrusted::ParseJson(line).is_discarded()) << line;
    }
    dir = root;
}

// Each refusal has to name the option and leave the options unchanged. A value is not clamped to
// the nearest limit.
TEST_F(OutsideInputTest, NumbersOutsideTheirOptionsRangeAreRefusedByName) {
    const std::string before = Options();
    struct Case {
        const char* assignment;
        const char* says;   // the option's name and its range
    };
    // says is searched for within the message, so a row may give just the option's name. Several
    // values sit just past a type: 2147483648 is 2^31, 4294967296 is 2^32, and 1e400 is beyond a
    // double.
    const Case cases[] = {
        {"network.interstitial.failNextLoads=1e20", "network.interstitial.failNextLoads: expected a whole number 0..1000000"},
        {"network.interstitial.failNextLoads=-1", "network.interstitial.failNextLoads: expected a whole number 0..1000000"},
        {"network.interstitial.failNextLoads=1.5", "network.interstitial.failNextLoads: expected a whole number 0..1000000"},
        {"network.interstitial.failNextLoads=99999999999", "0..1000000, got 99999999999"},
        {"mediation.rewarded.failNextShows=18446744073709551615", "mediation.rewarded.failNextShows"},
        {"consent.failNextUpdates=-5", "consent.failNextUpdates: expected a whole number 0..1000000"},
        {"remoteConfig.failNextFetches=2147483648", "remoteConfig.failNextFetches"},
        {"seed=-1", "seed: expected a whole number 0..4294967295"},
        {"seed=4294967296", "seed: expected a whole number 0..4294967295"},
        {"seed=1.5", "seed: expected a whole number"},
        {"eventRingSize=1e20", "eventRingSize: expected a whole number 1..1000000"},
        {"eventRingSize=0", "eventRingSize: expected a whole number 1..1000000"},
        {"network.banner.fillRate=1.5", "network.banner.fillRate: expected a number 0..1"},
        {"network.banner.fillRate=-0.1", "network.banner.fillRate: expected a number 0..1"},
        {"network.banner.fillRate=1e400", "network.banner.fillRate"},
        {"latency={\"min\":0,\"max\":1e300}", "latency.max: expected a number 0..3600 (seconds)"},
        {"latency={\"min\":-1,\"max\":1}", "latency.min: expected a number 0..3600"},
        {"network.rewarded.showSeconds=1e39", "network.rewarded.showSeconds: expected a number 0..3600"},
        {"network.rewarded.revenue=1e300", "network.rewarded.revenue: expected a number 0..1000 (USD)"},
        {"network.rewarded.revenue=-0.01", "network.rewarded.revenue"},
        {"consent.answerDelay=-1", "consent.answerDelay: expected a number 0..3600"},
        {"mediation.bannerRefreshSeconds=0", "mediation.bannerRefreshSeconds"},
        {"mediation.bannerRefreshSeconds=1e10", "mediation.bannerRefreshSeconds: expected a number 0..3600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        std::string why;
        EXPECT_FALSE(ApplyOptionAssignment(c.assignment, &why));
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(Options(), before);
    }
    // The edges are in range.
    for (const char* ok : {"network.interstitial.failNextLoads=1000000", "seed=4294967295", "network.banner.fillRate=0",
                           "network.banner.fillRate=1", "eventRingSize=1000000", "latency={\"min\":0,\"max\":3600}"})
        EXPECT_TRUE(ApplyOptionAssignment(ok)) << ok;
    // 4294967295 is 2^32 - 1. Held in a float on the way, it would be rounded to 4294967296, so
    // this also checks that the value arrives exactly.
    EXPECT_EQ(CurrentOptions().seed, 4294967295u);

    // services.json is held to the same ranges.
    WriteFile(kOptionsFileName, R"({"network":{"rewarded":{"failNextLoads":1e20}}})");
    Restart(/*filePrefs=*/true);
    // The refused 1e20 leaves the default 0 in place.
    EXPECT_EQ(CurrentOptions().network.rewarded.failNextLoads, 0);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, "network.rewarded.failNextLoads: expected a whole number 0..1000000"));
}

// The default of -7 is none of the results a plain conversion would give: 2^64 - 1 cast to a
// signed 64-bit integer is -1, for instance.
TEST_F(OutsideInputTest, RemoteNumbersThatTheirTypeCannotHoldGiveTheDefault) {
    Apply(R"({"remoteConfig":{"values":{"huge":1e300,"u":18446744073709551615,"edge":9223372036854775808.0,
              "neg":-9223372036854775808,"s":"1e39"}}})");
    Fetch();
    EXPECT_EQ(RemoteConfigService::GetLong("huge", -7), -7);
    EXPECT_EQ(RemoteConfigService::GetLong("u", -7), -7);
    // 2^63 is one more than the largest int64_t. That maximum turned into a double rounds up to
    // 2^63, so a comparison in double with <= would let it through.
    EXPECT_EQ(RemoteConfigService::GetLong("edge", -7), -7);
    // -2^63 is the smallest int64_t and fits exactly, so it is not replaced by the default.
    EXPECT_EQ(RemoteConfigService::GetLong("neg", -7), INT64_MIN);
    EXPECT_EQ(RemoteConfigService::GetInt("huge", -7), -7);
    EXPECT_FLOAT_EQ(RemoteConfigService::GetFloat("huge", -7.0f), -7.0f);
    // 1e39 given as text fits a double but not a float, whose largest value is about 3.4e38.
    EXPECT_FLOAT_EQ(RemoteConfigService::GetFloat("s", -7.0f), -7.0f);
}

} // namespace
} // namespace rwtest
