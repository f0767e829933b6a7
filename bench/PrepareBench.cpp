// Cost of preparing one paintable dirt mask at load, on the van's body at 1024 x 1024
// (the largest mask a gameplay scene uses), each step timed in wall-clock ms:
// - map: the texel -> surface-point map (SurfaceMap::Build with normals), serial
//   (1 thread) against the row workers (RowWorkers::Threads(), the default);
// - grime: the generated dirt (GenerateGrimePixels) over that map, serial against the
//   row workers; the result of every run is checked byte for byte against the serial
//   one (identical = 1), so the speed-up is for the same pixels;
// - prepare: a PaintableTexture waking on a fresh van object (what a scene load pays
//   per washable: map, grime, render target, binding), cold (cache emptied before each
//   run) against warm (the same scene loaded again: Restart, or Next onto a scene with
//   the same object), which copies the cached mask and map.
// Wall time is the fair measure here: the threads' work is what a load waits for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "content/Props.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Runtime.h"
#include "kits/paint/GrimeGenerator.h"
#include "kits/paint/PaintableTexture.h"
#include "kits/paint/PreparedMaskCache.h"
#include "kits/paint/RowWorkers.h"
#include "kits/paint/SurfaceMap.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSize = 1024;

const std::shared_ptr<rw::Mesh>& Van() {
    static const std::shared_ptr<rw::Mesh> van = content::Props::VanBody();
    return van;
}

// The default thread count, read before any benchmark changes it.
const int g_defaultThreads = rw::paint::RowWorkers::Threads();
int ThreadsFor(const benchmark::State& state) { return state.range(0) ? g_defaultThreads : 1; }

void Finish(benchmark::State& state, const std::vector<double>& ms, int threads) {
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    state.counters["median_ms"] = v.empty() ? 0.0 : v[v.size() / 2];
    state.counters["threads"] = threads;
}

void BM_SurfaceMap(benchmark::State& state) {
    const int threads = ThreadsFor(state);
    rw::paint::RowWorkers::SetThreads(threads);
    std::vector<double> ms;
    for (auto _ : state) {
        rw::paint::SurfaceMap map;
        std::vector<glm::vec3> normals;
        const auto t0 = Clock::now();
        map.Build(*Van(), kSize, kSize, 2, &normals);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
    }
    rw::paint::RowWorkers::SetThreads(g_defaultThreads);
    Finish(state, ms, threads);
}

void BM_Grime(benchmark::State& state) {
    rw::paint::SurfaceMap map;
    std::vector<glm::vec3> normals;
    map.Build(*Van(), kSize, kSize, 2, &normals);
    rw::paint::GrimeSettings settings;
    settings.seed = 11;
    rw::paint::RowWorkers::SetThreads(1);
    std::vector<rw::Color32> serial;
    rw::paint::GenerateGrimePixels(map, normals, settings, serial);

    const int threads = ThreadsFor(state);
    rw::paint::RowWorkers::SetThreads(threads);
    std::vector<double> ms;
    bool identical = true;
    std::vector<rw::Color32> px;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        rw::paint::GenerateGrimePixels(map, normals, settings, px);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
        identical = identical && px.size() == serial.size() &&
                    std::equal(px.begin(), px.end(), serial.begin(), [](rw::Color32 a, rw::Color32 b) {
                        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
                    });
    }
    rw::paint::RowWorkers::SetThreads(g_defaultThreads);
    Finish(state, ms, threads);
    state.counters["identical"] = identical ? 1 : 0;
}

void BM_Prepare(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    rw::RuntimeOptions ro;
    ro.inMemoryPrefs = true;
    ro.seed = 1;
    rw::Runtime runtime(ro);
    auto shared = std::make_shared<rw::Material>("Van Paint");
    auto prepare = [&] {
        runtime.BeginWakeBatch();
        rw::GameObject* go = rw::GameObject::Create("Van");
        auto* r = go->AddComponent<rw::MeshRenderer>();
        r->mesh = Van();
        r->SetSharedMaterial(shared);
        auto* tex = go->AddComponent<rw::paint::PaintableTexture>();
        tex->width = tex->height = kSize;
        tex->grime.seed = 11;
        runtime.EndWakeBatch();
        return go;
    };
    rw::paint::PreparedMaskCache::Clear();
    auto drop = [&](rw::GameObject* go) {
        rw::Object::Destroy(go);
        runtime.Step(1.0f / 60.0f);  // destruction happens at the frame's end
    };
    if (warm) drop(prepare());
    std::vector<double> ms;
    for (auto _ : state) {
        if (!warm) rw::paint::PreparedMaskCache::Clear();
        const auto t0 = Clock::now();
        rw::GameObject* go = prepare();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
        drop(go);
    }
    Finish(state, ms, rw::paint::RowWorkers::Threads());
    state.counters["cache_hits"] = static_cast<double>(rw::paint::PreparedMaskCache::hits());
}

BENCHMARK(BM_SurfaceMap)->ArgName("workers")->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grime)->ArgName("workers")->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepare)->ArgName("warm")->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    rw::Log::SetConsoleLevel(rw::LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
