// The Sandbox scene rendered offscreen: it builds and draws without errors inside
// the triangle budget, shows its sky, fountain and dirty van, and keys 1 and 2 take
// the dirt off and put the glow on.
#include "content/Sandbox.h"
#include "content/Scenes.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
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
        rw::InputFeed::BeginFrame();
        rw::InputFeed::Key(key, true);
        Step();
        rw::InputFeed::BeginFrame();
        rw::InputFeed::Key(key, false);
    }
};

TEST_F(SandboxTest, DrawsWithinBudgetWithSkyFountainAndVan) {
    rw::FrameCapture shot = Render();
    EXPECT_EQ(log.Count(rw::LogLevel::Warning), 0u);
    const auto& stats = renderer->lastFrameStats();
    EXPECT_GT(stats.drawCalls, 10);
    EXPECT_LT(stats.triangles, 50000);  // the software-GL budget of a scene
    EXPECT_GT(stats.particles, 100);

    // Sky along the top; the ground below is textured (not one flat colour).
    glm::vec4 sky = shot.Mean({0, kH - 10, kW, 10});
    EXPECT_NEAR(sky.r, 0.55f * 255, 3);
    EXPECT_NEAR(sky.b, 0.92f * 255, 3);
    float lo = 255, hi = 0;
    for (int x = 0; x < kW; x += 4) {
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

} // namespace
