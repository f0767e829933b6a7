// Incremental read-backs: a job that keeps its reduction refreshes only the cells over
// tiles changed since, and its output is always byte for byte a from-scratch reduction
// of the snapshot; a first read-back, another step count, a fresh snapshot copy (after
// ReleaseSnapshot, a busy copy or another target) and a mostly changed mask take a
// full pass. Through the reader and its worker the same holds across deactivation and
// a replaced target.
#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kits/paint/PaintKernels.h"
#include "kits/paint/ReadbackWorker.h"
#include "kits/paint/RenderTarget.h"
#include "kits/paint/SphereBrush.h"
#include "kits/paint/TextureReader.h"
#include "PaintTestSupport.h"
#include "support/Headless.h"

using namespace rw;
using namespace rw::paint;

namespace {

std::vector<Color32> FromScratch(const Color32* px, int w, int h, int steps) {
    std::vector<Color32> out(kernels::ReducedExtent(w, h, steps).Area());
    kernels::Reduce(kernels::Isa::Scalar, px, w, h, steps, out.data());
    return out;
}

// Writes random values into a random rect of at most `maxSide` texels a side and
// commits it, as a brush would.
void Scribble(RenderTarget& t, std::mt19937& rng, int maxSide) {
    std::uniform_int_distribution<int> side(1, maxSide), value(0, 255);
    const int w = std::min(side(rng), t.width()), h = std::min(side(rng), t.height());
    const int x = std::uniform_int_distribution<int>(0, t.width() - w)(rng);
    const int y = std::uniform_int_distribution<int>(0, t.height() - h)(rng);
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            auto v = [&] { return static_cast<uint8_t>(value(rng)); };
            t.pixels()[static_cast<size_t>(yy) * t.width() + xx] = {v(), v(), v(), v()};
        }
    t.Commit({x, y, w, h});
}

void Fill(RenderTarget& t, uint32_t seed) {
    std::mt19937 rng(seed);
    Texture2D src("src", t.width(), t.height());
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            const auto v = static_cast<uint8_t>(rng());
            src.SetPixel(x, y, {v, static_cast<uint8_t>(x + y), static_cast<uint8_t>(x * 3), static_cast<uint8_t>(rng())});
        }
    t.Load(src);
}

// One read-back the way the worker does it, on this thread.
struct Reading {
    ReadbackJob job;
    std::shared_ptr<PixelSnapshot> last;

    void Read(RenderTarget& t, int steps) {
        job.snapshot = t.TakeSnapshot();
        job.steps = steps;
        ReadbackWorker::ReduceJob(job);
        job.snapshot->busy.store(false, std::memory_order_release);
        last = std::move(job.snapshot);
    }
    void ExpectFromScratch(const RenderTarget& t, int steps) const {
        ASSERT_EQ(job.output, FromScratch(last->pixels.data(), last->width, last->height, steps));
        ASSERT_EQ(job.output, FromScratch(t.pixels(), t.width(), t.height(), steps));
        ASSERT_EQ(job.extent, kernels::ReducedExtent(t.width(), t.height(), steps));
    }
};

} // namespace

TEST(IncrementalReadback, RandomPaintOverManyReadBacksStaysEqualToFromScratchReductions) {
    struct Case {
        int w, h, steps;
        int minPartial;  // of 60; on few tiles, more rounds change most of them
    };
    // The game's size, odd sides, sides that stop halving, cells wider than a tile
    // (five and more halvings), and plain copies.
    const Case cases[] = {{256, 256, 3, 50}, {203, 77, 3, 50}, {130, 18, 4, 45}, {2, 90, 3, 25},
                          {256, 96, 5, 50},  {70, 300, 7, 50}, {64, 40, 0, 25},  {100, 100, 16, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " by " + std::to_string(c.steps));
        RenderTarget t("mask", c.w, c.h);
        Fill(t, static_cast<uint32_t>(c.w * 13 + c.h));
        std::mt19937 rng(static_cast<uint32_t>(c.steps + 1));
        Reading r;
        r.Read(t, c.steps);
        EXPECT_TRUE(r.job.lastFull) << "the first read-back is a full pass";
        r.ExpectFromScratch(t, c.steps);
        int partial = 0;
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const int strokes = std::uniform_int_distribution<int>(0, 4)(rng);
            for (int s = 0; s < strokes; ++s) Scribble(t, rng, 24);
            r.Read(t, c.steps);
            partial += !r.job.lastFull;
            r.ExpectFromScratch(t, c.steps);
            // Paint after the snapshot reaches the next read-back, not this one.
            if (round % 7 == 3) Scribble(t, rng, 40);
        }
        EXPECT_GE(partial, c.minPartial) << "small strokes refresh cells, not the whole mask";
    }
}

