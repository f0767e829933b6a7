// The lit shader's look on the offscreen driver: vertex colours and baked occlusion,
// metre UVs, the shine mask and sky reflection, the sky pass, fog, wet surfaces and
// dirt as a layer with a soft edge; and meshes without the new attributes drawing
// exactly as with neutral ones.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ParticleRenderer.h"
#include "tests/sdl/GlTestSupport.h"

namespace {

using rwtest::GlTest;
using rwtest::Luma;

class LookTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        rw::RenderSettings::ResetEnvironment();
    }
    void TearDown() override {
        rw::RenderSettings::ResetEnvironment();
        GlTest::TearDown();
    }
    glm::vec4 Left(const rw::FrameCapture& s) { return s.Mean({kW / 4 - 10, kH / 2 - 10, 20, 20}); }
    glm::vec4 Right(const rw::FrameCapture& s) { return s.Mean({3 * kW / 4 - 10, kH / 2 - 10, 20, 20}); }
    glm::vec4 Centre(const rw::FrameCapture& s) { return s.Mean({kW / 2 - 10, kH / 2 - 10, 20, 20}); }

    // A texture black on its left half (u < 0.5), white on the right, alpha `alpha`.
    static std::shared_ptr<rw::Texture2D> Halves(uint8_t alpha = 255) {
        auto tex = std::make_shared<rw::Texture2D>("Halves", 64, 64, rw::Color32{255, 255, 255, alpha});
        tex->mipmaps = false;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 32; ++x) tex->SetPixel(x, y, {0, 0, 0, alpha});
        tex->Apply();
        return tex;
    }
    // A mask texture whose left half (u < 0.5) is `left` and right half `right`.
    static std::shared_ptr<rw::Texture2D> Split(rw::Color32 left, rw::Color32 right) {
        auto tex = std::make_shared<rw::Texture2D>("Split", 64, 64, right);
        tex->mipmaps = false;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 32; ++x) tex->SetPixel(x, y, left);
        tex->Apply();
        return tex;
    }
};

TEST_F(LookTest, OcclusionDarkensAmbientFullyAndDirectLightALittleAndColoursTint) {
    rw::RenderSettings::SetAmbientLight({1, 1, 1, 1});
    TopDownCamera();
    auto mesh = rw::ProceduralMesh::Plane(12, 12, 12);  // 1 m cells: the halves do not blend where sampled
    // Occluded (a = 0) on -X, open on +X; the open side tinted red.
    std::vector<glm::vec4> colors;
    for (const glm::vec3& v : mesh->vertices()) colors.push_back(v.x < 0 ? glm::vec4(1, 1, 1, 0) : glm::vec4(1, 0, 0, 1));
    mesh->SetColors(colors);
    MakeRenderer(mesh, Flat({1, 1, 1, 1}));
    rw::FrameCapture shot = Render();
    const glm::vec4 l = Left(shot), r = Right(shot);
    EXPECT_LT(Luma(l), 8);  // ambient only, fully occluded: black
    EXPECT_NEAR(r.r, 255, 3);
    EXPECT_LT(r.g, 4);

    // Direct light keeps most of its strength in the occlusion.
    rw::RenderSettings::SetAmbientLight({0, 0, 0, 1});
    MakeLight(rw::LightType::Directional, {}, {90, 0, 0}, 1.0f);  // straight down
    shot = Render();
    EXPECT_NEAR(Left(shot).g, 0.75f * 255, 6);
    EXPECT_NEAR(Right(shot).r, 255, 3);
}

TEST_F(LookTest, MeshesWithoutColoursOrUv2DrawExactlyAsWithNeutralOnes) {
    rw::RenderSettings::SetAmbientLight({0.3f, 0.3f, 0.35f, 1});
    MakeCamera({0, 3, -4}, {35, 0, 0}, {0.1f, 0.2f, 0.3f, 1});
    MakeLight(rw::LightType::Directional, {}, {50, 30, 0}, 1.0f);
    rw::Light* lamp = MakeLight(rw::LightType::Point, {1, 1, 0}, {}, 2.0f);
    lamp->range = 4.0f;
    auto material = Flat({0.9f, 0.8f, 0.7f, 1});
    material->SetFloat("_Glossiness", 0.6f);
    material->SetMainTexture(Halves());
    material->SetMainTextureScale({3, 2});
    material->SetTexture("_DecalMask", Split({255, 255, 255, 140}, {255, 255, 255, 0}));
    material->EnableKeyword("DECAL");
    auto plain = rw::ProceduralMesh::Box({1.5f, 1, 1.5f});
    rw::MeshRenderer* r = MakeRenderer(plain, material, {0, 0.5f, 0}, {0, 30, 0});
    rw::FrameCapture before = Render();

    auto neutral = rw::ProceduralMesh::Box({1.5f, 1, 1.5f});
    neutral->SetColors(std::vector<glm::vec4>(neutral->vertices().size(), glm::vec4(1)));
    neutral->SetUV2(neutral->uv());
    r->mesh = neutral;
    rw::FrameCapture after = Render();
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    int differing = 0;
    for (size_t i = 0; i < before.pixels.size(); ++i)
        if (before.pixels[i].r != after.pixels[i].r || before.pixels[i].g != after.pixels[i].g ||
            before.pixels[i].b != after.pixels[i].b)
            ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_GT(Luma(Centre(before)), 20);  // the box is in view
}

