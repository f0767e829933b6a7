// The Sandbox played headless, through the same input a player gives: it loads clean
// and hums, its dirt button (a pointer click through the event system) toggles the
// van's dirt with a click sound and never captures the pointer, a click in the view
// captures it and Escape lets go, W walks the player until the wall stops it, the
// held spray button lands jet drops on a crate and washes its mask where they land,
// and Tab and the panel's buttons slide the panel in and out (its slider sets the
// fountain's hum volume).
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "content/SandboxHud.h"
#include "content/SandboxJet.h"
#include "content/SandboxToggles.h"
#include "content/Scenes.h"
#include "content/Sounds.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/QualitySettings.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "kits/fps/FirstPersonController.h"
#include "kits/paint/PaintableTexture.h"
#include "kits/paint/SphereBrush.h"
#include "support/Headless.h"

namespace {

using rw::GameObject;
namespace InputFeed = rw::InputFeed;
using rw::KeyCode;

// Each test starts from a freshly loaded Sandbox that has already run three frames, with the
// pointer free. Tests never touch components to cause an action: they feed key and mouse events
// through Frame and its helpers, then read the scene's state back. The exception is
// StandAndLookAt, which places the player directly.
class SandboxTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Set before the scene loads, because the tests work in pixels of a 1280 x 720 screen.
        rw::Screen::SetResolution(1280, 720, false);
        InputFeed::Reset();
        rw::Input::SetPointerCaptured(false);
        InputFeed::BeginFrame();
        // Parks the pointer outside the screen, so no widget lies under it until a test moves it.
        InputFeed::MouseMove({-50, -50}, {0, 0});
        content::RegisterScenes();
        rw::SceneManager::LoadScene("Sandbox");
        Frames(3);
        player = Find("Player")->GetComponent<rw::fps::FirstPersonController>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use player
        // without checking it again.
        ASSERT_NE(player, nullptr);
    }
    // Input and pointer capture are reached through global functions, not held in the fixture, so
    // a key left down here would carry over into the next test.
    void TearDown() override {
        InputFeed::Reset();
        rw::Input::SetPointerCaptured(false);
        HeadlessTest::TearDown();
    }

    // EXPECT rather than ASSERT, since ASSERT only compiles in functions returning void; the name
    // is logged to show which lookup failed.
    static GameObject* Find(const char* name) {
        GameObject* go = GameObject::Find(name);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
    // Frames with this frame's input fed first (keys stay down until let go).
    void Frame(const std::function<void()>& feed = {}) {
        // The order matters: open the input frame, put events into it, then step the engine so
        // that it sees them.
        InputFeed::BeginFrame();
        // Calling an empty std::function throws, and Frames passes none.
        if (feed) feed();
        Step();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Key(KeyCode key, bool down) {
        Frame([&] { InputFeed::Key(key, down); });
    }
    // Takes two frames, so the engine sees the key down in one and up in the next.
    void Tap(KeyCode key) {
        Key(key, true);
        Key(key, false);
    }
    // A left click (press and release) at a pixel.
    void Click(glm::vec2 at) {
        // The move and the press share a frame, so the press lands at the new position; the
        // release needs a frame of its own.
        Frame([&] {
            InputFeed::MouseMove(at, {0, 0});
            InputFeed::MouseButtonEvent(rw::MouseButton::Left, true);
        });
        Frame([&] { InputFeed::MouseButtonEvent(rw::MouseButton::Left, false); });
    }
    // The rectangle is read at the moment of the call, so ask for a widget on the sliding panel
    // only once the panel has settled.
    static glm::vec2 CentreOf(const char* name) {
        return Find(name)->GetComponent<rw::RectTransform>()->pixelRect().center();
    }
    // Stands the player at `feet` looking at `target` (the camera's line of sight).
    void StandAndLookAt(glm::vec3 feet, glm::vec3 target) {
        player->transform()->SetPosition(feet);
        const glm::vec3 eye = feet + glm::vec3(0.0f, player->eyeHeight, 0.0f);
        // The target must differ from the eye, or there is no direction to normalize.
        const glm::vec3 d = glm::normalize(target - eye);
        // Yaw is measured from +z towards +x, and positive pitch looks down. A direction of (1, 0,
        // 0) gives yaw 90, pitch 0; one with y = -0.5 gives asin = -30 degrees, so pitch +30.
        player->SetLookAngles(glm::degrees(std::atan2(d.x, d.z)), -glm::degrees(std::asin(d.y)));
        Frame();
    }

    rw::fps::FirstPersonController* player = nullptr;
};

TEST_F(SandboxTest, LoadsWithoutWarningsAndThePlayersCameraSeesItAndTheFountainHums) {
    Frames(60);
    for (const auto& r : log.Records()) EXPECT_LT(r.level, rw::LogLevel::Warning) << r.text;
    ASSERT_TRUE(player->playerCamera);
    EXPECT_EQ(rw::Camera::main(), player->playerCamera.Get());
    EXPECT_EQ(player->playerCamera->transform()->parent(), player->transform());
    EXPECT_TRUE(player->characterController()->isGrounded());

    auto* hum = Find("Fountain")->GetComponent<rw::AudioSource>();
    ASSERT_NE(hum, nullptr);
    // Compares the shared clip itself, which works because Sounds::Get hands out the same clip for
    // a name each time.
    EXPECT_EQ(hum->clip, content::Sounds::Get("MachineHum"));
    EXPECT_TRUE(hum->loop);
    EXPECT_TRUE(hum->isPlaying());
    EXPECT_GT(hum->time(), 0.5f) << "it has been playing for a second";
}

TEST_F(SandboxTest, DirtButtonTogglesTheDirtWithAClickAndTheViewCapturesThePointerUntilEscape) {
    auto* toggles = Find("Dirty Van")->GetComponent<content::SandboxToggles>();
    auto* sfx = Find("Sandbox UI")->GetComponent<rw::AudioSource>();
    auto* hud = Find("Sandbox UI")->GetComponent<content::SandboxHud>();
    ASSERT_TRUE(toggles && sfx && hud);
    ASSERT_TRUE(toggles->IsOn("DECAL"));
    // Silence before the click is what makes the later isPlaying check mean something.
    EXPECT_FALSE(sfx->isPlaying());
    EXPECT_NE(hud->ControlsText().find("Van: dirty"), std::string::npos);

    const glm::vec2 button = CentreOf("DirtBtn");
    Click(button);
    EXPECT_FALSE(toggles->IsOn("DECAL")) << "the button washed the dirt off";
    EXPECT_TRUE(sfx->isPlaying()) << "the click sounds";
    EXPECT_FALSE(rw::Input::pointerCaptured()) << "a press on a widget does not capture";
    // One more frame, so the check does not depend on whether the HUD writes its text before or
    // after the click is handled.
    Frame();
    EXPECT_NE(hud->ControlsText().find("Van: clean"), std::string::npos);

    // A click in the open view captures; while captured the mouse no longer reaches
    // the widgets; Escape lets go and the button works again.
    Click({700, 400});
    EXPECT_TRUE(rw::Input::pointerCaptured());
    // The same pixel that toggled the dirt before. Had the click reached the button, DECAL would
    // be back on.
    Click(button);
    EXPECT_FALSE(toggles->IsOn("DECAL"));
    Tap(KeyCode::Escape);
    EXPECT_FALSE(rw::Input::pointerCaptured());
    Click(button);
    EXPECT_TRUE(toggles->IsOn("DECAL"));
}

TEST_F(SandboxTest, HoldingWWalksThePlayerForwardUntilTheWallStopsIt) {
    GameObject* wall = Find("Wall");
    // The face towards the player, who comes from smaller z: the wall's centre less 0.15.
    const float wallFace = wall->transform()->position().z - 0.15f;
    StandAndLookAt({0.0f, 0.02f, 3.6f}, {0.0f, 1.62f, 10.0f});
    const glm::vec3 start = player->transform()->position();

    Key(KeyCode::W, true);
    // Thirty frames are the half second of the message below, so 1.2 asks for an average of at
    // least 2.4 units a second.
    Frames(30);
    const glm::vec3 half = player->transform()->position();
    EXPECT_GT(half.z - start.z, 1.2f) << "walks about walkSpeed x 0.5 s forward";
    EXPECT_NEAR(half.x, start.x, 0.05f);
    Frames(90);
    const glm::vec3 end = player->transform()->position();
    // W is still down here, so the last check catches a player who creeps or jitters against the
    // wall.
    Frames(10);
    Key(KeyCode::W, false);

    const float radius = player->characterController()->radius();
    // The capsule's centre stops one radius short of the face. With a face at 6.0 and a radius of
    // 0.3, end.z must lie between 5.55 and 5.72.
    EXPECT_LT(end.z, wallFace - radius + 0.02f) << "not through the wall";
    EXPECT_GT(end.z, wallFace - radius - 0.15f) << "stopped right at it";
    EXPECT_NEAR(player->transform()->position().z, end.z, 0.01f) << "held against the wall";
}

TEST_F(SandboxTest, HoldingSprayLandsJetDropsOnACrateAndWashesItsMaskOnlyWhereTheyLand) {
    GameObject* crate = Find("Crate Red");
    auto* dirt = crate->GetComponent<rw::paint::PaintableTexture>();
    auto* jetObject = Find("Water Jet");
    auto* jet = jetObject->GetComponent<content::SandboxJet>();
    // Read from the scene, so the distance check below follows a change of brush size.
    const float brush = jetObject->GetComponent<rw::paint::SphereBrush>()->radius;
    ASSERT_TRUE(dirt && jet && jet->particles());
    ASSERT_TRUE(dirt->activated());

    std::vector<glm::vec3> onCrate;
    int onPlayer = 0;
    // The listener holds onCrate and onPlayer by reference, so the particles must not be stepped
    // once this test body has ended.
    jet->particles()->onParticleCollision.AddListener([&](const rw::ParticleCollisionEvent& e) {
        if (!e.collider) return;
        if (e.collider->gameObject() == crate) onCrate.push_back(e.point);
        if (e.collider->gameObject() == player->gameObject()) ++onPlayer;
    });

    StandAndLookAt({-3.6f, 0.02f, -1.4f}, crate->transform()->position());
    // A copy taken before spraying; a reference could show the washed pixels and hide the change.
    const std::vector<rw::Color32> before = dirt->Current()->texture()->Pixels();
    Frames(10);
    EXPECT_EQ(jet->particles()->particleCount(), 0) << "nothing sprays before the button";

    Key(KeyCode::Space, true);
    Frames(40);
    EXPECT_TRUE(jet->spraying());
    EXPECT_GT(jet->particles()->particleCount(), 50);
    Key(KeyCode::Space, false);
    // Drops already in the air still land after the release. Waiting them out completes onCrate
    // before the texels are compared with it.
    Frames(70);
    EXPECT_FALSE(jet->spraying());
    EXPECT_EQ(jet->particles()->particleCount(), 0) << "the drops in the air land or die";

    ASSERT_GT(onCrate.size(), 100u);
    EXPECT_EQ(onPlayer, 0) << "the jet passes through its own player";
    EXPECT_GT(jet->paintHit()->hitsPainted(), 100u);

    // Texels lost dirt, and only within the brush of some drop that landed.
    const std::vector<rw::Color32>& after = dirt->Current()->texture()->Pixels();
    const rw::paint::SurfaceMap& map = dirt->surfaceMap();
    const glm::mat4 toWorld = crate->transform()->localToWorldMatrix();
    // Two texel steps plus 0.01 of tolerance on the brush radius: a step of 0.01 allows 0.03.
    const float slack = map.step() * 2.0f + 0.01f;
    size_t changed = 0, far = 0;
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x) {
            // Pixels are stored row by row: at width 256, x = 5, y = 2 is index 517.
            const size_t i = static_cast<size_t>(y) * map.width() + x;
            if (after[i].r == before[i].r) continue;
            ++changed;
            EXPECT_LT(after[i].r, before[i].r) << "washing only takes dirt away";
            // The map gives positions in the crate's own space, while the hits are world points,
            // so the texel is moved to world space first.
            const glm::vec3 p = glm::vec3(toWorld * glm::vec4(map.Position(x, y), 1.0f));
            bool near = false;
            for (const glm::vec3& h : onCrate)
                if (glm::distance(p, h) < brush + slack) {
                    near = true;
                    break;
                }
            far += !near;
        }
    }
    // Without a minimum, a jet that washed nothing would pass the check on far.
    EXPECT_GT(changed, 200u);
    EXPECT_EQ(far, 0u) << "texels changed away from every hit";
}

