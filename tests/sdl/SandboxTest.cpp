// The Sandbox scene rendered offscreen: it builds and draws without errors inside
// the triangle budget, shows its sky, fountain and dirty van, keys 1 and 2 take the
// dirt off and put the glow on, the held spray button draws a jet and leaves a clean
// mark on the wall, and the UI shows its filling bar, frame-time readout and the
// panel sliding in.
#include <cmath>
#include <vector>

#include "content/Sandbox.h"
#include "content/SandboxJet.h"
#include "content/Scenes.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "kits/fps/FirstPersonController.h"
#include "tests/sdl/GlTestSupport.h"

namespace {

using rwtest::GlTest;
using rwtest::Luma;

class SandboxTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        rw::QualitySettings::SetQualityLevel(2);
        content::RegisterScenes();
        rw::SceneManager::LoadScene("Sandbox");
        Step(30);
    }
    // The van's body around its middle, on screen.
    rw::PixelRect VanRegion() {
        rw::GameObject* van = rw::GameObject::Find("Dirty Van");
        EXPECT_NE(van, nullptr);
        glm::vec3 s = rw::Camera::main()->WorldToScreenPoint(van->transform()->TransformPoint({0, 1.0f, 0}));
        return {static_cast<int>(s.x) - 12, static_cast<int>(s.y) - 6, 24, 12};
    }
    void Press(rw::KeyCode key) {
        Key(key, true);
        Key(key, false);
    }
    void Key(rw::KeyCode key, bool down) {
        rw::InputFeed::BeginFrame();
        rw::InputFeed::Key(key, down);
        Step();
    }
    static rw::PixelRect ScreenRectOf(const char* name) {
        rw::GameObject* go = rw::GameObject::Find(name);
        EXPECT_NE(go, nullptr) << name;
        const rw::UIRect r = go->GetComponent<rw::RectTransform>()->pixelRect();
        return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width), static_cast<int>(r.height)};
    }
    void TearDown() override {
        rw::InputFeed::Reset();
        GlTest::TearDown();
    }
};

TEST_F(SandboxTest, DrawsWithinBudgetWithSkyFountainAndVan) {
    rw::FrameCapture shot = Render();
    EXPECT_EQ(log.Count(rw::LogLevel::Warning), 0u);
    const auto& stats = renderer->lastFrameStats();
    EXPECT_GT(stats.drawCalls, 10);
    EXPECT_LT(stats.triangles, 50000);  // the software-GL budget of a scene
    EXPECT_GT(stats.particles, 100);

    // Sky above the horizon right of the wall (clear of the UI); the ground below is
    // textured (not one flat colour) between the stick and the spray button.
    glm::vec4 sky = shot.Mean({230, kH - 46, 60, 10});
    EXPECT_GT(sky.b, 170.0f);
    EXPECT_GT(sky.b, sky.r + 25.0f);
    float lo = 255, hi = 0;
    for (int x = 90; x < 265; x += 4) {
        float l = Luma(shot.Mean({x, 5, 4, 4}));
        lo = std::min(lo, l);
        hi = std::max(hi, l);
    }
    EXPECT_GT(hi - lo, 30.0f) << "the checker should show along the bottom";
}

TEST_F(SandboxTest, KeyOneWashesTheDirtOffAndKeyTwoLightsTheVan) {
    const rw::PixelRect van = VanRegion();
    const glm::vec4 dirty = Render().Mean(van);
    Press(rw::KeyCode::Alpha1);
    const glm::vec4 clean = Render().Mean(van);
    EXPECT_GT(Luma(clean), Luma(dirty) + 15) << "white paint shows once the dirt is off";

    Press(rw::KeyCode::Alpha2);
    const glm::vec4 glowing = Render().Mean(van);
    EXPECT_GT(glowing.b, clean.b + 20);

    // The toggles changed the van's own material only.
    rw::GameObject* van3d = rw::GameObject::Find("Dirty Van");
    auto* r = van3d->GetComponent<rw::MeshRenderer>();
    EXPECT_TRUE(r->hasOwnMaterial());
    EXPECT_FALSE(r->sharedMaterial()->IsKeywordEnabled("DECAL"));
    EXPECT_TRUE(r->sharedMaterial()->IsKeywordEnabled("EMISSION"));
}

