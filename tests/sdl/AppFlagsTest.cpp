// The rinseworks executable against hostile command lines and environments: numbers
// outside their range, text that is not UTF-8, paths that are bytes, pipes where files
// belong. Each run is spawned with an argument list (no shell) and killed if it hangs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "engine/UntrustedInput.h"
#include "sdl/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using rwtest::Env;
using rwtest::Executable;
using rwtest::kUnset;
using rwtest::Result;
using rwtest::RunGame;

// Turns each byte outside 0x20 to 0x7e into a hex escape, so a failure message stays plain ASCII
// whatever the game printed: "a" followed by a newline comes out as a\x0A. The loop variable is
// unsigned because a negative char would widen to an int with its high bits set and print as far
// more than two digits.
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        }
    }
    return out;
}

// Puts a space in front of each argument, which is why the messages that use it need none of their
// own before it. Arguments and output both go through Printable, as either may hold raw bytes.
std::string Describe(const std::vector<std::string>& args, const Result& r) {
    std::string a;
    for (const auto& s : args) a += " " + Printable(s);
    return a + (r.timedOut ? " (hung)" : "") + " -> " + std::to_string(r.code) + ": " + Printable(r.output);
}

// Counts newline characters, so a last line without one does not count: "error" gives 0 and
// "error\n" gives 1.
int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

class AppFlagsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp here, which leaves dir empty; TearDown still runs and relies
        // on that.
        if (!fs::exists(Executable())) GTEST_SKIP() << "build the rinseworks target first";
        // The process id keeps test processes running side by side out of each other's folders. An
        // id can come round again, so whatever an earlier process left under the name is cleared
        // first.
        dir = fs::temp_directory_path() / ("rw-app-flags-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Just the path is set here; the folder itself is not created.
        data = (dir / "data").string();
    }
    void TearDown() override {
        // After a skipped SetUp there is no folder to remove.
        if (!dir.empty()) fs::remove_all(dir);
    }

    // A refusal: code 2, one line of valid UTF-8 that says every part of `says`.
    void ExpectRefused(const std::vector<std::string>& args, const std::vector<std::string>& says, const Env& env = {}) {
        Result r = RunGame(args, env);
        const std::string what = Describe(args, r);
        // A run that hung or died from a signal has code -1, so it fails here as well.
        EXPECT_EQ(r.code, 2) << what;
        // The output holds stdout and stderr together, so this also demands that nothing else was
        // printed on either, and that the message ends in a newline.
        EXPECT_EQ(Lines(r.output), 1) << what;
        EXPECT_TRUE(rw::untrusted::IsUtf8(r.output)) << what;
        for (const auto& s : says) EXPECT_NE(r.output.find(s), std::string::npos) << "wants \"" << s << "\" in" << what;
    }

    // Scratch folder of this test process; empty until SetUp has found the executable.
    fs::path dir;
    // The data directory most runs are given. It lies inside dir and goes away with it.
    std::string data;
};

