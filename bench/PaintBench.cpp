// Cost of the painting kit's hot paths, each against a baseline timed in the same
// iteration (alternating which goes first), reported as counters: x_<baseline> is
// baseline time / kit time, `met` is 1 when every target of the line holds. Costs are
// this thread's CPU time (see CpuClock).
// - recount: counting the dirt pixels of a 128 x 128 read-back (1/64 of a 1024 x 1024
//   mask) against a straightforward branchy per-pixel count (target >= 15x) and memcpy
//   of the same 64 KiB (target >= 1x);
// - reduce, full pass (BM_Reduce1024): three halvings of a whole 1024 x 1024 mask, as
//   a first read-back does, against three naive 2 x 2 passes as the release flags
//   build them (GCC -O3 vectorises that loop) and memcpy of the 4 MiB source, results
//   checked to be within one unit of the chained passes (max_diff); x_naive_scalar is
//   the same passes kept scalar, for reference only. Its `met` keeps the read-back
//   targets (>= 20x naive, >= 1x memcpy), which a pass reading all 4 MiB cannot reach;
// - reduce, steady state (BM_Reduce1024Steady): the read-back after one frame of spray
//   (300 hits round an aim point, as in brush), end to end for the reduction step: the
//   main thread copying the changed tiles (snapshot_us: into the small tile-delta
//   buffer, the share of read-backs that took one is tile_deltas) plus the worker's
//   reduction of them into the reduction kept from the previous read-back
//   (reduce_us, ReadbackWorker::ReduceJob), against
//   the same three naive passes (target >= 20x) and memcpy of the source (target >=
//   1x); every result is checked to be byte for byte a from-scratch reduction
//   (identical) and within one unit of the chained passes (max_diff);
// - brush: one frame of spray, 300 sphere-brush hits round an aim point on a van-sized
//   1024 x 1024 grime mask (target <= 1 ms in all), against a full scan of every
//   texel's surface point per hit (target >= 200x per hit); the hits are checked to
//   erase exactly the texels the scan erases; scattered300_ms is 300 hits strewn over
//   the whole van (cold caches), no target;
// - readback latency: a real-time 60 Hz frame loop painting 300 hits a frame and
//   requesting asynchronous read-backs as fast as the previous one arrives: frames
//   from request to count (target <= 3) and the main thread's cost of request and
//   poll (it never waits for the worker: a poll only looks at an atomic flag).
// Every kernel runs the version the run-time choice picks on this machine (isa label).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ProceduralMesh.h"
#include "engine/Runtime.h"
#include "kits/paint/GrimeGenerator.h"
#include "kits/paint/PaintKernels.h"
#include "kits/paint/Paintable.h"
#include "kits/paint/PaintableTexture.h"
#include "kits/paint/ReadbackWorker.h"
#include "kits/paint/RenderTarget.h"
#include "kits/paint/SphereBrush.h"
#include "kits/paint/SurfaceMap.h"
#include "kits/paint/TextureReader.h"

namespace {

// The kit's costs are timed in this thread's CPU time, so that other processes on a
// shared machine pre-empting the benchmark do not count as the kit's cost; the
// read-back loop paces its frames by the wall clock.
struct CpuClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<CpuClock>;
    static constexpr bool is_steady = true;
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(static_cast<rep>(ts.tv_sec) * 1000000000 + ts.tv_nsec));
    }
};
using Clock = CpuClock;
using WallClock = std::chrono::steady_clock;
using rw::Color32;
namespace k = rw::paint::kernels;

template <class T> double Seconds(T a, T b) { return std::chrono::duration<double>(b - a).count(); }

// =============================================================================
// A realistic mask: a van-sized box with generated grime, washed in places
// =============================================================================

struct Van {
    std::shared_ptr<rw::Mesh> mesh = rw::ProceduralMesh::Box({4.5f, 2.0f, 1.9f}, rw::ProceduralMesh::UvLayout::Atlas);
    rw::paint::SurfaceMap map;
    std::vector<glm::vec3> normals;
    rw::Texture2D grime{"grime", 1024, 1024, {0, 0, 0, 0}};
    std::vector<glm::vec3> surfacePoints;  // where the water lands: sides, ends, roof
    std::vector<glm::ivec2> surfaceTexels; // their texels

