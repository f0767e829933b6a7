// Wet patches: a stroke wets exactly the blocks it touches, the patch dries to nothing
// by the stated time and then stops ticking, the dirt mask is the same byte for byte
// with or without wetting, and an object never painted has no wet map at all.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Object.h"
#include "kits/paint/SphereBrush.h"
#include "kits/paint/WetMap.h"
#include "PaintTestSupport.h"
#include "support/Headless.h"

using namespace rw;
using namespace rw::paint;

namespace {

class WetMapTest : public rwtest::HeadlessTest {
protected:
    painttest::Painted Washable(int size = 256) {
        auto p = painttest::MakePainted(*runtime, painttest::Quad(), size, size);
        Step(2);  // activated at its start
        EXPECT_TRUE(p.texture->activated());
        return p;
    }
    static int MaxWet(const WetMap& w) {
        int m = 0;
        for (int y = 0; y < w.height(); ++y)
            for (int x = 0; x < w.width(); ++x) m = std::max<int>(m, w.At(x, y));
        return m;
    }
};

TEST_F(WetMapTest, StrokeWetsTheBlocksUnderItAndNothingElse) {
    auto p = Washable(256);
    const SphereStroke stroke{.center = {0.3f, 0.0f, -0.2f}, .radius = 0.35f, .hardness = 0.5f, .opacity = 0.3f};
    p.texture->PaintSphere(stroke);
    const WetMap* wet = p.texture->wetMap();
    ASSERT_NE(wet, nullptr);
    EXPECT_EQ(wet->width(), 64);
    EXPECT_EQ(wet->height(), 64);
    EXPECT_EQ(p.renderer->material()->GetTexture("_WetMask"), wet->texture());

    // Expected: a block is wet when one of its mask texels at even (x, y) is inside.
    const SurfaceMap& map = p.texture->surfaceMap();
    const auto scan = painttest::BruteForce(map, p.go->transform()->localToWorldMatrix(), stroke.center, stroke.radius);
    int wetBlocks = 0;
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i) {
            bool inside = false, doubtful = false;
            for (int y = j * 4; y < j * 4 + 4; y += 2)
                for (int x = i * 4; x < i * 4 + 4; x += 2) {
                    inside |= scan.inside[y * 256 + x] != 0;
                    doubtful |= scan.doubtful[y * 256 + x] != 0;
                }
            if (doubtful && !inside) continue;
            ASSERT_EQ(wet->At(i, j), inside ? 255 : 0) << i << "," << j;
            EXPECT_EQ(wet->texture()->GetPixel(i, j).r, inside ? 255 : 0);
            wetBlocks += inside;
        }
    EXPECT_GT(wetBlocks, 100);

    // A second stroke elsewhere uploads only its own rectangle.
    wet->texture()->TakeUploadRegion();
    p.texture->PaintSphere({.center = {-0.8f, 0.0f, 0.8f}, .radius = 0.1f});
    const PixelRect up = wet->texture()->TakeUploadRegion();
    EXPECT_FALSE(up.Empty());
    EXPECT_LE(up.width, 8);
    EXPECT_LE(up.height, 8);
}

TEST_F(WetMapTest, PatchDriesByTheStatedTimeAndThenStopsTicking) {
    auto p = Washable(256);
    p.texture->PaintSphere({.center = {0.0f, 0.0f, 0.0f}, .radius = 0.3f});
    const WetMap* wet = p.texture->wetMap();
    ASSERT_NE(wet, nullptr);
    EXPECT_TRUE(p.texture->drying());
    const int start = MaxWet(*wet);
    EXPECT_EQ(start, 255);

    Step(120);  // two seconds: half dry
    const int half = MaxWet(*wet);
    EXPECT_LT(half, 160);
    EXPECT_GT(half, 95);
    EXPECT_EQ(wet->texture()->GetPixel(wet->width() / 2, wet->height() / 2).r, half);

    Step(60 * 2 + 12);  // past four seconds and one tick
    EXPECT_EQ(MaxWet(*wet), 0);
    EXPECT_FALSE(wet->wet());
    EXPECT_FALSE(p.texture->drying());
    for (const Color32& c : wet->texture()->Pixels()) ASSERT_EQ(c.r, 0);

    // Dry: nothing more is uploaded.
    wet->texture()->TakeUploadRegion();
    Step(30);
    EXPECT_TRUE(wet->texture()->TakeUploadRegion().Empty());

    // Washed again: wet again, and drying again.
    p.texture->PaintSphere({.center = {0.0f, 0.0f, 0.0f}, .radius = 0.3f});
    EXPECT_EQ(MaxWet(*wet), 255);
    EXPECT_TRUE(p.texture->drying());
}

TEST_F(WetMapTest, DirtMaskIsTheSameWithAndWithoutWetting) {
    auto wetting = Washable(128);
    auto dry = painttest::MakePainted(*runtime, painttest::Quad(), 128, 128);
    dry.texture->wetWhenWashed = false;
    Step(2);
    ASSERT_TRUE(dry.texture->activated());
    for (int i = 0; i < 40; ++i) {
        const SphereStroke s{.center = {-0.9f + i * 0.045f, 0.0f, 0.3f * (i % 3 - 1)}, .radius = 0.2f,
                             .hardness = 0.3f, .opacity = 0.25f};
        wetting.texture->PaintSphere(s);
        dry.texture->PaintSphere(s);
        Step();
    }
    ASSERT_NE(wetting.texture->wetMap(), nullptr);
    EXPECT_EQ(dry.texture->wetMap(), nullptr);
    const RenderTarget& a = *wetting.texture->Current();
    const RenderTarget& b = *dry.texture->Current();
    ASSERT_EQ(a.width(), b.width());
    EXPECT_TRUE(std::equal(a.pixels(), a.pixels() + a.width() * a.height(), b.pixels()));
}

TEST_F(WetMapTest, NeverPaintedHasNoWetMap) {
    auto p = Washable(256);
    Step(30);
    EXPECT_EQ(p.texture->wetMap(), nullptr);
    EXPECT_FALSE(p.texture->drying());
    EXPECT_EQ(p.renderer->material()->GetTexture("_WetMask"), nullptr);
    // A stroke that is refused (not activated) wets nothing either.
    p.texture->Deactivate();
    p.texture->PaintSphere({.center = {0.0f, 0.0f, 0.0f}, .radius = 0.3f});
    EXPECT_EQ(p.texture->wetMap(), nullptr);
}

TEST(WetMapSize, AQuarterOfTheMaskAtMost256) {
    struct Case { int mask, wet; };
    for (Case c : {Case{1024, 256}, Case{2048, 256}, Case{512, 128}, Case{100, 25}, Case{2, 1}}) {
        WetMap w(c.mask, c.mask);
        EXPECT_EQ(w.width(), c.wet) << c.mask;
        EXPECT_FALSE(w.texture()->mipmaps);
        EXPECT_FALSE(w.wet());
    }
}

} // namespace
