// The save record and the inventory survive a restart of the runtime through the
// preference file, and a restart starts from what is on disk, not from memory.
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "game/core/DataBase.h"
#include "game/core/GameData.h"
#include "game/economy/GunsInventoryData.h"

namespace {

// Runtimes built from Options() within one test share this directory, so a second one finds what
// the first left on disk. SetUp picks a random name for it and TearDown deletes it with its
// contents.
class PersistenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("rw-persist-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    rw::RuntimeOptions Options() const {
        rw::RuntimeOptions o;
        o.dataDir = dir;
        return o;
    }
    std::filesystem::path dir;
};

TEST_F(PersistenceTest, ProgressAndOwnershipComeBackAfterARestart) {
    {
        // The runtime lives until the closing brace, so it is gone before the next block builds
        // its successor on the same directory.
        rw::Runtime rt(Options());
        GameData& data = DataBase<GameData>::Instance();
        // Added to the starting balance of 1250, so the restarted record must show 1825; a result
        // of 1250 would mean that the save was not read.
        data.TotalGameCoins += 575;
        data.SelectedMode = GameModes::Challenge;
        data.m_Modes[1].LevelsCompleted = 2;
        DataBase<GameData>::Save();
        GunsInventoryData& inv = GunsInventoryData::Instance();
        inv.GunInventory[2].Purchased = true;
        inv.GunInventory[2].Skins[0].Purchased = true;
        inv.GunIndex = 2;
        inv.Save();
        rt.Step(1.0f / 60.0f);  // the end of the frame writes the file
    }
    ASSERT_TRUE(std::filesystem::exists(dir / "prefs.json"));
    {
        rw::Runtime rt(Options());
        GameData& data = DataBase<GameData>::Instance();
        EXPECT_EQ(data.TotalGameCoins, 1250 + 575);
        EXPECT_EQ(data.SelectedMode, GameModes::Challenge);
        EXPECT_EQ(data.m_Modes[1].LevelsCompleted, 2);
        GunsInventoryData& inv = GunsInventoryData::Instance();
        EXPECT_TRUE(inv.GunInventory[2].Purchased);
        EXPECT_EQ(inv.GunIndex, 2);
        // The first block never sets Price, so 3000 has to come back without the test's help.
        EXPECT_EQ(inv.GunInventory[2].Price, 3000) << "prices come from the asset, not the save";
    }
}

TEST_F(PersistenceTest, ChangesMadeWithoutAFrameAreWrittenAtExit) {
    {
        // No Step runs in this block, so the write has to happen by the time the runtime is
        // destroyed at the brace.
        rw::Runtime rt(Options());
        DataBase<GameData>::Instance().TravelTickets = 34;
        DataBase<GameData>::Save();
    }
    rw::Runtime rt(Options());
    EXPECT_EQ(DataBase<GameData>::Instance().TravelTickets, 34);
}

} // namespace