    Van() {
        map.Build(*mesh, 1024, 1024, 2, &normals);
        rw::paint::GrimeSettings g;
        g.seed = 11;
        rw::paint::GenerateGrime(map, normals, g, grime);
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> tx(0, 1023);
        while (surfacePoints.size() < 4096) {
            const int x = tx(rng), y = tx(rng);
            if (map.Covered(x, y) && normals[static_cast<size_t>(y) * 1024 + x].y > -0.6f)
                surfacePoints.push_back(map.Position(x, y)), surfaceTexels.push_back({x, y});
        }
    }
};

const Van& TheVan() {
    static const Van van;
    return van;
}

// The van's mask part-washed by a few thousand strokes, as during play.
const std::vector<Color32>& WashedMask() {
    static const std::vector<Color32> mask = [] {
        const Van& van = TheVan();
        rw::paint::RenderTarget t("mask", 1024, 1024);
        t.Load(van.grime);
        rw::paint::SphereStroke s;
        s.radius = 0.25f;
        s.hardness = 0.5f;
        for (int i = 0; i < 3000; ++i) {
            s.center = van.surfacePoints[static_cast<size_t>(i * 7) % van.surfacePoints.size()];
            rw::paint::PaintSphere(t, van.map, glm::mat4(1.0f), s);
        }
        return std::vector<Color32>(t.pixels(), t.pixels() + 1024 * 1024);
    }();
    return mask;
}

// One frame of spray: 300 particle hits round the jet's aim point, spread over about
// +-0.25 m of the surface (+-40 texels), as a nozzle's fan lands.
void SprayAround(const Van& van, size_t aim, std::mt19937& rng, std::vector<glm::vec3>& hits) {
    std::uniform_int_distribution<int> spread(-40, 40);
    hits.clear();
    const glm::ivec2 t = van.surfaceTexels[aim];
    while (hits.size() < 300) {
        const int x = std::clamp(t.x + spread(rng), 0, 1023), y = std::clamp(t.y + spread(rng), 0, 1023);
        if (van.map.Covered(x, y)) hits.push_back(van.map.Position(x, y));
    }
}

// =============================================================================
// Recount of a 128 x 128 read-back
// =============================================================================

// What a counter would write first: a float threshold compared per channel.
[[gnu::noinline]] int BranchyCount(const Color32* px, size_t n, float threshold32) {
    int count = 0;
    for (size_t i = 0; i < n; ++i) {
        if (px[i].r >= threshold32 || px[i].g >= threshold32 || px[i].b >= threshold32) ++count;
    }
    return count;
}

void BM_Recount128(benchmark::State& state) {
    const std::vector<Color32>& mask = WashedMask();
    std::vector<Color32> readback(128 * 128);
    k::Reduce(mask.data(), 1024, 1024, 3, readback.data());
    std::vector<Color32> copy(readback.size());
    const size_t n = readback.size();
    const float threshold32 = 0.5f * 255.0f;
    const int minimum = k::ThresholdByte(threshold32);
    constexpr int kReps = 200;
    double fast = 0, branchy = 0, mem = 0;
    size_t agree = 1;
    int order = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 3; ++pass) {
            const int which = (pass + order) % 3;
            const auto t0 = Clock::now();
            for (int r = 0; r < kReps; ++r) {
                if (which == 0) {
                    size_t c = k::CountAtLeast(readback.data(), n, k::ChannelsRGB, minimum);
                    benchmark::DoNotOptimize(c);
                } else if (which == 1) {
                    int c = BranchyCount(readback.data(), n, threshold32);
                    benchmark::DoNotOptimize(c);
                } else {
                    std::memcpy(copy.data(), readback.data(), n * sizeof(Color32));
                    benchmark::ClobberMemory();
                }
            }
            const double s = Seconds(t0, Clock::now());
            (which == 0 ? fast : which == 1 ? branchy : mem) += s;
        }
        ++order;
    }
    agree = k::CountAtLeast(readback.data(), n, k::ChannelsRGB, minimum) ==
            static_cast<size_t>(BranchyCount(readback.data(), n, threshold32));
    const double reps = static_cast<double>(state.iterations()) * kReps;
    state.SetLabel(k::ToString(k::ActiveIsa()));
    state.counters["kit_us"] = fast / reps * 1e6;
    state.counters["branchy_us"] = branchy / reps * 1e6;
    state.counters["memcpy_us"] = mem / reps * 1e6;
    state.counters["x_branchy"] = branchy / fast;
    state.counters["x_memcpy"] = mem / fast;
    state.counters["same_count"] = static_cast<double>(agree);
    state.counters["met"] = branchy / fast >= 15.0 && mem / fast >= 1.0 && agree;
}
BENCHMARK(BM_Recount128)->Iterations(50)->Unit(benchmark::kMillisecond);

