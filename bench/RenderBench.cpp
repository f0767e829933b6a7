// Rendering cost on software GL (SDL's offscreen driver, Mesa llvmpipe) against the
// frame budget of the target machine: median <= 16.7 ms (60 Hz) and 99th percentile
// <= 25 ms (headroom for a slow frame) in every gameplay scene at 1280x720 at the
// quality level software GL plays at (0, "Low"; `--quality=L[,L...]` for others).
// The run sets LP_NUM_THREADS=2 (two render threads, the two-core machine the budget
// is for) when it is unset, and says which value it ran with.
//
// Compared, per scene (default: WashYard and the six gameplay scenes, each when it is
// registered; unregistered names are skipped and said so; or the names given):
// - its frame time while the level is being played: the autoplay bot walks, aims and
//   sprays through the on-screen controls as a player does, so the frames carry the
//   jet, the particles, the mask uploads and the counting a played level has. A frame
//   is the game's step (script, physics, painting, the render) plus glFinish, so the
//   GPU work of a frame is inside its own time and not queued into the next. The bot's
//   own thinking (Tick) is outside the timed part: it stands for the player. Measured:
//   300 frames, after the level became interactive and the bot sprayed for a second
//   (or 10 s passed); the washed percentage before and after shows it was washing;
// - a clear-only frame (a camera and nothing else) measured in the same run at the
//   same level and size, so the machine's state (load, clocks, threads) is the same for
//   both and "scene cost" (median minus clear-only median) is the scene's own;
// - the scene build: the synchronous load of the scene (unload the previous one, run
//   the builder, wake its objects), prepared-mask cache emptied first (a first visit);
// - the time to the first interactive frame: from the load request to the end of the
//   first rendered frame in which every enabled dirt counter has its first count
//   (frames back to back; target 500 ms).
// Every gun is owned, so no required-gun panel covers the scene.
// Also: the Sandbox per quality level (medians; at the levels with shadows also
// without them) and a 64x64 sub-region upload of a 1024x1024 texture against a full
// upload (target: the region costs at most 1/16 of the full), with and without mips.
// A summary with PASS / FALLS SHORT per scene is printed after the benchmarks.
//
// Usage: bench_RenderBench [benchmark flags] [--quality=0[,1...]] [scene ...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchScenes.h"
#include "app/Autoplay.h"
#include "content/Scenes.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/Texture2D.h"
#include "content/GameServices.h"
#include "game/core/AllScenes.h"
#include "game/economy/GunsInventoryData.h"
#include "game/washing/ChannelCounter_Optimized.h"
#include "kits/paint/PreparedMaskCache.h"
#include "sdl/GlRenderer.h"
#include "sdl/SdlWindow.h"

namespace {

// The machine's load average (1, 5, 15 min), for reading the figures: the budget is
// for a machine with nothing else running.
std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double a = 0, b = 0, c = 0;
    in >> a >> b >> c;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f %.1f %.1f", a, b, c);
    return buf;
}

using Clock = std::chrono::steady_clock;

struct Env {
    std::unique_ptr<rw::Runtime> runtime;
    std::unique_ptr<rw::sdl::SdlWindow> window;
    std::unique_ptr<rw::sdl::GlRenderer> renderer;
};
Env* g_env = nullptr;
std::map<std::string, double> g_medians;  // benchmark name -> median ms
std::map<std::string, double> g_p99s;     // benchmark name -> 99th percentile ms

constexpr double kMedianBudgetMs = 1000.0 / 60.0;
constexpr double kP99BudgetMs = 25.0;
constexpr double kInteractiveTargetMs = 500.0;
constexpr float kFrame = 1.0f / 60.0f;

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Nearest rank: the smallest value with at least 99 % of the frames at or below it.
double P99(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t rank = (v.size() * 99 + 99) / 100;
    return v[std::min(v.size(), std::max<size_t>(rank, 1)) - 1];
}

void LoadScene(const char* name, int quality) {
    rw::QualitySettings::SetQualityLevel(quality);
    // Every gun owned: a level's required-gun panel would otherwise cover the scene
    // (and hide its camera) for most of the frames measured.
    for (auto& gun : GunsInventoryData::Instance().GunInventory) gun.Purchased = true;
    rw::SceneManager::LoadScene(name);
    g_env->runtime->StepFrames(30, kFrame);  // build, warm caches, let the fountain fill
    g_env->renderer->Finish();
}

