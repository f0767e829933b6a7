// Faults a gameplay scene or a save record can bring, and how play goes on: a level
// list that is empty, too short or has a gone entry, a level without scenarios, a gun
// the inventory lacks, a record without the selected mode or with counters out of
// range. Each logs one error naming what to fix, never crashes or completes a level
// for free, and a repaired record keeps its stored text aside and advances from the
// corrected value.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "game/core/SceneHandler.h"
#include "game/gameplay/GameplayFixture.h"

using namespace gameplaytest;

namespace {

class GameplayFaultsTest : public GameplayTest {
protected:
    // Stores `edit`ed defaults as the save record, so the next read loads them.
    void StoreRecord(const std::function<void(nlohmann::ordered_json&)>& edit) {
        nlohmann::ordered_json j = GameData().ToJson();
        edit(j);
        rw::PlayerPrefs::SetString("GameData_PrefsKey", j.dump());
        DataBase<GameData>::Instance(nullptr);
        storedText = j.dump();
    }
    std::string storedText;
};

} // namespace

TEST_F(GameplayFaultsTest, LevelListFaultsPlayTheNearestLevelWithOneErrorNamingTheScene) {
    struct Case {
        const char* name;
        int tasks;
        std::vector<int> gone;  // entries destroyed before load
        int played;
    } cases[] = {
        {"index past the end", 4, {}, 2},  // three levels for five tasks
        {"entry gone", 1, {1}, 0},         // nearest: 0 and 2 tie, the lower wins
        {"entry gone at the end", 2, {2}, 1},
    };
    levelCount = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        editScene = [this, &c] {
            for (int i : c.gone) handler->AllLevels[i] = nullptr;
        };
        Play(GameModes::Career, 0, c.tasks);
        Settle();
        ASSERT_EQ(Current(), levels[c.played]);
        EXPECT_EQ(ErrorsContaining("GamePlayHandler: scene 'GamePlay_Career_1'"), 1u);
        EXPECT_EQ(log.Count(rw::LogLevel::Error), 1u);
        ReadyAll();
        EXPECT_TRUE(canvas.output->isInitialized);
    }
}

