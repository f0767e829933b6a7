// The bot plays career tasks and the process is killed at random moments (loading,
// mid-level, at completion, in the shop); each restart must find the saved record
// whole and exactly where the completions left it: never behind the last completion
// the run reported, at most the one in flight ahead of it, and coins that match the
// rewards and the guns bought. RW_KILL_RUNS sets how many kills (default 6). Skipped in
// sanitizer builds, where a task takes minutes.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sdl/GameProcess.h"

namespace {

namespace fs = std::filesystem;

struct Saved {
    int coins = 0;
    int progress = 0;  // career tasks done, 0..14 (wraps after the last)
    int spent = 0;     // on the guns owned beyond the first
    bool ok = false;
};

Saved Read(const fs::path& dir) {
    Saved s;
    std::ifstream in(dir / "prefs.json");
    if (!in) {
        s.ok = true;  // nothing saved yet: the defaults
        s.coins = 1250;
        return s;
    }
    std::stringstream text;
    text << in.rdbuf();
    const auto prefs = nlohmann::json::parse(text.str(), nullptr, false);
    if (prefs.is_discarded()) return s;
    std::string game, inventory;
    for (const auto& v : prefs["values"]) {
        if (v["key"] == "GameData_PrefsKey") game = v["value"];
        if (v["key"] == "InventoryData_PrefsKey") inventory = v["value"];
    }
    if (game.empty()) {
        s.ok = true;
        s.coins = 1250;
        return s;
    }
    const auto g = nlohmann::json::parse(game, nullptr, false);
    if (g.is_discarded()) return s;
    s.coins = g["TotalGameCoins"];
    const auto& career = g["m_Modes"][0];
    s.progress = career["LevelsCompleted"].get<int>() * 5 + career["TasksCompleted"].get<int>();
    if (!inventory.empty()) {
        const auto inv = nlohmann::json::parse(inventory, nullptr, false);
        if (inv.is_discarded()) return s;
        static const int kPrices[] = {0, 1500, 3000, 5000, 8000};
        for (size_t i = 1; i < inv["GunInventory"].size() && i < 5; ++i)
            if (inv["GunInventory"][i]["Purchased"].get<bool>()) s.spent += kPrices[i];
    }
    s.ok = true;
    return s;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(KillDuringPlayTest, EveryRestartFindsTheLastCompletionSavedWhole) {
    if (rwtest::kSlowdown > 1)
        GTEST_SKIP() << "a sanitizer build plays a task in minutes; this test runs in the dev build";
    const fs::path dir = fs::temp_directory_path() / ("rw-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    int runs = 6;
    if (const char* n = std::getenv("RW_KILL_RUNS")) runs = std::max(1, std::atoi(n));

    Saved before = Read(dir);
    ASSERT_TRUE(before.ok);
    // One task played to the end first: how long a task takes on this build and
    // machine (a sanitizer build is several times slower) sets the kill moments.
    const auto t0 = std::chrono::steady_clock::now();
    const auto first = rwtest::RunGame({"--headless", "--autoplay", "--mode", "career", "--levels", "1", "--data-dir",
                                        dir.string(), "--seed", "99"});
    const auto taskMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    ASSERT_EQ(first.code, 0) << first.output.substr(0, 4000);
    int completed = 1;  // tasks done since the start, across wraps
    before = Read(dir);
    ASSERT_TRUE(before.ok);
    ASSERT_EQ(before.progress, 1);

    std::mt19937 pick(20261225);
    // From early in the load to about three tasks in.
    std::uniform_int_distribution<int> delayMs(static_cast<int>(taskMs.count() / 20) + 50,
                                               static_cast<int>(taskMs.count() * 3) + 100);
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto r = rwtest::RunGame({"--headless", "--autoplay", "--mode", "career", "--levels", "30", "--data-dir",
                                        dir.string(), "--seed", std::to_string(run + 1), "--logs"},
                                       {}, std::chrono::milliseconds(delayMs(pick)));
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(Count(r.output, "damaged"), 0) << r.output.substr(0, 4000);
        EXPECT_EQ(Count(r.output, " error "), 0) << r.output.substr(0, 4000);
        const int reported = Count(r.output, "level complete: Career");

        const Saved after = Read(dir);
        ASSERT_TRUE(after.ok) << "the record reads whole";
        const int advanced = (after.progress - before.progress + 15) % 15;
        EXPECT_GE(advanced, reported % 15) << "a reported completion is saved";
        EXPECT_LE(advanced, reported % 15 + 1) << "at most the completion in flight is ahead";
        completed += advanced;
        // Every completion paid 500..574 and nothing else moved the coins but guns bought.
        const int earned = after.coins + after.spent - 1250;
        EXPECT_GE(earned, 500 * completed);
        EXPECT_LE(earned, 574 * completed);
        before = after;
    }
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
    EXPECT_GT(completed, 1) << "the kills left the bot time to finish something";
    std::cout << "kill test: " << runs << " kills, " << completed << " tasks completed between them\n";
    fs::remove_all(dir);
}

} // namespace
