// Rendered frames on the offscreen driver, judged by pixel statistics with
// tolerances: the sky, lit versus unlit faces, pixel versus vertex lights, the dirt
// layer, emission, the sun's shadows, particles, render resolution and quality, filled
// images, texture sub-region uploads (mip levels included) and the format and
// warm-up reports.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ParticleRenderer.h"
#include "engine/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/sdl/GlTestSupport.h"

namespace {

using rwtest::GlTest;
using rwtest::Luma;

// Mean reports channels on the 0..255 scale, so a background of 0.2, 0.4, 0.8 must read 51, 102,
// 204. The first frame is taken before any camera exists and has to come out black rather than
// keep older content.
TEST_F(GlTest, SkyShowsTheCameraBackgroundAndNoCameraShowsBlack) {
    rw::FrameCapture empty = Render();
    EXPECT_LT(Luma(empty.Mean({0, 0, kW, kH})), 1.0f);

    MakeCamera({0, 0, 0}, {0, 0, 0}, {0.2f, 0.4f, 0.8f, 1.0f});
    rw::FrameCapture shot = Render();
    ASSERT_EQ(shot.width, kW);
    // Row 0 is the bottom of the capture, so this rectangle is the upper half of the view.
    glm::vec4 sky = shot.Mean({0, kH / 2, kW, kH / 2});
    EXPECT_NEAR(sky.r, 51, 2);
    EXPECT_NEAR(sky.g, 102, 2);
    EXPECT_NEAR(sky.b, 204, 2);
    EXPECT_EQ(sky.a, 255);
}

TEST_F(GlTest, FaceTurnedToTheSunIsBrighterThanTheFaceAwayFromIt) {
    // At 60 degrees of view and 180 rows, one metre at distance d covers about 156 / d pixels. The
    // turned box reaches 1.06 m to each side at 4 m, about 41 pixels, so the patches at 10 to 30
    // pixels from the centre each stay on one face, clear of the middle edge and of the outline.
    MakeCamera({0, 0, 0}, {0, 0, 0});
    // Turned 45 degrees: the left half on screen faces -X, the right half +X.
    MakeRenderer(rw::ProceduralMesh::Box({1.5f, 1.5f, 1.5f}), Flat({0.8f, 0.8f, 0.8f, 1}), {0, 0, 4}, {0, 45, 0});
    MakeLight(rw::LightType::Directional, {}, {0, 90, 0}, 1.0f);  // travels along +X
    rw::FrameCapture shot = Render();
    const float lit = Luma(shot.Mean({kW / 2 - 30, kH / 2 - 10, 20, 20}));
    const float unlit = Luma(shot.Mean({kW / 2 + 10, kH / 2 - 10, 20, 20}));
    // lit: 0.8 * (0.2 ambient + 0.71) * 255 ~ 185; unlit: ambient only ~ 41.
    EXPECT_NEAR(lit, 185, 12);
    EXPECT_NEAR(unlit, 41, 8);
    EXPECT_LT(Luma(shot.Mean({0, 0, 20, 20})), 1.0f);  // the corner is the black sky
}

// One row of the light mode table: the lamp's mode, the quality level, and whether the middle of
// the quad is expected to be lit.
struct LightModeCase {
    rw::LightRenderMode mode;
    int quality;
    bool bright;
};

// Builds names such as ForcePixelAtQuality1. The enum value indexes the array, so the strings must
// keep the order of the enum. GoogleTest needs the names to be unique within the suite and made of
// letters, digits and underscores.
std::string LightModeName(const ::testing::TestParamInfo<LightModeCase>& info) {
    static const char* const names[] = {"Auto", "ForcePixel", "ForceVertex"};
    return names[static_cast<int>(info.param.mode)] + std::string("AtQuality") + std::to_string(info.param.quality);
}

class PointLightModeTest : public GlTest, public ::testing::WithParamInterface<LightModeCase> {};

TEST_P(PointLightModeTest, PixelLightsShowASpotThatVertexLightingOfALargeQuadMisses) {
    // One big quad: its corners lie beyond the light's range, so per-vertex lighting
    // finds nothing to interpolate, while per-pixel lighting shows the spot.
    rw::QualitySettings::SetQualityLevel(GetParam().quality);
    // Without ambient light, whatever brightness the frame has comes from the lamp alone.
    rw::RenderSettings::SetAmbientLight({0, 0, 0, 1});
    TopDownCamera();
    MakeRenderer(rw::ProceduralMesh::Plane(12, 12, 1), Flat({1, 1, 1, 1}));
    // The lamp hangs 0.5 m above the middle of a quad whose corners are about 8.5 m away, against
    // a range of 2 m. The corner of the screen shows ground some 5.9 m out, so it must stay black
    // in each mode.
    rw::Light* lamp = MakeLight(rw::LightType::Point, {0, 0.5f, 0}, {}, 1.0f);
    lamp->range = 2.0f;
    lamp->renderMode = GetParam().mode;
    rw::FrameCapture shot = Render();
    const float centre = Luma(shot.Mean({kW / 2 - 5, kH / 2 - 5, 10, 10}));
    const float edge = Luma(shot.Mean({0, 0, 10, 10}));
    EXPECT_LT(edge, 2.0f);
    if (GetParam().bright)
        EXPECT_GT(centre, 150.0f);
    else
        EXPECT_LT(centre, 2.0f);
}

// Auto is the mode that depends on quality: per pixel at level 1, per vertex at level 0.
// ForcePixel has to show the spot at both levels.
INSTANTIATE_TEST_SUITE_P(Modes, PointLightModeTest,
                         ::testing::Values(LightModeCase{rw::LightRenderMode::ForcePixel, 1, true},
                                           LightModeCase{rw::LightRenderMode::ForceVertex, 1, false},
                                           LightModeCase{rw::LightRenderMode::Auto, 1, true},
                                           LightModeCase{rw::LightRenderMode::Auto, 0, false},
                                           LightModeCase{rw::LightRenderMode::ForcePixel, 0, true}),
                         LightModeName);

class SurfaceTest : public GlTest {
protected:
    // A white plane filling the view under white ambient light only, so a pixel shows
    // the surface colour itself; the dirt mask is dirty on the left half (-X).
    void SetUp() override {
        // The base must run first: it creates the runtime and sets the ambient light to 0.2, which
        // would overwrite the white set below if the order were swapped.
        GlTest::SetUp();
        rw::RenderSettings::SetAmbientLight({1, 1, 1, 1});
        TopDownCamera();
        material = Flat({1, 1, 1, 1});
        // Mask alpha is the amount of dirt, here 0 for clean and 255 for dirty. Mipmaps are off so
        // that no smaller level blends the two halves together. The DECAL keyword stays off here,
        // and a test that wants the dirt enables it.
        auto mask = std::make_shared<rw::Texture2D>("Mask", 64, 64, rw::Color32{255, 255, 255, 0});
        mask->mipmaps = false;
        // Columns 0 to 31 are u below 0.5, which lies on the -X side of the plane and on the left
        // of the screen.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 32; ++x) mask->SetPixel(x, y, {255, 255, 255, 255});
        mask->Apply();
        material->SetTexture("_DecalMask", mask);
        material->SetColor("_DecalColor", {0.4f, 0.2f, 0.1f, 1.0f});
        plane = MakeRenderer(rw::ProceduralMesh::Plane(12, 12, 1), material);
    }
    // Both patches keep well away from the seam. Column 80 is 80 pixels left of the centre, about
    // 2.6 m at 31 pixels per metre, which is u = (6 - 2.6) / 12, about 0.29.
    glm::vec4 Left(const rw::FrameCapture& s) { return s.Mean({kW / 4 - 10, kH / 2 - 10, 20, 20}); }
    glm::vec4 Right(const rw::FrameCapture& s) { return s.Mean({3 * kW / 4 - 10, kH / 2 - 10, 20, 20}); }