// =============================================================================
// Reduction of 1024 x 1024 by three halvings
// =============================================================================

// Three plain passes, one channel at a time, each into its own image.
[[gnu::noinline]] void NaiveHalve(const Color32* src, int w, int h, Color32* dst) {
    const int ow = w / 2, oh = h / 2;
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            const Color32& a = src[(2 * y) * w + 2 * x];
            const Color32& b = src[(2 * y) * w + 2 * x + 1];
            const Color32& c = src[(2 * y + 1) * w + 2 * x];
            const Color32& d = src[(2 * y + 1) * w + 2 * x + 1];
            Color32& o = dst[y * ow + x];
            o.r = static_cast<uint8_t>((a.r + b.r + c.r + d.r + 2) / 4);
            o.g = static_cast<uint8_t>((a.g + b.g + c.g + d.g + 2) / 4);
            o.b = static_cast<uint8_t>((a.b + b.b + c.b + d.b + 2) / 4);
            o.a = static_cast<uint8_t>((a.a + b.a + c.a + d.a + 2) / 4);
        }
    }
}

// The same passes kept scalar: what the naive loop costs where the compiler does not
// vectorise it (e.g. at -O2 with GCC 12). Shown for reference; the target is judged
// against NaiveHalve as the project's release flags build it.
[[gnu::noinline, gnu::optimize("no-tree-vectorize", "no-tree-slp-vectorize")]] void ScalarHalve(const Color32* src, int w,
                                                                                             int h, Color32* dst) {
    const int ow = w / 2, oh = h / 2;
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            const Color32& a = src[(2 * y) * w + 2 * x];
            const Color32& b = src[(2 * y) * w + 2 * x + 1];
            const Color32& c = src[(2 * y + 1) * w + 2 * x];
            const Color32& d = src[(2 * y + 1) * w + 2 * x + 1];
            Color32& o = dst[y * ow + x];
            o.r = static_cast<uint8_t>((a.r + b.r + c.r + d.r + 2) / 4);
            o.g = static_cast<uint8_t>((a.g + b.g + c.g + d.g + 2) / 4);
            o.b = static_cast<uint8_t>((a.b + b.b + c.b + d.b + 2) / 4);
            o.a = static_cast<uint8_t>((a.a + b.a + c.a + d.a + 2) / 4);
        }
    }
}

void BM_Reduce1024(benchmark::State& state) {
    const std::vector<Color32>& mask = WashedMask();
    std::vector<Color32> fastOut(128 * 128), half(512 * 512), quarter(256 * 256), naiveOut(128 * 128);
    std::vector<Color32> copy(mask.size());
    double fast = 0, naive = 0, mem = 0, scalar = 0;
    int order = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 4; ++pass) {
            const int which = (pass + order) % 4;
            const auto t0 = Clock::now();
            if (which == 3) {
                ScalarHalve(mask.data(), 1024, 1024, half.data());
                ScalarHalve(half.data(), 512, 512, quarter.data());
                ScalarHalve(quarter.data(), 256, 256, naiveOut.data());
                benchmark::ClobberMemory();
                scalar += Seconds(t0, Clock::now());
                continue;
            }
            if (which == 0) {
                k::Reduce(mask.data(), 1024, 1024, 3, fastOut.data());
                benchmark::ClobberMemory();
            } else if (which == 1) {
                NaiveHalve(mask.data(), 1024, 1024, half.data());
                NaiveHalve(half.data(), 512, 512, quarter.data());
                NaiveHalve(quarter.data(), 256, 256, naiveOut.data());
                benchmark::ClobberMemory();
            } else {
                std::memcpy(copy.data(), mask.data(), mask.size() * sizeof(Color32));
                benchmark::ClobberMemory();
            }
            (which == 0 ? fast : which == 1 ? naive : mem) += Seconds(t0, Clock::now());
        }
        ++order;
    }
    int maxDiff = 0;
    for (size_t i = 0; i < fastOut.size(); ++i) {
        maxDiff = std::max({maxDiff, std::abs(fastOut[i].r - naiveOut[i].r), std::abs(fastOut[i].g - naiveOut[i].g),
                            std::abs(fastOut[i].b - naiveOut[i].b), std::abs(fastOut[i].a - naiveOut[i].a)});
    }
    const double it = static_cast<double>(state.iterations());
    state.SetLabel(std::string(k::ToString(k::ActiveIsa())) + ", full pass");
    state.counters["kit_us"] = fast / it * 1e6;
    state.counters["naive_us"] = naive / it * 1e6;
    state.counters["memcpy_us"] = mem / it * 1e6;
    state.counters["x_naive"] = naive / fast;
    state.counters["x_memcpy"] = mem / fast;
    state.counters["x_naive_scalar"] = scalar / fast;
    state.counters["max_diff"] = maxDiff;
    state.counters["met"] = naive / fast >= 20.0 && mem / fast >= 1.0 && maxDiff <= 1;
}
BENCHMARK(BM_Reduce1024)->Iterations(60)->Unit(benchmark::kMillisecond);

