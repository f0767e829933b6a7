// SceneHandler: mode and level to scene, and the few ways the game changes scene.
#include "game/core/SceneHandler.h"

#include <string>

#include "engine/Log.h"
#include "game/core/DataBase.h"
#include "game/core/GameData.h"
#include "game/core/RuntimeScope.h"

namespace {
// The GameCanvas load asked for but not yet built: it has no scene to find until the
// end of the frame, and a second request meanwhile would bring a second interface.
std::weak_ptr<rw::AsyncOperation> g_canvasLoad;
bool g_canvasHooked = false;

bool IsKnownMode(GameModes mode) {
    const auto i = static_cast<int32_t>(mode);
    return i >= 0 && i < kGameModesCount;
}

std::string ModeName(GameModes mode) {
    return IsKnownMode(mode) ? std::string(ToString(mode))
                             : "number " + std::to_string(static_cast<int32_t>(mode));
}
} // namespace

void SceneHandler::LoadNewScene(AllScenes scene) {
    const char* name = ToString(scene);
    if (*name == '\0') {
        rw::Log::Error("SceneHandler: scene number " + std::to_string(static_cast<int32_t>(scene)) +
                       " is not one of AllScenes; nothing is loaded");
        return;
    }
    if (scene == AllScenes::MainMenu && !rw::SceneManager::HasBuilder(name)) {
        // Until the menu is built, "main menu" plays on where the saved progress is,
        // rather than leaving the player on a panel whose button does nothing.
        const GameData& data = DataBase<GameData>::Instance();
        const ModesData* mode = data.ActiveMode();
        rw::Log::Info("SceneHandler: the main menu has no content yet; playing the selected mode's level");
        LoadModeScene(data.SelectedMode, mode ? mode->LevelsCompleted : 0);
        return;
    }
    rw::SceneManager::LoadScene(name, rw::LoadSceneMode::Single);
}

void SceneHandler::ReloadActiveScene() {
    const rw::Scene active = rw::SceneManager::GetActiveScene();
    const int index = active.buildIndex();
    if (!active.isLoaded() || index < 0) {
        rw::Log::Error("SceneHandler: there is no active scene to reload");
        return;
    }
    rw::SceneManager::LoadScene(index, rw::LoadSceneMode::Single);
}

std::shared_ptr<rw::AsyncOperation> SceneHandler::LoadCanvasScene() {
    const char* name = ToString(AllScenes::GameCanvas);
    if (rw::SceneManager::GetSceneByName(name).IsValid()) return nullptr;  // loaded or staged
    if (auto pending = g_canvasLoad.lock(); pending && !pending->isDone()) return nullptr;
    auto op = rw::SceneManager::LoadSceneAsync(name, rw::LoadSceneMode::Additive);
    g_canvasLoad = op;
    // An operation a caller still holds must not outlive its runtime as "on its way".
    ForgetOnceWithRuntime(g_canvasHooked, [] { g_canvasLoad.reset(); });
    return op;
}

std::optional<AllScenes> SceneHandler::ModeScene(GameModes mode, int index) {
    if (!IsKnownMode(mode)) return std::nullopt;
    const AllScenes first = mode == GameModes::Career ? AllScenes::GamePlay_Career_1 : AllScenes::GamePlay_Challenge_1;
    const int level = index < 0 ? 0 : (index >= kLevelScenes ? kLevelScenes - 1 : index);
    return static_cast<AllScenes>(static_cast<int32_t>(first) + level);
}

void SceneHandler::LoadModeScene(GameModes mode, int index) {
    const std::optional<AllScenes> scene = ModeScene(mode, index);
    if (!scene) {
        rw::Log::Error("SceneHandler: mode " + ModeName(mode) + " is not one of GameModes; nothing is loaded");
        return;
    }
    // The index is the mode's LevelsCompleted from the save record: a value outside
    // the levels is a damaged or stale counter, so say so and play the nearest level.
    if (index < 0 || index >= kLevelScenes) {
        rw::Log::Warning("SceneHandler: level index " + std::to_string(index) + " of mode " + ModeName(mode) +
                         " is outside 0.." + std::to_string(kLevelScenes - 1) + "; loading " + ToString(*scene));
    }
    rw::SceneManager::LoadScene(ToString(*scene), rw::LoadSceneMode::Single);
}