TEST_F(AppFlagsTest, NumbersOutsideTheirRangeAreRefusedWithTheNameAndTheRange) {
    struct Case {
        const char* flag;
        const char* value;
        const char* range;
    };
    // Several values sit one step past an end: 4294967296 is 2^32, one more than 32 unsigned bits
    // hold, and 1048577 is one over the memory limit. The others are spellings a lenient number
    // parser might let through, such as an exponent, a hex prefix, a leading space or a decimal
    // comma.
    const Case cases[] = {
        {"--seed", "1e20", "0 to 4294967295"},
        {"--seed", "-1", "0 to 4294967295"},
        {"--seed", "1.5", "0 to 4294967295"},
        {"--seed", "4294967296", "0 to 4294967295"},
        {"--seed", "0x10", "0 to 4294967295"},  // no hex read behind the player's back
        {"--seed", " 5", "0 to 4294967295"},
        {"--seed", "", "0 to 4294967295"},
        {"--frames", "99999999999", "0 to 2147483647"},
        {"--frames", "-1", "0 to 2147483647"},
        {"--frames", "1e3", "0 to 2147483647"},
        {"--memory-mb", "0", "1 to 1048576"},
        {"--memory-mb", "1048577", "1 to 1048576"},
        {"--memory-mb", "99999999999", "1 to 1048576"},
        {"--memory-mb", "0x10", "1 to 1048576"},
        {"--autoplay-seconds", "1e40", "0.1 to 86400"},
        {"--autoplay-seconds", "nan", "0.1 to 86400"},
        {"--autoplay-seconds", "inf", "0.1 to 86400"},
        {"--autoplay-seconds", "0", "0.1 to 86400"},
        {"--autoplay-seconds", "1e-50", "0.1 to 86400"},  // would be 0 as a float
        {"--autoplay-seconds", "-5", "0.1 to 86400"},
        {"--autoplay-seconds", "0x10", "0.1 to 86400"},
        {"--autoplay-seconds", "1,5", "0.1 to 86400"},
        {"--levels", "0", "1 to 1000"},
        {"--levels", "1001", "1 to 1000"},
        {"--levels", "-1", "1 to 1000"},
        {"--levels", "99999999999", "1 to 1000"},
        {"--levels", "1e2", "1 to 1000"},
        {"--levels", "0x10", "1 to 1000"},
        {"--levels", "", "1 to 1000"},
    };
    for (const Case& c : cases) {
        // Flag and value are separate arguments and no shell splits them, so the empty value and
        // the one with a leading space reach the game as written.
        std::vector<std::string> args{"--data-dir", data, "--headless", c.flag, c.value};
        // Keeps the run short should the value be accepted by mistake. It is left out when
        // --frames is itself the flag under test, which would otherwise be given twice.
        if (std::string(c.flag) != "--frames") args.insert(args.end(), {"--frames", "1"});
        // Without --autoplay the flag is refused for that reason alone, and the message about the
        // range would not be reached.
        if (std::string(c.flag) == "--levels") args.push_back("--autoplay");
        ExpectRefused(args, {c.flag, c.range});
    }
}

TEST_F(AppFlagsTest, NumbersAtTheEndsOfTheirRangeAreTakenAsWritten) {
    const std::vector<std::vector<std::string>> runs = {
        {"--seed", "0"},
        {"--seed", "4294967295"},
        {"--memory-mb", "1"},
        {"--memory-mb", "1048576"},
        {"--autoplay-seconds", "86400"},
        {"--autoplay-seconds", "0.1"},
    };
    for (const auto& extra : runs) {
        std::vector<std::string> args{"--data-dir", data, "--headless", "--frames", "2"};
        args.insert(args.end(), extra.begin(), extra.end());
        Result r = RunGame(args);
        // The exit code shows that the value was accepted, not which number was read; the run
        // below checks that for one value.
        EXPECT_EQ(r.code, 0) << Describe(args, r);
    }
    // A leading zero is decimal, not octal.
    const std::vector<std::string> args{"--data-dir", data, "--headless", "--frames", "010", "--logs"};
    // Read as octal, 010 would be 8 frames, so the count in the log line tells the two readings
    // apart.
    Result r = RunGame(args);
    EXPECT_EQ(r.code, 0) << Describe(args, r);
    EXPECT_NE(r.output.find("ran 10 frames"), std::string::npos) << Describe(args, r);
}

// The save record in a data directory's preference store, read and written through
// the engine's own store (the file carries a checksum over its values).
std::string StoredText(const std::string& dataDir) {
    // Opens a runtime of the test's own on the directory, so call it after the game has ended;
    // RunGame waits for that. The returned string is made before the runtime is destroyed.
    rw::RuntimeOptions options;
    options.dataDir = dataDir;
    rw::Runtime runtime(options);
    return rw::PlayerPrefs::GetString("GameData_PrefsKey");
}

nlohmann::json StoredGameData(const std::string& dataDir) {
    // With exceptions switched off, text that is not JSON gives a discarded value, for which
    // is_object() is false. Callers test that before they look up keys.
    return nlohmann::json::parse(StoredText(dataDir), nullptr, false);
}

// Stores the text unchecked, so a test can plant a record that is not even JSON. The runtime is
// local to this function, so the game can be started as soon as it returns.
void StoreGameData(const std::string& dataDir, const std::string& text) {
    rw::RuntimeOptions options;
    options.dataDir = dataDir;
    rw::Runtime runtime(options);
    rw::PlayerPrefs::SetString("GameData_PrefsKey", text);
}  // written out as the runtime ends

