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
//
// Contract:
// - Instance(): the first controller created while none is live.
// - The level index is ActiveMode.TasksCompleted in a mode with tasks, else 0. A scene
//   fault (no levels, an index past the list, an entry that is gone) or a record
//   fault (no active mode, counters outside 0..max) logs one error naming the scene
//   and the fix and plays the nearest valid level; with no level at all nothing
//   starts (the level can never complete for free).
// - LevelHasMuchLeft / PlayConfetti / CurrentSprayChannels serve the ad break and the
//   guns' brushes.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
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
    rw::Routine CheckPaintInit();
    rw::Routine RestartRoutine();

    rw::Ref<rw::GameObject> m_player;
    rw::Ref<LevelBase> m_currentLevel;
};
