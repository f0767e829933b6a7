// The sphere brush: it erases exactly the texels a full scan of every texel's surface
// point finds inside the sphere (on seams, corners, under moved, rotated and
// non-uniformly scaled objects, on textures whose sides are no multiple of a tile),
// and its hardness, opacity, channel weights, formats and view follow the contract.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "kits/paint/RenderTarget.h"
#include "kits/paint/SphereBrush.h"
#include "kits/paint/SurfaceMap.h"
#include "PaintTestSupport.h"

using namespace rw;
using namespace rw::paint;

namespace {

// Paints sphere strokes on a cube or a flat quad and compares the resulting pixels with an
// expectation worked out texel by texel, or with the scalar loop's output. A test builds a
// SurfaceMap at the same size as its RenderTarget, loads a starting texture and then calls
// PaintSphere, which takes the map, the object's matrix and the stroke. Stroke centres are in
// world space, so tests that pose the object push their local centres through the same matrix
// first. The last test switches the process-wide instruction set and ends by selecting the best
// one.
struct Case {
    const char* name;
    glm::mat4 localToWorld;
    glm::vec3 localCenter;  // on or near the cube
    // In cube units; the erasing test doubles it for the posed cases.
    float radius;
};

// Each glm call multiplies on the right, so a point is scaled first, then pitched, yawed and
// moved. Scaling first stretches the cube along its own axes, so an uneven scale doesn't shear it.
glm::mat4 Pose(glm::vec3 t, float yawDeg, float pitchDeg, glm::vec3 scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t);
    m = glm::rotate(m, glm::radians(yawDeg), glm::vec3(0, 1, 0));
    m = glm::rotate(m, glm::radians(pitchDeg), glm::vec3(1, 0, 0));
    return glm::scale(m, scale);
}

} // namespace

TEST(SphereBrush, ErasesExactlyWhatAFullScanFindsIncludingAcrossSeams) {
    const glm::mat4 id(1.0f);
    const glm::mat4 moved = Pose({3, 1, -2}, 30, 20, glm::vec3(2.0f));
    const glm::mat4 squashed = Pose({-1, 0, 4}, 70, -15, {1.5f, 0.5f, 3.0f});
    const Case cases[] = {
        {"face centre", id, {0.5f, 0.1f, 0.0f}, 0.2f},
        {"edge between +X and +Z (a seam)", id, {0.5f, 0.0f, 0.5f}, 0.18f},
        {"corner of three faces", id, {0.5f, 0.5f, -0.5f}, 0.3f},
        {"inside the cube, reaching two faces", id, {0.3f, -0.35f, 0.0f}, 0.25f},
        {"tiny", id, {-0.5f, 0.2f, 0.2f}, 0.01f},
        {"whole object", id, {0, 0, 0}, 2.0f},
        {"misses", id, {2, 2, 2}, 0.3f},
        {"moved, rotated, scaled: seam", moved, {0.5f, 0.5f, 0.1f}, 0.35f},
        {"non-uniform scale: seam", squashed, {0.0f, 0.5f, 0.5f}, 0.4f},
        {"non-uniform scale: corner", squashed, {-0.5f, -0.5f, -0.5f}, 0.6f},
    };
    // 256 x 128 runs the vector loop on whole tiles; 250 x 120 adds partial edge tiles.
    const glm::ivec2 sizes[] = {{256, 128}, {250, 120}};
    for (glm::ivec2 size : sizes) {
        SurfaceMap map;
        // The map holds local positions, so one build serves all the poses below; the matrix is
        // applied only when painting and scanning.
        ASSERT_TRUE(map.Build(*painttest::AtlasCube(), size.x, size.y));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(size.x) + "x" + std::to_string(size.y));
            // A fresh target per case keeps one case's erasure out of the next one's counts.
            RenderTarget target("mask", size.x, size.y);
            Texture2D full("full", size.x, size.y, {255, 255, 255, 255});
            target.Load(full);
            const glm::vec3 center = glm::vec3(c.localToWorld * glm::vec4(c.localCenter, 1.0f));
            // The moved cube is scaled by 2, so doubling keeps the sphere's size relative to it.
            // Under the uneven scale the sphere is an ellipsoid in cube space: 0.4 becomes 0.8,
            // reaching about 0.53, 1.6 and 0.27 along the local axes.
            const float radius = c.radius * (c.localToWorld == id ? 1.0f : 2.0f);
            SphereStroke stroke;
            stroke.center = center;
            stroke.radius = radius;
            // Hardness, opacity and channels keep their defaults, and the check below that changed
            // texels are all zero relies on those defaults erasing completely.
            const PaintResult r = PaintSphere(target, map, c.localToWorld, stroke);

            const painttest::Scan scan = painttest::BruteForce(map, c.localToWorld, center, radius);
            size_t erased = 0;
            // The bounds start inverted so that the first changed texel sets all four.
            int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
            for (int y = 0; y < size.y; ++y) {
                for (int x = 0; x < size.x; ++x) {
                    const size_t i = static_cast<size_t>(y) * size.x + x;
                    const bool changed = target.pixels()[i] != Color32{255, 255, 255, 255};
                    if (changed) {
                        ++erased;
                        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                        ASSERT_EQ(target.pixels()[i], (Color32{0, 0, 0, 0})) << x << "," << y;
                    }
                    // Skipped only after the tally above: a rim texel may fall either way, but
                    // whatever the brush did to it must still show in the reported count and
                    // rectangle.
                    if (scan.doubtful[i]) continue;
                    // Texels the map doesn't cover are neither inside nor doubtful in the scan, so
                    // this also demands that they stay untouched.
                    ASSERT_EQ(changed, scan.inside[i] != 0) << "texel " << x << "," << y;
                }
            }
            EXPECT_EQ(r.texelsChanged, erased);
            if (erased > 0) {
                EXPECT_EQ(r.changed.x, x0);
                EXPECT_EQ(r.changed.y, y0);
                // x1 is the last changed column, so columns 10 to 12 make a width of 3.
                EXPECT_EQ(r.changed.width, x1 - x0 + 1);
                EXPECT_EQ(r.changed.height, y1 - y0 + 1);
            } else {
                // The sphere at (2, 2, 2) ends up here: the cube's nearest corner is about 2.6
                // away and the radius is 0.3.
                EXPECT_TRUE(r.changed.Empty());
            }
        }
    }
}