    // Shared with the plane, so a change made through this pointer shows in the next rendered
    // frame until a test calls material() on the renderer.
    std::shared_ptr<rw::Material> material;
    rw::MeshRenderer* plane = nullptr;
};

TEST_F(SurfaceTest, DirtShowsWhereTheMaskIsDirtyAndOnlyWithTheDecalKeyword) {
    // The mask and the dirt colour are already set, yet the surface must stay white until the
    // keyword is enabled.
    rw::FrameCapture clean = Render();
    EXPECT_NEAR(Luma(Left(clean)), 255, 3);
    EXPECT_NEAR(Luma(Right(clean)), 255, 3);

    material->EnableKeyword("DECAL");
    rw::FrameCapture dirty = Render();
    glm::vec4 l = Left(dirty), r = Right(dirty);
    // The dirt colour replaces the white surface: 0.4, 0.2 and 0.1 times 255 give 102, 51 and
    // about 25.
    EXPECT_NEAR(l.r, 102, 4);
    EXPECT_NEAR(l.g, 51, 4);
    EXPECT_NEAR(l.b, 25, 4);
    EXPECT_NEAR(Luma(r), 255, 3);  // clean where the mask is clear

    // The dirt texture multiplies the dirt colour; a washed mask removes the dirt.
    auto grime = std::make_shared<rw::Texture2D>("Grime", 4, 4, rw::Color32{128, 128, 128, 255});
    // The grey texel is 128 / 255, about half, so the red of 102 drops to 51.
    material->SetTexture("_DecalTex", grime);
    EXPECT_NEAR(Left(Render()).r, 51, 4);
    auto mask = material->GetTexture("_DecalMask");
    // Clearing alpha alone washes the mask. The pixels are written in bulk here rather than
    // through SetPixel, so the changed area, the whole 64 x 64 mask, is declared by MarkDirty
    // before Apply.
    for (auto& c : mask->MutablePixels()) c.a = 0;
    mask->MarkDirty({0, 0, 64, 64});
    mask->Apply();
    EXPECT_NEAR(Luma(Left(Render())), 255, 3);
}

TEST_F(SurfaceTest, EmissionAndDirtGlowAddLight) {
    // White under 0.3 ambient reads 0.3 * 255, about 77, which leaves room below 255 for the added
    // light to be measured. Full white ambient would clip it.
    rw::RenderSettings::SetAmbientLight({0.3f, 0.3f, 0.3f, 1});
    material->SetColor("_EmissionColor", {0.4f, 0.4f, 0.4f, 1});
    // The emission colour is set but its keyword is not, so this frame must still show ambient
    // light alone.
    const float plain = Luma(Right(Render()));
    EXPECT_NEAR(plain, 77, 4);
    material->EnableKeyword("EMISSION");
    EXPECT_NEAR(Luma(Right(Render())), plain + 102, 5);

    // The dirt's glow lights the dirty half only, with or without the dirt itself.
    material->DisableKeyword("EMISSION");
    // DECAL is never enabled in this test, so the dirty half keeps its white base and the mask
    // only decides where the glow goes. Green rises there by 0.5 * 255, about 128.
    material->SetColor("_DecalEmissionColor", {0, 0.5f, 0, 1});
    material->EnableKeyword("DECAL_EMISSION");
    rw::FrameCapture glow = Render();
    EXPECT_NEAR(Left(glow).g, 77 + 128, 5);
    EXPECT_NEAR(Right(glow).g, 77, 4);
}

TEST_F(SurfaceTest, MainTextureOffsetShiftsTheTextureAndOwnMaterialCopiesStayApart) {
    // A texture black on its left half, white on the right, shifted by half a repeat.
    auto tex = std::make_shared<rw::Texture2D>("Halves", 64, 64, rw::Color32{255, 255, 255, 255});
    tex->mipmaps = false;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x) tex->SetPixel(x, y, {0, 0, 0, 255});
    tex->Apply();
    material->SetMainTexture(tex);
    rw::FrameCapture before = Render();
    EXPECT_LT(Luma(Left(before)), 5);
    EXPECT_GT(Luma(Right(before)), 250);
    // material() gives this renderer a copy of its own, so the offset does not reach the shared
    // material. The left patch moves from u of about 0.29 to 0.79, which is white. The right one
    // goes from 0.71 to 1.21 and wraps round to 0.21, which is black.
    plane->material()->SetMainTextureOffset({0.5f, 0});
    rw::FrameCapture after = Render();
    EXPECT_GT(Luma(Left(after)), 250);
    EXPECT_LT(Luma(Right(after)), 5);
    EXPECT_EQ(material->mainTextureOffset(), glm::vec2(0));  // the shared one is untouched
}