// Standing before the wall, the held spray button draws the jet and, once the
// water has landed, the spot it hit shows the clean paint through the grime.
TEST_F(SandboxTest, HeldSprayDrawsTheJetAndLeavesACleanMarkOnTheWall) {
    auto* player = rw::GameObject::Find("Player")->GetComponent<rw::fps::FirstPersonController>();
    auto* jet = rw::GameObject::Find("Water Jet")->GetComponent<content::SandboxJet>();
    rw::GameObject* wall = rw::GameObject::Find("Wall");
    ASSERT_TRUE(player && jet && wall);
    glm::vec3 sum(0.0f);
    int hits = 0;
    jet->particles()->onParticleCollision.AddListener([&](const rw::ParticleCollisionEvent& e) {
        if (e.collider && e.collider->gameObject() == wall) {
            sum += e.point;
            ++hits;
        }
    });
    player->transform()->SetPosition({-1.0f, 0.02f, 3.4f});
    player->SetLookAngles(0.0f, 4.0f);
    Step(2);
    const rw::FrameCapture before = Render();
    const int idleParticles = renderer->lastFrameStats().particles;

    Key(rw::KeyCode::Space, true);
    Step(50);
    Render();
    EXPECT_GT(renderer->lastFrameStats().particles, idleParticles + 200) << "the jet is drawn";
    Key(rw::KeyCode::Space, false);
    Step(70);
    const rw::FrameCapture after = Render();

    ASSERT_GT(hits, 200);
    const glm::vec3 s = rw::Camera::main()->WorldToScreenPoint(sum / static_cast<float>(hits));
    const rw::PixelRect spot{static_cast<int>(s.x) - 5, static_cast<int>(s.y) - 4, 10, 8};
    EXPECT_GT(Luma(after.Mean(spot)), Luma(before.Mean(spot)) + 40) << "light paint shows where it was washed";
    // Away from the spot (the wall's upper left corner) the grime stays.
    const glm::vec3 corner = rw::Camera::main()->WorldToScreenPoint(wall->transform()->TransformPoint({-3.8f, 1.2f, -0.2f}));
    const rw::PixelRect far{static_cast<int>(corner.x) - 4, static_cast<int>(corner.y) - 4, 8, 8};
    EXPECT_NEAR(Luma(after.Mean(far)), Luma(before.Mean(far)), 3.0f);
}

// The pump bar fills over time, the frame time is printed in yellow at the top
// right, and Tab slides the dark panel into view on the right.
TEST_F(SandboxTest, UiShowsTheFillingBarTheFrameTimeAndTheSlidingPanel) {
    const rw::PixelRect bar = ScreenRectOf("Pump Bar");
    const rw::FrameCapture low = Render();  // 0.5 s in: the bar is about 15 % full
    Step(90);                                 // 2 s in: full
    const rw::FrameCapture full = Render();
    EXPECT_GT(full.Mean(bar).b, low.Mean(bar).b + 60);

    int yellow = 0;
    for (int y = kH - 16; y < kH; ++y)
        for (int x = kW - 80; x < kW; ++x) {
            const rw::Color32 c = full.At(x, y);
            yellow += c.r > 200 && c.g > 200 && c.b < 190;
        }
    EXPECT_GT(yellow, 8) << "the frame-time readout";

    const rw::PixelRect panelOpen = ScreenRectOf("Panel");
    Press(rw::KeyCode::Tab);
    Step(30);
    const rw::PixelRect panel = ScreenRectOf("Panel");
    ASSERT_LE(panel.x + panel.width, kW);
    const rw::PixelRect inside{panel.x + 4, panel.y + panel.height / 2 - 8, 20, 16};
    const rw::FrameCapture open = Render();
    EXPECT_LT(Luma(open.Mean(inside)), 60.0f) << "the dark panel covers the scene";
    EXPECT_GT(Luma(full.Mean(inside)), Luma(open.Mean(inside)) + 40);
    EXPECT_GE(panelOpen.x, kW) << "it started off screen";
}

} // namespace
