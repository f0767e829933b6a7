// The in-game interface scene as content builds it: it loads cleanly with every
// UIManager widget set, its panels and offers start hidden, the pause button and
// resume drive the game clock and the pause panel, leaving buttons put the loading
// screen up first, the dev scenes' washer canvas keeps its widgets, the gun
// selector's states read apart, and the touch widgets give way to key hints on desktop.
#include <string>

#include <gtest/gtest.h>

#include "content/GameCanvas.h"
#include "content/Scenes.h"
#include "content/WasherGuns.h"
#include "content/look/GunSlotsLook.h"
#include "content/look/Style.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/GunSwitch_InGame.h"
#include "game/economy/GunsInventoryData.h"
#include "kits/fps/DesktopBindings.h"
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

// The gun selector's chosen slot glows (brighter, more saturated, accent frame) and
// is never drawn like a disabled one, though the switch locks its button; slots no
// owned gun fills show a lock.
TEST_F(GameCanvasTest, TheChosenGunSlotIsBrighterThanTheOthersAndNotLikeALockedOne) {
    using content::look::GunSlotsLook;
    using State = GunSlotsLook::SlotState;
    const glm::vec4 normal = GunSlotsLook::FaceColor(State::Normal), chosen = GunSlotsLook::FaceColor(State::Selected),
                    locked = GunSlotsLook::FaceColor(State::Locked);
    EXPECT_GT(content::look::Luma(chosen), content::look::Luma(normal));
    EXPECT_GT(content::look::Saturation(chosen), content::look::Saturation(normal));
    EXPECT_LT(content::look::Luma(locked), content::look::Luma(normal));
    EXPECT_LT(content::look::Saturation(locked), content::look::Saturation(chosen));
    EXPECT_GT(glm::length(chosen - locked), 0.3f);

    auto& inventory = GunsInventoryData::Instance();
    for (size_t i = 0; i < inventory.GunInventory.size(); ++i) inventory.GunInventory[i].Purchased = i < 3;
    inventory.GunIndex = 1;
    Load();
    Step(2);
    GunSwitch_InGame* gs = GunSwitch_InGame::Instance();
    ASSERT_NE(gs, nullptr);
    ASSERT_EQ(gs->PurchasedCheck, 3);
    auto faceOf = [&](int i) { return gs->Gundata[static_cast<size_t>(i)].GunButton->GetComponent<rw::Image>(); };
    auto frameShown = [&](int i) {
        rw::Transform* f = gs->Gundata[static_cast<size_t>(i)].GunButton->transform()->Find("Highlight");
        return f && f->gameObject()->activeSelf();
    };
    auto drawn = [&](int i) { return faceOf(i)->color * faceOf(i)->tint(); };
    for (int chosenGun : {1, 2}) {
        SCOPED_TRACE(chosenGun);
        if (chosenGun != 1) gs->Gundata[static_cast<size_t>(chosenGun)].GunButton->onClick.Invoke();
        Step(2);
        const int other = chosenGun == 1 ? 0 : 1;
        EXPECT_FALSE(gs->Gundata[static_cast<size_t>(chosenGun)].GunButton->interactable()) << "the switch locks it";
        EXPECT_GT(content::look::Luma(drawn(chosenGun)), content::look::Luma(drawn(other)) + 0.05f);
        EXPECT_GT(content::look::Saturation(drawn(chosenGun)), content::look::Saturation(drawn(other)));
        EXPECT_GE(drawn(chosenGun).a, 0.95f) << "not faded out";
        EXPECT_GT(glm::length(drawn(chosenGun) - locked), 0.3f);
        EXPECT_TRUE(frameShown(chosenGun));
        EXPECT_FALSE(frameShown(other));
    }
    // Two places stay empty: dim, with a lock.
    for (size_t k = 0; k < gs->GunbtnPosRotion.size(); ++k) {
        rw::Transform* lock = gs->GunbtnPosRotion[k]->Find("Lock");
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->gameObject()->activeSelf(), k >= 3) << "slot " << k;
    }
}

// Desktop input fades the touch widgets (still there for the bot's fingers) and shows
// the key hints; the first touch brings them back and presses what it lands on.
TEST_F(GameCanvasTest, TouchWidgetsGiveWayToKeyHintsOnDesktopAndComeBackAtATouch) {
    Load();
    auto* keys = ui->FastCanvas->GetComponent<rw::fps::DesktopBindings>();
    ASSERT_NE(keys, nullptr);
    GameObject* hints = GameObject::Find("KeyHints");
    ASSERT_NE(hints, nullptr);
    auto alpha = [](const rw::Behaviour* w) { return rw::CanvasGroup::Evaluate(w->gameObject()).alpha; };
    const rw::Behaviour* widgets[] = {ui->JoyStick.Get(), ui->SprayToggleBtn.Get(), ui->RotateNozzleBtn.Get(),
                                      ui->PreviewDirtBtn.Get()};
    EXPECT_EQ(keys->inputMode(), rw::fps::InputMode::Desktop) << "a desktop game starts on keys";
    for (const rw::Behaviour* w : widgets) EXPECT_EQ(alpha(w), 0.0f) << w->gameObject()->name();
    EXPECT_TRUE(hints->activeInHierarchy());
    const std::string line = hints->GetComponentInChildren<rw::Text>()->text;
    for (const std::string& hint : rw::fps::DesktopBindings::KeyHints()) EXPECT_NE(line.find(hint), std::string::npos);

    // A finger on the (unseen) rotate button: the widgets come back and it is pressed.
    rw::fps::TouchButton* rotate = ui->RotateNozzleBtn.Get();
    const glm::vec2 at = rotate->GetComponent<rw::RectTransform>()->pixelRect().center();
    rw::InputFeed::InjectTouch(9001, rw::TouchPhase::Began, at);
    Step(2);
    EXPECT_EQ(keys->inputMode(), rw::fps::InputMode::Touch);
    for (const rw::Behaviour* w : widgets) EXPECT_EQ(alpha(w), 1.0f) << w->gameObject()->name();
    EXPECT_FALSE(hints->activeInHierarchy());
    EXPECT_TRUE(rotate->Held()) << "the touch that brought them back pressed the button";
    rw::InputFeed::InjectTouch(9001, rw::TouchPhase::Ended, at);
    Step(2);

    rw::InputFeed::Key(rw::KeyCode::W, true);
    Step(2);
    EXPECT_EQ(keys->inputMode(), rw::fps::InputMode::Desktop);
    for (const rw::Behaviour* w : widgets) EXPECT_EQ(alpha(w), 0.0f) << w->gameObject()->name();
    EXPECT_TRUE(hints->activeInHierarchy());
    EXPECT_TRUE(ui->JoyStick->IsReachable()) << "faded, the keys still drive it";
    rw::InputFeed::Key(rw::KeyCode::W, false);
}