TEST_F(GlTest, ParticlesDrawAsBillboardsOrStreaksWithTheirBlending) {
    MakeCamera({0, 0, 0}, {0, 0, 0}, {0, 0, 0.5f, 1});
    rw::GameObject* go = rw::GameObject::Create("Spray");
    auto* pr = go->AddComponent<rw::ParticleRenderer>();
    pr->blend = rw::ParticleBlend::Additive;
    // The values are position, velocity, size and colour. At 5 m a metre is about 31 pixels, so
    // the 0.6 m particle spans at most 19.
    pr->particles.push_back({{0, 0, 5}, {0, 0, 0}, 0.6f, {1, 0, 0, 1}});
    rw::FrameCapture dot = Render();
    glm::vec4 c = dot.Mean({kW / 2 - 2, kH / 2 - 2, 4, 4});
    EXPECT_GT(c.r, 200);
    EXPECT_NEAR(c.b, 128, 3);  // added onto the blue sky
    EXPECT_EQ(renderer->lastFrameStats().particles, 1);

    // Counts the pixels along the middle row or column that are clearly red. The sky has no red,
    // so only the particle is counted.
    auto extent = [](const rw::FrameCapture& s, bool horizontal) {
        int n = 0;
        for (int i = 0; i < (horizontal ? kW : kH); ++i) {
            rw::Color32 p = horizontal ? s.At(i, kH / 2) : s.At(kW / 2, i);
            if (p.r > 40) ++n;
        }
        return n;
    };
    const int dotWidth = extent(dot, true), dotHeight = extent(dot, false);
    EXPECT_NEAR(dotWidth, dotHeight, 3);

    // Moving along +X at 10 m/s with lengthScale 0.2 adds 2 m of tail on screen. A
    // solid texture makes the quad's extent measurable.
    pr->texture = std::make_shared<rw::Texture2D>("Solid", 2, 2);
    pr->mode = rw::ParticleRenderMode::Stretched;
    pr->lengthScale = 0.2f;
    // The tail of 10 * 0.2 = 2 m is about 62 pixels long, more than three times the widest dot of
    // 19 pixels.
    pr->particles[0].velocity = {10, 0, 0};
    rw::FrameCapture streak = Render();
    EXPECT_GT(extent(streak, true), dotWidth * 3);
    // Half the view height at 5 m is 5 * tan(30 degrees), about 2.89 m, and it maps to kH / 2 = 90
    // pixels, so 0.6 m is about 18.7 pixels.
    EXPECT_NEAR(extent(streak, false), 0.6f / (5 * std::tan(0.5236f)) * kH / 2, 2);  // as wide as the size
    // The head sits at the particle: nothing to the right of it beyond half a size.
    EXPECT_EQ(streak.At(kW / 2 + 12, kH / 2).r, 0);

    // Alpha blending: half-transparent red over blue mixes them.
    pr->mode = rw::ParticleRenderMode::Billboard;
    pr->blend = rw::ParticleBlend::Alpha;
    // The solid texture is still set, so the colour's alpha alone decides the mix: red 0.5 * 255
    // is about 128, and the sky's blue of 128 falls to 64.
    pr->particles[0].color = {1, 0, 0, 0.5f};
    glm::vec4 m = Render().Mean({kW / 2 - 2, kH / 2 - 2, 4, 4});
    EXPECT_NEAR(m.r, 128, 4);
    EXPECT_NEAR(m.b, 64, 4);

    go->SetActive(false);  // an inactive renderer draws nothing
    EXPECT_NEAR(Render().Mean({kW / 2 - 2, kH / 2 - 2, 4, 4}).r, 0, 1);
}

