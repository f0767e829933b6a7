// Cost of the audio mixer:
// - the device callback: one 1024-frame buffer mixed from 32 playing sources (looping
//   generated sounds, mono and stereo, pitches from 0.6 to 1.9 so every voice
//   resamples), as a share of the buffer's 21.3 ms of playing time (target <= 2 %);
// - the main thread's audio step in a steady-state frame (32 looping sources, a
//   one-shot started, pitches and volumes changed, a seek) must allocate nothing;
//   operator new is replaced in this file by a counting version.
// The figures are counters (share_pct, met = 1 when within target) and a closing
// summary line.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "content/Sounds.h"
#include "app/AllocationCount.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

// =============================================================================
// Counting global allocation
// =============================================================================

// Allocations are counted by app/AllocationCount.cpp, linked into every bench.

namespace {

constexpr int kSources = 32;
constexpr int kBufferFrames = 1024;
constexpr double kBufferSeconds = static_cast<double>(kBufferFrames) / rw::AudioMixer::kSampleRate;
constexpr double kTargetPct = 2.0;

double g_sharePct = -1.0;
double g_callbackMicros = 0.0;
double g_allocsPerFrame = -1.0;

rw::RuntimeOptions BenchOptions() {
    rw::RuntimeOptions options;
    options.inMemoryPrefs = true;
    options.seed = 1;
    return options;
}

// A stereo loop: two detuned tones, so the stereo path is measured too.
std::shared_ptr<rw::AudioClip> StereoLoop() {
    const int n = 48000;
    std::vector<float> pcm(static_cast<std::size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / 48000.0;
        pcm[static_cast<std::size_t>(2 * i)] = 0.1f * static_cast<float>(std::sin(2.0 * 3.14159265 * 220.0 * t));
        pcm[static_cast<std::size_t>(2 * i + 1)] = 0.1f * static_cast<float>(std::sin(2.0 * 3.14159265 * 221.0 * t));
    }
    return rw::AudioClip::Create("StereoLoop", 2, 48000, std::move(pcm));
}

// 32 looping sources on the generated sounds, a quarter of them stereo.
std::vector<rw::AudioSource*> MakeSources() {
    auto stereo = StereoLoop();
    const auto& names = content::Sounds::Names();
    std::vector<rw::AudioSource*> out;
    for (int i = 0; i < kSources; ++i) {
        auto* s = rw::GameObject::Create("Source")->AddComponent<rw::AudioSource>();
        s->clip = i % 4 == 3 ? stereo : content::Sounds::Get(names[static_cast<std::size_t>(i) % names.size()]);
        s->loop = true;
        s->volume = 0.03f;
        s->pitch = 0.6f + 1.3f * static_cast<float>(i) / kSources;
        s->Play();
        out.push_back(s);
    }
    return out;
}

void BM_MixerCallback32Sources(benchmark::State& state) {
    rw::Runtime runtime(BenchOptions());
    rw::AudioMixer& mixer = rw::AudioMixer::Instance();
    auto sources = MakeSources();
    runtime.Step(1.0f / 60.0f);  // the starts reach the mixer
    if (mixer.activeVoiceCount() != kSources) state.SkipWithError("not every source is playing");

    std::vector<float> buffer(static_cast<std::size_t>(kBufferFrames) * 2);
    for (int i = 0; i < 50; ++i) mixer.Render(buffer.data(), kBufferFrames);  // warm caches
    double total = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        mixer.Render(buffer.data(), kBufferFrames);  // what the device's callback does
        auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(buffer.data());
        double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    double perCallback = total / static_cast<double>(state.iterations());
    g_callbackMicros = perCallback * 1e6;
    g_sharePct = perCallback / kBufferSeconds * 100.0;
    state.counters["share_pct"] = g_sharePct;
    state.counters["target_pct"] = kTargetPct;
    state.counters["met"] = g_sharePct <= kTargetPct ? 1.0 : 0.0;
    for (auto* s : sources) s->Stop();
}
BENCHMARK(BM_MixerCallback32Sources)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AudioFrameSteadyState(benchmark::State& state) {
    rw::Runtime runtime(BenchOptions());
    auto sources = MakeSources();
    auto* ui = rw::GameObject::Create("UI")->AddComponent<rw::AudioSource>();
    auto click = content::Sounds::Get("Click");
    int frame = 0;
    auto oneFrame = [&] {
        ui->PlayOneShot(click, 0.5f);
        rw::AudioSource* s = sources[static_cast<std::size_t>(frame) % sources.size()];
        s->pitch = 0.6f + 0.01f * static_cast<float>(frame % 100);
        s->volume = 0.02f + 0.0001f * static_cast<float>(frame % 50);
        sources[static_cast<std::size_t>(frame + 7) % sources.size()]->SetTime(0.01f * static_cast<float>(frame % 10));
        runtime.Step(1.0f / 60.0f);
        ++frame;
    };
    for (int i = 0; i < 240; ++i) oneFrame();  // past every first-use allocation

    std::uint64_t before = app::AllAllocations();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        oneFrame();
        ++frames;
    }
    std::uint64_t allocations = app::AllAllocations() - before;
    g_allocsPerFrame = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = g_allocsPerFrame;
    state.counters["met"] = allocations == 0 ? 1.0 : 0.0;
}
BENCHMARK(BM_AudioFrameSteadyState)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_sharePct >= 0.0)
        std::printf("mixer callback, %d sources: %.1f us per %d-frame buffer = %.3f %% of its %.1f ms (target <= %.0f %%)\n",
                    kSources, g_callbackMicros, kBufferFrames, g_sharePct, kBufferSeconds * 1e3, kTargetPct);
    if (g_allocsPerFrame >= 0.0)
        std::printf("audio step, steady state: %.3f heap allocations per frame (target 0)\n", g_allocsPerFrame);
    return 0;
}