void RunFrames(benchmark::State& state, const std::string& key) {
    std::vector<double> ms;
    ms.reserve(512);
    for (auto _ : state) {
        auto t0 = Clock::now();
        g_env->runtime->Step(kFrame);
        g_env->renderer->Finish();
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
    }
    const double median = Median(ms);
    g_medians[key] = median;
    g_p99s[key] = P99(ms);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = g_p99s[key];
    state.counters["triangles"] = g_env->renderer->lastFrameStats().triangles;
    state.counters["shadow_triangles"] = g_env->renderer->lastFrameStats().shadowTriangles;
}

void BM_SandboxFrame(benchmark::State& state) {
    const int q = static_cast<int>(state.range(0));
    LoadScene("Sandbox", q);
    RunFrames(state, "sandbox" + std::to_string(q));
}

void BM_SandboxFrameNoShadows(benchmark::State& state) {
    const int q = static_cast<int>(state.range(0));
    const float distance = rw::QualitySettings::shadowDistance();
    rw::QualitySettings::SetShadowDistance(0.0f);
    LoadScene("Sandbox", q);
    RunFrames(state, "noshadow" + std::to_string(q));
    rw::QualitySettings::SetShadowDistance(distance);
}


struct SceneLoad {
    double buildMs = 0.0, interactiveMs = 0.0;
    int interactiveFrames = 0;
    bool interactive = false;
    float percentBefore = 0.0f, percentAfter = 0.0f;
    std::string bot;  // why the bot stopped, when it did
};
std::map<std::string, SceneLoad> g_loads;  // by benchmark key

// One named scene at one quality level, played by the bot (key "scene:<name>:<q>").
void BM_SceneFrame(benchmark::State& state, std::string scene, int quality) {
    const std::string key = "scene:" + scene + ":" + std::to_string(quality);
    SceneLoad& load = g_loads[key];
    rw::QualitySettings::SetQualityLevel(quality);
    for (auto& gun : GunsInventoryData::Instance().GunInventory) gun.Purchased = true;
    rw::SceneManager::LoadScene("Bench Clear Only");
    g_env->runtime->StepFrames(2, kFrame);
    g_env->renderer->Finish();
    rw::paint::PreparedMaskCache::Clear();

    app::AutoplayOptions ao;
    ao.timeLimit = 86400.0f;
    ao.print = [](const std::string&) {};
    app::Autoplay bot(ao);
    bool botDone = false;
    auto tick = [&] {
        if (!botDone && bot.Tick()) {
            botDone = true;
            load.bot = bot.reason();
        }
    };

    const auto t0 = Clock::now();
    rw::SceneManager::LoadScene(scene);  // outside a frame: carried out at once
    load.buildMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    for (int n = 0; n < 600 && !load.interactive; ++n) {
        g_env->runtime->Step(kFrame);
        g_env->renderer->Finish();
        load.interactiveFrames = n + 1;
        load.interactive = bench::Interactive();
        tick();
    }
    load.interactiveMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    // Until the bot has been washing for a second: the measured frames are played ones.
    float first = bot.overallPercent();
    int sprayed = -1;
    for (int n = 0; n < 600 && (sprayed < 0 || n < sprayed + 60) && !botDone; ++n) {
        g_env->runtime->Step(kFrame);
        tick();
        if (sprayed < 0 && bot.overallPercent() > first) sprayed = n;
    }
    g_env->renderer->Finish();
    load.percentBefore = bot.overallPercent();

    std::vector<double> ms;
    ms.reserve(512);
    for (auto _ : state) {
        auto t = Clock::now();
        g_env->runtime->Step(kFrame);
        g_env->renderer->Finish();
        double s = std::chrono::duration<double>(Clock::now() - t).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
        tick();
    }
    load.percentAfter = bot.overallPercent();
    g_medians[key] = Median(ms);
    g_p99s[key] = P99(ms);
    state.counters["median_ms"] = g_medians[key];
    state.counters["p99_ms"] = g_p99s[key];
    state.counters["build_ms"] = load.buildMs;
    state.counters["interactive_ms"] = load.interactiveMs;
    state.counters["triangles"] = g_env->renderer->lastFrameStats().triangles;
}

void BM_ClearFrameAt(benchmark::State& state, int quality) {
    LoadScene("Bench Clear Only", quality);
    RunFrames(state, "clear:" + std::to_string(quality));
}