TEST_F(LookTest, Uv2ChoosesTheTexelsOfTheGrimePatternButNotOfTheBaseOrTheMasks) {
    rw::RenderSettings::SetAmbientLight({1, 1, 1, 1});
    TopDownCamera();
    auto mesh = rw::ProceduralMesh::Plane(12, 12, 1);
    auto material = Flat({1, 1, 1, 1});
    material->SetMainTexture(Halves());
    MakeRenderer(mesh, material);
    rw::FrameCapture first = Render();
    EXPECT_LT(Luma(Left(first)), 5);
    EXPECT_GT(Luma(Right(first)), 250);

    // Mirrored second UVs leave the base texture (a colour atlas in the mesh's own
    // unwrap) where it is...
    std::vector<glm::vec2> mirrored;
    for (const glm::vec2& t : mesh->uv()) mirrored.push_back({1.0f - t.x, t.y});
    mesh->SetUV2(mirrored);
    rw::FrameCapture second = Render();
    EXPECT_LT(Luma(Left(second)), 5);
    EXPECT_GT(Luma(Right(second)), 250);

    // ...and the dirt mask too (dirty on the left)...
    material->SetMainTexture(nullptr);
    material->SetTexture("_DecalMask", Split({255, 255, 255, 255}, {255, 255, 255, 0}));
    material->SetColor("_DecalColor", {0.4f, 0.2f, 0.1f, 1});
    material->EnableKeyword("DECAL");
    rw::FrameCapture dirty = Render();
    EXPECT_NEAR(Left(dirty).r, 102, 5);
    EXPECT_NEAR(Luma(Right(dirty)), 255, 3);

    // ...while the grime pattern follows them: dirty all over, its halves swap.
    material->SetTexture("_DecalMask", Split({255, 255, 255, 255}, {255, 255, 255, 255}));
    material->SetColor("_DecalColor", {1, 1, 1, 1});
    material->SetTexture("_DecalTex", Halves());
    rw::FrameCapture swapped = Render();
    std::vector<glm::vec2> same = mesh->uv();
    mesh->SetUV2(same);
    rw::FrameCapture straight = Render();
    EXPECT_LT(Luma(Left(straight)) + 30, Luma(Right(straight)));
    EXPECT_GT(Luma(Left(swapped)), Luma(Right(swapped)) + 30);
}

TEST_F(LookTest, SkyFillsAnEmptyViewWithItsGradientAndTheSunWhereTheLightComesFrom) {
    MakeCamera({0, 0, 0}, {-20, 0, 0}, {0, 0, 0, 1});  // looking a little up, along +Z
    rw::FrameCapture off = Render();
    EXPECT_FALSE(renderer->lastFrameDrewSky());
    EXPECT_LT(Luma(off.Mean({0, 0, kW, kH})), 1.0f);

    rw::RenderSettings::Sky sky;
    sky.enabled = true;
    sky.cloudCover = 0.0f;
    rw::RenderSettings::SetSky(sky);
    // Light travelling down and to the left: the sun stands up and to the right.
    MakeLight(rw::LightType::Directional, {}, {30, -150, 0}, 1.0f);
    rw::FrameCapture shot = Render();
    EXPECT_TRUE(renderer->lastFrameDrewSky());
    const glm::vec4 top = shot.Mean({0, kH - 20, kW / 4, 20}), bottom = shot.Mean({0, 0, kW / 4, 20});
    EXPECT_GT(top.b - top.r, bottom.b - bottom.r + 20);  // bluer towards the zenith
    EXPECT_GT(top.b, 150);
    // Below the horizon: the ground colour.
    MakeCamera({0, 0, 0}, {60, 0, 0}, {0, 0, 0, 1})->depth = 1;
    rw::FrameCapture down = Render();
    const glm::vec4 g = down.Mean({0, 0, kW, 20});
    EXPECT_NEAR(g.r, sky.ground.r * 255, 12);
    EXPECT_NEAR(g.g, sky.ground.g * 255, 12);
}