TEST_F(AppFlagsTest, ModeAndLevelFlagsAreCheckedByName) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The name must match exactly: neither a capital letter nor a trailing newline is forgiven.
    // The newline case also shows that the value is not echoed raw, since ExpectRefused allows one
    // line.
    const Case cases[] = {
        {{"--mode", "steam"}, "--mode"},  // locked modes are not offered
        {{"--mode", "Career"}, "--mode"},
        {{"--mode", ""}, "--mode"},
        {{"--mode", "career\n"}, "--mode"},
        {{"--levels", "3"}, "--levels"},  // the bot's, so only with it
        {{"--autoplay-double"}, "--autoplay-double"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--data-dir", data, "--headless", "--frames", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ExpectRefused(args, {c.says});
    }
}

TEST_F(AppFlagsTest, ModeIsSelectedAndSavedAsTheMenuWould) {
    // A command line refused for another flag changes nothing.
    ExpectRefused({"--data-dir", data, "--headless", "--frames", "1", "--mode", "challenge", "--scene", "Nowhere"},
                  {"--scene"});
    EXPECT_EQ(StoredText(data), "") << "the refused run saved a record";
    // Challenge comes first so that career, number 0 and also the default, has to replace a stored
    // 1. In the other order a mode that was not saved could pass for career.
    for (const auto& [mode, number] : {std::pair{"challenge", 1}, std::pair{"career", 0}}) {
        const std::vector<std::string> args{"--data-dir", data, "--headless", "--frames", "2", "--scene", "Empty", "--mode", mode};
        Result r = RunGame(args);
        ASSERT_EQ(r.code, 0) << Describe(args, r);
        const nlohmann::json stored = StoredGameData(data);
        // Looking up a key in a discarded value would throw, so this check ends the test first.
        ASSERT_TRUE(stored.is_object()) << Describe(args, r);
        // The record names the mode in two places, and both have to follow the flag.
        EXPECT_EQ(stored["SelectedMode"], number) << mode;
        EXPECT_EQ(stored["ActiveMode"]["ModeType"], number) << mode;
    }
}