void BM_ClearOnlyFrame(benchmark::State& state) {
    const int q = static_cast<int>(state.range(0));
    LoadScene("Bench Clear Only", q);
    RunFrames(state, "clear" + std::to_string(q));
}

void BM_TextureUpload(benchmark::State& state) {
    const bool region = state.range(0) != 0;
    const bool mips = state.range(1) != 0;
    rw::Texture2D tex("Bench Mask", 1024, 1024, {200, 200, 200, 255});
    tex.mipmaps = mips;
    g_env->renderer->EnsureTexture(tex);
    g_env->renderer->Finish();
    std::vector<double> ms;
    uint8_t v = 0;
    int step = 0;
    for (auto _ : state) {
        // What a brush does: write the texels, mark them, apply; then the upload.
        ++v;
        const rw::PixelRect r = region ? rw::PixelRect{(step * 64) % 960, (step * 192) % 960, 64, 64}
                                       : rw::PixelRect{0, 0, 1024, 1024};
        ++step;
        auto& px = tex.MutablePixels();
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) px[static_cast<size_t>(y) * 1024 + x].a = v;
        tex.MarkDirty(r);
        tex.Apply();
        auto t0 = Clock::now();
        g_env->renderer->EnsureTexture(tex);
        g_env->renderer->Finish();
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
    }
    const double median = Median(ms);
    g_medians[std::string(region ? "region" : "full") + (mips ? "_mips" : "")] = median;
    state.counters["median_ms"] = median;
}

