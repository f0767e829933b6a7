// Shared fixture of the gameplay tests: every AllScenes name registered; the gameplay
// scenes build a small level set (a player template with its controller, camera and
// confetti; level objects with start points and one counted washable each; the
// remaining-dirt preview; the controller) and GameCanvas builds the in-game interface
// with its widgets, readout and shop. Washables are counted ones: no dirt mask, the
// test sets the pixel counts, so progress is exact and needs no painting.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProceduralMesh.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/AllScenes.h"
#include "game/core/GameConstants.h"
#include "game/core/GameData.h"
#include "game/core/WashableStatus.h"
#include "game/economy/GunsInventoryData.h"
#include "game/economy/InGameShop.h"
#include "game/gameplay/GamePlayHandler.h"
#include "game/gameplay/Level1Handler.h"
#include "game/gameplay/Level7Handler.h"
#include "game/gameplay/LevelAdapter.h"
#include "game/gameplay/TestLevelHandler.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/ChannelCounter_Optimized.h"
#include "game/washing/Paint3D_Activation.h"
#include "game/washing/Paint3D_AlphaChannelCounter.h"
#include "game/washing/Paint3D_AlphaChannelOutput.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "game/washing/Paint3D_PreviewRemainingAlpha.h"
#include "kits/fps/FirstPersonController.h"
#include "kits/services/ServiceEventLog.h"
#include "support/Headless.h"

namespace gameplaytest {

// A washable object as content makes one, minus the mask: renderer with a "DECAL"
// material, the two counters, the washable object and its activation, all washing
// parts disabled until the level's adapter switches them.
struct Counted {
    rw::GameObject* go = nullptr;
    ChannelCounter_Optimized* pixels = nullptr;
    Paint3D_AlphaChannelCounter* counter = nullptr;
    Paint3D_ObjectToBeWashed* obj = nullptr;
    Paint3D_Activation* act = nullptr;
};

inline Counted MakeCounted(const std::string& name, float target = 100.0f, bool renderer = true) {
    Counted w;
    w.go = rw::GameObject::Create(name);
    if (renderer) {
        auto* r = w.go->AddComponent<rw::MeshRenderer>();
        r->mesh = rw::ProceduralMesh::Plane(2.0f, 2.0f, 1);
        auto mat = std::make_shared<rw::Material>("Paint");
        mat->EnableKeyword(GameConstants::ShaderKeyword_Decal);
        r->SetSharedMaterial(mat);
    }
    w.pixels = w.go->AddComponent<ChannelCounter_Optimized>();
    w.counter = w.go->AddComponent<Paint3D_AlphaChannelCounter>();
    w.obj = w.go->AddComponent<Paint3D_ObjectToBeWashed>();
    w.obj->ObjectName = name;
    w.obj->TargetWashPercentage = target;
    w.obj->ShowAd = false;
    w.act = w.go->AddComponent<Paint3D_Activation>();
    // The parts that the adapter has to switch on start disabled, which lets the flow test read
    // obj->enabled() as proof that it did. The activation is not disabled here.
    w.pixels->SetEnabled(false);
    w.counter->SetEnabled(false);
    w.obj->SetEnabled(false);
    return w;
}

// What the counter holds after its first read-back of an untouched mask.
inline void MakeReady(Counted& w, int dirt = 10000) {
    // TotalAlpha is the full amount of dirt and CountA what is left of it, so equal values mean 0
    // % washed. Setting CountA to 4900 of the default 10000 later gives 51 %, and 0 means fully
    // washed.
    w.pixels->isInitialized = true;
    w.pixels->TotalAlpha = w.pixels->CountA = dirt;
}

struct Canvas {
    UIManager* ui = nullptr;
    Paint3D_AlphaChannelOutput* output = nullptr;
    InGameShop* shop = nullptr;
};

// A test first sets the fields that shape the scene, then calls Play, which writes the progress
// and loads the scene whose registered builder runs BuildGameplay. Settle lets the controller
// start, ReadyAll supplies the pixel counts, and the test then lowers a washable's CountA and
// steps frames to wash it. A setting changed after the scene is built has no effect until the next
// load.
class GameplayTest : public rwtest::HeadlessTest {
protected:
    // ---- what the gameplay scenes hold (set before loading) ----
    int levelCount = 5;
    bool plainScenes = false;  // gameplay scenes hold only a root named after them
    // Called once per level, after its LevelAdapter is added and while the object is inactive. The
    // script returned must come with at least one GameplayScenarios entry, because BuildGameplay
    // writes levelGun into entry 0.
    std::function<LevelBase*(rw::GameObject*)> addLevelScript = [](rw::GameObject* go) {
        return go->AddComponent<Level1Handler>();
    };
    // It sees the levels and the handler of the scene being built, since both are filled by then.
    // It stays set for later loads, a restart included, so what it captures by reference must live
    // as long.
    std::function<void()> editScene;  // runs last inside the gameplay builder
    InventoryType levelGun = InventoryType::WideAngle_Gun1;