TEST_F(AppFlagsTest, AnOddSaveRecordStillStartsTheSelectedModesScene) {
    struct Case {
        const char* record;
        const char* scene;  // the scene it starts
    };
    // Progress outside its limits is brought back to a level that exists: 99 completed of 3 starts
    // level 3, the last, and -7 starts level 1.
    const Case cases[] = {
        {R"({"SelectedMode":0,"m_Modes":[{"ModeType":0,"MaxLevels":3,"MaxTasks":5,"LevelsCompleted":99,"TasksCompleted":-4}]})",
         "GamePlay_Career_3"},
        {R"({"SelectedMode":1,"m_Modes":[{"ModeType":1,"MaxLevels":3,"MaxTasks":0,"LevelsCompleted":-7}]})",
         "GamePlay_Challenge_1"},
        {R"({"SelectedMode":1,"m_Modes":[]})", "GamePlay_Challenge_1"},  // the selected mode is missing
        {R"({"SelectedMode":9})", "GamePlay_Career_1"},                   // refused: the default mode
        {"not a record", "GamePlay_Career_1"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty directory, so nothing an earlier run saved can decide the
        // scene.
        fs::remove_all(data);
        StoreGameData(data, c.record);
        ASSERT_EQ(StoredText(data), c.record) << "the record is in place";
        const std::vector<std::string> args{"--data-dir", data, "--headless", "--frames", "3", "--logs"};
        Result r = RunGame(args);
        EXPECT_EQ(r.code, 0) << c.record << ": " << Describe(args, r);
        if (r.output.find("has no content yet; starting the Sandbox") != std::string::npos) continue;  // no scenes yet
        // The closing quote is part of the search, so a scene name that merely begins the same way
        // does not match.
        EXPECT_NE(r.output.find(std::string("ran 3 frames of \"") + c.scene + "\""), std::string::npos)
            << c.record << ": " << Describe(args, r);
    }
}

TEST_F(AppFlagsTest, TextThatIsNotUtf8IsRefusedInOneValidLine) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The bytes ff and fe do not occur in UTF-8 at all; c3 opens a two-byte sequence that 28
    // cannot continue, and e4 a three-byte one that "n" cannot. The last case expects ef bf bd,
    // the replacement character U+FFFD, where the bad byte stood.
    const Case cases[] = {
        {{"--scene", "\xff\xfe"}, "--scene"},
        {{"--scene", "Sand\nbox"}, "--scene"},  // a control character would split the line
        {{"--service", "consent.geography=\xff"}, "--service"},
        {{"--service", "\xff=1"}, "--service"},
        {{"--service", "consent.geography=\xc3\x28"}, "--service"},
        {{"--language", "Germ\xe4n"}, "--language"},
        {{"--app-version", "1.0\xff"}, "--app-version"},
        {{"--internet", "\xff"}, "--internet"},
        {{"--no-texture-format", "\xff"}, "--no-texture-format"},
        {{"--\xff"}, "--\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--data-dir", data, "--headless", "--frames", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ExpectRefused(args, {c.says});
    }
}

TEST_F(AppFlagsTest, AServiceValueNestedTooDeeplyIsRefused) {
    // The brackets balance, so depth is the one thing wrong with the value. With its key the
    // argument is 120018 bytes, which still fits the 131072 that Linux allows for a single
    // argument.
    const std::string deep = std::string(60000, '[') + std::string(60000, ']');
    ExpectRefused({"--data-dir", data, "--headless", "--frames", "1", "--service", "consent.geography=" + deep},
                  {"--service", "deeper than 32"});
}

TEST_F(AppFlagsTest, PathsAndEnvironmentThatAreNotUtf8AreBytesTheGameRunsWith) {
    struct Case {
        std::vector<std::string> args;
        Env env;
    };
    const std::string odd = (dir / "d\xff\xfe").string();
    // The second and third cases give no --data-dir, so the folder has to come from the
    // environment; XDG_DATA_HOME is removed in the third because it would take precedence over
    // HOME.
    const Case cases[] = {
        {{"--data-dir", odd}, {}},
        {{}, {{"XDG_DATA_HOME", odd}}},
        {{}, {{"XDG_DATA_HOME", kUnset}, {"HOME", odd}}},
        {{"--data-dir", data}, {{"XDG_CONFIG_HOME", odd}, {"LANG", "\xff\xfe"}, {"LC_ALL", kUnset}}},
        {{"--data-dir", data}, {{"SDL_VIDEODRIVER", "\xff"}, {"RW_ASSETS", odd}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--headless", "--frames", "5"});
        Result r = RunGame(args, c.env);
        EXPECT_EQ(r.code, 0) << Describe(args, r);
        // The paths may be raw bytes, but what the game prints about them must still be valid
        // text.
        EXPECT_TRUE(rw::untrusted::IsUtf8(r.output)) << Describe(args, r);
    }
    // A screenshot into a folder whose name is not UTF-8 is written there.
    fs::create_directories(odd);
    const std::string shot = odd + "/shot\xff.png";
    const std::vector<std::string> args{"--data-dir", data, "--offscreen", "--frames", "2", "--screenshot", shot};
    Result r = RunGame(args);
    EXPECT_EQ(r.code, 0) << Describe(args, r);
    // Looks the file up by the same bytes, so a name altered on the way would fail.
    EXPECT_TRUE(fs::is_regular_file(shot)) << Describe(args, r);
}

TEST_F(AppFlagsTest, APathThatIsNotUtf8IsShownWithReplacementCharacters) {
    ExpectRefused({"--data-dir", data, "--offscreen", "--screenshot", "/no/such\xff/x.png"},
                  {"--screenshot", "/no/such\xef\xbf\xbd"});
}

TEST_F(AppFlagsTest, AFolderOrFileFlagThatNamesSomethingElseIsRefused) {
    const std::string fifo = (dir / "fifo").string();
    const std::string file = (dir / "file").string();
    // Without the pipe the cases below would be refused for another reason, or not at all, hence
    // the assertion.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    { std::FILE* f = std::fopen(file.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {{"--data-dir", fifo, "--headless"}, {"--data-dir", "a named pipe"}},
        {{"--data-dir", file, "--headless"}, {"--data-dir", "a regular file"}},
        // Writing a PNG into a pipe nobody reads would wait for ever.
        {{"--data-dir", data, "--offscreen", "--screenshot", fifo}, {"--screenshot", "a named pipe"}},
        {{"--data-dir", data, "--offscreen", "--screenshot", dir.string()}, {"--screenshot", "a directory"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames", "1"});
        ExpectRefused(args, c.says);
    }
}

} // namespace