int MaxDiff(const std::vector<Color32>& a, const std::vector<Color32>& b) {
    int d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::max({d, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b),
                      std::abs(a[i].a - b[i].a)});
    return d;
}

void BM_Reduce1024Steady(benchmark::State& state) {
    const Van& van = TheVan();
    // The untouched grime, so the frame's hits have dirt to erase (as in brush).
    rw::paint::RenderTarget target("mask", 1024, 1024);
    target.Load(van.grime);
    rw::paint::SphereStroke stroke;
    stroke.radius = 0.1f;
    stroke.hardness = 0.5f;
    stroke.opacity = 0.6f;
    stroke.channels = {1, 1, 1, 0};
    const glm::mat4 pose(1.0f);

    // The reader's job, kept between read-backs as a reader keeps it; the first
    // read-back (a full pass) is made before timing.
    rw::paint::ReadbackJob job;
    job.steps = 3;
    auto readBack = [&] {
        rw::paint::ReadbackWorker::TakeInput(job, target, 3);
        rw::paint::ReadbackWorker::ReduceJob(job);
        rw::paint::ReadbackWorker::ReleaseInput(job);
    };
    readBack();

    std::vector<Color32> half(512 * 512), quarter(256 * 256), naiveOut(128 * 128), scratch(128 * 128);
    std::vector<Color32> copy(1024 * 1024);
    std::vector<glm::vec3> hits;
    std::mt19937 rng(21);
    double kit = 0, snap = 0, naive = 0, mem = 0;
    size_t cells = 0, fullPasses = 0, changedTiles = 0, deltas = 0;
    int maxDiff = 0;
    bool identical = true;
    int order = 0;
    uint64_t prevSerial = 0;
    for (auto _ : state) {
        // A frame of spray, untimed (the brush line times it).
        SprayAround(van, rng() % van.surfaceTexels.size(), rng, hits);
        for (const glm::vec3& p : hits) {
            stroke.center = p;
            const rw::paint::PaintResult r = rw::paint::PaintSphere(target, van.map, pose, stroke);
            benchmark::DoNotOptimize(r);
        }
        for (int pass = 0; pass < 3; ++pass) {
            const int which = (pass + order) % 3;
            const auto t0 = Clock::now();
            if (which == 0) {
                rw::paint::ReadbackWorker::TakeInput(job, target, 3);
                const auto t1 = Clock::now();
                deltas += job.delta != nullptr;
                rw::paint::ReadbackWorker::ReduceJob(job);
                if (job.delta) job.delta->busy.store(false, std::memory_order_release);
                if (job.snapshot) job.snapshot->busy.store(false, std::memory_order_release);
                benchmark::ClobberMemory();
                const auto t2 = Clock::now();
                snap += Seconds(t0, t1);
                kit += Seconds(t0, t2);
                continue;
            }
            if (which == 1) {
                NaiveHalve(target.pixels(), 1024, 1024, half.data());
                NaiveHalve(half.data(), 512, 512, quarter.data());
                NaiveHalve(quarter.data(), 256, 256, naiveOut.data());
                benchmark::ClobberMemory();
                naive += Seconds(t0, Clock::now());
            } else {
                std::memcpy(copy.data(), target.pixels(), copy.size() * sizeof(Color32));
                benchmark::ClobberMemory();
                mem += Seconds(t0, Clock::now());
            }
        }
        ++order;
        // Checks, untimed: the read-back as a from-scratch reduction gives it.
        if (job.delta) {
            changedTiles += job.delta->tiles.size();
        } else {
            const rw::paint::PixelSnapshot& s = *job.snapshot;
            if (s.serial != prevSerial)
                for (int t = 0; t < s.tilesX * s.tilesY; ++t) changedTiles += s.tileSerial[static_cast<size_t>(t)] == s.serial;
            prevSerial = s.serial;
        }
        job.snapshot.reset();
        job.delta.reset();
        cells += job.lastCells;
        fullPasses += job.lastFull;
        k::Reduce(target.pixels(), 1024, 1024, 3, scratch.data());
        identical = identical && scratch == job.output;
        NaiveHalve(target.pixels(), 1024, 1024, half.data());
        NaiveHalve(half.data(), 512, 512, quarter.data());
        NaiveHalve(quarter.data(), 256, 256, naiveOut.data());
        maxDiff = std::max(maxDiff, MaxDiff(job.output, naiveOut));
    }
    const double it = static_cast<double>(state.iterations());
    state.SetLabel(std::string(k::ToString(k::ActiveIsa())) + ", after a frame of spray");
    state.counters["kit_us"] = kit / it * 1e6;
    state.counters["snapshot_us"] = snap / it * 1e6;
    state.counters["reduce_us"] = (kit - snap) / it * 1e6;
    state.counters["naive_us"] = naive / it * 1e6;
    state.counters["memcpy_us"] = mem / it * 1e6;
    state.counters["x_naive"] = naive / kit;
    state.counters["x_memcpy"] = mem / kit;
    state.counters["tiles_changed"] = static_cast<double>(changedTiles) / it;
    state.counters["cells_reduced"] = static_cast<double>(cells) / it;
    state.counters["full_passes"] = static_cast<double>(fullPasses);
    state.counters["tile_deltas"] = static_cast<double>(deltas) / it;
    state.counters["identical"] = identical;
    state.counters["max_diff"] = maxDiff;
    state.counters["met"] = naive / kit >= 20.0 && mem / kit >= 1.0 && identical && maxDiff <= 1 && fullPasses == 0;
}
BENCHMARK(BM_Reduce1024Steady)->Iterations(60)->Unit(benchmark::kMillisecond);

