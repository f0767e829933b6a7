// The chart painter: the same arguments paint the same texels, patterns keep their size
// in metres at every density and join across charts, tiling textures have no seam, the
// shine mask is the finish's, and mortar takes the colour it is given.
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "content/modelling/Surface.h"

namespace {

using content::modelling::Finish;
using content::modelling::PaintChart;
using content::modelling::ShineOf;
using content::modelling::Surface;
using content::modelling::TilingTexture;

const Finish kAll[] = {Finish::Plain,    Finish::PaintedMetal, Finish::Plastic, Finish::Glass,  Finish::Rubber,
                       Finish::Chrome,   Finish::Brick,        Finish::Wood,    Finish::Concrete, Finish::Paving,
                       Finish::Gravel,   Finish::Grass,        Finish::Water,   Finish::Fabric, Finish::Tile};

std::vector<rw::Color32> Paint(const Surface& s, int w, int h, glm::vec2 origin, float tpm) {
    std::vector<rw::Color32> px(static_cast<size_t>(w) * h);
    PaintChart(s, px.data(), w, w, h, origin, tpm);
    return px;
}

int Luma(rw::Color32 c) { return c.r * 3 + c.g * 6 + c.b; }

TEST(SurfaceTest, SameArgumentsPaintTheSameTexelsAndTheSeedChangesThem) {
    for (Finish f : kAll) {
        Surface s{.finish = f, .cell = 0.3f, .seed = 4};
        auto a = Paint(s, 48, 40, {1.3f, -0.7f}, 96.0f);
        auto b = Paint(s, 48, 40, {1.3f, -0.7f}, 96.0f);
        EXPECT_EQ(a, b) << static_cast<int>(f);
    }
    Surface s{.finish = Finish::Concrete, .seed = 1};
    auto one = Paint(s, 64, 64, {0, 0}, 64.0f);
    s.seed = 2;
    EXPECT_NE(one, Paint(s, 64, 64, {0, 0}, 64.0f));
}

// Start texels of the joints along one row: where a run of mortar-coloured texels begins.
std::vector<int> JointStarts(const std::vector<rw::Color32>& row, rw::Color32 mortar) {
    std::vector<int> starts;
    bool prev = true;
    for (size_t i = 0; i < row.size(); ++i) {
        const rw::Color32 c = row[i];
        bool isMortar = std::abs(c.r - mortar.r) < 30 && std::abs(c.g - mortar.g) < 30 && std::abs(c.b - mortar.b) < 30;
        if (isMortar && !prev) starts.push_back(static_cast<int>(i));
        prev = isMortar;
    }
    return starts;
}

TEST(SurfaceTest, BrickPeriodInTexelsIsItsCellTimesTheDensity) {
    const rw::Color32 mortar{236, 232, 224, 255};
    for (float cell : {0.2f, 0.25f}) {
        for (float tpm : {100.0f, 200.0f}) {
            Surface s{.finish = Finish::Brick, .base = {150, 70, 50, 255}, .alt = mortar, .cell = cell};
            const float course = cell / 3.0f;
            // One row through the middle of the first course.
            auto row = Paint(s, 512, 1, {0.013f, course * 0.5f - 0.5f / tpm}, tpm);
            auto starts = JointStarts(row, mortar);
            ASSERT_GE(starts.size(), 3u) << cell << " " << tpm;
            for (size_t i = 1; i < starts.size(); ++i)
                EXPECT_NEAR(starts[i] - starts[i - 1], cell * tpm, 1.01f) << cell << " " << tpm;
        }
    }
}

TEST(SurfaceTest, MortarIsTheColourGivenDarkerOrLighterThanTheBrick) {
    const rw::Color32 brick{150, 70, 50, 255};
    for (rw::Color32 mortar : {rw::Color32{230, 226, 218, 255}, rw::Color32{40, 38, 36, 255}}) {
        Surface s{.finish = Finish::Brick, .base = brick, .alt = mortar, .cell = 0.24f};
        auto px = Paint(s, 120, 120, {0, 0}, 200.0f);
        int near = 0;
        for (const auto& c : px)
            near += std::abs(Luma(c) - Luma(mortar)) < std::abs(Luma(c) - Luma(brick));
        // Joints of about 1 cm on bricks of 24 x 8 cm: a sizeable share, not most.
        EXPECT_GT(near, static_cast<int>(px.size() / 20));
        EXPECT_LT(near, static_cast<int>(px.size() / 2));
    }
}

TEST(SurfaceTest, NeighbouringChartsJoinAsOne) {
    for (Finish f : {Finish::Brick, Finish::Paving, Finish::Wood, Finish::Grass}) {
        Surface s{.finish = f};
        const float tpm = 64.0f;
        auto whole = Paint(s, 64, 32, {0.5f, 0.25f}, tpm);
        auto left = Paint(s, 32, 32, {0.5f, 0.25f}, tpm);
        auto right = Paint(s, 32, 32, {0.5f + 32 / tpm, 0.25f}, tpm);
        int diff = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                rw::Color32 part = x < 32 ? left[y * 32 + x] : right[y * 32 + x - 32];
                diff += !(part == whole[y * 64 + x]);
            }
        EXPECT_LE(diff, 20) << static_cast<int>(f);  // rounding right on a pattern edge only
    }
}

