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

// One read-back the way a reader takes it (a tile delta where the target serves one,
// else a snapshot), reduced on this thread.
struct DeltaReading {
    ReadbackJob job;
    std::shared_ptr<PixelSnapshot> last;  // the latest snapshot taken, if any
    bool tookDelta = false;
    int deltas = 0;

    void Read(RenderTarget& t, int steps) {
        ReadbackWorker::TakeInput(job, t, steps);
        tookDelta = job.delta != nullptr;
        ASSERT_NE(tookDelta, job.snapshot != nullptr) << "exactly one input";
        deltas += tookDelta;
        if (job.snapshot) last = job.snapshot;
        ASSERT_TRUE(ReadbackWorker::ReduceJob(job));
        ReadbackWorker::ReleaseInput(job);
        ASSERT_FALSE(last && last->busy.load());
    }
    void ExpectFromScratch(const RenderTarget& t, int steps) const {
        ASSERT_EQ(job.output, FromScratch(t.pixels(), t.width(), t.height(), steps));
        ASSERT_EQ(job.extent, kernels::ReducedExtent(t.width(), t.height(), steps));
    }
};

// Paints `count` distinct whole tiles of a target with sides of whole tiles.
void PaintTiles(RenderTarget& t, std::mt19937& rng, int count) {
    const int tilesX = t.width() / 16, tiles = tilesX * (t.height() / 16);
    std::vector<int> all(static_cast<size_t>(tiles));
    for (int i = 0; i < tiles; ++i) all[static_cast<size_t>(i)] = i;
    std::shuffle(all.begin(), all.end(), rng);
    for (int k = 0; k < count; ++k) {
        const int tile = all[static_cast<size_t>(k)];
        const int x0 = (tile % tilesX) * 16, y0 = (tile / tilesX) * 16;
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 16; ++x) t.pixels()[static_cast<size_t>(y) * t.width() + x] = {static_cast<uint8_t>(rng()), 7, 9, 11};
        t.Commit({x0, y0, 16, 16});
    }
}

} // namespace

TEST(IncrementalReadback, TileDeltasNeverWriteTheKeptCopyAndAFullPassAfterManyStillMatches) {
    struct Case {
        int w, h, steps;
        bool deltas;  // whether a lone reader's read-backs after the first take tile deltas
    };
    // Whole tiles halved on both sides by every step take deltas; cut tiles, sides that
    // stop halving (16 wide by four steps), cells wider than a tile and copies do not.
    const Case cases[] = {{256, 256, 3, true}, {256, 256, 1, true},  {128, 64, 4, true},   {64, 48, 2, true},
                          {203, 77, 3, false}, {16, 160, 4, false}, {256, 256, 5, false}, {256, 256, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " by " + std::to_string(c.steps));
        RenderTarget t("mask", c.w, c.h);
        Fill(t, static_cast<uint32_t>(c.w + c.h * 7));
        std::mt19937 rng(static_cast<uint32_t>(c.steps + 11));
        DeltaReading r;
        r.Read(t, c.steps);
        ASSERT_FALSE(r.tookDelta) << "the first read-back has nothing to continue";
        ASSERT_TRUE(r.job.lastFull);
        const std::shared_ptr<PixelSnapshot> copy = r.last;
        const std::vector<Color32> copied(copy->pixels.begin(), copy->pixels.end());
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const int strokes = std::uniform_int_distribution<int>(0, 4)(rng);
            for (int k = 0; k < strokes; ++k) Scribble(t, rng, 24);
            r.Read(t, c.steps);
            EXPECT_EQ(r.tookDelta, c.deltas);
            r.ExpectFromScratch(t, c.steps);
        }
        if (!c.deltas) continue;
        EXPECT_EQ(r.last, copy) << "no snapshot was taken on the delta path";
        EXPECT_TRUE(std::equal(copied.begin(), copied.end(), copy->pixels.begin())) << "the kept copy was written";

        // A full pass by a reader that never read this target: the reused copy is
        // brought up to the texture, tiles taken by deltas included.
        Scribble(t, rng, 20);
        Reading full;
        full.Read(t, c.steps);
        EXPECT_EQ(full.last, copy);
        EXPECT_TRUE(full.job.lastFull);
        ASSERT_TRUE(std::equal(t.pixels(), t.pixels() + static_cast<size_t>(c.w) * c.h, full.last->pixels.begin()));
        full.ExpectFromScratch(t, c.steps);
        // The lone reader fell behind that snapshot: it refreshes from the copy, then
        // takes deltas again.
        Scribble(t, rng, 20);
        r.Read(t, c.steps);
        EXPECT_FALSE(r.tookDelta);
        EXPECT_FALSE(r.job.lastFull);
        r.ExpectFromScratch(t, c.steps);
        Scribble(t, rng, 20);
        r.Read(t, c.steps);
        EXPECT_TRUE(r.tookDelta);
        r.ExpectFromScratch(t, c.steps);
    }
}

