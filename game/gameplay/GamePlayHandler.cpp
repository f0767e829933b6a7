// GamePlayHandler: creates the player, picks and starts the level, waits for the dirt
// counters, then switches painting on and checks the level's gun.
#include "game/gameplay/GamePlayHandler.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "game/ads/AdsManager.h"
#include "game/core/AllScenes.h"
#include "game/core/GameData.h"
#include "game/core/RuntimeScope.h"
#include "game/core/SceneHandler.h"
#include "game/economy/GunsInventoryData.h"
#include "game/gameplay/LevelProgress.h"
#include "game/gameplay/SendAnalytics.h"
#include "game/gameplay/UIManager.h"

namespace {

// Brings a gameplay scene from load to play. Awake settles the player object and the level and may
// start loading the interface scene; Start places the player, activates player and level and
// launches CheckPaintInit. That routine waits across frames for the pixel counters and the
// interface, activates the paint kit, and some seconds later offers the shop if the level's gun is
// not owned. The steps share m_currentLevel, which is null when no level could be chosen; the
// player is then still activated and the rest is skipped.
RuntimeInstance<GamePlayHandler> s_instance;

// The scene at fault: the object's own (while a scene loads, the active one may still
// be the scene before it).
std::string SceneName(const rw::Component* c) {
    std::string name = c->gameObject()->scene().name();
    return name.empty() ? rw::SceneManager::GetActiveScene().name() : name;
}

// Maps an angle to the range -180 to 180, since std::remainder takes away the nearest multiple of
// 360: 350 becomes -10, 190 becomes -170 and 90 stays 90.
float Signed(float degrees) { return std::remainder(degrees, 360.0f); }

} // namespace

GamePlayHandler* GamePlayHandler::Instance() { return s_instance.Get(); }

// =============================================================================
// Creation: player, level, interface
// =============================================================================

void GamePlayHandler::Awake() {
    s_instance.Claim(this);

    // The engine has no object copy: the template object itself becomes the player
    // (the scene keeps it for this one purpose).
    if (!m_player)
        if (rw::fps::FirstPersonController* fp = FPSPlayer.Get()) m_player = fp->gameObject();
    // Points FPSPlayer at the controller on the object that is really played, which matters when
    // m_player was already set and FPSPlayer referred to another one.
    if (rw::GameObject* player = m_player.Get())
        if (auto* fp = player->GetComponent<rw::fps::FirstPersonController>()) FPSPlayer = fp;

    const ModesData* mode = LevelProgress::ActiveMode();
    // The count of finished tasks is also the zero-based entry of the next one: with 2 done, entry
    // 2, the third level, is played. Without a mode, or with a mode that has no tasks, entry 0 is
    // used.
    int index = mode && mode->MaxTasks >= 1 ? mode->TasksCompleted : 0;
    m_currentLevel = ChooseLevel(index);

    // The handle is kept because CheckPaintInit must not activate the paint kit before this load
    // is done.
    if (AutoCanvas) m_canvasLoad = SceneHandler::LoadCanvasScene();
}

// Takes the entry at index if it exists, else the closest one that does, and logs an error
// whenever the level asked for cannot be given. Null comes back only if the list is empty or none
// of its objects exists.
LevelBase* GamePlayHandler::ChooseLevel(int index) {
    const int count = static_cast<int>(AllLevels.size());
    if (count == 0) {
        rw::Log::Error("GamePlayHandler: scene '" + SceneName(this) +
                       "' lists no level objects, so no level can be played; fill AllLevels with the scene's "
                       "level objects in task order");
        return nullptr;
    }
    if (index < count && AllLevels[static_cast<size_t>(index)]) return AllLevels[static_cast<size_t>(index)].Get();
    // The nearest entry that exists, the lower one first on a tie.
    int best = -1;
    for (int i = 0; i < count; ++i) {
        if (!AllLevels[static_cast<size_t>(i)]) continue;
        // The strict comparison keeps the earlier entry at equal distance: for index 2 with only
        // entries 1 and 3 present, 1 stays. An index past the end lands on the last entry present,
        // so index 5 with three full entries gives 2.
        if (best < 0 || std::abs(i - index) < std::abs(best - index)) best = i;
    }
    // The first wording counts tasks from 1, so index 5 with 3 entries is reported as task 6; the
    // second names the zero-based entry to fill in.
    const std::string why = index >= count ? "has " + std::to_string(count) + " level objects but task " +
                                                 std::to_string(index + 1) + " is to be played"
                                           : "has no level object at entry " + std::to_string(index);
    if (best < 0) {
        rw::Log::Error("GamePlayHandler: scene '" + SceneName(this) + "' " + why +
                       " and none of its level objects exists, so no level can be played; fill AllLevels with the "
                       "scene's level objects in task order");
        return nullptr;
    }
    rw::Log::Error("GamePlayHandler: scene '" + SceneName(this) + "' " + why + "; playing entry " + std::to_string(best) +
                   " instead; give AllLevels one level object per task");
    return AllLevels[static_cast<size_t>(best)].Get();
}

