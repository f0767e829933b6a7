// Scene change to the first interactive frame: what the Next button costs. For each
// scene named on the command line (default: WashYard and the six gameplay scenes, each
// when it is registered), the time from a single-mode load request — made while the
// previous scene of the list is running, as Next makes it — to the end of the first
// frame in which every enabled dirt counter has counted its mask (the washables can
// be washed and their percentages are true). Target: under 500 ms.
//
// Runs headless (null renderer) with frames stepped back to back at a fixed 1/60 s
// game time, read-backs delivered as in the windowed game (as soon as the worker is
// done), so the time is the load's own work: building the scene, waking it (the masks
// are prepared in Awake), the first frames and the first counts, not waiting for a
// display. A frame on screen adds one render (see RenderBench for its cost). With
// `--paced` every frame after the load takes at least 1/60 s of wall time, as at a
// 60 Hz display: the time then includes the frames the first counts wait for.
// - cold: the prepared-mask cache is emptied before each load, as the first visit of
//   a scene in a session;
// - warm: the cache kept, as Restart (or Next onto a scene with the same objects) has it.
// Wall-clock ms per load, median of the iterations; `frames` is how many frames the
// load took to become interactive (median). `--prepare-threads=N` sets the threads preparing
// the masks use (RowWorkers), e.g. 2 for the two-core CI machine.
//
// Usage: bench_SceneChangeBench [benchmark flags] [--prepare-threads=N] [--paced] [scene ...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchScenes.h"
#include "content/Scenes.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "game/core/AllScenes.h"
#include "game/washing/ChannelCounter_Optimized.h"
#include "kits/paint/PreparedMaskCache.h"
#include "kits/paint/RowWorkers.h"
#include "kits/paint/TextureReader.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 600;  // ten seconds of game time: "never ready"
constexpr double kTargetMs = 500.0;

rw::Runtime* g_runtime = nullptr;
bool g_paced = false;

struct Result {
    std::string scene;
    bool warm = false;
    double medianMs = 0.0, maxMs = 0.0;
    int frames = 0;
    bool ready = true;
};
std::vector<Result> g_results;


void BM_SceneChange(benchmark::State& state, std::string from, std::string to, bool warm) {
    std::vector<double> ms, frameCounts;
    bool ready = true;
    if (warm) {  // one visit first, so the cache holds the scene
        rw::SceneManager::LoadScene(to);
        g_runtime->StepFrames(2, kFrame);
    }
    for (auto _ : state) {
        state.PauseTiming();
        rw::SceneManager::LoadScene(from);
        g_runtime->StepFrames(3, kFrame);
        if (!warm) rw::paint::PreparedMaskCache::Clear();
        state.ResumeTiming();

        const auto t0 = Clock::now();
        rw::SceneManager::LoadScene(to);  // outside a frame: carried out at once, as at a frame's end
        int n = 0;
        bool done = false;
        while (!done && n < kMaxFrames) {
            const auto frameStart = Clock::now();
            g_runtime->Step(kFrame);
            ++n;
            done = bench::Interactive();
            if (g_paced && !done)
                while (Clock::now() - frameStart < std::chrono::duration<double>(kFrame)) {
                }
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        ms.push_back(s * 1e3);
        frameCounts.push_back(n);
        ready = ready && done;
    }
    std::sort(ms.begin(), ms.end());
    std::sort(frameCounts.begin(), frameCounts.end());
    const int frames = frameCounts.empty() ? 0 : static_cast<int>(frameCounts[frameCounts.size() / 2]);
    const double median = ms.empty() ? 0.0 : ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["frames"] = frames;
    state.counters["ready"] = ready ? 1 : 0;
    g_results.push_back({to, warm, median, ms.empty() ? 0.0 : ms.back(), frames, ready});
}

} // namespace

int main(int argc, char** argv) {
    rw::Log::SetConsoleLevel(rw::LogLevel::Error);
    benchmark::Initialize(&argc, argv);

    std::vector<std::string> asked;
    for (int i = 1; i < argc; ++i) {
        const char* prefix = "--prepare-threads=";
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
            const int n = std::atoi(argv[i] + std::strlen(prefix));
            if (n < 1 || n > 64) {
                std::fprintf(stderr, "--prepare-threads: give 1..64\n");
                return 2;
            }
            rw::paint::RowWorkers::SetThreads(n);
            continue;
        }
        if (std::strcmp(argv[i], "--paced") == 0) {
            g_paced = true;
            continue;
        }
        asked.emplace_back(argv[i]);
    }
    const bool defaults = asked.empty();
    if (defaults) {
        asked.emplace_back("WashYard");
        for (int i = static_cast<int>(AllScenes::GamePlay_Career_1); i <= static_cast<int>(AllScenes::GamePlay_Challenge_3);
             ++i)
            asked.emplace_back(kAllScenesNames[i]);
    }

    rw::RuntimeOptions ro;
    ro.inMemoryPrefs = true;
    ro.seed = 1;
    rw::Runtime runtime(ro);
    g_runtime = &runtime;
    content::RegisterScenes();
    rw::paint::TextureReader::SetDeliveryFrames(0);  // as the windowed game: no waiting for the worker

    const std::vector<std::string> scenes = bench::LoadableScenes(asked);
    if (scenes.empty()) {
        std::printf("no scene to load\n");
        return defaults ? 0 : 2;
    }
    // Next from the scene before it in the list; the first comes from the empty scene.
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string from = i == 0 ? "Empty" : scenes[i - 1];
        for (const bool warm : {false, true})
            benchmark::RegisterBenchmark((std::string("BM_SceneChange/") + scenes[i] + (warm ? "/warm" : "/cold")).c_str(),
                                         BM_SceneChange, from, scenes[i], warm)
                ->Iterations(5)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nScene change to the first interactive frame (median ms, %d mask-preparation threads, frames %s; "
                "target < %.0f ms)\n",
                rw::paint::RowWorkers::Threads(), g_paced ? "paced at 60 Hz" : "back to back", kTargetMs);
    bool allMet = true;
    for (const Result& r : g_results) {
        const bool met = r.ready && r.medianMs < kTargetMs;
        allMet = allMet && (met || r.warm);
        std::printf("  %-22s %s %8.1f ms (max %.1f), %d frames%s%s\n", r.scene.c_str(), r.warm ? "warm" : "cold",
                    r.medianMs, r.maxMs, r.frames, r.ready ? "" : ", NEVER READY", met ? "" : "  over target");
    }
    std::printf("verdict: %s\n", allMet ? "every cold scene change within target" : "a cold scene change misses the target");
    g_runtime = nullptr;
    return 0;
}