    // ---- what the last gameplay scene built ----
    GamePlayHandler* handler = nullptr;
    rw::fps::FirstPersonController* fp = nullptr;
    rw::GameObject* confetti = nullptr;
    Paint3D_PreviewRemainingAlpha* preview = nullptr;
    // Same order as washables and as handler->AllLevels. When editScene empties entries of
    // AllLevels this list keeps the original pointers, so a test can still name the expected level
    // by its index.
    std::vector<LevelBase*> levels;
    std::vector<Counted> washables;  // washables[i] is washed in level i
    Canvas canvas;

    // Registers a builder per scene name; a builder does its work when its scene is loaded.
    // GameCanvas gets the interface, names that begin with GamePlay_ get the level set, and other
    // names just a root object with the scene's name.
    void SetUp() override {
        HeadlessTest::SetUp();
        for (int32_t i = 0; i < kAllScenesCount; ++i) {
            const std::string name = kAllScenesNames[i];
            // name is captured by value because the builder runs after this loop's variable is
            // gone.
            rw::SceneManager::Register(name, [this, name](rw::Scene) {
                if (name == "GameCanvas") BuildCanvas();
                else if (name.rfind("GamePlay_", 0) == 0 && !plainScenes) BuildGameplay();
                else rw::GameObject::Create(name);
            });
        }
    }

    static GameData& Data() { return DataBase<GameData>::Instance(); }
    // GetModeData's result is dereferenced unchecked, so the record must hold the mode. The test
    // of a record without Career therefore loads through LoadGameplay and not through Play, which
    // comes by here.
    static ModesData& Mode(GameModes m) { return *Data().GetModeData(m); }

    // Selects `mode` at the given counters and loads its gameplay scene as the menu does.
    void Play(GameModes mode, int levelsCompleted, int tasksCompleted) {
        // The counters must be in place before the load, because the level is chosen from them
        // when the controller starts. Only the record in memory is changed here, not the stored
        // text.
        Data().SelectedMode = mode;
        Mode(mode).LevelsCompleted = levelsCompleted;
        Mode(mode).TasksCompleted = tasksCompleted;
        LoadGameplay(mode, levelsCompleted);
    }
    // index counts completed levels from 0 while scene names count from 1, so Career with index 1
    // loads GamePlay_Career_2. Nothing is clamped here; the test of out-of-range counters goes
    // through SceneHandler::LoadModeScene instead. A mode other than Career loads a Challenge
    // scene.
    void LoadGameplay(GameModes mode, int index) {
        const std::string scene = mode == GameModes::Career ? "GamePlay_Career_" : "GamePlay_Challenge_";
        rw::SceneManager::LoadScene(scene + std::to_string(index + 1));
    }
    // Steps until the interface is up and the controller has started.
    void Settle() { Step(4); }

    void BuildGameplay() {
        // The builder runs again on each load. Without the clearing, index 0 would still mean a
        // level or washable of the previous scene.
        levels.clear();
        washables.clear();
        // Components get their fields only after AddComponent, so the whole set is built inside
        // one wake batch, with editScene's changes last before it ends.
        runtime->BeginWakeBatch();
        rw::GameObject* player = rw::GameObject::Create("Player");
        player->SetActive(false);
        rw::GameObject* eye = rw::GameObject::Create("PlayerCamera", player->transform());
        eye->transform()->SetLocalPosition({0, 1.6f, 0});
        eye->AddComponent<rw::Camera>();
        fp = player->AddComponent<rw::fps::FirstPersonController>();
        confetti = rw::GameObject::Create("Confetti", player->transform());
        fp->confetti = confetti;

        preview = rw::GameObject::Create("Preview")->AddComponent<Paint3D_PreviewRemainingAlpha>();

        for (int i = 0; i < levelCount; ++i) {
            washables.push_back(MakeCounted("Washable " + std::to_string(i)));
            rw::GameObject* go = rw::GameObject::Create("Task " + std::to_string(i));
            go->SetActive(false);
            auto* adapter = go->AddComponent<LevelAdapter>();
            LevelBase* level = addLevelScript(go);
            // back() is the washable made in this pass. The adapter gets the component pointer,
            // not the address of the Counted, so the vector may grow in later passes.
            adapter->WashablesActivation = {{washables.back().act, WashableStatus::NeedsToBeWashed}};
            rw::GameObject* start = rw::GameObject::Create("Start", go->transform());
            // Start points lie 3 units apart, level 2 at x = 6, so the position check can tell the
            // levels apart.
            start->transform()->SetPosition({float(i) * 3.0f, 0.0f, -4.0f});
            rw::GameObject::Create("Look", start->transform())
                ->transform()
                ->SetLocalEulerAngles({10.0f, 0.0f, 0.0f});
            level->PlayerPos = start->transform();
            level->GameplayScenarios[0].GunType = levelGun;
            levels.push_back(level);
        }

        handler = rw::GameObject::Create("GamePlay")->AddComponent<GamePlayHandler>();
        handler->FPSPlayer = fp;
        handler->Preview_RemainingAlpha = preview;
        for (LevelBase* l : levels) handler->AllLevels.push_back(l);
        // No call in the fixture loads GameCanvas, so canvas is filled only once the running game
        // has loaded it; tests use it after Settle.
        handler->AutoCanvas = true;
        if (editScene) editScene();
        runtime->EndWakeBatch();
    }