// =============================================================================
// 300 sphere-brush hits against full scans
// =============================================================================

// Every texel's surface point tested against the sphere (in object space, the
// transform applied once), erased as the brush erases under hardness 1.
[[gnu::noinline]] size_t FullScan(rw::paint::RenderTarget& t, const rw::paint::SurfaceMap& map, glm::vec3 c, float r,
                                  uint8_t amount) {
    size_t erased = 0;
    Color32* px = t.pixels();
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x) {
            if (!map.Covered(x, y)) continue;
            const glm::vec3 d = map.Position(x, y) - c;
            if (glm::dot(d, d) < r * r) {
                Color32& p = px[static_cast<size_t>(y) * map.width() + x];
                p.r = static_cast<uint8_t>(std::max(0, p.r - amount));
                p.g = static_cast<uint8_t>(std::max(0, p.g - amount));
                p.b = static_cast<uint8_t>(std::max(0, p.b - amount));
                ++erased;
            }
        }
    }
    return erased;
}

void BM_Brush300Hits(benchmark::State& state) {
    const Van& van = TheVan();
    rw::paint::RenderTarget target("mask", 1024, 1024);
    rw::paint::RenderTarget scanTarget("scan", 1024, 1024);
    rw::paint::SphereStroke stroke;
    stroke.radius = 0.1f;      // a fan nozzle's spot
    stroke.hardness = 0.5f;
    stroke.opacity = 0.6f;     // a jet at some distance
    stroke.channels = {1, 1, 1, 0};
    const glm::mat4 pose(1.0f);

    // Exactness: one hard stroke by the brush and by the scan erase the same texels.
    size_t mismatched = 0;
    {
        rw::paint::RenderTarget a("a", 1024, 1024), b("b", 1024, 1024);
        const rw::Texture2D full("full", 1024, 1024, {255, 255, 255, 255});
        for (int s = 0; s < 20; ++s) {
            a.Load(full);
            b.Load(full);
            rw::paint::SphereStroke hard = stroke;
            hard.hardness = 1.0f;
            hard.opacity = 1.0f;
            hard.center = van.surfacePoints[static_cast<size_t>(s * 131) % van.surfacePoints.size()];
            rw::paint::PaintSphere(a, van.map, pose, hard);
            FullScan(b, van.map, hard.center, hard.radius, 255);
            for (int i = 0; i < 1024 * 1024; ++i) {
                if ((a.pixels()[i].r == 0) == (b.pixels()[i].r == 0)) continue;
                // Float rounding may decide a point on the rim either way.
                const float d = glm::length(van.map.Position(i % 1024, i / 1024) - hard.center);
                mismatched += std::abs(d - hard.radius) > 1e-4f * hard.radius;
            }
        }
    }

    double hits = 0, scans = 0, cull = 0;
    std::vector<int> found;
    size_t hitCount = 0, scanCount = 0, changed = 0, tiles = 0;
    std::mt19937 rng(9);
    // The untouched grime, so every hit has dirt to erase (the dearest case: each
    // stroke writes texels, the view and the changed rectangle).
    const rw::Texture2D& start = van.grime;
    std::vector<glm::vec3> frameHits;
    auto sprayAround = [&](size_t aim) { SprayAround(van, aim, rng, frameHits); };
    double scattered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        target.Load(start);
        scanTarget.Load(start);
        const size_t base = rng() % van.surfacePoints.size();
        sprayAround(base);
        state.ResumeTiming();
        auto t0 = Clock::now();
        for (const glm::vec3& p : frameHits) {
            stroke.center = p;
            const rw::paint::PaintResult r = rw::paint::PaintSphere(target, van.map, pose, stroke);
            changed += r.texelsChanged;
            tiles += r.tilesVisited;
        }
        hits += Seconds(t0, Clock::now());
        hitCount += 300;
        // The worst case, no target: 300 hits strewn over the whole van, each on
        // mask and map data out of cache.
        t0 = Clock::now();
        for (int h = 0; h < 300; ++h) {
            stroke.center = van.surfacePoints[(base + static_cast<size_t>(h) * 13) % van.surfacePoints.size()];
            rw::paint::PaintSphere(target, van.map, pose, stroke);
        }
        scattered += Seconds(t0, Clock::now());
        // The tile search alone, for the frame's strokes (what culling costs of a hit).
        t0 = Clock::now();
        for (const glm::vec3& c : frameHits) {
            rw::paint::SurfaceMap::Query q;
            q.center = (c - van.map.origin()) / van.map.step();
            q.radius = stroke.radius / van.map.step();
            q.lo = q.center - glm::vec3(q.radius);
            q.hi = q.center + glm::vec3(q.radius);
            van.map.TilesNear(q, found);
            benchmark::DoNotOptimize(found.data());
        }
        cull += Seconds(t0, Clock::now());
        t0 = Clock::now();
        for (int s = 0; s < 2; ++s) {
            const size_t e = FullScan(scanTarget, van.map, van.surfacePoints[(base + static_cast<size_t>(s)) % van.surfacePoints.size()],
                                      stroke.radius, 153);
            benchmark::DoNotOptimize(e);
        }
        scans += Seconds(t0, Clock::now());
        scanCount += 2;
    }
    const double perHit = hits / static_cast<double>(hitCount), perScan = scans / static_cast<double>(scanCount);
    state.counters["hits300_ms"] = perHit * 300 * 1e3;
    state.counters["hit_us"] = perHit * 1e6;
    state.counters["scattered300_ms"] = scattered / static_cast<double>(state.iterations()) * 1e3;
    state.counters["cull_us"] = cull / static_cast<double>(hitCount) * 1e6;
    state.counters["scan_ms"] = perScan * 1e3;
    state.counters["x_scan"] = perScan / perHit;
    state.counters["texels_per_hit"] = static_cast<double>(changed) / static_cast<double>(hitCount);
    state.counters["tiles_per_hit"] = static_cast<double>(tiles) / static_cast<double>(hitCount);
    state.counters["mismatched"] = static_cast<double>(mismatched);
    state.counters["met"] = perHit * 300 <= 1e-3 && perScan / perHit >= 200.0 && mismatched == 0;
}
BENCHMARK(BM_Brush300Hits)->Iterations(40)->Unit(benchmark::kMillisecond);