TEST(SphereBrush, AStrokeOnASeamErasesBothIslandsAndTheirDilatedRims) {
    // +X is cell (0, 0) of the 3 x 2 atlas and +Z cell (1, 1); the edge x = z = 0.5
    // is the right border of +X and the left border of +Z.
    SurfaceMap map;
    ASSERT_TRUE(map.Build(*painttest::AtlasCube(), 192, 128));
    RenderTarget target("mask", 192, 128);
    target.Load(Texture2D("full", 192, 128, {255, 255, 255, 255}));
    SphereStroke stroke;
    stroke.center = {0.5f, 0.0f, 0.5f};
    stroke.radius = 0.1f;
    PaintSphere(target, map, glm::mat4(1.0f), stroke);
    // Ranges exclude their upper ends. Red alone is enough to test, since this stroke clears all
    // four channels where it lands.
    auto erasedIn = [&](int xa, int xb, int ya, int yb) {
        int n = 0;
        for (int y = ya; y < yb; ++y)
            for (int x = xa; x < xb; ++x) n += target.pixels()[static_cast<size_t>(y) * 192 + x].r == 0;
        return n;
    };
    const int cellW = 64, cellH = 64, margin = 3;  // 192 / 64 = 3 texels inset
    // An island is 64 - 2 * 3 = 58 texels across, so the radius spans about 5.8 texels and the
    // half disc on this face roughly 53. The bound of 20 is deliberately loose.
    EXPECT_GT(erasedIn(0, cellW, 0, cellH), 20);            // +X
    EXPECT_GT(erasedIn(cellW, 2 * cellW, cellH, 128), 20);  // +Z
    // The texel just outside +X's right border (dilated) is erased too, so sampling at
    // the seam never shows a dirty rim.
    const int rimX = cellW - margin;  // first texel past the island
    // Row 32 is the middle of the cell, level with the stroke's centre, where the sphere reaches
    // furthest from the seam.
    EXPECT_EQ(target.pixels()[static_cast<size_t>(32) * 192 + rimX].r, 0);
}

