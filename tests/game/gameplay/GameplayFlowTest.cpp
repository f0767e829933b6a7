// The gameplay controller and level scripts over a small gameplay scene and the
// in-game interface: the level chosen from the saved progress with its start event,
// the wait for every dirt counter before painting goes on, the skip offers at 50 / 80 %,
// completion through a numbered and a test level script, the buy-gun panel's one
// opening, restart, and confetti.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/PlayerPrefs.h"
#include "game/gameplay/GameplayFixture.h"

using namespace gameplaytest;

namespace {

// Empty but needed: GoogleTest groups tests by fixture class, so this gives the flow tests a suite
// name of their own.
class GameplayFlowTest : public GameplayTest {};

// A null object counts as inactive, and only the object's own flag is read, not its parents'.
bool Active(rw::GameObject* go) { return go && go->activeSelf(); }

} // namespace

TEST_F(GameplayFlowTest, LevelComesFromTheSavedProgressAndTheStartEventCarriesItsNumbers) {
    struct Case {
        GameModes mode;
        // Both count finished items from 0, while scene names and events count from 1: 0 levels
        // and 1 task give GamePlay_Career_1, levels[1] and an event for level 1, task 2.
        int levelsCompleted, tasksCompleted;
        std::string scene;
        int levelIndex;
        std::string event;
    } cases[] = {
        {GameModes::Career, 0, 1, "GamePlay_Career_1", 1, R"({"Progression":{"Career":{"1":{"2":"Start"}}}})"},
        {GameModes::Career, 0, 2, "GamePlay_Career_1", 2, R"({"Progression":{"Career":{"1":{"3":"Start"}}}})"},
        {GameModes::Challenge, 1, 0, "GamePlay_Challenge_2", 0, R"({"Progression":{"Challenge":{"2":{"1":"Start"}}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Emptied before Play, because the start event of the previous case would otherwise be in
        // the list compared below.
        rw::services::EventLog::ClearRecent();
        Play(c.mode, c.levelsCompleted, c.tasksCompleted);
        Settle();
        EXPECT_EQ(rw::SceneManager::GetActiveScene().name(), c.scene);
        ASSERT_EQ(Current(), levels[c.levelIndex]);
        for (int i = 0; i < levelCount; ++i) EXPECT_EQ(levels[i]->gameObject()->activeSelf(), i == c.levelIndex) << i;
        EXPECT_EQ(ProgressionEvents(), std::vector<std::string>{c.event});

        // The player is the template, switched on and standing at the level's start,
        // looking down by the start point's child.
        rw::GameObject* player = handler->Player();
        ASSERT_TRUE(player);
        EXPECT_EQ(player, fp->gameObject());
        EXPECT_TRUE(player->activeSelf());
        const glm::vec3 at = player->transform()->position(), start = levels[c.levelIndex]->PlayerPos->position();
        EXPECT_NEAR(glm::distance(glm::vec2(at.x, at.z), glm::vec2(start.x, start.z)), 0.0f, 1e-4f);  // it falls: no ground
        EXPECT_NEAR(fp->pitch(), 10.0f, 1e-3f);
        EXPECT_EQ(canvas.ui->GameCamera.Get(), player);
        EXPECT_EQ(fp->moveInput.Get(), canvas.ui->JoyStick.Get());
    }
    // The log is not cleared between cases, so this covers all three loads.
    EXPECT_EQ(log.Count(rw::LogLevel::Error), 0u);
}

TEST_F(GameplayFlowTest, PaintingWaitsForEveryCounterThenTheReadoutPreviewAndCountersGoOn) {
    Play(GameModes::Career, 0, 0);
    Settle();
    Counted& w = washables[0];
    EXPECT_TRUE(w.obj->enabled());  // the adapter made it washable
    EXPECT_EQ(w.go->layer(), GameConstants::Layer_Washable());
    // Five washables exist in the scene, but just the one belonging to the played level's adapter
    // is registered.
    EXPECT_EQ(preview->m_WashingObjects.size(), 1u);
    EXPECT_TRUE(preview->isWorking);  // the level-start glow
    // Half a second without pixel counts: the readout has to stay uninitialised and the counter's
    // total at 0.
    Step(30);
    EXPECT_FALSE(canvas.output->isInitialized);
    EXPECT_EQ(w.counter->TotalPixels, 0.0f);

    ReadyAll();
    EXPECT_TRUE(canvas.output->isInitialized);
    EXPECT_EQ(canvas.output->mainObjective, Current()->m_LevelObjective);
    EXPECT_EQ(w.counter->TotalPixels, 10000.0f);
    EXPECT_EQ(canvas.output->total_PercentTxt->text, "0%");
}

TEST_F(GameplayFlowTest, SkipOffersFollowTheThresholds) {
    Play(GameModes::Career, 0, 0);
    Settle();
    ReadyAll();
    rw::GameObject* video = canvas.ui->SkipLevel_VideoAd->gameObject();
    rw::GameObject* skip = canvas.ui->SkipLevel_Btn->gameObject();
    washables[0].pixels->CountA = 5000;  // exactly 50 %: not above
    Step(2);
    EXPECT_FALSE(Active(video));
    // 4900 of 10000 left is 51 % washed, the first value tried above the limit.
    washables[0].pixels->CountA = 4900;
    Step(2);
    EXPECT_TRUE(Active(video));
    EXPECT_FALSE(Active(skip));
    // 1900 left is 81 % washed; the plain skip then takes the video offer's place, so the two are
    // not shown together.
    washables[0].pixels->CountA = 1900;
    Step(2);
    EXPECT_TRUE(Active(skip));
    EXPECT_FALSE(Active(video));
}

TEST_F(GameplayFlowTest, NumberedLevelOpensTheCompleteScreenOneAndAHalfSecondsAfterTheLastPixel) {
    // Task index 4 is the last of the five, so completing it rolls the counters over: levels 0 to
    // 1, tasks 4 to 0.
    Play(GameModes::Career, 0, 4);
    Settle();
    ReadyAll();
    const int coins = Data().TotalGameCoins;
    // Drops the start event, which leaves the Complete event alone in the list checked below.
    rw::services::EventLog::ClearRecent();
    washables[4].pixels->CountA = 0;
    Step(2);
    EXPECT_TRUE(canvas.ui->LevelCompleted());
    EXPECT_FALSE(Active(canvas.ui->LevelCompletePanel.Get()));
    Step(80);  // 1.33 s later
    EXPECT_FALSE(Active(canvas.ui->LevelCompletePanel.Get()));
    EXPECT_EQ(Data().TotalGameCoins, coins);
    // With the 2 and 80 frames before, this makes 97 frames, about 1.62 s at 60 per second, just
    // past the delay.
    Step(15);
    EXPECT_TRUE(Active(canvas.ui->LevelCompletePanel.Get()));
    EXPECT_FALSE(Active(canvas.ui->ControlsPanel.Get()));
    EXPECT_FALSE(canvas.ui->FastCanvas->enabled());
    // Reported with the numbers from before the advance; the advance is saved.
    EXPECT_EQ(ProgressionEvents(), std::vector<std::string>{R"({"Progression":{"Career":{"1":{"5":"Complete"}}}})"});
    EXPECT_EQ(Mode(GameModes::Career).LevelsCompleted, 1);
    EXPECT_EQ(Mode(GameModes::Career).TasksCompleted, 0);
    const auto stored = nlohmann::json::parse(rw::PlayerPrefs::GetString("GameData_PrefsKey"));
    EXPECT_EQ(stored["TotalGameCoins"], Data().TotalGameCoins);
    EXPECT_EQ(stored["ActiveMode"]["LevelsCompleted"], 1);
    EXPECT_GE(Data().TotalGameCoins - coins, 500);

    // The flow runs once: another call (or the objective again) changes nothing.
    const int after = Data().TotalGameCoins;
    // A zero delay would open and pay at once if the flow could run twice; the two seconds leave
    // time for that to show.
    canvas.ui->OpenLevelComplete(0.0f);
    Step(120);
    EXPECT_EQ(Data().TotalGameCoins, after);
    EXPECT_EQ(ProgressionEvents().size(), 1u);
}

TEST_F(GameplayFlowTest, TestLevelOnlySetsTheFlag) {
    addLevelScript = [](rw::GameObject* go) { return go->AddComponent<TestLevelHandler>(); };
    Play(GameModes::Career, 0, 0);
    Settle();
    ReadyAll();
    const int coins = Data().TotalGameCoins;
    washables[0].pixels->CountA = 0;
    // Five seconds, well beyond the 1.5 s after which a numbered level would have opened its panel
    // and paid.
    Step(300);
    EXPECT_TRUE(canvas.ui->LevelCompleted());
    EXPECT_FALSE(Active(canvas.ui->LevelCompletePanel.Get()));
    EXPECT_EQ(Data().TotalGameCoins, coins);
    EXPECT_EQ(Mode(GameModes::Career).TasksCompleted, 0);
}

TEST_F(GameplayFlowTest, BuyGunPanelOpensOnceFiveSecondsAfterPaintingOnlyWhenTheGunIsNotOwned) {
    struct Case {
        InventoryType gun;
        bool opens;
    } cases[] = {{InventoryType::WideAngle_Gun1, false}, {InventoryType::DirectBeam_Gun4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.gun));
        levelGun = c.gun;
        Play(GameModes::Career, 0, 0);
        Settle();
        ReadyAll();
        rw::GameObject* panel = canvas.ui->RequiredGunPanel.Get();
        // ReadyAll has already stepped 2 frames, so the first check falls at 292 frames, about
        // 4.87 s, and the next one at 312, 5.2 s.
        Step(290);  // 4.83 s
        EXPECT_FALSE(Active(panel));
        Step(20);
        EXPECT_EQ(Active(panel), c.opens);
        if (!c.opens) continue;
        EXPECT_FALSE(Active(handler->Player()));
        EXPECT_FALSE(Active(canvas.ui->PauseButton.Get()));
        EXPECT_FALSE(canvas.ui->ControlsRaycasting->enabled());
        // The shop must show the gun the level asks for, index 3 for DirectBeam_Gun4, and not the
        // first one.
        EXPECT_TRUE(Active(canvas.shop->AllGuns[3].Get()));
        EXPECT_FALSE(Active(canvas.shop->AllGuns[0].Get()));
        canvas.ui->CloseBuyGunPanel();
        EXPECT_TRUE(Active(handler->Player()));
        EXPECT_TRUE(canvas.ui->ControlsRaycasting->enabled());
        // Ten more seconds, twice the wait before the first opening.
        Step(600);
        EXPECT_FALSE(Active(panel));  // never again in this run
    }
}

