// The rinseworks executable end to end: flags and exit codes, a headless run, and an
// offscreen run that writes a screenshot. Runs the binary built next to the tests.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "sdl/GameProcess.h"

namespace {

namespace fs = std::filesystem;

using rwtest::Executable;
using rwtest::Result;

// A run with a data directory of its own, removed afterwards.
Result RunGame(std::vector<std::string> args) {
    const fs::path dataDir = fs::temp_directory_path() / ("rw-app-test-" + std::to_string(::getpid()));
    args.insert(args.begin(), {"--data-dir", dataDir.string()});
    Result r = rwtest::RunGame(args);
    fs::remove_all(dataDir);
    return r;
}

// "--frames 100" as an argument list (the cases below have no quoting).
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(Executable())) GTEST_SKIP() << "build the rinseworks target first";
    }
};

TEST_F(AppTest, BadFlagsAndValuesGiveAOneLineErrorAndCodeTwo) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--bogus", "bogus"},
        {"--frames -3", "--frames"},
        {"--frames many", "--frames"},
        {"--scene Nowhere --headless", "no scene named \"Nowhere\""},
        {"--scene MainMenu --headless", "the scene \"MainMenu\" has no content yet"},
        {"--headless --screenshot out.png", "--screenshot needs a renderer"},
        {"--headless --offscreen", "--offscreen"},
        {"--offscreen --screenshot /no/such/dir/x.png", "does not exist"},
    };
    for (const Case& c : cases) {
        Result r = RunGame(Words(c.args));
        EXPECT_EQ(r.code, 2) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
        EXPECT_LE(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.args << ": " << r.output;
    }
}

TEST_F(AppTest, HeadlessRunsTheSandboxWithoutADisplay) {
    // --logs: the game's services silence the log unless the in-game switch is on.
    Result r = RunGame({"--headless", "--scene", "Sandbox", "--frames", "100", "--logs"});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("ran 100 frames of \"Sandbox\" headless"), std::string::npos) << r.output;
}

TEST_F(AppTest, OffscreenRunWritesTheLastFrameAsPng) {
    const fs::path png = fs::temp_directory_path() / ("rw-app-shot-" + std::to_string(::getpid()) + ".png");
    Result r = RunGame({"--offscreen", "--scene", "Sandbox", "--frames", "10", "--screenshot", png.string()});
    ASSERT_EQ(r.code, 0) << r.output;
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // The top row is the Sandbox's sky: a clear blue, not the black of an empty frame.
    EXPECT_GT(pixels[2], 170);
    EXPECT_GT(pixels[2], pixels[0] + 25);
    stbi_image_free(pixels);
    fs::remove(png);
}

} // namespace

namespace {

// The bot's own lines (percentages each second, the end): log lines carry wall-clock stamps.
std::string BotLines(const std::string& output) {
    std::istringstream in(output);
    std::string lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("autoplay", 0) == 0) lines += line + "\n";
    return lines;
}

TEST_F(AppTest, SameSeedSameHeadlessRun) {
    const std::vector<std::string> args{"--headless", "--scene", "WashYard", "--autoplay", "--seed", "5"};
    Result first = RunGame(args);
    Result second = RunGame(args);
    ASSERT_EQ(first.code, 0) << first.output;
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_GT(std::count(first.output.begin(), first.output.end(), '%'), 20);
    EXPECT_EQ(BotLines(first.output), BotLines(second.output));
}

} // namespace

namespace {

std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& prefix) {
    std::istringstream in(output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

// The whole way a player goes: the selected mode's scene from the saved progress, the
// bot washing two real career tasks, Next in between, the progress saved. About 6 s of
// wall time (two tasks of the first career place, headless, unpaced).
TEST_F(AppTest, AutoplayPlaysTwoCareerTasksOnFromTheSavedProgressAndSavesThem) {
    const fs::path dataDir = fs::temp_directory_path() / ("rw-app-levels-" + std::to_string(::getpid()));
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    const Result r = rwtest::RunGame({"--headless", "--autoplay", "--mode", "career", "--levels", "2", "--data-dir",
                                      dataDir.string(), "--seed", "1"});
    std::string stored;
    {
        rw::RuntimeOptions options;
        options.dataDir = dataDir.string();
        rw::Runtime runtime(options);
        stored = rw::PlayerPrefs::GetString("GameData_PrefsKey");
    }
    fs::remove_all(dataDir);
    if (r.output.find("has no content yet; starting the Sandbox") != std::string::npos)
        GTEST_SKIP() << "the career scenes have no content in this build";

    EXPECT_EQ(r.code, 0) << r.output;
    const std::vector<std::string> done = LinesStartingWith(r.output, "level complete: ");
    ASSERT_EQ(done.size(), 2u) << r.output;
    EXPECT_EQ(done[0].rfind("level complete: Career level 1 task 1, reward ", 0), 0u) << done[0];
    EXPECT_EQ(done[1].rfind("level complete: Career level 1 task 2, reward ", 0), 0u) << done[1];
    const nlohmann::json record = nlohmann::json::parse(stored, nullptr, false);
    ASSERT_TRUE(record.is_object()) << stored;
    EXPECT_EQ(record["m_Modes"][0]["TasksCompleted"], 2) << "two tasks on from the default record";
    EXPECT_EQ(record["m_Modes"][0]["LevelsCompleted"], 0);
}

} // namespace
