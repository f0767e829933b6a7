// SceneHandler: every scene change of the game goes through here — the menu, a reload
// of the current scene, the in-game interface on top of a gameplay scene, and the
// gameplay scene of a mode at a level. Scenes are named by AllScenes values.
//
// Usage:
//   SceneHandler::LoadModeScene(data.SelectedMode, data.ActiveMode()->LevelsCompleted);
//   SceneHandler::LoadNewScene(AllScenes::MainMenu);
//   SceneHandler::LoadCanvasScene();              // from the gameplay controller's Awake
//
// Contract:
// - LoadNewScene / LoadModeScene load by name in single mode (MainMenu, while it has
//   no content, loads the selected mode's scene for its saved progress instead, with
//   an info line); ReloadActiveScene loads
//   the active scene's build index in single mode. The engine carries the load out at
//   the end of the frame (at once outside a frame).
// - LoadModeScene: Career plays GamePlay_Career_1..3, every other mode
//   GamePlay_Challenge_1..3, level index 0..2 picking the scene. An index past the
//   last level plays the last scene and an index below 0 the first; both log a warning
//   naming the index. A mode outside GameModes logs an error and loads nothing.
// - LoadCanvasScene asks for GameCanvas additively and asynchronously and returns at
//   once (the operation, or null). While GameCanvas is loaded or on its way it asks
//   for nothing and returns null: the interface is never there twice.
// - A scene that cannot load (reserved without content, or unregistered) is refused by
//   the engine with one error line; the current scene stays.
// - Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "engine/SceneManager.h"
#include "game/core/AllScenes.h"
#include "game/core/GameModes.h"

class SceneHandler {
public:
    SceneHandler() = delete;

    // The number of gameplay scenes each family of modes has.
    static constexpr int kLevelScenes = 3;

    static void LoadNewScene(AllScenes scene);
    static void ReloadActiveScene();
    static std::shared_ptr<rw::AsyncOperation> LoadCanvasScene();
    static void LoadModeScene(GameModes mode, int index);

    // The scene LoadModeScene loads, without loading or logging; none for a mode
    // outside GameModes. Out-of-range indices are clamped to the first or last level.
    static std::optional<AllScenes> ModeScene(GameModes mode, int index);
};