TEST_F(GameplayFlowTest, ALevelFinishedBeforeTheGunCheckKeepsItsCompletePanel) {
    levelGun = InventoryType::DirectBeam_Gun4;  // not owned
    Play(GameModes::Career, 0, 0);
    Settle();
    ReadyAll();
    washables[0].pixels->CountA = 0;  // washed within the five seconds
    // 6.7 s covers both the complete screen after 1.5 s and the gun check at 5 s, which must not
    // put its panel over the finished level.
    Step(400);
    EXPECT_TRUE(Active(canvas.ui->LevelCompletePanel.Get()));
    EXPECT_FALSE(Active(canvas.ui->RequiredGunPanel.Get()));
}

TEST_F(GameplayFlowTest, LevelWithNothingToWashTurnsPaintingOnAtOnceAndNeverPaysOut) {
    // Runs before the wake batch ends, so the adapters start with IsClean entries and register no
    // washable.
    editScene = [this] {
        for (LevelBase* l : levels)
            for (ActivationType& e : l->GetComponent<LevelAdapter>()->WashablesActivation) e.Status = WashableStatus::IsClean;
    };
    Play(GameModes::Career, 0, 0);
    Settle();
    EXPECT_TRUE(Current()->m_LevelObjective->m_WashingObjects.empty());
    // ReadyAll is not called: with no counter to wait for, the readout starts on its own. An empty
    // objective must not count as completed, or the level would pay for nothing.
    EXPECT_TRUE(canvas.output->isInitialized);
    const int coins = Data().TotalGameCoins;
    Step(600);
    EXPECT_FALSE(canvas.ui->LevelCompleted());
    EXPECT_EQ(Data().TotalGameCoins, coins);
    EXPECT_EQ(Mode(GameModes::Career).TasksCompleted, 0);
}