// Mean colour difference between columns a and b (or rows).
double ColumnStep(const rw::Texture2D& t, int a, int b, bool rows) {
    double sum = 0;
    for (int i = 0; i < t.width(); ++i) {
        rw::Color32 p = rows ? t.GetPixel(i, a) : t.GetPixel(a, i);
        rw::Color32 q = rows ? t.GetPixel(i, b) : t.GetPixel(b, i);
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
    return sum / t.width();
}

TEST(SurfaceTest, TilingTexturesHaveNoSeam) {
    // Where the pattern is only noise, the step across the edge is like any other step;
    // where it has joints and courses, an edge may fall on a joint, so the step across
    // the edge is at most the largest inside (a broken seam, or a brick cut off, is not).
    const auto patterned = [](Finish f) {
        return f == Finish::Brick || f == Finish::Wood || f == Finish::Paving || f == Finish::Gravel ||
               f == Finish::Tile;
    };
    for (Finish f : kAll) {
        for (float metres : {1.0f, 2.0f, 3.0f}) {
            Surface s{.finish = f, .cell = f == Finish::Fabric ? 0.17f : 0.0f, .seed = 3};
            auto t = TilingTexture("T", s, metres, 128);
            ASSERT_EQ(t->width(), 128);
            for (bool rows : {false, true}) {
                double seam = ColumnStep(*t, 127, 0, rows);
                double inner = 0, largest = 0;
                for (int i = 1; i < 127; ++i) {
                    double step = ColumnStep(*t, i - 1, i, rows);
                    inner += step;
                    largest = std::max(largest, step);
                }
                inner /= 126;
                const double limit = patterned(f) ? largest + 2.0 : inner * 2.0 + 6.0;
                EXPECT_LE(seam, limit) << "finish " << static_cast<int>(f) << " metres " << metres
                                       << (rows ? " rows" : " columns");
            }
        }
    }
}

TEST(SurfaceTest, ShineMaskIsTheFinishs) {
    EXPECT_EQ(ShineOf(Finish::Glass), 255);
    EXPECT_EQ(ShineOf(Finish::Chrome), 255);
    EXPECT_NEAR(ShineOf(Finish::PaintedMetal), 140, 10);
    for (Finish matte : {Finish::Rubber, Finish::Brick, Finish::Grass, Finish::Concrete, Finish::Fabric})
        EXPECT_LT(ShineOf(matte), 64) << static_cast<int>(matte);
    EXPECT_GT(ShineOf(Finish::Water), ShineOf(Finish::PaintedMetal));
    // Painted: the most common alpha is the finish's (joints and gaps may be duller).
    for (Finish f : kAll) {
        auto px = Paint({.finish = f, .cell = 0.3f}, 64, 64, {0, 0}, 96.0f);
        std::map<int, int> count;
        for (const auto& c : px) ++count[c.a];
        auto most = std::max_element(count.begin(), count.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        EXPECT_EQ(most->first, ShineOf(f)) << static_cast<int>(f);
        for (const auto& c : px) ASSERT_LE(c.a, ShineOf(f));
    }
}

TEST(SurfaceTest, DefaultColoursReadAsTheFinishAndGivenColoursAreKept) {
    // Left grey, grass is green and water blue-green.
    auto grass = Paint({.finish = Finish::Grass}, 32, 32, {0, 0}, 64.0f);
    auto water = Paint({.finish = Finish::Water}, 32, 32, {0, 0}, 64.0f);
    long gr = 0, gg = 0, gb = 0, wr = 0, wb = 0;
    for (const auto& c : grass) gr += c.r, gg += c.g, gb += c.b;
    for (const auto& c : water) wr += c.r, wb += c.b;
    EXPECT_GT(gg, gr);
    EXPECT_GT(gg, gb);
    EXPECT_GT(wb, wr);
    // A given paint colour comes back within its flake.
    auto red = Paint({.finish = Finish::PaintedMetal, .base = {200, 40, 30, 255}}, 32, 32, {0, 0}, 96.0f);
    for (const auto& c : red) {
        ASSERT_NEAR(c.r, 200, 16);
        ASSERT_NEAR(c.g, 40, 8);
    }
}

} // namespace