TEST_F(LookTest, TheSunIsBrightestTowardsTheLight) {
    rw::RenderSettings::Sky sky;
    sky.enabled = true;
    sky.cloudCover = 0.0f;
    sky.sunSize = 3.0f;
    rw::RenderSettings::SetSky(sky);
    MakeCamera({0, 0, 0}, {-10, 0, 0});
    // The light travels along +Z and down by 10 degrees: the sun is straight ahead.
    MakeLight(rw::LightType::Directional, {}, {10, 180, 0}, 1.0f);
    rw::FrameCapture shot = Render();
    const float atSun = Luma(Centre(shot));
    const float aside = Luma(shot.Mean({10, kH / 2 - 10, 20, 20}));
    EXPECT_GT(atSun, 240);
    EXPECT_GT(atSun, aside + 30);
}

TEST_F(LookTest, CloudsCoverAboutTheirShareOfTheSky) {
    rw::RenderSettings::Sky sky;
    sky.enabled = true;
    MakeCamera({0, 0, 0}, {-80, 0, 0});  // nearly the zenith
    auto whiteShare = [&](float cover) {
        sky.cloudCover = cover;
        rw::RenderSettings::SetSky(sky);
        rw::FrameCapture s = Render();
        int white = 0;
        for (const rw::Color32& c : s.pixels)
            if (c.r > 120) ++white;  // the clear zenith has red ~61
        return static_cast<float>(white) / static_cast<float>(s.pixels.size());
    };
    EXPECT_LT(whiteShare(0.0f), 0.01f);
    const float some = whiteShare(0.4f), most = whiteShare(0.9f);
    EXPECT_GT(some, 0.1f);
    EXPECT_LT(some, 0.7f);
    EXPECT_GT(most, some + 0.2f);
}

TEST_F(LookTest, FogTurnsFarThingsToItsColourAndLeavesNearOnes) {
    rw::RenderSettings::SetAmbientLight({1, 1, 1, 1});
    MakeCamera({0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1});
    MakeRenderer(rw::ProceduralMesh::Box({1, 1, 1}), Flat({0.1f, 0.1f, 0.1f, 1}), {-0.8f, 0, 4});
    MakeRenderer(rw::ProceduralMesh::Box({40, 40, 1}), Flat({0.1f, 0.1f, 0.1f, 1}), {20, 0, 120});
    rw::RenderSettings::SetFog({.enabled = true, .color = {0.2f, 0.8f, 0.4f}, .start = 10, .end = 110});
    // A far particle, alpha-blended, takes the fog colour too.
    rw::GameObject* go = rw::GameObject::Create("Spray");
    auto* pr = go->AddComponent<rw::ParticleRenderer>();
    pr->blend = rw::ParticleBlend::Alpha;
    pr->texture = std::make_shared<rw::Texture2D>("Solid", 2, 2);
    pr->particles.push_back({{-4, 8, 115}, {0, 0, 0}, 10.0f, {1, 0, 0, 1}});
    rw::FrameCapture shot = Render();
    const glm::vec4 near = shot.Mean({kW / 2 - 40, kH / 2 - 5, 10, 10});
    const glm::vec4 far = shot.Mean({kW / 2 + 30, kH / 2 - 5, 10, 10});
    const glm::vec4 particle = shot.Mean({kW / 2 - 7, kH / 2 + 9, 4, 4});
    EXPECT_NEAR(near.r, 20, 4);  // 0.1 x the ambient's 0.8 on a side face
    EXPECT_NEAR(near.g, 20, 4);
    EXPECT_NEAR(far.r, 51, 5);
    EXPECT_NEAR(far.g, 204, 5);
    EXPECT_NEAR(particle.g, 204, 8);
    EXPECT_LT(particle.r, 70);

    rw::RenderSettings::SetFog({});
    rw::FrameCapture clear = Render();
    EXPECT_NEAR(clear.Mean({kW / 2 + 30, kH / 2 - 5, 10, 10}).g, 20, 4);
    EXPECT_GT(clear.Mean({kW / 2 - 7, kH / 2 + 9, 4, 4}).r, 200);
}

