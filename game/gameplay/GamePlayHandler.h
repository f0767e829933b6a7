// GamePlayHandler: the controller of a gameplay scene. On creation it makes the player
// from the template, picks the level object for the saved progress of the selected
// mode and loads the in-game interface; before the first frame it places the player,
// starts the level and waits for every dirt counter before painting and counting go
// on; 5 s later it opens the buy-gun panel when the level's gun is not owned.
// Execution order -2000.
//
// Usage (content):
//   auto* gp = controllerGo->AddComponent<GamePlayHandler>();
//   gp->FPSPlayer = templateController;   gp->AllLevels = {task1, task2, ...};
//   gp->Preview_RemainingAlpha = preview; gp->AutoCanvas = true;
//   The template object itself becomes the player (the engine copies no objects):
//   keep it inactive in the scene; ActivatePlayer switches it on.
//
// Contract:
// - Instance(): the first controller created while none is live.
// - The level index is ActiveMode.TasksCompleted in a mode with tasks, else 0. A scene
//   fault (no levels, an index past the list, an entry that is gone) or a record
//   fault (no active mode, counters outside 0..max) logs one error naming the scene
//   and the fix and plays the nearest valid level; with no level at all nothing
//   starts (the level can never complete for free) and only the player is switched on.
// - Paint activation waits for every counter and for the interface scene this
//   controller asked for (its readout takes the objective).
// - The counter wait treats an object that is gone, or has no pixel counter, as
//   ready (the objective leaves it out), so a broken object never stalls the level.
// - A level gun the inventory does not hold logs one error and opens no panel.
// - LevelHasMuchLeft / PlayConfetti / CurrentSprayChannels serve the ad break and the
//   guns' brushes.
#pragma once

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"
#include "game/ads/InGameAdLevelLink.h"
#include "game/gameplay/LevelBase.h"
#include "game/washing/Paint3D_PreviewRemainingAlpha.h"
#include "game/washing/WashableLinks.h"
#include "kits/fps/FirstPersonController.h"

class GamePlayHandler : public rw::Behaviour, public WashableLevelLink, public InGameAdLevelLink {
public:
    static GamePlayHandler* Instance();

    bool AutoCanvas = true;
    rw::Ref<Paint3D_PreviewRemainingAlpha> Preview_RemainingAlpha;
    rw::Ref<rw::fps::FirstPersonController> FPSPlayer;
    std::vector<rw::Ref<LevelBase>> AllLevels;

    rw::GameObject* Player() const { return m_player.Get(); }
    LevelBase* CurrentLevel() const { return m_currentLevel.Get(); }

    void StartGamePlay();
    void ActivatePlayer();
    void AddListners();
    void PlayConfetti(bool value) override;
    void RestartGameplay();  // starts the restart routine
    void RestartScene();
    void OnPaintKit_Activation();

    // WashableLevelLink / InGameAdLevelLink
    const SprayChannels* CurrentSprayChannels() const override;
    bool LevelHasMuchLeft() const override;

    int ExecutionOrder() const override { return -2000; }
    void Awake() override;
    void Start() override;

private:
    LevelBase* ChooseLevel(int index);
    static void PlacePlayer(rw::GameObject* player, rw::Transform* start);
    static bool CountersReady(const Paint3D_OurMainObjective& objective);
    rw::Routine CheckPaintInit();
    rw::Routine RestartRoutine();

    rw::Ref<rw::GameObject> m_player;
    rw::Ref<LevelBase> m_currentLevel;
    std::shared_ptr<rw::AsyncOperation> m_canvasLoad;
};
