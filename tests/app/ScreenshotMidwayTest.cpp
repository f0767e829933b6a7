// --screenshot-midway: the frame at which the bot first reads the level as washed to
// --midway-percent, written while the run goes on (the --screenshot at the end stays).
// Runs the game built next to the tests.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include "sdl/GameProcess.h"

namespace {

namespace fs = std::filesystem;

using rwtest::Executable;
using rwtest::Result;

class ScreenshotMidwayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(Executable())) GTEST_SKIP() << "build the rinseworks target first";
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process reuse the name, which works because TearDown removes the
        // directory.
        m_dir = fs::temp_directory_path() / ("rw-midway-test-" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    Result Run(std::vector<std::string> args) {
        // Points the game's data at the temporary directory, so a run neither reads nor changes a
        // player's real save.
        args.insert(args.begin(), {"--data-dir", (m_dir / "data").string()});
        return rwtest::RunGame(args);
    }
    fs::path m_dir;
};

// Splits on white space with no quoting, so an argument containing a space cannot be written in
// the case table.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

TEST_F(ScreenshotMidwayTest, RefusedWithoutTheBotARendererOrAPlaceToWrite) {
    struct Case {
        const char* args;
        const char* says;
    };
    // Each row breaks one rule only, so the expected text shows which check refused it. 101 is
    // just past the top of the range, and nan needs its own row because it compares false with
    // both bounds and would slip through a plain range test.
    const Case cases[] = {
        {"--offscreen --scene WashYard --screenshot-midway x.png", "--autoplay"},
        {"--headless --scene WashYard --autoplay --screenshot-midway x.png", "needs a renderer"},
        {"--offscreen --scene WashYard --autoplay --screenshot-midway /no/such/dir/x.png", "does not exist"},
        {"--offscreen --scene WashYard --autoplay --screenshot-midway x.png --midway-percent 101", "--midway-percent"},
        {"--offscreen --scene WashYard --autoplay --screenshot-midway x.png --midway-percent nan", "--midway-percent"},
    };
    for (const Case& c : cases) {
        Result r = Run(Words(c.args));
        // Code 2 means the arguments were refused, as opposed to the 1 of a run that started and
        // did not succeed.
        EXPECT_EQ(r.code, 2) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    }
}

TEST_F(ScreenshotMidwayTest, WritesTheFrameWhenTheLevelReachesThePercentage) {
    const fs::path mid = m_dir / "mid.png", last = m_dir / "last.png";
    // Stopped by --frames before the level is complete: exit 1, both pictures written.
    Result r = Run({"--offscreen", "--scene", "WashYard", "--autoplay", "--frames", "300", "--midway-percent", "1",
                    "--screenshot-midway", mid.string(), "--screenshot", last.string()});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_EQ(r.output.find("never reached"), std::string::npos) << r.output;
    int w = 0, h = 0, n = 0;
    // Null if the file is missing or is not a readable image. The size checks after it are
    // EXPECTs, so a mismatch still reaches the free.
    unsigned char* pixels = stbi_load(mid.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << r.output;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    stbi_image_free(pixels);
    EXPECT_TRUE(fs::exists(last));
}

TEST_F(ScreenshotMidwayTest, ALevelThatNeverGetsThereFailsTheRunAndWritesNothing) {
    const fs::path mid = m_dir / "mid.png";
    // Five frames are far too few to wash the yard, and 100 is a valid percentage, so the run
    // starts and then ends short of it.
    Result r = Run({"--offscreen", "--scene", "WashYard", "--autoplay", "--frames", "5", "--midway-percent", "100",
                    "--screenshot-midway", mid.string()});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("never reached 100 % washed"), std::string::npos) << r.output;
    // The last frame must not be written in place of the one that was never reached.
    EXPECT_FALSE(fs::exists(mid));
}

} // namespace
