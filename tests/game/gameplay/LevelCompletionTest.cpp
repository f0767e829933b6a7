// Level completion and the interface's buttons on plain scenes: the progress advance
// with its wrap (table), which scene Next loads, the completion event's numbers, the
// reward's ranges and its doubling, pause freezing game time and every way out of it.
#include <string>
#include <vector>

#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "game/gameplay/GameplayFixture.h"

using namespace gameplaytest;

namespace {

// Puts the interface over a plain gameplay scene at chosen progress counters. Tests call At again
// for each case or round and use the pointer it returns, so one case's progress does not decide
// the next one's start.
class LevelCompletionTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        plainScenes = true;
    }
    // A plain gameplay scene of the mode at its counters, with the interface over it.
    UIManager* At(GameModes mode, int levelsCompleted, int tasksCompleted) {
        Play(mode, levelsCompleted, tasksCompleted);
        // Loaded additively, so the gameplay scene stays beneath the interface; the step lets the
        // load take effect before canvas.ui is read.
        rw::SceneManager::LoadScene("GameCanvas", rw::LoadSceneMode::Additive);
        Step(1);
        return canvas.ui;
    }
};

} // namespace

TEST_F(LevelCompletionTest, ProgressAdvancesWrapsAndNextLoadsTheRightScene) {
    // The counters hold completed levels and tasks from zero, while events and scene names count
    // from one. Career at 0 levels and 4 tasks reports level 1, task 5, then becomes 1 and 0, so
    // Next loads GamePlay_Career_2. A Challenge level advances after a single completion, yet
    // lastTask stays false there.
    struct Case {
        GameModes mode;
        int levels, tasks;                 // before
        int levelsAfter, tasksAfter;
        bool lastTask, lastLevel;
        std::string event, next;
    } cases[] = {
        {GameModes::Career, 0, 4, 1, 0, true, false, R"({"Progression":{"Career":{"1":{"5":"Complete"}}}})",
         "GamePlay_Career_2"},
        {GameModes::Career, 0, 1, 0, 2, false, false, R"({"Progression":{"Career":{"1":{"2":"Complete"}}}})",
         "GamePlay_Career_1"},
        {GameModes::Career, 2, 4, 0, 0, true, true, R"({"Progression":{"Career":{"3":{"5":"Complete"}}}})", "MainMenu"},
        {GameModes::Challenge, 2, 0, 0, 0, false, true, R"({"Progression":{"Challenge":{"3":{"1":"Complete"}}}})",
         "MainMenu"},
        {GameModes::Challenge, 0, 0, 1, 0, false, false, R"({"Progression":{"Challenge":{"1":{"1":"Complete"}}}})",
         "GamePlay_Challenge_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        UIManager* ui = At(c.mode, c.levels, c.tasks);
        // Forgets events from starting the scene and from earlier cases, since the check below
        // expects exactly one.
        rw::services::EventLog::ClearRecent();
        // With no delay the completion runs inside the call, so the counters, flags and event are
        // checked without a step.
        ui->OpenLevelComplete(0.0f);
        const ModesData& m = Mode(c.mode);
        EXPECT_EQ(m.LevelsCompleted, c.levelsAfter);
        EXPECT_EQ(m.TasksCompleted, c.tasksAfter);
        EXPECT_EQ(ui->WasLastTask, c.lastTask);
        EXPECT_EQ(ui->WasLastLevel, c.lastLevel);
        EXPECT_EQ(ProgressionEvents(), std::vector<std::string>{c.event});
        // Saved: durable at the end of this frame.
        const auto stored = nlohmann::json::parse(rw::PlayerPrefs::GetString("GameData_PrefsKey"));
        EXPECT_EQ(stored["ActiveMode"]["LevelsCompleted"], c.levelsAfter);
        EXPECT_EQ(stored["ActiveMode"]["TasksCompleted"], c.tasksAfter);

        // The counters have already advanced here. After the last level they are back at 0, which
        // alone would point to level 1, so the expected MainMenu depends on the wrap being
        // remembered.
        ui->NextBtn();
        Step(1);
        EXPECT_EQ(rw::SceneManager::GetActiveScene().name(), c.next);
    }
}

TEST_F(LevelCompletionTest, RewardStaysInItsRangesAndDoublingAddsItOnceMore) {
    // The starting values lie outside the range on the wrong sides, so the first reward replaces
    // both.
    int seenCoinsMin = 1000, seenCoinsMax = 0;
    // The range 500 to 574 has 75 values, ten of them below 510 and ten above 564. If draws are
    // even, 200 rounds miss either end with a chance of about 4 in 10^13.
    for (int i = 0; i < 200; ++i) {
        UIManager* ui = At(GameModes::Challenge, 0, 0);
        // Balances are read after At and before the completion, so the checks measure this round's
        // reward alone, whatever earlier rounds left.
        const int coins = Data().TotalGameCoins, tickets = Data().TravelTickets;
        ui->OpenLevelComplete(0.0f);
        ASSERT_GE(ui->CoinsReward, 500);
        ASSERT_LE(ui->CoinsReward, 574);
        ASSERT_GE(ui->TicketsReward, 20);
        ASSERT_LE(ui->TicketsReward, 34);
        ASSERT_EQ(Data().TotalGameCoins, coins + ui->CoinsReward);
        ASSERT_EQ(Data().TravelTickets, tickets + ui->TicketsReward);
        ASSERT_EQ(ui->OnLevelCompleteCoinsTxt->text, std::to_string(ui->CoinsReward));
        ASSERT_EQ(ui->MidTravelTicketsTxt->text, std::to_string(ui->TicketsReward));
        const int points = std::stoi(ui->CleaningPointsTxt->text);
        ASSERT_TRUE(points >= 10 && points <= 19) << points;
        seenCoinsMin = std::min(seenCoinsMin, ui->CoinsReward);
        seenCoinsMax = std::max(seenCoinsMax, ui->CoinsReward);
        // CoinsReward is read as still the single reward after doubling: a reward of 520 has
        // already been paid once, the second payment brings the gain to 1040, and the label shows
        // 1040.
        if (i == 0) {
            ui->DoubleTheReward();
            EXPECT_EQ(Data().TotalGameCoins, coins + 2 * ui->CoinsReward);
            EXPECT_EQ(Data().TravelTickets, tickets + 2 * ui->TicketsReward);
            EXPECT_EQ(ui->OnLevelCompleteCoinsTxt->text, std::to_string(2 * ui->CoinsReward));
            EXPECT_EQ(ui->OnLevelCompleteTicketsTxt->text, std::to_string(2 * ui->TicketsReward));
            EXPECT_EQ(ui->GameCoinsTxt->text, std::to_string(Data().TotalGameCoins));
            const auto stored = nlohmann::json::parse(rw::PlayerPrefs::GetString("GameData_PrefsKey"));
            EXPECT_EQ(stored["TotalGameCoins"], Data().TotalGameCoins);
        }
    }
    EXPECT_LT(seenCoinsMin, 510);  // the whole range is drawn from
    EXPECT_GT(seenCoinsMax, 564);
}

TEST_F(LevelCompletionTest, PauseFreezesGameTimeAndEveryWayOutRestoresIt) {
    using Exit = void (UIManager::*)();
    struct Case {
        const char* name;
        Exit exit;
    } cases[] = {{"Resume", &UIManager::ResumeBtn},
                 {"Restart", &UIManager::RestartBtn},
                 {"Next", &UIManager::NextBtn},
                 {"MainMenu", &UIManager::MainMenuBtn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIManager* ui = At(GameModes::Career, 0, 0);
        // The completion is still 1.5 s away when the pause begins; 300 frames would cover that
        // more than three times if it ran on real time.
        ui->OpenLevelComplete(1.5f);
        ui->OpenPausePanel();
        EXPECT_EQ(rw::Time::timeScale(), 0.0f);
        EXPECT_FALSE(ui->FastCanvas->enabled());
        Step(300);  // 5 s of real time: the delayed completion waits
        EXPECT_FALSE(ui->LevelCompletePanel->activeSelf());
        EXPECT_EQ(Mode(GameModes::Career).TasksCompleted, 0);
        (ui->*c.exit)();
        // Checked before any step, so the button itself must restore the time scale, not the scene
        // change that may follow.
        EXPECT_EQ(rw::Time::timeScale(), 1.0f);
        // Lets a requested scene load finish before the next case. After Resume, two frames are
        // far too few for the delayed completion to arrive.
        Step(2);
    }
}

// No button runs here, so the time scale has to be restored as the paused interface goes away with
// its scene. It is global, and a value of 0 would otherwise freeze the next scene.
TEST_F(LevelCompletionTest, LeavingThePausedInterfaceAnyOtherWayUnfreezesTime) {
    UIManager* ui = At(GameModes::Career, 0, 0);
    ui->OpenPausePanel();
    ASSERT_EQ(rw::Time::timeScale(), 0.0f);
    rw::SceneManager::LoadScene("MainMenu");  // e.g. a scene change from elsewhere
    Step(1);
    EXPECT_EQ(rw::Time::timeScale(), 1.0f);
}