TEST(SphereBrush, HardnessOpacityAndChannelWeightsSetHowMuchEachTexelLoses) {
    struct Strength {
        const char* name;
        float hardness, opacity;
        glm::vec4 channels;
    };
    const Strength cases[] = {
        {"hard, full", 1.0f, 1.0f, {1, 1, 1, 1}},
        {"hard, faint", 1.0f, 0.1f, {1, 1, 1, 1}},
        {"soft from the centre", 0.0f, 1.0f, {1, 1, 1, 1}},
        {"half hard, half opaque", 0.5f, 0.5f, {1, 1, 1, 1}},
        {"RGB only (the game's default table)", 1.0f, 1.0f, {1, 1, 1, 0}},
        {"weighted channels", 0.3f, 0.8f, {1, 0, 0.5f, 0.25f}},
        {"out of range values are clamped", 0.7f, 3.0f, {2, -1, 1, 1}},
    };
    const glm::ivec2 sizes[] = {{128, 128}, {120, 100}};  // vector and scalar tiles
    for (glm::ivec2 size : sizes) {
        SurfaceMap map;
        ASSERT_TRUE(map.Build(*painttest::Quad(), size.x, size.y));
        for (const Strength& s : cases) {
            SCOPED_TRACE(s.name);
            RenderTarget target("mask", size.x, size.y);
            // Four different start values make a swapped channel visible.
            target.Load(Texture2D("start", size.x, size.y, {250, 200, 150, 100}));
            SphereStroke stroke;
            // The centre floats 0.05 above the quad, so no texel is nearer than t = 0.05 / 0.6,
            // about 0.083. With hardness 0 even the closest texel therefore gets slightly less
            // than full strength.
            stroke.center = {0.1f, 0.05f, -0.2f};
            stroke.radius = 0.6f;
            stroke.hardness = s.hardness;
            stroke.opacity = s.opacity;
            stroke.channels = s.channels;
            PaintSphere(target, map, glm::mat4(1.0f), stroke);
            const Color32 start{250, 200, 150, 100};
            for (int y = 0; y < size.y; ++y) {
                for (int x = 0; x < size.x; ++x) {
                    // The object is painted with the identity matrix, so local positions can be
                    // compared with the world centre directly.
                    const float d = glm::length(map.Position(x, y) - stroke.center);
                    Color32 expect = start;
                    if (d < stroke.radius) {
                        const float t = d / stroke.radius;
                        // Full strength up to t = hardness, then a straight fall to zero at the
                        // rim: with hardness 0.5, t = 0.75 gives 0.25 / 0.5 = 0.5. Full hardness
                        // takes its own branch because the divisor would be zero.
                        float f = s.hardness >= 1.0f ? 1.0f : std::min(1.0f, (1.0f - t) / (1.0f - s.hardness));
                        // Together with the ceil below, this floor makes any texel inside the
                        // sphere lose at least one unit in a channel of positive weight.
                        f = std::max(f, 1e-6f);
                        auto erase = [&](uint8_t v, float w) {
                            // Out-of-range settings act as the nearest limit: opacity 3 counts as
                            // 1, and weight -1 as 0, which leaves the channel alone.
                            const float k = 255.0f * std::clamp(s.opacity, 0.0f, 1.0f) * std::clamp(w, 0.0f, 1.0f);
                            // Half opacity at half falloff gives 255 * 0.5 * 0.5 = 63.75, rounded
                            // up to 64, so 250 drops to 186. The max stops a dark channel from
                            // going below zero and wrapping.
                            return static_cast<uint8_t>(std::max(0, v - static_cast<int>(std::ceil(k * f))));
                        };
                        expect = {erase(start.r, s.channels.r), erase(start.g, s.channels.g), erase(start.b, s.channels.b),
                                  erase(start.a, s.channels.a)};
                    }
                    const Color32 got = target.pixels()[static_cast<size_t>(y) * size.x + x];
                    // The test's float formula may round differently by one unit right
                    // where ceil() changes value.
                    ASSERT_NEAR(got.r, expect.r, 1) << x << "," << y;
                    ASSERT_NEAR(got.g, expect.g, 1) << x << "," << y;
                    ASSERT_NEAR(got.b, expect.b, 1) << x << "," << y;
                    ASSERT_NEAR(got.a, expect.a, 1) << x << "," << y;
                    // The one-unit tolerance doesn't extend to a channel with no weight; it must
                    // keep its exact value.
                    if (s.channels.g <= 0.0f) {
                        ASSERT_EQ(got.g, start.g);
                    }
                    if (s.channels.a <= 0.0f) {
                        ASSERT_EQ(got.a, start.a);
                    }
                }
            }
        }
    }
}