TEST(IncrementalReadback, OnlyTheChangedCellsAreReducedAgain) {
    RenderTarget t("mask", 256, 256);
    Fill(t, 1);
    Reading r;
    r.Read(t, 3);
    ASSERT_TRUE(r.job.lastFull);

    // Nothing changed: nothing reduced, the kept output stands.
    r.Read(t, 3);
    EXPECT_FALSE(r.job.lastFull);
    EXPECT_EQ(r.job.lastCells, 0u);
    r.ExpectFromScratch(t, 3);

    // A 20 x 20 stroke across a tile corner touches four tiles.
    std::mt19937 rng(2);
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 60; ++x) t.pixels()[static_cast<size_t>(y) * 256 + x] = {1, 2, 3, 4};
    t.Commit({40, 40, 20, 20});
    r.Read(t, 3);
    EXPECT_FALSE(r.job.lastFull);
    EXPECT_EQ(r.job.lastCells, 4u);
    r.ExpectFromScratch(t, 3);

    // With six halvings one output pixel spans 4 x 4 tiles: the same stroke lies in
    // one cell. A new step count starts over with a full pass.
    r.Read(t, 6);
    EXPECT_TRUE(r.job.lastFull);
    t.pixels()[static_cast<size_t>(40) * 256 + 50] = {200, 0, 0, 0};
    t.Commit({50, 40, 1, 1});
    r.Read(t, 6);
    EXPECT_FALSE(r.job.lastFull);
    EXPECT_EQ(r.job.lastCells, 1u);
    r.ExpectFromScratch(t, 6);

    // Most of the mask changed: one full pass instead.
    for (int i = 0; i < 10; ++i) Scribble(t, rng, 200);
    t.Commit({0, 0, 256, 200});
    r.Read(t, 6);
    EXPECT_TRUE(r.job.lastFull);
    r.ExpectFromScratch(t, 6);
}

TEST(IncrementalReadback, TilesMarkedInAnyOrderReachTheNextSnapshotExactly) {
    // 72 x 40: five tiles a row, the last ones cut by the edges. Tiles come marked out
    // of order, twice, beyond the grid, side by side across a row's end, and mixed
    // with marking everything; each snapshot holds the mask, and each read-back is a
    // from-scratch reduction.
    RenderTarget t("mask", 72, 40);
    Fill(t, 9);
    Reading r;
    r.Read(t, 3);
    ASSERT_TRUE(r.job.lastFull);
    std::mt19937 rng(4);
    auto paintTiles = [&](const std::vector<int>& tiles) {
        for (int tile : tiles) {
            if (tile < 0 || tile >= 15) continue;
            const int x0 = (tile % 5) * 16, y0 = (tile / 5) * 16;
            for (int y = y0; y < std::min(y0 + 16, 40); ++y)
                for (int x = x0; x < std::min(x0 + 16, 72); ++x)
                    t.pixels()[static_cast<size_t>(y) * 72 + x] = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                                                   static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
        }
        t.Commit({0, 0, 72, 40}, tiles);
    };
    struct Step {
        std::vector<int> tiles;
        bool markAll;
        size_t cells;  // reduced again (when not a full pass)
    };
    const Step steps[] = {
        {{7, 2, 7, 12}, false, 3},        // unordered, one twice
        {{4, 5}, false, 2},               // a row's last tile and the next row's first
        {{14, 13, 0, -1, 15, 99}, false, 3},  // corners and edges; out of the grid ignored
        {{3}, true, 0},                   // everything marked: a full pass
        {{1, 6, 11, 10, 9, 8}, false, 6},
        {{}, false, 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        paintTiles(steps[i].tiles);
        if (steps[i].markAll) t.MarkAllDirty();
        r.Read(t, 3);
        ASSERT_TRUE(std::equal(t.pixels(), t.pixels() + 72 * 40, r.last->pixels.data()));
        r.ExpectFromScratch(t, 3);
        EXPECT_EQ(r.job.lastFull, steps[i].markAll);
        if (!steps[i].markAll) {
            EXPECT_EQ(r.job.lastCells, steps[i].cells);
        }
    }
}

TEST(IncrementalReadback, AFreshSnapshotCopyOrAnotherTargetTakesAFullPass) {
    RenderTarget t("mask", 128, 128), other("other", 128, 128);
    Fill(t, 3);
    Fill(other, 4);
    std::mt19937 rng(5);
    Reading r;
    r.Read(t, 3);
    Scribble(t, rng, 10);
    r.Read(t, 3);
    ASSERT_FALSE(r.job.lastFull);

    // ReleaseSnapshot (as Deactivate does) forgets the copy the kept output came from.
    t.ReleaseSnapshot();
    Scribble(t, rng, 10);
    r.Read(t, 3);
    EXPECT_TRUE(r.job.lastFull);
    r.ExpectFromScratch(t, 3);

    // A target of the same size but other pixels.
    r.Read(other, 3);
    EXPECT_TRUE(r.job.lastFull);
    r.ExpectFromScratch(other, 3);
    r.Read(t, 3);
    EXPECT_TRUE(r.job.lastFull);
    r.ExpectFromScratch(t, 3);

    // While another reader holds the reusable copy busy, the next snapshot is a fresh
    // copy: this job has never seen it, so it reduces it whole.
    Scribble(t, rng, 10);
    std::shared_ptr<PixelSnapshot> held = t.TakeSnapshot();
    Scribble(t, rng, 10);
    r.Read(t, 3);
    EXPECT_TRUE(r.job.lastFull);
    r.ExpectFromScratch(t, 3);
    held->busy.store(false);

    // Two jobs reading the same target in turn each refresh what changed since their
    // own previous read-back, so neither misses what the other's snapshot copied.
    Reading a, b;
    a.Read(t, 3);
    b.Read(t, 3);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Scribble(t, rng, 12);
        Reading& which = round % 3 ? a : b;
        which.Read(t, 3);
        EXPECT_FALSE(which.job.lastFull);
        which.ExpectFromScratch(t, 3);
    }
}