TEST_F(LookTest, ReflectiveSurfacesShowTheSkyMaskedByTheTextureAlpha) {
    rw::RenderSettings::SetAmbientLight({0, 0, 0, 1});
    rw::RenderSettings::Sky sky;
    sky.enabled = true;
    sky.zenith = {0.1f, 0.9f, 0.2f};
    sky.cloudCover = 0.0f;
    rw::RenderSettings::SetSky(sky);
    TopDownCamera();  // reflected rays point at the zenith
    auto material = Flat({0.5f, 0.5f, 0.5f, 1});
    // The shine mask: alpha 0 on the left half, 255 on the right.
    material->SetMainTexture(Split({255, 255, 255, 0}, {255, 255, 255, 255}));
    MakeRenderer(rw::ProceduralMesh::Plane(12, 12, 1), material);
    EXPECT_LT(Luma(Right(Render())), 2);  // not reflective: unlit black

    material->SetFloat("_Reflectivity", 1.0f);
    rw::FrameCapture mirror = Render();
    // Off the centre the reflected rays lean towards the horizon a little.
    EXPECT_NEAR(Right(mirror).g, 0.9f * 255, 15);
    EXPECT_NEAR(Right(mirror).r, 0.1f * 255, 15);
    EXPECT_LT(Luma(Left(mirror)), 2);

    // Half reflective: head-on it reflects far less than half (Fresnel).
    material->SetFloat("_Reflectivity", 0.5f);
    const float half = Right(Render()).g;
    EXPECT_GT(half, 20);
    EXPECT_LT(half, 0.45f * 0.9f * 255);
}

TEST_F(LookTest, SpecularScalesTheHighlight) {
    rw::RenderSettings::SetAmbientLight({0, 0, 0, 1});
    MakeCamera({0, 5, 0}, {90, 0, 0});
    MakeLight(rw::LightType::Directional, {}, {90, 0, 0}, 1.0f);
    auto material = Flat({0, 0, 0, 1});
    material->SetFloat("_Glossiness", 0.8f);
    MakeRenderer(rw::ProceduralMesh::Plane(12, 12, 1), material);
    const float shiny = Luma(Centre(Render()));
    material->SetFloat("_Specular", 0.25f);
    const float dull = Luma(Centre(Render()));
    EXPECT_GT(shiny, 100);
    EXPECT_NEAR(dull, shiny * 0.25f, 6);
}

TEST_F(LookTest, WetPatchesReadDarker) {
    rw::RenderSettings::SetAmbientLight({1, 1, 1, 1});
    TopDownCamera();
    auto material = Flat({1, 1, 1, 1});
    MakeRenderer(rw::ProceduralMesh::Plane(12, 12, 1), material);
    material->SetTexture("_WetMask", Split({255, 0, 0, 255}, {0, 0, 0, 255}));
    rw::FrameCapture shot = Render();
    EXPECT_NEAR(Luma(Right(shot)), 255, 3);     // dry
    EXPECT_LT(Luma(Left(shot)), 0.82f * 255);   // just washed
    EXPECT_GT(Luma(Left(shot)), 0.6f * 255);
}

TEST_F(LookTest, DirtIsALayerWithASoftEdgeThickerLowDownAndAlwaysVisible) {
    rw::RenderSettings::SetAmbientLight({1, 1, 1, 1});
    auto mask = std::make_shared<rw::Texture2D>("Mask", 64, 64, rw::Color32{255, 255, 255, 0});
    mask->mipmaps = false;
    // Thirds along u: fully dirty, half dirty, clean.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) mask->SetPixel(x, y, {255, 255, 255, static_cast<uint8_t>(x < 21 ? 255 : x < 43 ? 100 : 0)});
    mask->Apply();
    auto material = Flat({1, 1, 1, 1});
    material->SetTexture("_DecalMask", mask);
    material->SetColor("_DecalColor", {0.2f, 0.1f, 0.05f, 1});
    material->EnableKeyword("DECAL");

    // A wall 4 m tall facing the camera: u runs along X, v up the wall.
    MakeCamera({0, 2, -6}, {0, 0, 0}, {0, 0, 0, 1});
    MakeRenderer(rw::ProceduralMesh::Plane(6, 4, 1), material, {0, 2, 0}, {-90, 0, 0});
    rw::FrameCapture shot = Render();
    auto at = [&](float fx, float fy) { return Luma(shot.Mean({static_cast<int>(fx * kW) - 4, static_cast<int>(fy * kH) - 4, 8, 8})); };
    // Plane(6 wide) at 6 m with a 60 degree view spans the screen's middle; sample
    // inside it: left third, middle third, right third, low and high.
    const float dirtyLow = at(0.3f, 0.25f), dirtyHigh = at(0.3f, 0.75f);
    const float partial = at(0.5f, 0.25f), clean = at(0.7f, 0.25f);
    EXPECT_NEAR(clean, 204, 3);                    // white under the ambient's 0.8 on a wall
    EXPECT_LT(dirtyLow, dirtyHigh - 10);           // thicker low down
    EXPECT_LT(dirtyHigh, 0.5f * clean);            // clearly visible even at the top
    EXPECT_GT(partial, dirtyLow + 15);             // a soft edge between dirt and clean
    EXPECT_LT(partial, clean - 15);
}

} // namespace