// =============================================================================
// Read-back latency in a real-time 60 Hz loop
// =============================================================================

void BM_ReadbackLatency(benchmark::State& state) {
    rw::Log::SetConsoleEnabled(false);
    rw::RuntimeOptions options;
    options.inMemoryPrefs = true;
    auto runtime = std::make_unique<rw::Runtime>(options);
    const Van& van = TheVan();

    runtime->BeginWakeBatch();
    rw::GameObject* go = rw::GameObject::Create("Van");
    auto* renderer = go->AddComponent<rw::MeshRenderer>();
    renderer->mesh = van.mesh;
    renderer->SetSharedMaterial(std::make_shared<rw::Material>("Van"));
    go->AddComponent<rw::paint::Paintable>();
    auto* dirt = go->AddComponent<rw::paint::PaintableTexture>();
    dirt->startingMask = std::make_shared<rw::Texture2D>(van.grime);
    runtime->EndWakeBatch();
    runtime->Step(1.0f / 60.0f);  // the paintable starts and activates its texture

    auto reader = rw::paint::TextureReader::Create();
    size_t latest = 0;
    bool arrived = false;
    reader->AddCompletionListener([&](const rw::paint::Readback& r) {
        latest = k::CountAtLeast(r.pixels, r.size(), k::ChannelsRGB, k::ThresholdByte(127.5f));
        arrived = true;
    });

    rw::paint::SphereStroke stroke;
    stroke.radius = 0.1f;
    stroke.hardness = 0.5f;
    stroke.opacity = 0.6f;
    stroke.channels = {1, 1, 1, 0};
    const auto frame = std::chrono::microseconds(16667);
    int requestFrame = -1, maxLatency = 0, samples = 0;
    double latencySum = 0, requestMax = 0, requestFirst = 0, pollMax = 0, pollSum = 0;
    size_t polls = 0;
    int frames = 0;
    for (auto _ : state) {
        auto next = WallClock::now();
        for (int f = 0; f < 240; ++f, ++frames) {
            runtime->Step(1.0f / 60.0f);
            for (int h = 0; h < 300; ++h) {
                stroke.center = van.surfacePoints[static_cast<size_t>(frames * 300 + h) % van.surfacePoints.size()];
                dirt->PaintSphere(stroke);
            }
            // The counter's step: poll, and ask again once the previous count is in.
            auto t0 = Clock::now();
            reader->Poll();
            const double poll = Seconds(t0, Clock::now());
            pollMax = std::max(pollMax, poll);
            pollSum += poll;
            ++polls;
            if (arrived) {
                arrived = false;
                const int latency = frames - requestFrame;
                maxLatency = std::max(maxLatency, latency);
                latencySum += latency;
                ++samples;
            }
            if (!reader->outstanding()) {
                t0 = Clock::now();
                reader->Request(dirt->Current(), 3, true);
                const double req = Seconds(t0, Clock::now());
                if (requestFrame < 0)
                    requestFirst = req;  // the first request makes the reusable snapshot
                else
                    requestMax = std::max(requestMax, req);
                requestFrame = frames;
            }
            benchmark::DoNotOptimize(latest);
            next += frame;
            std::this_thread::sleep_until(next);
        }
    }
    reader.reset();
    runtime.reset();
    state.counters["latency_frames_max"] = maxLatency;
    state.counters["latency_frames_mean"] = samples ? latencySum / samples : 0;
    state.counters["counts"] = samples;
    state.counters["request_us_first"] = requestFirst * 1e6;
    state.counters["request_us_max"] = requestMax * 1e6;
    state.counters["poll_us_max"] = pollMax * 1e6;
    state.counters["poll_us_mean"] = polls ? pollSum / static_cast<double>(polls) * 1e6 : 0;
    state.counters["met"] = samples > 0 && maxLatency <= 3;
}
BENCHMARK(BM_ReadbackLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