namespace {

class IncrementalReaderTest : public rwtest::HeadlessTest {
protected:
    // Steps frames, polling, until `done` holds (the worker runs in real time).
    bool StepUntil(TextureReader& reader, const std::function<bool()>& done) {
        for (int i = 0; i < 2000; ++i) {
            Step();
            reader.Poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

} // namespace

TEST_F(IncrementalReaderTest, AsyncReadBacksOfSprayedTexturesMatchFromScratchThroughDeactivationAndReplacement) {
    auto obj = painttest::MakePainted(*runtime, painttest::Quad(), 256, 256, {255, 255, 255, 255});
    Step();
    auto reader = TextureReader::Create();
    std::vector<Color32> got;
    int calls = 0;
    reader->AddCompletionListener([&](const Readback& r) {
        got.assign(r.pixels, r.pixels + r.size());
        ++calls;
    });
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> pos(-1.0f, 1.0f);
    SphereStroke stroke;
    stroke.radius = 0.08f;
    stroke.hardness = 0.5f;
    stroke.opacity = 0.4f;
    ReadbackWorker& worker = ReadbackWorker::Instance();

    // Reads back `texture` now and checks it against a from-scratch reduction of the
    // pixels as requested; returns whether the worker did a full pass.
    auto readBack = [&](PaintableTexture& texture, int steps) {
        const std::shared_ptr<RenderTarget>& t = texture.Current();
        const std::vector<Color32> expected = FromScratch(t->pixels(), t->width(), t->height(), steps);
        const uint64_t full = worker.fullPasses();
        const int before = calls;
        EXPECT_TRUE(reader->Request(t, steps, true));
        // Paint straight after the request: the read-back still shows the request's pixels.
        stroke.center = {pos(rng), 0.0f, pos(rng)};
        texture.PaintSphere(stroke);
        EXPECT_TRUE(StepUntil(*reader, [&] { return calls == before + 1; }));
        EXPECT_EQ(got, expected);
        return worker.fullPasses() != full;
    };
    auto spray = [&](PaintableTexture& texture) {
        const glm::vec3 aim{pos(rng) * 0.8f, 0.0f, pos(rng) * 0.8f};
        for (int h = 0; h < 30; ++h) {
            stroke.center = aim + glm::vec3(pos(rng) * 0.15f, 0.0f, pos(rng) * 0.15f);
            texture.PaintSphere(stroke);
        }
    };

    EXPECT_TRUE(readBack(*obj.texture, 3)) << "first read-back";
    const uint64_t partialBefore = worker.partialPasses();
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        spray(*obj.texture);
        EXPECT_FALSE(readBack(*obj.texture, 3));
    }
    EXPECT_GE(worker.partialPasses(), partialBefore + 12);

    SCOPED_TRACE("other steps");
    EXPECT_TRUE(readBack(*obj.texture, 2));
    spray(*obj.texture);
    EXPECT_FALSE(readBack(*obj.texture, 2));

    SCOPED_TRACE("deactivated and activated again");
    obj.texture->Deactivate();
    obj.texture->Activate();
    spray(*obj.texture);
    EXPECT_TRUE(readBack(*obj.texture, 2));
    spray(*obj.texture);
    EXPECT_FALSE(readBack(*obj.texture, 2));

    SCOPED_TRACE("another texture of the same size");
    auto next = painttest::MakePainted(*runtime, painttest::Quad(), 256, 256, {120, 200, 40, 255});
    Step();
    spray(*next.texture);
    EXPECT_TRUE(readBack(*next.texture, 2));
    spray(*next.texture);
    EXPECT_FALSE(readBack(*next.texture, 2));
    EXPECT_TRUE(readBack(*obj.texture, 2)) << "back to the first one";
}