TEST(IncrementalReadback, ReadersOnOneTargetMixingDeltasAndSnapshotsEachMatchFromScratch) {
    RenderTarget t("mask", 512, 256);
    Fill(t, 21);
    std::mt19937 rng(22);
    DeltaReading a, b;
    Reading behind;  // reads every tenth round, from the copy, behind the deltas between
    a.Read(t, 3);
    b.Read(t, 3);
    Scribble(t, rng, 20);
    behind.Read(t, 3);
    int previous = -1, repeats = 0;
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int which = static_cast<int>(rng() % 2);
        DeltaReading& r = which ? b : a;
        for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) Scribble(t, rng, 20);
        r.Read(t, 3);
        // Every round paints: a reader continues with a delta exactly when it took the
        // latest read-back.
        EXPECT_EQ(r.tookDelta, which == previous);
        repeats += which == previous;
        r.ExpectFromScratch(t, 3);
        previous = which;
        if (round % 10 == 9) {
            Scribble(t, rng, 20);
            behind.Read(t, 3);
            EXPECT_FALSE(behind.job.lastFull) << "tiles that went out in deltas carry serials it is behind";
            behind.ExpectFromScratch(t, 3);
            previous = -1;
        }
    }
    EXPECT_GT(repeats, 10);
    EXPECT_GT(a.deltas + b.deltas, 10);
}