TEST_F(GlTest, RenderResolutionSizesTheFrameAndQualityZeroHalvesTheScene) {
    // The background fills the frame, so the sizes can be checked without any geometry.
    MakeCamera({0, 0, 0}, {0, 0, 0}, {0.2f, 0.4f, 0.8f, 1.0f});
    rw::Screen::SetResolution(kW / 2, kH / 2, false);
    rw::FrameCapture half = Render();
    EXPECT_EQ(half.width, kW / 2);
    EXPECT_EQ(half.height, kH / 2);
    EXPECT_EQ(renderer->outputWidth(), kW / 2);
    EXPECT_NEAR(half.Mean({0, 0, kW / 2, kH / 2}).b, 204, 2);

    // Back to the full resolution first, so that the halved scene below can only come from the
    // quality level.
    rw::Screen::SetResolution(kW, kH, false);
    rw::QualitySettings::SetQualityLevel(0);
    rw::FrameCapture low = Render();
    EXPECT_EQ(low.width, kW);  // the frame keeps its size ...
    EXPECT_EQ(renderer->sceneWidth(), kW / 2);  // ... the 3D scene inside it is half as wide
    EXPECT_EQ(renderer->sceneHeight(), kH / 2);
    EXPECT_EQ(renderer->msaaSamples(), 1);

    rw::QualitySettings::SetQualityLevel(3);
    Render();
    EXPECT_EQ(renderer->sceneWidth(), kW);
    EXPECT_GT(renderer->msaaSamples(), 1);
}