TEST(SphereBrush, TheViewShowsTheDisplayChannelsAndLowPrecisionFormatsFloorValues) {
    SurfaceMap map;
    ASSERT_TRUE(map.Build(*painttest::Quad(), 64, 64));
    SphereStroke stroke;
    stroke.center = {0, 0, 0};
    stroke.radius = 0.5f;
    stroke.opacity = 0.3f;
    stroke.channels = {1, 1, 1, 0};

    // Default display R, G, B: the view follows the erased colour channels while the
    // alpha channel (left alone by these weights) stays dirty.
    RenderTarget target("mask", 64, 64);
    target.Load(Texture2D("start", 64, 64, {255, 255, 255, 255}));
    PaintSphere(target, map, glm::mat4(1.0f), stroke);
    const size_t centre = 32 * 64 + 32;
    EXPECT_EQ(target.pixels()[centre], (Color32{178, 178, 178, 255}));  // 255 - ceil(76.5)
    EXPECT_EQ(target.view()->Pixels()[centre], (Color32{178, 178, 178, 178}));
    // Texel 0 is a corner of the quad, about 1.39 from the centre and far outside the radius of
    // 0.5.
    EXPECT_EQ(target.view()->Pixels()[0], (Color32{255, 255, 255, 255}));

    // Alpha display: the texture is its own view.
    target.SetDisplayChannels(kernels::ChannelA);
    EXPECT_EQ(target.view(), target.texture());
    target.SetDisplayChannels(kernels::ChannelsRGB);
    EXPECT_NE(target.view(), target.texture());
    // No stroke ran since the switch back, so the separate view has to be rebuilt from the pixels
    // already erased.
    EXPECT_EQ(target.view()->Pixels()[centre].a, 178);

    // ARGB4444 keeps four bits: every value lands on a multiple of 17.
    RenderTarget coarse("coarse", 64, 64);
    // The format is set before loading, so the load itself already rounds down: 250 becomes 14 *
    // 17 = 238 and 100 becomes 5 * 17 = 85.
    ASSERT_TRUE(coarse.SetFormat(RenderTextureFormat::ARGB4444));
    coarse.Load(Texture2D("start", 64, 64, {250, 200, 150, 100}));
    EXPECT_EQ(coarse.pixels()[0], (Color32{238, 187, 136, 85}));
    PaintSphere(coarse, map, glm::mat4(1.0f), stroke);
    // The loss of 77 comes off the stored value and the result is floored again: 187 - 77 = 110
    // becomes 102, and 136 - 77 = 59 becomes 51. Alpha has weight 0 and keeps 85.
    EXPECT_EQ(coarse.pixels()[centre], (Color32{153, 102, 51, 85}));  // 238 - 77 = 161 -> 153 ...
    // A refused format must leave the one in use as it was.
    EXPECT_FALSE(coarse.SetFormat(RenderTextureFormat::Depth));
    EXPECT_EQ(coarse.format(), RenderTextureFormat::ARGB4444);
}

TEST(SphereBrush, EveryInstructionSetVersionErasesTheSameBytes) {
    // Soft, weighted, repeated strokes over a cube's seams, with the texture, its view
    // and a coarse format compared byte for byte against the scalar loop.
    SurfaceMap map;
    ASSERT_TRUE(map.Build(*painttest::AtlasCube(), 256, 128));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(-0.6f, 0.6f), unit(0.0f, 1.0f);
    // Drawn once and shared by all the runs; drawing inside paintAll would advance the generator
    // and give each run different strokes.
    std::vector<SphereStroke> strokes(60);
    for (SphereStroke& s : strokes) {
        s.center = {coord(rng), coord(rng), coord(rng)};
        s.radius = 0.05f + 0.3f * unit(rng);
        // About three strokes in ten are fully hard; the others draw a second number for a soft
        // edge, so both falloff paths are exercised.
        s.hardness = unit(rng) < 0.3f ? 1.0f : unit(rng);
        s.opacity = 0.2f + 0.8f * unit(rng);
        s.channels = {1.0f, unit(rng), 0.5f, unit(rng) < 0.5f ? 0.0f : 1.0f};
    }
    // The pose only turns and moves the object, so the radii need no adjustment.
    const glm::mat4 pose = glm::rotate(glm::translate(glm::mat4(1.0f), {1, 2, 3}), 0.7f, glm::vec3(0, 1, 0));
    auto paintAll = [&](kernels::Isa isa, RenderTextureFormat format) {
        // This setting is process-wide and outlives the call, so each run has to choose its own
        // version before painting.
        kernels::ForceIsa(isa);
        auto target = std::make_unique<RenderTarget>("mask", 256, 128);
        target->SetFormat(format);
        target->Load(Texture2D("full", 256, 128, {255, 230, 200, 255}));
        for (const SphereStroke& s : strokes) {
            // Works on a copy because the shared strokes must keep their local centres for the
            // next run.
            SphereStroke w = s;
            w.center = glm::vec3(pose * glm::vec4(s.center, 1.0f));
            PaintSphere(*target, map, pose, w);
        }
        return target;
    };
    for (RenderTextureFormat format : {RenderTextureFormat::ARGB32, RenderTextureFormat::ARGB4444}) {
        const auto reference = paintAll(kernels::Isa::Scalar, format);
        for (kernels::Isa isa : {kernels::Isa::Sse2, kernels::Isa::Avx2}) {
            // Forcing an unsupported version would fall back to another one, and the comparison
            // would then pass under the wrong name.
            if (!kernels::Supported(isa)) continue;
            SCOPED_TRACE(kernels::ToString(isa));
            const auto got = paintAll(isa, format);
            EXPECT_EQ(got->texture()->Pixels(), reference->texture()->Pixels());
            // The view is compared separately, since it holds its own pixels whenever colour
            // channels are displayed.
            EXPECT_EQ(got->view()->Pixels(), reference->view()->Pixels());
        }
    }
    // Without this, later tests in the same process would keep running on whichever version was
    // forced last.
    kernels::ForceIsa(kernels::BestIsa());
}