TEST(IncrementalReadback, ATileDeltaIsTakenOnlyWhenItContinuesTheKeptReduction) {
    struct Case {
        const char* what;
        std::function<void(RenderTarget&, RenderTarget&, DeltaReading&, std::mt19937&)> before;
        int steps;
        bool delta;
    };
    std::shared_ptr<PixelSnapshot> held;
    const Case cases[] = {
        {"a frame of paint", [](RenderTarget& t, RenderTarget&, DeltaReading&, std::mt19937& g) { Scribble(t, g, 40); }, 3, true},
        {"nothing changed", [](RenderTarget&, RenderTarget&, DeltaReading&, std::mt19937&) {}, 3, true},
        {"as many tiles as a delta holds",
         [](RenderTarget& t, RenderTarget&, DeltaReading&, std::mt19937& g) { PaintTiles(t, g, RenderTarget::kMaxDeltaTiles); }, 3, true},
        {"one tile more",
         [](RenderTarget& t, RenderTarget&, DeltaReading&, std::mt19937& g) { PaintTiles(t, g, RenderTarget::kMaxDeltaTiles + 1); }, 3, false},
        {"other steps", [](RenderTarget& t, RenderTarget&, DeltaReading&, std::mt19937& g) { Scribble(t, g, 40); }, 2, false},
        {"everything marked", [](RenderTarget& t, RenderTarget&, DeltaReading&, std::mt19937&) { t.MarkAllDirty(); }, 3, false},
        {"snapshot forgotten (deactivation)",
         [](RenderTarget& t, RenderTarget&, DeltaReading&, std::mt19937& g) {
             t.ReleaseSnapshot();
             Scribble(t, g, 40);
         },
         3, false},
        {"the kept copy busy with another reader",
         [&held](RenderTarget& t, RenderTarget&, DeltaReading&, std::mt19937& g) {
             held = t.TakeSnapshot();  // nothing changed since: same copy, same serial
             Scribble(t, g, 40);
         },
         3, false},
        {"the reader read another target",
         [](RenderTarget& t, RenderTarget& other, DeltaReading& r, std::mt19937& g) {
             r.Read(other, 3);
             Scribble(t, g, 40);
         },
         3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderTarget t("mask", 512, 512), other("other", 512, 512);
        Fill(t, 31);
        Fill(other, 32);
        std::mt19937 rng(33);
        DeltaReading r;
        r.Read(t, 3);
        r.Read(t, 3);  // a second look: the delta path is open
        ASSERT_TRUE(r.tookDelta);
        c.before(t, other, r, rng);
        r.Read(t, c.steps);
        EXPECT_EQ(r.tookDelta, c.delta);
        r.ExpectFromScratch(t, c.steps);
        if (held) held->busy.store(false);
        held.reset();
        Scribble(t, rng, 40);
        r.Read(t, c.steps);
        r.ExpectFromScratch(t, c.steps);
    }
}

TEST(IncrementalReadback, AHeldDeltaBufferIsNeverRewrittenAndOnlyAppliesToTheReductionItContinues) {
    RenderTarget t("mask", 128, 128);
    Fill(t, 41);
    std::mt19937 rng(42);
    DeltaReading r;
    r.Read(t, 3);
    const uint64_t id = r.job.reducedId;

    Scribble(t, rng, 30);
    std::shared_ptr<TileDelta> d1 = t.TakeTileDelta(id, r.job.reducedSerial, 3);
    ASSERT_TRUE(d1);
    EXPECT_TRUE(d1->busy.load());
    EXPECT_TRUE(t.TakeTileDelta(id, r.job.reducedSerial, 3) == nullptr) << "the serial moved on";
    const std::vector<Color32> held(d1->data(), d1->data() + d1->tiles.size() * TileDelta::kTilePixels);

    Scribble(t, rng, 30);
    std::shared_ptr<TileDelta> d2 = t.TakeTileDelta(id, d1->serial, 3);
    ASSERT_TRUE(d2);
    EXPECT_NE(d2.get(), d1.get()) << "the held buffer is not reused";
    Scribble(t, rng, 30);
    EXPECT_TRUE(t.TakeTileDelta(id, d2->serial, 3) == nullptr) << "both buffers held: no delta";
    // That refusal took nothing: the paint still reaches a later read-back.
    EXPECT_TRUE(std::equal(held.begin(), held.end(), d1->data()));

    // Out of order a delta does not apply, and the kept output stands.
    const std::vector<Color32> kept = r.job.output;
    r.job.delta = d2;
    EXPECT_FALSE(ReadbackWorker::ReduceJob(r.job));
    EXPECT_EQ(r.job.output, kept);
    r.job.steps = 2;
    r.job.delta = d1;
    EXPECT_FALSE(ReadbackWorker::ReduceJob(r.job)) << "other steps";
    EXPECT_EQ(r.job.output, kept);
    r.job.steps = 3;
    ASSERT_TRUE(ReadbackWorker::ReduceJob(r.job));
    r.job.delta = d2;
    ASSERT_TRUE(ReadbackWorker::ReduceJob(r.job));
    d1->busy.store(false);
    d2->busy.store(false);
    r.job.delta.reset();

    // The buffer let go is the one reused; the third stroke arrives with it.
    std::shared_ptr<TileDelta> d3 = t.TakeTileDelta(id, d2->serial, 3);
    ASSERT_TRUE(d3);
    EXPECT_TRUE(d3.get() == d1.get() || d3.get() == d2.get());
    EXPECT_FALSE(d3->tiles.empty());
    r.job.delta = d3;
    ASSERT_TRUE(ReadbackWorker::ReduceJob(r.job));
    ReadbackWorker::ReleaseInput(r.job);
    r.ExpectFromScratch(t, 3);
    d1.reset();
    d2.reset();
    d3.reset();
    // And a full pass of the copy afterwards holds every tile the deltas took.
    Reading full;
    full.Read(t, 3);
    ASSERT_TRUE(std::equal(t.pixels(), t.pixels() + 128 * 128, full.last->pixels.begin()));
    full.ExpectFromScratch(t, 3);
}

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

TEST_F(IncrementalReaderTest, DeltaReadBacksSurviveReleaseMidRequestFailuresAndALostTarget) {
    ReadbackWorker& worker = ReadbackWorker::Instance();
    auto target = std::make_shared<RenderTarget>("mask", 256, 256);
    Fill(*target, 51);
    std::mt19937 rng(52);
    std::vector<Color32> got;
    int calls = 0;
    auto listen = [&](TextureReader& reader) {
        reader.AddCompletionListener([&](const Readback& r) {
            got.assign(r.pixels, r.pixels + r.size());
            ++calls;
        });
    };
    auto reader = TextureReader::Create();
    listen(*reader);
    // Reads back, paints straight after the request (unless the read-back falls back
    // to the texture as it is when polled), and checks the request's pixels.
    auto readBack = [&](TextureReader& r, bool paintAfter = true) {
        const std::vector<Color32> expected = FromScratch(target->pixels(), 256, 256, 3);
        const int before = calls;
        EXPECT_TRUE(r.Request(target, 3, true));
        if (paintAfter) Scribble(*target, rng, 20);
        EXPECT_TRUE(StepUntil(r, [&] { return calls == before + 1; }));
        EXPECT_EQ(got, expected);
    };
    readBack(*reader);
    const uint64_t deltasBefore = worker.deltaPasses();
    for (int i = 0; i < 3; ++i) readBack(*reader);
    EXPECT_EQ(worker.deltaPasses(), deltasBefore + 3) << "a lone reader's later read-backs take deltas";

    SCOPED_TRACE("released while its delta job is queued");
    worker.HoldJobs(true);
    const uint64_t done = worker.jobsDone();
    ASSERT_TRUE(reader->Request(target, 3, true));
    Scribble(*target, rng, 20);
    reader->Release();
    worker.HoldJobs(false);
    for (int i = 0; i < 2000 && worker.jobsDone() == done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(worker.jobsDone(), done + 1);
    EXPECT_EQ(worker.deltaPasses(), deltasBefore + 3) << "the cancelled job was skipped";
    const int afterRelease = calls;
    Step();
    reader->Poll();
    EXPECT_EQ(calls, afterRelease) << "nothing is delivered after Release";

    SCOPED_TRACE("a new reader, then two readers in turn");
    auto second = TextureReader::Create(), third = TextureReader::Create();
    listen(*second);
    listen(*third);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        readBack(round % 3 ? *second : *third);
    }

    SCOPED_TRACE("a failed delta job, target alive: read from the texture");
    readBack(*second);
    const uint64_t fallbacks = second->fallbacks();
    worker.FailNextJobs(1);
    readBack(*second, false);
    EXPECT_EQ(second->fallbacks(), fallbacks + 1);
    readBack(*second);  // the kept reduction is behind the failed delta: a refresh from the copy
    readBack(*second);

    SCOPED_TRACE("a failed delta job, target gone: the delta is applied on the main thread");
    worker.HoldJobs(true);
    worker.FailNextJobs(1);
    const std::vector<Color32> expected = FromScratch(target->pixels(), 256, 256, 3);
    const uint64_t deltas = worker.deltaPasses();
    const int before = calls;
    ASSERT_TRUE(second->Request(target, 3, true));
    target.reset();
    worker.HoldJobs(false);
    EXPECT_TRUE(StepUntil(*second, [&] { return calls == before + 1; }));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(second->fallbacks(), fallbacks + 2);
    EXPECT_EQ(worker.deltaPasses(), deltas) << "the worker failed it";
}