TEST_F(GameplayFaultsTest, NoLevelAtAllStartsNothingAndPaysNothing) {
    struct Case {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"empty list", [this] { handler->AllLevels.clear(); }},
        {"every entry gone", [this] { for (auto& l : handler->AllLevels) l = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        rw::services::EventLog::ClearRecent();
        editScene = c.edit;
        Play(GameModes::Career, 0, 0);
        Settle();
        EXPECT_EQ(Current(), nullptr);
        EXPECT_EQ(ErrorsContaining("scene 'GamePlay_Career_1'"), 1u);
        EXPECT_EQ(log.Count(rw::LogLevel::Error), 1u);
        EXPECT_TRUE(handler->Player()->activeSelf());  // still walkable, can pause and leave
        const int coins = Data().TotalGameCoins;
        Step(600);
        EXPECT_TRUE(ProgressionEvents().empty());
        EXPECT_FALSE(canvas.ui->LevelCompleted());
        EXPECT_FALSE(canvas.ui->RequiredGunPanel->activeSelf());
        EXPECT_EQ(Data().TotalGameCoins, coins);
        EXPECT_EQ(handler->CurrentSprayChannels(), nullptr);
        EXPECT_FALSE(handler->LevelHasMuchLeft());
    }
}

TEST_F(GameplayFaultsTest, LevelWithoutScenariosPlaysTheFirstGunWithOneError) {
    editScene = [this] { levels[0]->GameplayScenarios.clear(); };
    Play(GameModes::Career, 0, 0);
    Settle();
    ReadyAll();
    EXPECT_NE(handler->CurrentSprayChannels(), nullptr);
    Step(400);
    EXPECT_FALSE(canvas.ui->RequiredGunPanel->activeSelf());  // the first gun is owned
    EXPECT_EQ(ErrorsContaining("'Task 0' in scene 'GamePlay_Career_1' has no GameplayScenarios"), 1u);
    EXPECT_EQ(log.Count(rw::LogLevel::Error), 1u);
}

TEST_F(GameplayFaultsTest, GunMissingFromTheInventoryOpensNoPanelAndLogsOnce) {
    levelGun = static_cast<InventoryType>(9);
    Play(GameModes::Career, 0, 0);
    Settle();
    ReadyAll();
    Step(400);
    EXPECT_FALSE(canvas.ui->RequiredGunPanel->activeSelf());
    EXPECT_EQ(ErrorsContaining("GamePlayHandler: scene 'GamePlay_Career_1' asks for the gun 9"), 1u);
    // The shop, asked all the same, offers the first gun and names the scene once.
    canvas.ui->OpenBuyGunPanel();
    EXPECT_TRUE(canvas.shop->AllGuns[0]->activeSelf());
    canvas.shop->TryGun();
    EXPECT_EQ(ErrorsContaining("InGameShop: scene 'GamePlay_Career_1' asks for the gun 9"), 1u);
}

TEST_F(GameplayFaultsTest, RecordWithoutTheSelectedModePlaysItsFirstLevelAndKeepsTheText) {
    StoreRecord([](nlohmann::ordered_json& j) {
        j["m_Modes"].erase(j["m_Modes"].begin());  // no Career entry
        j["SelectedMode"] = 0;
    });
    levelCount = 5;
    LoadGameplay(GameModes::Career, 0);
    Settle();
    ASSERT_EQ(Current(), levels[0]);
    EXPECT_EQ(ErrorsContaining("LevelProgress: the saved progress has no entry for the mode Career"), 1u);
    EXPECT_EQ(rw::PlayerPrefs::GetString("GameData_PrefsKey_Damaged"), storedText);
    ReadyAll();
    washables[0].pixels->CountA = 0;
    Step(120);
    ASSERT_TRUE(canvas.ui->LevelCompletePanel->activeSelf());
    ASSERT_NE(Data().ActiveMode(), nullptr);
    EXPECT_EQ(Data().ActiveMode()->TasksCompleted, 1);
    EXPECT_EQ(ErrorsContaining("LevelProgress"), 1u);
    EXPECT_EQ(rw::PlayerPrefs::GetString("GameData_PrefsKey_Damaged"), storedText);  // the save replaced only the record
}

TEST_F(GameplayFaultsTest, CountersOutOfRangePlayTheNearestLevelAndAdvanceFromThere) {
    struct Case {
        GameModes mode;
        int levels, tasks;
        std::string scene;
        int played;
        int levelsAfter, tasksAfter;  // after completing it
        std::string start;
    } cases[] = {
        {GameModes::Career, 7, 9, "GamePlay_Career_3", 4, 0, 0, R"({"Progression":{"Career":{"3":{"5":"Start"}}}})"},
        {GameModes::Career, -2, -1, "GamePlay_Career_1", 0, 0, 1, R"({"Progression":{"Career":{"1":{"1":"Start"}}}})"},
        {GameModes::Career, 1, 5, "GamePlay_Career_2", 4, 2, 0, R"({"Progression":{"Career":{"2":{"5":"Start"}}}})"},
        {GameModes::Challenge, 3, 2, "GamePlay_Challenge_3", 0, 0, 0,
         R"({"Progression":{"Challenge":{"3":{"1":"Start"}}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        log.Clear();
        rw::PlayerPrefs::DeleteKey("GameData_PrefsKey_Damaged");
        StoreRecord([&](nlohmann::ordered_json& j) {
            j["SelectedMode"] = static_cast<int>(c.mode);
            auto& m = j["m_Modes"][static_cast<int>(c.mode)];
            m["LevelsCompleted"] = c.levels;
            m["TasksCompleted"] = c.tasks;
        });
        rw::services::EventLog::ClearRecent();
        // The menu loads the scene for the stored level; SceneHandler clamps the index.
        SceneHandler::LoadModeScene(c.mode, c.levels);
        Settle();
        EXPECT_EQ(rw::SceneManager::GetActiveScene().name(), c.scene);
        ASSERT_EQ(Current(), levels[c.played]);
        EXPECT_EQ(ProgressionEvents(), std::vector<std::string>{c.start});
        EXPECT_EQ(ErrorsContaining("LevelProgress: the saved progress of"), 1u);
        EXPECT_EQ(rw::PlayerPrefs::GetString("GameData_PrefsKey_Damaged"), storedText);

        ReadyAll();
        washables[c.played].pixels->CountA = 0;
        Step(120);
        ASSERT_TRUE(canvas.ui->LevelCompletePanel->activeSelf());
        const ModesData& m = *Data().ActiveMode();
        EXPECT_EQ(m.LevelsCompleted, c.levelsAfter);
        EXPECT_EQ(m.TasksCompleted, c.tasksAfter);
        EXPECT_EQ(ErrorsContaining("LevelProgress"), 1u);  // once, however often it is read
    }
}