// One shadow case. Quality, the light's setting and the two renderer flags are the inputs, and
// shadowed is the expected result on the ground behind the box.
struct ShadowCase {
    const char* name;
    int quality;
    rw::LightShadows shadows;
    bool groundReceives, boxCasts, shadowed;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of ShadowCase.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const ShadowCase& c, std::ostream* os) { *os << c.name; }

class SunShadowTest : public GlTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(SunShadowTest, ABoxAboveTheGroundShadowsItWhereQualityLightAndRendererAllowIt) {
    const ShadowCase& c = GetParam();
    rw::QualitySettings::SetQualityLevel(c.quality);
    TopDownCamera();
    rw::MeshRenderer* ground = MakeRenderer(rw::ProceduralMesh::Plane(12, 12, 1), Flat({0.8f, 0.8f, 0.8f, 1}));
    ground->receiveShadows = c.groundReceives;
    // The box's top is 2.7 m below the camera, so it hides only about 17 pixels to each side of
    // the centre. Both ground patches, 31 to 41 pixels away, stay visible.
    rw::MeshRenderer* box =
        MakeRenderer(rw::ProceduralMesh::Box({0.6f, 0.6f, 0.6f}), Flat({0.8f, 0.8f, 0.8f, 1}), {0, 2, 0});
    box->castShadows = c.boxCasts;
    // Down at 60 degrees towards +Z: the box's shadow falls about 1.15 m up the screen.
    rw::Light* sun = MakeLight(rw::LightType::Directional, {}, {60, 0, 0}, 1.0f);
    sun->shadows = c.shadows;
    rw::FrameCapture shot = Render();
    // The box centre is 2 m up, so its shadow lands 2 / tan(60 degrees), about 1.15 m, away: 36
    // pixels at 31 per metre. The shadow covers roughly 21 to 51 pixels from the centre, so the 10
    // pixel patch fits inside it.
    const int offset = 36;  // 1.15 m on the ground in pixels
    const float behind = Luma(shot.Mean({kW / 2 - 5, kH / 2 + offset - 5, 10, 10}));
    // The mirrored patch on the other side is in the sun in each case, so it serves as the
    // reference for the cases without a shadow.
    const float before = Luma(shot.Mean({kW / 2 - 5, kH / 2 - offset - 5, 10, 10}));
    // In the sun: 0.8 * (0.2 ambient + sin 60) * 255 ~ 217; in shadow ambient only ~ 41.
    EXPECT_NEAR(before, 217, 12);
    if (c.shadowed)
        EXPECT_NEAR(behind, 41, 10);
    else
        EXPECT_NEAR(behind, before, 3);
    // The map depends on the quality level and the light alone. It is still expected when the
    // ground does not receive or the box does not cast.
    EXPECT_EQ(renderer->shadowMapSize() > 0, c.quality >= 2 && c.shadows != rw::LightShadows::None);
    EXPECT_EQ(renderer->lastFrameStats().triangles, 2 + 12) << "shadow draws count apart";
}

// The first three rows allow the shadow. Each of the other four takes away a single condition: the
// quality level, the light's shadows, the receiver or the caster.
INSTANTIATE_TEST_SUITE_P(
    Shadows, SunShadowTest,
    ::testing::Values(ShadowCase{"High", 2, rw::LightShadows::Soft, true, true, true},
                      ShadowCase{"UltraHard", 3, rw::LightShadows::Hard, true, true, true},
                      ShadowCase{"UltraSoft", 3, rw::LightShadows::Soft, true, true, true},
                      ShadowCase{"MediumHasNone", 1, rw::LightShadows::Soft, true, true, false},
                      ShadowCase{"LightCastsNone", 3, rw::LightShadows::None, true, true, false},
                      ShadowCase{"GroundReceivesNone", 2, rw::LightShadows::Soft, false, true, false},
                      ShadowCase{"BoxCastsNone", 2, rw::LightShadows::Soft, true, false, false}),
    [](const ::testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.name); });

