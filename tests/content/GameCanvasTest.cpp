// The in-game interface scene as content builds it: it loads cleanly with every
// UIManager widget set, its panels and offers start hidden, the pause button and
// resume drive the game clock and the pause panel, leaving buttons put the loading
// screen up first, and the dev scenes' washer canvas keeps its widgets.
#include <string>

#include <gtest/gtest.h>

#include "content/GameCanvas.h"
#include "content/Scenes.h"
#include "content/WasherGuns.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "game/economy/InGameShop.h"
#include "game/gameplay/UIManager.h"
#include "support/Headless.h"

using rw::GameObject;

namespace {

class GameCanvasTest : public rwtest::HeadlessTest {
protected:
    void Load() {
        content::RegisterScenes();
        rw::SceneManager::LoadScene("GameCanvas");
        Step(3);
        ui = UIManager::Instance();
        ASSERT_NE(ui, nullptr);
        root = rw::GameObject::Find("GameCanvas");
        ASSERT_NE(root, nullptr);
    }
    // Any object under the canvas root by path (inactive ones too).
    GameObject* At(const std::string& path) const {
        rw::Transform* t = root->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    void Click(const std::string& path) {
        GameObject* go = At(path);
        ASSERT_NE(go, nullptr) << path;
        auto* button = go->GetComponent<rw::Button>();
        ASSERT_NE(button, nullptr) << path;
        button->onClick.Invoke();
    }
    void ExpectNoErrors() const {
        for (const auto& r : log.Records()) EXPECT_LT(r.level, rw::LogLevel::Error) << r.text;
    }

    UIManager* ui = nullptr;
    GameObject* root = nullptr;
};

TEST_F(GameCanvasTest, LoadsCleanlyWithEveryWidgetOfTheManagerSet) {
    Load();
    ExpectNoErrors();
    EXPECT_EQ(rw::SceneManager::GetBuildIndexByName("GameCanvas"), 2);
    // GameCamera is the only field UIManager fills itself (the gameplay player).
    const bool set[] = {
        bool(ui->FastCanvas), bool(ui->JoyStick), bool(ui->TouchField), bool(ui->InGameAd),
        bool(ui->RotateNozzleBtn), bool(ui->PreviewDirtBtn), bool(ui->SprayToggleBtn), bool(ui->PauseButton),
        bool(ui->ControlsRaycasting), bool(ui->LevelCompletePanel), bool(ui->RequiredGunPanel),
        bool(ui->WarningButton), bool(ui->paint3D_Output), bool(ui->BannerUI), bool(ui->GameCoinsTxt),
        bool(ui->TravelTicketsTxt), bool(ui->TotalCoins), bool(ui->TotalTickets), bool(ui->MidGameCoinsTxt),
        bool(ui->MidTravelTicketsTxt), bool(ui->OnLevelCompleteCoinsTxt), bool(ui->OnLevelCompleteTicketsTxt),
        bool(ui->CleaningPointsTxt), bool(ui->OnLevelCompleteXpsTxt), bool(ui->SkipLevel_VideoAd),
        bool(ui->SkipLevel_Btn), bool(ui->ControlsPanel), bool(ui->SprayON), bool(ui->SprayOFF),
    };
    for (size_t i = 0; i < std::size(set); ++i) EXPECT_TRUE(set[i]) << "UIManager field #" << i;

    // The controls' canvas is a root canvas of its own, under the panels, so its
    // raycaster (ControlsRaycasting) is what decides the controls' presses.
    EXPECT_TRUE(ui->FastCanvas->isRootCanvas());
    EXPECT_EQ(ui->ControlsRaycasting->gameObject(), ui->FastCanvas->gameObject());
    EXPECT_EQ(ui->FastCanvas->gameObject()->name(), "FastCanvas");
    EXPECT_LT(ui->FastCanvas->sortOrder, root->GetComponent<rw::Canvas>()->sortOrder);
    EXPECT_TRUE(ui->ControlsPanel->transform()->IsChildOf(ui->FastCanvas->transform()));

    InGameShop* shop = InGameShop::Instance();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->AllGuns.size(), 5u);
    EXPECT_TRUE(shop->ShopPanel && shop->GunName && shop->GunPriceText && shop->TotalCoins);
    auto* out = ui->paint3D_Output.Get();
    EXPECT_TRUE(out->total_PercentImg && out->total_CircleImg && out->total_PercentTxt && out->ObjectsStatsPanel &&
                out->fillingImg && out->percentageText && out->objectName);
    EXPECT_TRUE(out->m_UseImage && out->m_UseText);
    EXPECT_EQ(out->total_CircleImg->type, rw::Image::Type::Filled);
}

TEST_F(GameCanvasTest, PanelsAndOffersStartHiddenAndPlayWidgetsShow) {
    Load();
    for (const char* path : {"Panels/PausePanel", "Panels/LevelCompletePanel", "Panels/RequiredGunPanel",
                             "Panels/RequiredGunPanel/ShopPanel", "Hud/SkipLevel_VideoAd", "Hud/SkipLevel_Btn",
                             "Panels/InGameAd/AdPanel", "LoadingLayer/LoadingScreen", "Hud/ObjectsStatsPanel"}) {
        GameObject* go = At(path);
        ASSERT_NE(go, nullptr) << path;
        EXPECT_FALSE(go->activeSelf()) << path;
    }
    for (const char* path : {"Panels/PausePanel/Card/ResumeBtn", "Panels/PausePanel/Card/RestartBtn",
                             "Panels/PausePanel/Card/MainMenuBtn", "Panels/LevelCompletePanel/Card/NextBtn",
                             "Panels/LevelCompletePanel/Card/MainMenuBtn", "Panels/LevelCompletePanel/Card/DoubleRewardBtn",
                             "Panels/RequiredGunPanel/BuyGunBtn", "Panels/RequiredGunPanel/TryGunBtn",
                             "Panels/RequiredGunPanel/SelectGunBtn"})
        EXPECT_NE(At(path), nullptr) << path;
    for (const char* name : {"PauseButton", "WashingStats", "Crosshair", "TouchField", "JoyStick", "SprayToggleBtn",
                             "RotateNozzleBtn", "PreviewDirtBtn"})
        EXPECT_NE(GameObject::Find(name), nullptr) << name << " is on screen in play";
}

TEST_F(GameCanvasTest, PauseAndResumeDriveTheClockAndThePanel) {
    Load();
    GameObject* panel = At("Panels/PausePanel");
    Click("Hud/PauseButton");
    EXPECT_FLOAT_EQ(rw::Time::timeScale(), 0.0f);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(ui->FastCanvas->enabled());
    Step(2);
    Click("Panels/PausePanel/Card/ResumeBtn");
    EXPECT_FLOAT_EQ(rw::Time::timeScale(), 1.0f);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(ui->FastCanvas->enabled());
}

TEST_F(GameCanvasTest, LeavingButtonsPutTheLoadingScreenUpBeforeTheSceneChanges) {
    Load();
    GameObject* loading = At("LoadingLayer/LoadingScreen");
    Click("Hud/PauseButton");
    // The screen goes up before the manager is called (in play the load it asks for
    // is carried out at the frame's end, after the frame showing the screen is drawn).
    // Held as in play: a build in progress defers the load it asks for, as a frame
    // does (a load outside both would destroy the button inside its own click).
    runtime->BeginWakeBatch();
    Click("Panels/PausePanel/Card/MainMenuBtn");
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_FLOAT_EQ(rw::Time::timeScale(), 1.0f);
    runtime->EndWakeBatch();
}

TEST_F(GameCanvasTest, TheDevScenesWasherCanvasKeepsItsWidgets) {
    runtime->BeginWakeBatch();
    GameObject* cam = GameObject::Create("PlayerCamera");
    cam->AddComponent<rw::Camera>();
    content::WasherRig rig = content::BuildWasherGuns(cam->transform());
    runtime->EndWakeBatch();
    Step();
    ASSERT_NE(rig.canvas, nullptr);
    EXPECT_EQ(rig.canvas->name(), "WasherCanvas");
    for (const char* path : {"ControlsPanel/TouchField", "ControlsPanel/JoyStick", "ControlsPanel/SprayToggleBtn/SprayON",
                             "ControlsPanel/SprayToggleBtn/SprayOFF", "ControlsPanel/RotateNozzleBtn",
                             "ControlsPanel/PreviewDirtBtn", "GunSwitch/CircleSelection", "GunSwitch/RectangleSelection"})
        EXPECT_NE(rig.canvas->transform()->Find(path), nullptr) << path;
    EXPECT_TRUE(rig.ui->JoyStick && rig.ui->TouchField && rig.ui->SprayToggleBtn && rig.ui->RotateNozzleBtn &&
                rig.ui->PreviewDirtBtn && rig.ui->SprayON && rig.ui->SprayOFF && rig.ui->ControlsPanel);
    EXPECT_TRUE(rig.bindings && rig.gunSwitch && rig.nozzleUi);
    EXPECT_EQ(rig.bindings->gameObject(), rig.canvas);
    EXPECT_TRUE(rig.ui->SprayOFF->activeSelf());
    EXPECT_FALSE(rig.ui->SprayON->activeSelf());
}

} // namespace