// =============================================================================
// Before the first frame
// =============================================================================

void GamePlayHandler::Start() {
    LevelBase* level = m_currentLevel.Get();
    rw::GameObject* player = m_player.Get();
    // Placement comes before StartGamePlay activates the player, so play begins from the level's
    // start pose. A level without PlayerPos leaves the player where the scene has it.
    if (player && level && level->PlayerPos) PlacePlayer(player, level->PlayerPos.Get());
    if (!level) {
        // Nothing to play: the player can still walk, pause and leave.
        if (player) player->SetActive(true);
        return;
    }
    StartGamePlay();
}

// Moves the body to the start pose and gives the camera the local rotation of the start's first
// child, then hands the resulting angles to the controller.
void GamePlayHandler::PlacePlayer(rw::GameObject* player, rw::Transform* start) {
    player->transform()->SetPositionAndRotation(start->position(), start->rotation());
    rw::Physics::SyncTransforms();
    auto* fp = player->GetComponent<rw::fps::FirstPersonController>();
    if (!fp) return;
    // The controller is off while its body and camera are moved, and it ends up enabled whatever
    // its state was before.
    fp->SetEnabled(false);
    // Without a child the camera gets the identity rotation (glm's constructor takes w first), so
    // it has no turn relative to its parent.
    const glm::quat camRotation = start->childCount() > 0 ? start->GetChild(0)->localRotation() : glm::quat(1, 0, 0, 0);
    rw::Camera* cam = fp->playerCamera.Get();
    if (!cam) cam = player->GetComponentInChildren<rw::Camera>(true);
    if (cam) cam->transform()->SetLocalRotation(camRotation);
    // The controller turns the body and camera from its own angles each frame.
    if (fp->awoken() && cam)
        fp->SetLookAngles(Signed(player->transform()->eulerAngles().y), Signed(cam->transform()->localEulerAngles().x));
    fp->SetEnabled(true);
}

// The order matters: the level gets OnSceneLoad, is then activated together with the player, and
// only after that does the routine begin to poll its counters.
void GamePlayHandler::StartGamePlay() {
    LevelBase* level = m_currentLevel.Get();
    if (!level) return;
    SendAnalytics::ReportLevelEvent(GameAction::Start);
    level->OnSceneLoad();
    ActivatePlayer();
    StartCoroutine(CheckPaintInit());
}

// The level object is switched on before OnPlayerActivate is called on it. AddListners comes last
// and needs the level's objective to be set by then.
void GamePlayHandler::ActivatePlayer() {
    if (rw::GameObject* player = m_player.Get()) player->SetActive(true);
    LevelBase* level = m_currentLevel.Get();
    if (!level) return;
    level->gameObject()->SetActive(true);
    level->OnPlayerActivate();
    AddListners();
}

void GamePlayHandler::AddListners() {
    LevelBase* level = m_currentLevel.Get();
    if (!level) return;
    Paint3D_OurMainObjective& objective = *level->m_LevelObjective;
    // Clearing first keeps a second activation from stacking a duplicate handler. It also drops
    // listeners that other code added to this event.
    objective.OnWatchVideoToSkip.RemoveAllListeners();
    objective.OnWatchVideoToSkip.AddListener([] {
        // Looked up when the event fires, not captured now, because the interface scene may still
        // be loading while the listeners are added.
        UIManager* ui = UIManager::Instance();
        if (ui && ui->SkipLevel_VideoAd) ui->SkipLevel_VideoAd->gameObject()->SetActive(true);
    });
    objective.OnTapToSkip.RemoveAllListeners();
    objective.OnTapToSkip.AddListener([] {
        UIManager* ui = UIManager::Instance();
        if (!ui) return;
        if (ui->SkipLevel_Btn) ui->SkipLevel_Btn->gameObject()->SetActive(true);
        // The tap button takes the place of the video offer, so the two are not left on screen
        // together.
        if (ui->SkipLevel_VideoAd) ui->SkipLevel_VideoAd->gameObject()->SetActive(false);
    });
}

// =============================================================================
// Waiting for the counters, then painting on and the gun check
// =============================================================================