TEST_F(GlTest, MultisamplingSmoothsEdges) {
    // A white box edge on black: with MSAA the edge has in-between shades.
    MakeCamera({0, 0, 0}, {0, 0, 0});
    rw::RenderSettings::SetAmbientLight({1, 1, 1, 1});
    // The 17 degree roll makes the edges cross the pixel grid at a slant. Edges along rows and
    // columns could fall between pixels and show no in-between shades even with multisampling.
    MakeRenderer(rw::ProceduralMesh::Box({1, 1, 1}), Flat({1, 1, 1, 1}), {0, 0, 4}, {0, 0, 17});
    // Counts pixels that are neither background nor box. The front face reads about 204 under
    // white ambient light, as walls get 0.8 of it, so it stays just above the upper limit of 200.
    auto midTones = [](const rw::FrameCapture& s) {
        int n = 0;
        for (const auto& p : s.pixels)
            if (p.r > 30 && p.r < 200) ++n;
        return n;
    };
    rw::QualitySettings::SetQualityLevel(1);
    const int hard = midTones(Render());
    rw::QualitySettings::SetQualityLevel(2);
    const int smooth = midTones(Render());
    EXPECT_GT(smooth, hard + 40);
}

// Draws a 64 x 64 texture through an overlay producer onto a 64 x 64 pixel square, so a texel maps
// to exactly one pixel and texture changes can be counted in the frame.
class OverlayTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        tex = std::make_shared<rw::Texture2D>("Target", 64, 64, rw::Color32{0, 128, 0, 255});
        tex->mipmaps = false;
        // The callback captures this and hands out a raw texture pointer, so the fixture must
        // outlive the registration and keep the texture alive while frames are drawn.
        producer = rw::Overlay2D::AddProducer(0, [this](rw::DrawList2D& dl) {
            dl.AddQuad({10, 20}, {74, 84}, {0, 0}, {1, 1}, {1, 1, 1, 1}, tex.get());
        });
    }
    void TearDown() override {
        // Must happen while the fixture still exists, since a later frame would otherwise call
        // into a destroyed object.
        rw::Overlay2D::RemoveProducer(producer);
        GlTest::TearDown();
    }
    std::shared_ptr<rw::Texture2D> tex;
    int producer = 0;
};

TEST_F(OverlayTest, SubRegionUpdateUploadsAndChangesOnlyThatRegion) {
    // This frame also puts the whole texture on the GPU. Without it the next upload would be the
    // full 4096 texels instead of the region's 48.
    rw::FrameCapture before = Render();
    EXPECT_EQ(before.At(10 + 5, 20 + 5), (rw::Color32{0, 128, 0, 255}));
    EXPECT_EQ(before.At(5, 5), (rw::Color32{0, 0, 0, 255}));

    const rw::PixelRect region{16, 24, 8, 6};
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x) tex->SetPixel(x, y, {255, 0, 0, 255});
    tex->Apply();
    rw::FrameCapture after = Render();
    EXPECT_EQ(renderer->lastFrameStats().texelsUploaded, 48u);  // only the region went up

    int changed = 0, changedOutside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (before.At(x, y) == after.At(x, y)) continue;
            ++changed;
            const int tx = x - 10, ty = y - 20;  // texel under this pixel (1:1)
            const bool inside = tx >= region.x && tx < region.x + region.width && ty >= region.y &&
                                ty < region.y + region.height;
            if (!inside) ++changedOutside;
        }
    // With 48 changes in all, the size of the 8 x 6 region, and none outside it, the whole region
    // must have changed.
    EXPECT_EQ(changed, 48);
    EXPECT_EQ(changedOutside, 0);
    EXPECT_EQ(after.At(10 + 17, 20 + 25), (rw::Color32{255, 0, 0, 255}));
}

