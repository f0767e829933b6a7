// The autoplay bot plays the wash yard as a player: it presses the controls through
// touches the event system dispatches (so a switched-off raycaster or a covering panel
// stops it as it stops a finger), and when its way of washing gains nothing it
// changes its approach, down to switching guns with the gun switch's buttons.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Autoplay.h"
#include "content/Scenes.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/QualitySettings.h"
#include "engine/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/GunSwitch_InGame.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/SpraySwitching.h"
#include "game/washing/WM_Spray.h"
#include "kits/fps/TouchButton.h"
#include "kits/paint/SphereBrush.h"
#include "support/Headless.h"

namespace {

namespace InputFeed = rw::InputFeed;

class AutoplayTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        rw::Screen::SetResolution(1280, 720, false);
        InputFeed::Reset();
        rw::Input::SetPointerCaptured(false);
        InputFeed::MouseMove({-50, -50}, {0, 0});  // the mouse off every widget
        content::RegisterScenes();
        rw::SceneManager::LoadScene("WashYard");
        // The level turns the water on once its dirt is counted.
        for (int i = 0; i < 600 && !WaterOn(); ++i) Step();
        ASSERT_TRUE(WaterOn()) << "the level starts the water";
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        InputFeed::Reset();
    }

    static WM_Spray* Gun() { return SpraySwitching::Instance() ? SpraySwitching::Instance()->SelectedGun() : nullptr; }
    static bool WaterOn() { return Gun() && Gun()->isSpraying; }
    static UIManager* Ui() { return UIManager::Instance(); }
    static int HeldGun() { return GunSwitch_InGame::Instance() ? GunSwitch_InGame::Instance()->selectedGun : -1; }

    // Frames of play; the bot ticks after each, as in the app.
    void Play(app::Autoplay& bot, int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
            if (bot.Tick()) return;
        }
    }

    app::AutoplayOptions Quiet() {
        app::AutoplayOptions o;
        o.print = [this](const std::string& line) { printed.push_back(line); };
        return o;
    }

    std::vector<std::string> printed;
};

// A canvas above the controls with a panel over `rect` (pixels), taking presses.
rw::GameObject* CoverWithPanel(rw::UIRect rect) {
    rw::GameObject* root = rw::GameObject::Create("Covering");
    auto* canvas = root->AddComponent<rw::Canvas>();
    canvas->uiScaleMode = rw::Canvas::ScaleMode::ConstantPixelSize;
    canvas->sortOrder = 100;
    root->AddComponent<rw::GraphicRaycaster>();
    rw::GameObject* face = rw::GameObject::Create("Panel", root->transform());
    auto* rt = face->AddComponent<rw::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
    rt->anchoredPosition = {rect.x, rect.y};
    rt->sizeDelta = {rect.width, rect.height};
    face->AddComponent<rw::Image>()->color = {0.1f, 0.1f, 0.1f, 1.0f};
    return root;
}

rw::UIRect Around(const rw::Behaviour* widget, float margin) {
    const rw::UIRect r = widget->GetComponent<rw::RectTransform>()->pixelRect();
    return {r.x - margin, r.y - margin, r.width + 2.0f * margin, r.height + 2.0f * margin};
}

// What keeps a finger off the spray button: put in place (true) or taken away.
enum class Obstacle { RaycasterOff, CoveringPanel };

class AutoplayObstacleTest : public AutoplayTest, public ::testing::WithParamInterface<Obstacle> {
protected:
    void Put(bool on) {
        if (GetParam() == Obstacle::RaycasterOff) {
            Ui()->GetComponent<rw::GraphicRaycaster>()->SetEnabled(!on);
            return;
        }
        if (!panel) panel = CoverWithPanel(Around(Ui()->SprayToggleBtn.Get(), 4.0f));
        panel->SetActive(on);
    }
    rw::GameObject* panel = nullptr;
};

TEST_P(AutoplayObstacleTest, PressesTheSprayButtonOnlyWhereAFingerCould) {
    Gun()->StopSprayingForced();
    ASSERT_FALSE(WaterOn());
    Put(true);
    app::Autoplay bot(Quiet());
    Play(bot, 120);  // two seconds: several taps
    EXPECT_FALSE(WaterOn()) << "the bot cannot start the water";

    Put(false);
    Play(bot, 120);
    EXPECT_TRUE(WaterOn()) << "with the way clear the bot's tap starts it";
}

INSTANTIATE_TEST_SUITE_P(Obstacles, AutoplayObstacleTest, ::testing::Values(Obstacle::RaycasterOff, Obstacle::CoveringPanel),
                         [](const auto& info) { return info.param == Obstacle::RaycasterOff ? "RaycasterOff" : "CoveringPanel"; });

void WashNothingWithTheHeldGun() {
    for (auto* brush : SpraySwitching::Instance()->SelectedGun()->gameObject()->GetComponentsInChildren<rw::paint::SphereBrush>())
        brush->SetEnabled(false);
}

TEST_F(AutoplayTest, AStallChangesTheGunThroughTheGunSwitch) {
    // The gun held at the start throws water that washes nothing.
    ASSERT_EQ(HeldGun(), 0);
    WashNothingWithTheHeldGun();

    app::AutoplayOptions options = Quiet();
    options.stallSeconds = 3.0f;
    app::Autoplay bot(options);
    const float start = bot.overallPercent();
    int frames = 0;
    for (; frames < 60 * 30 && HeldGun() == 0; ++frames) Play(bot, 1);
    ASSERT_NE(HeldGun(), 0) << "after stalls the bot switched guns";
    bool said = false;
    for (const std::string& line : printed) said = said || line.find("trying gun") != std::string::npos;
    EXPECT_TRUE(said) << "it says so";

    Play(bot, 60 * 10);
    EXPECT_GT(bot.overallPercent(), start + 2.0f) << "the other gun washes";
}

TEST_F(AutoplayTest, AGunSwitchAFingerCannotReachKeepsTheGun) {
    WashNothingWithTheHeldGun();
    // The whole gun switch behind a panel.
    auto* gunSwitch = GunSwitch_InGame::Instance()->GetComponent<rw::RectTransform>();
    ASSERT_NE(gunSwitch, nullptr);
    CoverWithPanel(Around(GunSwitch_InGame::Instance(), 10.0f));

    app::AutoplayOptions options = Quiet();
    options.stallSeconds = 3.0f;
    app::Autoplay bot(options);
    Play(bot, 60 * 20);
    EXPECT_EQ(HeldGun(), 0) << "the press lands on the panel";
    bool tried = false;
    for (const std::string& line : printed) tried = tried || line.find("trying gun") != std::string::npos;
    EXPECT_TRUE(tried) << "though the bot tried";
}

} // namespace