BENCHMARK(BM_SandboxFrame)->DenseRange(0, 3)->Iterations(150)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SandboxFrameNoShadows)->DenseRange(2, 3)->Iterations(150)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearOnlyFrame)->DenseRange(0, 3)->Iterations(150)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureUpload)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"region", "mips"})
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The budget's machine: two render threads (before the GL context exists).
    const bool threadsGiven = std::getenv("LP_NUM_THREADS") != nullptr;
    if (!threadsGiven) setenv("LP_NUM_THREADS", "2", 1);
    rw::Log::SetConsoleLevel(rw::LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    std::vector<int> qualities;
    std::vector<std::string> asked;
    for (int i = 1; i < argc; ++i) {
        const char* prefix = "--quality=";
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) != 0) {
            asked.emplace_back(argv[i]);
            continue;
        }
        for (const char* p = argv[i] + std::strlen(prefix); *p;) {
            char* end = nullptr;
            const long q = std::strtol(p, &end, 10);
            if (end == p || q < 0 || q > 3) {
                std::fprintf(stderr, "--quality: give levels 0..3, separated by commas\n");
                return 2;
            }
            qualities.push_back(static_cast<int>(q));
            p = *end == ',' ? end + 1 : end;
        }
    }
    if (qualities.empty()) qualities = {0};  // what software GL plays at
    const bool defaults = asked.empty();
    if (defaults) {
        asked = {"WashYard"};
        for (int i = static_cast<int>(AllScenes::GamePlay_Career_1); i <= static_cast<int>(AllScenes::GamePlay_Challenge_3);
             ++i)
            asked.emplace_back(kAllScenesNames[i]);
    }

    Env env;
    rw::RuntimeOptions ro;
    ro.inMemoryPrefs = true;
    ro.seed = 1;
    env.runtime = std::make_unique<rw::Runtime>(ro);
    env.window = rw::sdl::SdlWindow::Create({.title = "bench", .width = 1280, .height = 720, .hidden = true});
    if (!env.window) return 1;
    env.renderer = rw::sdl::GlRenderer::Create();
    if (!env.renderer) return 1;
    g_env = &env;
    const std::string renderer = env.renderer->rendererName();
    const std::string loadBefore = LoadAverage();
    content::RegisterScenes();
    content::StartGameServices();  // as the game has them: the device profile, audio, ads
    rw::SceneManager::Register("Bench Clear Only", [](rw::Scene) {
        auto* cam = rw::GameObject::Create("Main Camera")->AddComponent<rw::Camera>();
        cam->gameObject()->SetTag("MainCamera");
        cam->backgroundColor = {0.55f, 0.74f, 0.92f, 1.0f};
    });
    env.runtime->SetRenderCallback([&] {
        env.renderer->SetDrawableSize(env.window->drawableWidth(), env.window->drawableHeight());
        env.renderer->RenderFrame();
        env.window->Swap();
    });

    const std::vector<std::string> scenes = bench::LoadableScenes(asked);
    if (scenes.empty() && !defaults) return 2;
    for (const int q : qualities) {
        if (scenes.empty()) break;
        benchmark::RegisterBenchmark(("BM_ClearFrameAt/quality:" + std::to_string(q)).c_str(), BM_ClearFrameAt, q)
            ->Iterations(300)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        for (const std::string& scene : scenes)
            benchmark::RegisterBenchmark(("BM_SceneFrame/" + scene + "/quality:" + std::to_string(q)).c_str(),
                                         BM_SceneFrame, scene, q)
                ->Iterations(300)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nSummary: 1280x720, %s; LP_NUM_THREADS=%s (%s)\n", renderer.c_str(), std::getenv("LP_NUM_THREADS"),
                threadsGiven ? "from the environment" : "unset, so set to 2 by this bench");
    std::printf("  frame = step + render + glFinish, 300 frames while the bot washes; budget median <= %.1f ms, "
                "p99 <= %.0f ms\n",
                kMedianBudgetMs, kP99BudgetMs);
    std::printf("  load average at the start %s, at the end %s (%u cores)\n", loadBefore.c_str(), LoadAverage().c_str(),
                std::thread::hardware_concurrency());
    bool allMet = true, anyScene = false;
    for (const int q : qualities) {
        const auto c = g_medians.find("clear:" + std::to_string(q));
        if (c != g_medians.end())
            std::printf("  %-22s quality %d: median %6.2f ms, p99 %6.2f ms\n", "clear-only frame", q, c->second,
                        g_p99s["clear:" + std::to_string(q)]);
        for (const std::string& scene : scenes) {
            const std::string key = "scene:" + scene + ":" + std::to_string(q);
            const auto m = g_medians.find(key);
            if (m == g_medians.end()) continue;  // filtered out
            anyScene = true;
            const double p99 = g_p99s[key];
            const bool met = m->second <= kMedianBudgetMs && p99 <= kP99BudgetMs;
            allMet = allMet && met;
            const SceneLoad& load = g_loads[key];
            std::printf("  %-22s quality %d: median %6.2f ms, p99 %6.2f ms", scene.c_str(), q, m->second, p99);
            if (c != g_medians.end()) std::printf(" (scene cost %.2f ms)", m->second - c->second);
            std::printf(": %s\n", met ? "PASS" : "FALLS SHORT");
            std::printf("  %-22s            washed %.1f %% -> %.1f %% while measured%s%s; build %.1f ms; first "
                        "interactive frame %.1f ms (%d frames)%s\n",
                        "", load.percentBefore, load.percentAfter, load.bot.empty() ? "" : "; bot stopped: ",
                        load.bot.c_str(), load.buildMs, load.interactiveMs, load.interactiveFrames,
                        !load.interactive ? ": NEVER INTERACTIVE"
                        : load.interactiveMs <= kInteractiveTargetMs ? "" : ": over 500 ms");
        }
    }
    if (anyScene)
        std::printf("  verdict: %s\n", allMet ? "PASS: every scene within the frame budget"
                                                : "FALLS SHORT: a scene misses the frame budget");
    std::printf("  Sandbox per quality level (medians):\n");
    for (int q = 0; q < 4; ++q) {
        auto s = g_medians.find("sandbox" + std::to_string(q)), c = g_medians.find("clear" + std::to_string(q));
        if (s == g_medians.end() || c == g_medians.end()) continue;
        std::printf("  quality %d: Sandbox frame %.2f ms, clear-only frame %.2f ms, scene cost %.2f ms", q,
                    s->second, c->second, s->second - c->second);
        if (auto n = g_medians.find("noshadow" + std::to_string(q)); n != g_medians.end())
            std::printf(", of it shadows %.2f ms", s->second - n->second);
        std::printf("\n");
    }
    for (const char* suffix : {"", "_mips"}) {
        auto f = g_medians.find(std::string("full") + suffix), r = g_medians.find(std::string("region") + suffix);
        if (f == g_medians.end() || r == g_medians.end()) continue;
        std::printf("  texture 1024x1024%s: full upload %.3f ms, 64x64 region %.3f ms, ratio 1/%.0f (target >= 1/16)\n",
                    *suffix ? " with mips" : "", f->second, r->second, f->second / std::max(r->second, 1e-6));
    }
    env.runtime->SetRenderCallback(nullptr);
    env.renderer.reset();
    env.window.reset();
    env.runtime.reset();
    return 0;
}