TEST_F(GlTest, FilledImagesCoverTheirFillOfTheRectInTheFrame) {
    rw::GameObject* canvasGo = rw::GameObject::Create("Canvas");
    // With the reference resolution equal to the frame size, the layout below can be read directly
    // in pixels.
    canvasGo->AddComponent<rw::Canvas>()->referenceResolution = {kW, kH};  // a unit is a pixel
    rw::GameObject* go = rw::GameObject::Create("Bar", canvasGo->transform());
    auto* img = go->AddComponent<rw::Image>();
    auto* rt = go->GetComponent<rw::RectTransform>();
    if (!rt) rt = go->AddComponent<rw::RectTransform>();
    // Anchors and pivot at zero put the lower left corner at (40, 40), so the image covers columns
    // 40 to 199 and rows 40 to 139.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {40, 40};
    rt->sizeDelta = {160, 100};
    img->type = rw::Image::Type::Filled;

    using M = rw::Image::FillMethod;
    // The sample rectangles stay about 2 pixels inside the expected borders so that edge pixels
    // cannot upset them. A horizontal fill of 0.25 covers 40 of 160 columns, 40 to 79: the full
    // part samples 42 to 77 and the empty part starts at 82. The radial rows start at the bottom
    // and run clockwise, so 0.25 fills the lower left quarter and 0.75 leaves only the lower right
    // one clear.
    struct Case {
        M method;
        int origin;
        float amount;
        rw::PixelRect full, empty;  // parts of the rect that must be all filled / all clear
    } cases[] = {
        {M::Horizontal, 0, 0.25f, {42, 42, 36, 96}, {82, 42, 116, 96}},
        {M::Horizontal, 1, 0.25f, {162, 42, 36, 96}, {42, 42, 116, 96}},
        {M::Vertical, 1, 0.5f, {42, 92, 156, 46}, {42, 42, 156, 46}},
        {M::Radial360, static_cast<int>(rw::Image::Origin360::Bottom), 0.25f, {42, 42, 76, 46}, {122, 42, 76, 96}},
        {M::Radial360, static_cast<int>(rw::Image::Origin360::Bottom), 0.75f, {42, 42, 76, 96}, {124, 42, 74, 46}},
    };
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        rw::FrameCapture shot = Render();
        // Counts over the exact rectangle of 16000 pixels, so the tolerance of 0.02 allows 320 of
        // them to differ.
        int lit = 0;
        for (int y = 40; y < 140; ++y)
            for (int x = 40; x < 200; ++x) lit += shot.At(x, y).r > 127;
        EXPECT_NEAR(lit / (160.0f * 100.0f), c.amount, 0.02f) << "method " << static_cast<int>(c.method);
        EXPECT_GT(shot.Mean(c.full).r, 254.0f) << "method " << static_cast<int>(c.method);
        EXPECT_LT(shot.Mean(c.empty).r, 1.0f) << "method " << static_cast<int>(c.method);
    }
}

TEST_F(GlTest, RegionUpdatesKeepMipLevelsEqualToAFullRebuild) {
    // Two textures with the same final pixels: one uploaded whole, one updated by regions.
    auto fill = [](rw::Texture2D& t, int seed) {
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
                t.SetPixel(x, y, {static_cast<uint8_t>((x * 7 + y * 3 + seed) & 255), static_cast<uint8_t>((x * y) & 255),
                                  static_cast<uint8_t>(seed), 255});
    };
    rw::Texture2D painted("Painted", 100, 60), reference("Reference", 100, 60);
    fill(painted, 0);
    painted.Apply();
    // The first call uploads the whole image, so the later calls have an existing texture to
    // update by region.
    renderer->EnsureTexture(painted);
    // The regions cover the awkward cases for halving: odd offsets and sizes, a single texel, the
    // far corner, and a strip over the full height.
    const rw::PixelRect regions[] = {{3, 5, 17, 9}, {50, 30, 1, 1}, {98, 58, 2, 2}, {0, 0, 33, 60}};
    for (const rw::PixelRect& r : regions) {
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                painted.SetPixel(x, y, {static_cast<uint8_t>(x + y), 200, static_cast<uint8_t>(r.width), 255});
        // Each region is applied and uploaded on its own, so the changes cannot merge into one
        // large update and the mip levels must be right after a chain of small ones.
        painted.Apply();
        renderer->EnsureTexture(painted);
    }
    // The reference has not been uploaded yet, so its first EnsureTexture call builds all its
    // levels from the final pixels.
    reference.MutablePixels() = painted.Pixels();
    const GLuint a = renderer->EnsureTexture(painted), b = renderer->EnsureTexture(reference);
    int w = 100, h = 60;
    // The sizes run 100 x 60, 50 x 30, 25 x 15, 12 x 7, 6 x 3, 3 x 1, 1 x 1. Since max keeps both
    // sides at 1 or more, the loop ends through the break at 1 x 1 and not through its condition.
    for (int level = 0; w >= 1 && h >= 1; ++level) {
        std::vector<rw::Color32> pa(static_cast<size_t>(w) * h), pb(pa.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, a);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pa.data());
        glBindTexture(GL_TEXTURE_2D, b);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pb.data());
        EXPECT_TRUE(pa == pb) << "mip level " << level << " differs";
        if (w == 1 && h == 1) break;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