TEST_F(GameplayFlowTest, RestartPlaysTheSameTaskAgain) {
    Play(GameModes::Career, 1, 3);
    Settle();
    ReadyAll();
    canvas.ui->RestartBtn();
    // These frames carry out the restart and load the scene; levels and washables are rebuilt, so
    // levels[3] below is the new scene's object.
    Step(6);
    EXPECT_EQ(rw::SceneManager::GetActiveScene().name(), "GamePlay_Career_2");
    Settle();
    EXPECT_EQ(Current(), levels[3]);
    EXPECT_EQ(Mode(GameModes::Career).TasksCompleted, 3);
    EXPECT_EQ(rw::SceneManager::GetSceneByName("GameCanvas").isLoaded(), true);
}

TEST_F(GameplayFlowTest, LinksServeTheAdBreakAndTheGunBrushes) {
    levelGun = InventoryType::WideAngle_Gun1;
    Play(GameModes::Career, 0, 0);
    Settle();
    ReadyAll();
    ASSERT_EQ(WashableLevelLink::Find(), handler);
    // Compares addresses: the caller must get the level's own SprayChannel, not a copy.
    EXPECT_EQ(handler->CurrentSprayChannels(), &levels[0]->GameplayScenarios[0].SprayChannel);
    Step(2);
    EXPECT_TRUE(handler->LevelHasMuchLeft());
    // 400 of 10000 left is 96 % washed, which no longer counts as much left.
    washables[0].pixels->CountA = 400;
    Step(2);
    EXPECT_FALSE(handler->LevelHasMuchLeft());
    handler->PlayConfetti(true);
    EXPECT_TRUE(confetti->activeSelf());
    handler->PlayConfetti(false);
    EXPECT_FALSE(confetti->activeSelf());
}