bool GamePlayHandler::CountersReady(const Paint3D_OurMainObjective& objective) {
    // A single existing counter that is not initialized holds back the whole level, while missing
    // objects and counters are passed over so that the wait cannot hang on them. An empty list
    // counts as ready.
    for (const auto& ref : objective.m_WashingObjects) {
        const Paint3D_ObjectToBeWashed* object = ref.Get();
        if (!object) continue;  // gone: the objective leaves it out too
        const Paint3D_AlphaChannelCounter* counter = object->alphaCounter.Get();
        const ChannelCounter_Optimized* pixels = counter ? counter->pixelCounter.Get() : nullptr;
        if (!pixels) continue;  // nothing to wait for; the objective never counts it ready
        if (!pixels->isInitialized) return false;
    }
    return true;
}

rw::Routine GamePlayHandler::CheckPaintInit() {
    LevelBase* level = m_currentLevel.Get();
    if (!level) co_return;
    // The shared copy keeps the objective alive across the waits below, even if the level goes
    // away in the meantime.
    std::shared_ptr<Paint3D_OurMainObjective> objective = level->m_LevelObjective;
    while (!CountersReady(*objective)) co_await rw::NextFrame{};
    // Paint activation hands the objective to the interface's readout: let the
    // interface this controller asked for arrive first.
    while (m_canvasLoad && !m_canvasLoad->isDone()) co_await rw::NextFrame{};
    m_canvasLoad.reset();

    OnPaintKit_Activation();

    co_await rw::WaitForSeconds{5.0f};
    // Read again because the level seen before the wait may be gone by now. The scenario is also
    // read only here, so the gun checked is the one wanted at this moment.
    level = m_currentLevel.Get();
    if (!level) co_return;
    const InventoryType type = level->CurrentScenario().GunType;
    InventoryData* gun = GunsInventoryData::Instance().GetGun(type);
    if (!gun) {
        rw::Log::Error("GamePlayHandler: scene '" + SceneName(this) + "' asks for the gun " +
                       std::to_string(static_cast<int>(type)) +
                       ", which the gun inventory does not hold, so the level is played with the gun in hand; set "
                       "the level scenario's GunType to one of the inventory's guns");
        co_return;
    }
    // A level finished within the wait keeps its level-complete panel: the shop would
    // cover it (and its Next button) for a gun the level no longer needs.
    if (!gun->Purchased)
        if (UIManager* ui = UIManager::Instance(); ui && !ui->LevelCompleted()) ui->OpenBuyGunPanel();
}

void GamePlayHandler::OnPaintKit_Activation() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowBanner();
    if (LevelBase* level = m_currentLevel.Get()) level->OnPaintKit_Activation();
}

// =============================================================================
// Restart, confetti, links
// =============================================================================

void GamePlayHandler::RestartGameplay() { StartCoroutine(RestartRoutine()); }

// Unloads the canvas scene if it is loaded, frees unused assets and then loads a scene for the
// active mode. The unload has to finish first, or assets held only by the canvas would still be in
// use when the clean-up runs.
rw::Routine GamePlayHandler::RestartRoutine() {
    std::shared_ptr<rw::AsyncOperation> unload;
    if (rw::SceneManager::GetSceneByName(ToString(AllScenes::GameCanvas)).IsValid())
        unload = rw::SceneManager::UnloadSceneAsync(ToString(AllScenes::GameCanvas));
    if (unload) {
        // The raw pointer in the lambda stays valid because unload lives in the routine's frame
        // for the whole wait.
        rw::AsyncOperation* op = unload.get();
        rw::WaitUntil done{[op] { return op->isDone(); }};
        co_await done;
    }
    rw::Resources::UnloadUnusedAssets();
    // Fetched after the wait, so it is the mode active now. With none there is no level to return
    // to, and the main menu is loaded instead.
    const ModesData* mode = LevelProgress::ActiveMode();
    if (!mode) {
        SceneHandler::LoadNewScene(AllScenes::MainMenu);
        co_return;
    }
    SceneHandler::LoadModeScene(DataBase<GameData>::Instance().SelectedMode, mode->LevelsCompleted);
}

void GamePlayHandler::RestartScene() { SceneHandler::ReloadActiveScene(); }

void GamePlayHandler::PlayConfetti(bool value) {
    rw::fps::FirstPersonController* fp = FPSPlayer.Get();
    if (rw::GameObject* confetti = fp ? fp->confetti.Get() : nullptr) confetti->SetActive(value);
}

// The pointer leads into the scenario that is current at the time of the call, so callers should
// ask again instead of keeping it. Null means there is no level.
const SprayChannels* GamePlayHandler::CurrentSprayChannels() const {
    const LevelBase* level = m_currentLevel.Get();
    return level ? &level->CurrentScenario().SprayChannel : nullptr;
}

// False is also the answer without a level or an objective, so by itself it does not prove that a
// level is nearly done.
bool GamePlayHandler::LevelHasMuchLeft() const {
    const LevelBase* level = m_currentLevel.Get();
    return level && level->m_LevelObjective && level->m_LevelObjective->ThereIsMuchLeft();
}