TEST_F(GlTest, ReportsRenderTextureFormatsAndWarmUpCompilesBeforeTheFirstDraw) {
    using F = rw::RenderTextureFormat;
    // The device report that game code asks and the renderer itself must give the same answer for
    // each of these formats.
    for (F f : {F::ARGB32, F::ARGBHalf, F::ARGB4444})
        EXPECT_EQ(rw::DeviceInfo::Current().SupportsRenderTextureFormat(f), renderer->SupportsFormat(f));
    EXPECT_TRUE(renderer->SupportsFormat(F::ARGB32));

    MakeCamera({0, 0, 0}, {0, 0, 0});
    MakeLight(rw::LightType::Directional, {}, {0, 90, 0}, 1.0f);
    auto material = Flat({1, 1, 1, 1});
    MakeRenderer(rw::ProceduralMesh::Box(), material, {0, 0, 4});
    Render();  // draws with one per-pixel sun
    const uint32_t all = rw::Material::KeywordEmission | rw::Material::KeywordDecal | rw::Material::KeywordDecalEmission;
    // The plain material has been drawn by now, but the variant with all three keywords must not
    // exist yet, or the check after the warm-up would prove nothing.
    EXPECT_FALSE(renderer->IsVariantCompiled(all, 1, 0));
    // Each string is one variant, with its keywords separated by spaces. The unknown word is
    // ignored, so the second entry ends up as EMISSION alone, which is checked below.
    rw::ShaderVariantCollection warm("Warm", {"EMISSION DECAL DECAL_EMISSION", "EMISSION UNKNOWN_WORD"});
    warm.WarmUp();
    EXPECT_TRUE(warm.isWarmedUp());
    EXPECT_TRUE(renderer->IsVariantCompiled(all, 1, 0));
    EXPECT_TRUE(renderer->IsVariantCompiled(rw::Material::KeywordEmission, 1, 0));
    // Taken after the warm-up and before the keywords are enabled. The next frame then needs the
    // combination that was warmed up, so the count must not move.
    const int compiled = renderer->compiledVariantCount();
    for (const char* k : {"EMISSION", "DECAL", "DECAL_EMISSION"}) material->EnableKeyword(k);
    Render();
    EXPECT_EQ(renderer->compiledVariantCount(), compiled) << "the first draw had to compile";
}

TEST_F(GlTest, FramesDrawnStraightIntoTheWindowMatchTheOffscreenTarget) {
    MakeCamera({0, 0, 0}, {0, 0, 0}, {0.2f, 0.4f, 0.8f, 1.0f});
    MakeLight(rw::LightType::Directional, {}, {30, 60, 0}, 1.0f);
    MakeRenderer(rw::ProceduralMesh::Sphere(1.0f), Flat({0.9f, 0.5f, 0.2f, 1}), {0, 0, 4});
    // The half-transparent quad brings overlay blending into the comparison as well as the lit
    // scene and the background.
    int id = rw::Overlay2D::AddProducer(0, [](rw::DrawList2D& dl) { dl.AddQuad({5, 5}, {60, 30}, {0, 0}, {1, 1}, {1, 1, 0, 0.5f}); });
    rw::FrameCapture offscreen = Render();
    EXPECT_FALSE(renderer->lastFrameDirect());

    // A drawable of the same size as the render resolution lets the renderer skip the offscreen
    // target, which lastFrameDirect confirms after the step.
    renderer->SetDrawableSize(kW, kH);
    // Step is used instead of Render so that the test can read the window's back buffer itself
    // before CaptureFrame runs.
    Step();
    EXPECT_TRUE(renderer->lastFrameDirect());
    std::vector<rw::Color32> window(static_cast<size_t>(kW) * kH);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
    rw::FrameCapture captured;
    ASSERT_TRUE(renderer->CaptureFrame(captured));
    // The renderer is shared by the whole suite, so a drawable size left set would carry over into
    // the tests that follow.
    renderer->SetDrawableSize(0, 0);
    rw::Overlay2D::RemoveProducer(id);

    // Equal up to a unit of rounding here and there (shading runs in other tiles).
    auto Close = [](rw::Color32 a, rw::Color32 b) {
        // The channels are bytes but are promoted to int before the subtraction, so 10 - 11 gives
        // -1 and not 255. Alpha is left out of the comparison.
        return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
    };
    int differentWindow = 0, differentCapture = 0;
    for (size_t i = 0; i < window.size(); ++i) {
        const rw::Color32 a = offscreen.pixels[i], b = window[i], c = captured.pixels[i];
        if (!Close(a, b)) ++differentWindow;
        if (!Close(a, c)) ++differentCapture;
    }
    EXPECT_EQ(differentWindow, 0);
    EXPECT_EQ(differentCapture, 0);
}

} // namespace