TEST_F(SandboxTest, TabAndThePanelButtonsSlideThePanelInAndOutAndItsSliderSetsTheHum) {
    GameObject* panel = Find("Panel");
    auto* rt = panel->GetComponent<rw::RectTransform>();
    auto* group = panel->GetComponent<rw::CanvasGroup>();
    auto* hud = Find("Sandbox UI")->GetComponent<content::SandboxHud>();
    const float screenW = static_cast<float>(rw::Screen::width());
    // Fully in, on the right half: at 1280 wide the right edge is at most 1280 and the left edge
    // beyond 640. A panel still sliding in fails on its right edge.
    auto onScreen = [&] { return rt->pixelRect().max().x <= screenW && rt->pixelRect().min().x > screenW * 0.5f; };
    const glm::vec2 out = rt->anchoredPosition;
    EXPECT_GE(rt->pixelRect().min().x, screenW) << "off the right edge at the start";
    EXPECT_FALSE(hud->panelOpen());

    Tap(KeyCode::Tab);
    // Few enough frames to catch the slide under way; panelOpen is already true then, so it tells
    // the state asked for, not arrival.
    Frames(4);
    EXPECT_TRUE(hud->panelOpen());
    const float midway = rt->anchoredPosition.x;
    EXPECT_LT(midway, out.x);
    EXPECT_FALSE(onScreen()) << "it slides, not jumps";
    Frames(30);
    EXPECT_TRUE(onScreen());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);

    Tap(KeyCode::Tab);
    Frames(30);
    EXPECT_FALSE(hud->panelOpen());
    // Compared exactly, so the slide has to finish on its starting position and not merely come
    // near it.
    EXPECT_EQ(rt->anchoredPosition, out);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);

    // The panel button opens it; a press near the right end of its slider turns the
    // fountain's hum up; its own close button shuts it.
    Click(CentreOf("PanelBtn"));
    Frames(30);
    // Fatal, because the pixel positions taken next are useful only with the panel in place.
    ASSERT_TRUE(onScreen());
    auto* hum = Find("Fountain")->GetComponent<rw::AudioSource>();
    const float quiet = hum->volume;
    const rw::UIRect slider = Find("Hum Slider")->GetComponent<rw::RectTransform>()->pixelRect();
    // A slider starting at x = 900 and 200 wide is pressed at 1080, nine tenths along, hence a
    // volume near 0.9.
    Click({slider.x + slider.width * 0.9f, slider.center().y});
    EXPECT_NEAR(hum->volume, 0.9f, 0.05f);
    // Rules out a hum that was already at 0.9 before the press.
    EXPECT_GT(hum->volume, quiet);
    Click(CentreOf("CloseBtn"));
    Frames(30);
    EXPECT_EQ(rt->anchoredPosition, out);
}

} // namespace