    rw::GameObject* Child(rw::GameObject* parent, const std::string& name, bool active = true) {
        rw::GameObject* go = rw::GameObject::Create(name, parent->transform());
        go->SetActive(active);
        return go;
    }
    rw::Text* Label(rw::GameObject* parent, const std::string& name) {
        return Child(parent, name)->AddComponent<rw::Text>();
    }

    void BuildCanvas() {
        runtime->BeginWakeBatch();
        rw::GameObject* root = rw::GameObject::Create("Canvas");
        root->AddComponent<rw::Canvas>();
        auto* ui = root->AddComponent<UIManager>();
        ui->FastCanvas = root->GetComponent<rw::Canvas>();
        ui->ControlsRaycasting = root->AddComponent<rw::GraphicRaycaster>();
        ui->PauseButton = Child(root, "Pause");
        // Panels and skip buttons are created hidden, so finding one active later shows that the
        // game opened it.
        ui->LevelCompletePanel = Child(root, "LevelComplete", false);
        ui->RequiredGunPanel = Child(root, "RequiredGun", false);
        ui->WarningButton = Child(root, "Warning");
        ui->ControlsPanel = Child(root, "Controls");
        ui->SprayON = Child(root, "SprayOn");
        ui->SprayOFF = Child(root, "SprayOff");
        ui->SkipLevel_VideoAd = Child(root, "SkipVideo", false)->AddComponent<rw::Button>();
        ui->SkipLevel_Btn = Child(root, "Skip", false)->AddComponent<rw::Button>();
        ui->GameCoinsTxt = Label(root, "Coins");
        ui->TravelTicketsTxt = Label(root, "Tickets");
        ui->TotalCoins = Label(root, "TotalCoins");
        ui->TotalTickets = Label(root, "TotalTickets");
        ui->MidGameCoinsTxt = Label(root, "MidCoins");
        ui->MidTravelTicketsTxt = Label(root, "MidTickets");
        ui->OnLevelCompleteCoinsTxt = Label(root, "EndCoins");
        ui->OnLevelCompleteTicketsTxt = Label(root, "EndTickets");
        ui->CleaningPointsTxt = Label(root, "Points");
        ui->OnLevelCompleteXpsTxt = Label(root, "Xps");

        rw::GameObject* readout = Child(root, "Readout");
        auto* out = readout->AddComponent<Paint3D_AlphaChannelOutput>();
        out->total_PercentTxt = Label(readout, "Total");
        out->total_PercentImg = Child(readout, "Bar")->AddComponent<rw::Image>();
        out->total_CircleImg = Child(readout, "Circle")->AddComponent<rw::Image>();
        rw::GameObject* panel = Child(readout, "Stats");
        out->ObjectsStatsPanel = panel;
        out->objectName = Label(panel, "Name");
        out->percentageText = Label(panel, "Pct");
        out->fillingImg = Child(panel, "Fill")->AddComponent<rw::Image>();
        out->m_UseText = out->m_UseImage = true;
        ui->paint3D_Output = out;

        auto* shop = Child(root, "Shop")->AddComponent<InGameShop>();
        shop->ShopPanel = Child(root, "NotEnough", false);
        shop->GunPriceText = Label(root, "Price");
        shop->GunName = Label(root, "GunName");
        shop->TotalCoins = Label(root, "ShopCoins");
        // One object per inventory type, pushed in order; the flow test looks for DirectBeam_Gun4
        // at index 3.
        for (int i = 0; i < kInventoryTypeCount; ++i) shop->AllGuns.push_back(Child(root, "Gun" + std::to_string(i)));
        runtime->EndWakeBatch();
        canvas = {ui, out, shop};
    }

    // The "GameData" analytics texts sent so far, in order.
    static std::vector<std::string> ProgressionEvents() {
        // Reads the kept log, so a test calls EventLog::ClearRecent first when it wants just its
        // own events. An entry without an event field reads as an empty string and is left out.
        std::vector<std::string> out;
        for (const auto& e : rw::services::EventLog::Find("Metrics", "CustomEvent"))
            if (e.fields.value("event", "") == "GameData") out.push_back(e.fields.value("data", ""));
        return out;
    }

    std::size_t ErrorsContaining(const std::string& fragment) const {
        std::size_t n = 0;
        for (const auto& r : log.Records())
            if (r.level == rw::LogLevel::Error && r.text.find(fragment) != std::string::npos) ++n;
        return n;
    }

    // Counters ready, a frame for paint activation.
    void ReadyAll() {
        // Includes the washables of levels not being played. It also sets CountA back to full, so
        // call it before washing, not after.
        for (Counted& w : washables) MakeReady(w);
        Step(2);
    }
    LevelBase* Current() const { return handler ? handler->CurrentLevel() : nullptr; }
};

} // namespace gameplaytest
