// Cost of the engine's frame loop, measured against the floor it cannot beat:
// - dispatch: one Runtime::Step over 10,000 behaviours with an Update, against a bare
//   loop of the same 10,000 virtual calls (target: Step <= 2x the bare loop);
// - routine resume: 10,000 routines waiting on NextFrame, the per-frame resume cost
//   (Step with the routines minus Step without them) against 10,000 plain virtual
//   calls (target: <= 3x);
// - steady-state heap traffic: operator new is replaced in this file by a counting
//   version, and frames of the dispatch, routine and mixed loads (routines on every
//   wait kind, 1000 repeating delayed calls, LateUpdate) must allocate nothing.
// - what idle routine slots cost per frame (long waits, ended routines), and
//   destroying a whole load at once (shutdown, single-mode scene loads).
// Paired figures are timed in the same iteration, alternating which goes first, so
// the ratios compare like with like; they are reported as counters (x_bare against
// target, met = 1 when within it).
//
// Finding an allocation: run under gdb with `break RwCountedAllocation` — it is
// only called while a benchmark is counting a steady-state window.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/AllocationCount.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"

// =============================================================================
// Counting global allocation
// =============================================================================

// Allocations are counted by app/AllocationCount.cpp, linked into every bench.

namespace {

// =============================================================================
// The loads
// =============================================================================

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kBehaviours = 10000;
constexpr int kRoutines = 10000;
constexpr int kRoutineHosts = 100;

rw::RuntimeOptions BenchOptions() {
    rw::RuntimeOptions options;
    options.inMemoryPrefs = true;
    options.seed = 1;
    return options;
}

// An Update that cannot be optimised away: the runtime calls it through the vtable
// from another translation unit, and it writes its object.
class Ticker : public rw::Behaviour {
public:
    void Update() override { ++calls; }
    std::uint64_t calls = 0;
};

// No Update, LateUpdate or OnGUI: it costs nothing in dispatch, so a Step over hosts
// alone is the frame's fixed overhead.
class RoutineHost : public rw::Behaviour {
public:
    rw::Routine Spin() {
        for (;;) {
            ++resumes;
            co_await rw::NextFrame{};
        }
    }
    std::uint64_t resumes = 0;
};

// The bare loop the runtime's dispatch is held against.
[[gnu::noinline]] void CallUpdates(const std::vector<rw::Behaviour*>& behaviours) {
    for (rw::Behaviour* b : behaviours) b->Update();
}

// `count` tickers, one per object. Inactive objects never wake their behaviours, so
// their tickers are outside the frame loop: a plain set of virtual-call targets.
std::vector<rw::Behaviour*> MakeTickers(int count, bool active) {
    std::vector<rw::Behaviour*> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        rw::GameObject* go = rw::GameObject::Create("Ticker");
        if (!active) go->SetActive(false);
        out.push_back(go->AddComponent<Ticker>());
    }
    return out;
}

std::vector<RoutineHost*> MakeHosts(int count) {
    std::vector<RoutineHost*> out;
    for (int i = 0; i < count; ++i) out.push_back(rw::GameObject::Create("Host")->AddComponent<RoutineHost>());
    return out;
}

void StartSpinners(const std::vector<RoutineHost*>& hosts, int routines) {
    for (int i = 0; i < routines; ++i) {
        RoutineHost* h = hosts[static_cast<std::size_t>(i) % hosts.size()];
        h->StartCoroutine(h->Spin());
    }
}

std::uint64_t TotalCalls(const std::vector<rw::Behaviour*>& tickers) {
    std::uint64_t sum = 0;
    for (rw::Behaviour* b : tickers) sum += static_cast<Ticker*>(b)->calls;
    return sum;
}

std::uint64_t TotalResumes(const std::vector<RoutineHost*>& hosts) {
    std::uint64_t sum = 0;
    for (RoutineHost* h : hosts) sum += h->resumes;
    return sum;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// One Step and one bare loop over `targets`, timed back to back; which goes first
// alternates so neither always finds the caches the other left. Returns the Step's
// seconds and keeps both totals.
struct PairedTimer {
    double step = 0.0, bare = 0.0;
    bool stepFirst = true;

    double Frame(rw::Runtime& rt, const std::vector<rw::Behaviour*>& targets) {
        const auto t0 = Clock::now();
        if (stepFirst) rt.Step(kFrame);
        else CallUpdates(targets);
        const auto t1 = Clock::now();
        if (stepFirst) CallUpdates(targets);
        else rt.Step(kFrame);
        const auto t2 = Clock::now();
        const double first = Seconds(t0, t1), second = Seconds(t1, t2);
        const double s = stepFirst ? first : second;
        step += s;
        bare += stepFirst ? second : first;
        stepFirst = !stepFirst;
        return s;
    }
};

// Mean seconds per Step over `frames` frames.
double TimeSteps(rw::Runtime& rt, int frames) {
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) rt.Step(kFrame);
    return Seconds(t0, Clock::now()) / frames;
}

// =============================================================================
// 1. Frame dispatch
// =============================================================================

void BM_FrameDispatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    rw::Runtime rt(BenchOptions());
    const std::vector<rw::Behaviour*> tickers = MakeTickers(n, true);
    constexpr int kWarmup = 10;
    for (int i = 0; i < kWarmup; ++i) rt.Step(kFrame);

    PairedTimer timer;
    for (auto _ : state) state.SetIterationTime(timer.Frame(rt, tickers));

    const auto frames = static_cast<std::uint64_t>(state.iterations());
    if (rt.UpdateListSize() != static_cast<std::size_t>(n) ||
        TotalCalls(tickers) != static_cast<std::uint64_t>(n) * (kWarmup + 2 * frames)) {
        state.SkipWithError("Step did not call every Update exactly once a frame");
        return;
    }
    const double perFrame = frames ? 1.0 / static_cast<double>(frames) : 0.0;
    const double step = timer.step * perFrame;
    const double bare = timer.bare * perFrame;
    const double ratio = bare > 0 ? step / bare : 0.0;
    state.counters["step_us"] = step * 1e6;
    state.counters["bare_us"] = bare * 1e6;
    state.counters["ns_per_update"] = step * 1e9 / n;
    state.counters["x_bare"] = ratio;
    state.counters["target"] = 2.0;
    state.counters["met"] = ratio <= 2.0 ? 1.0 : 0.0;
}
BENCHMARK(BM_FrameDispatch)->Arg(kBehaviours)->UseManualTime()->Unit(benchmark::kMicrosecond);

// =============================================================================
// 2. Routine resume
// =============================================================================

void BM_RoutineResume(benchmark::State& state) {
    const int routines = static_cast<int>(state.range(0));
    rw::Runtime rt(BenchOptions());
    const std::vector<RoutineHost*> hosts = MakeHosts(kRoutineHosts);
    const std::vector<rw::Behaviour*> targets = MakeTickers(routines, false);  // for the bare loop
    constexpr int kWarmup = 10;
    constexpr int kBaselineFrames = 2000;

    // The same runtime and hosts before the routines exist: the Step floor.
    for (int i = 0; i < kWarmup; ++i) rt.Step(kFrame);
    const double empty = TimeSteps(rt, kBaselineFrames);

    StartSpinners(hosts, routines);
    for (int i = 0; i < kWarmup; ++i) rt.Step(kFrame);
    const std::uint64_t resumesBefore = TotalResumes(hosts);

    PairedTimer timer;
    for (auto _ : state) state.SetIterationTime(timer.Frame(rt, targets));
    const auto frames = static_cast<std::uint64_t>(state.iterations());
    if (rt.Routines().ActiveCount() != static_cast<std::size_t>(routines) ||
        TotalResumes(hosts) - resumesBefore != static_cast<std::uint64_t>(routines) * frames) {
        state.SkipWithError("not every routine resumed exactly once a frame");
        return;
    }
    const double perFrame = frames ? 1.0 / static_cast<double>(frames) : 0.0;
    const double step = timer.step * perFrame;
    const double bare = timer.bare * perFrame;
    const double resume = step - empty;
    const double ratio = bare > 0 ? resume / bare : 0.0;
    state.counters["step_us"] = step * 1e6;
    state.counters["empty_step_us"] = empty * 1e6;
    state.counters["resume_us"] = resume * 1e6;
    state.counters["ns_per_resume"] = resume * 1e9 / routines;
    state.counters["bare_us"] = bare * 1e6;
    state.counters["x_bare"] = ratio;
    state.counters["target"] = 3.0;
    state.counters["met"] = ratio <= 3.0 ? 1.0 : 0.0;
}
BENCHMARK(BM_RoutineResume)->Arg(kRoutines)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What routines cost while none is due: 10,000 waiting on a far-off time, or 10,000
// that have ended (their slots stay in the table). Against the same runtime's Step
// before they existed.
class Sleeper : public rw::Behaviour {
public:
    rw::Routine Sleep() { co_await rw::WaitForSeconds{1.0e6f}; }
};

void BM_RoutineIdleSlots(benchmark::State& state) {
    const bool ended = state.range(0) != 0;
    state.SetLabel(ended ? "ended" : "waiting");
    rw::Runtime rt(BenchOptions());
    std::vector<Sleeper*> hosts;
    for (int i = 0; i < kRoutineHosts; ++i) hosts.push_back(rw::GameObject::Create("Sleeper")->AddComponent<Sleeper>());
    for (int i = 0; i < 10; ++i) rt.Step(kFrame);
    const double empty = TimeSteps(rt, 2000);

    for (int i = 0; i < kRoutines; ++i) {
        Sleeper* h = hosts[static_cast<std::size_t>(i) % hosts.size()];
        h->StartCoroutine(h->Sleep());
    }
    if (ended)
        for (Sleeper* h : hosts) h->StopAllCoroutines();
    for (int i = 0; i < 10; ++i) rt.Step(kFrame);

    const auto t0 = Clock::now();
    for (auto _ : state) rt.Step(kFrame);
    const double step = Seconds(t0, Clock::now()) / static_cast<double>(state.iterations());
    const std::size_t expected = ended ? 0 : static_cast<std::size_t>(kRoutines);
    if (rt.Routines().ActiveCount() != expected) {
        state.SkipWithError("unexpected number of live routines");
        return;
    }
    state.counters["empty_step_us"] = empty * 1e6;
    state.counters["overhead_us"] = (step - empty) * 1e6;
    state.counters["ns_per_slot"] = (step - empty) * 1e9 / kRoutines;
}
BENCHMARK(BM_RoutineIdleSlots)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// =============================================================================
// 3 and 4. Steady-state allocations
// =============================================================================

// Routines on every wait kind that needs no new frame per wait, LateUpdate, and
// repeating delayed calls.
class MixedHost : public rw::Behaviour {
public:
    void LateUpdate() override { ++lateUpdates; }

    rw::Routine Timed(float seconds) {
        for (;;) {
            co_await rw::WaitForSeconds{seconds};
            ++timed;
        }
    }
    rw::Routine Realtime(float seconds) {
        for (;;) {
            co_await rw::WaitForSecondsRealtime{seconds};
            ++timed;
        }
    }
    rw::Routine EndOfFrameLoop() {
        for (;;) {
            co_await rw::EndOfFrame{};
            ++endOfFrames;
        }
    }
    rw::Routine Until() {
        for (;;) {
            co_await rw::WaitUntil{[this] { return lateUpdates % 4 == 0; }};
            ++untils;
            co_await rw::NextFrame{};
        }
    }

    std::uint64_t lateUpdates = 0, timed = 0, endOfFrames = 0, untils = 0, invokes = 0;
};

enum Load : int { kDispatchLoad, kRoutineLoad, kMixedLoad };
const char* LoadName(int load) {
    switch (load) {
    case kDispatchLoad: return "dispatch";
    case kRoutineLoad: return "routines";
    default: return "mixed";
    }
}

struct LoadState {
    std::vector<rw::Behaviour*> tickers;
    std::vector<RoutineHost*> spinners;
    std::vector<MixedHost*> mixed;
};

constexpr int kMixedHosts = 200;
constexpr int kDelayedCalls = 1000;

LoadState BuildLoad(int load) {
    LoadState s;
    if (load == kDispatchLoad || load == kMixedLoad) s.tickers = MakeTickers(kBehaviours, true);
    if (load == kRoutineLoad || load == kMixedLoad) {
        s.spinners = MakeHosts(kRoutineHosts);
        StartSpinners(s.spinners, kRoutines);
    }
    if (load == kMixedLoad) {
        for (int i = 0; i < kMixedHosts; ++i) {
            auto* h = rw::GameObject::Create("Mixed")->AddComponent<MixedHost>();
            s.mixed.push_back(h);
            const float wait = 0.05f + 0.9f * static_cast<float>(i % 10) / 10.0f;  // 0.05 .. 0.86 s
            h->StartCoroutine(h->Timed(wait));
            if (i % 4 == 0) h->StartCoroutine(h->Realtime(wait * 0.5f));
            if (i % 4 == 1) h->StartCoroutine(h->EndOfFrameLoop());
            if (i % 4 == 2) h->StartCoroutine(h->Until());
        }
        for (int i = 0; i < kDelayedCalls; ++i) {
            MixedHost* h = s.mixed[static_cast<std::size_t>(i) % s.mixed.size()];
            const float first = 0.01f * static_cast<float>(i % 50);        // 0 .. 0.49 s
            const float repeat = kFrame * static_cast<float>(1 + i % 30);  // every 1 .. 30 frames
            h->InvokeRepeating("Tick", first, repeat, [h] { ++h->invokes; });
        }
    }
    return s;
}

// Evidence that the load really ran in the counted window.
std::uint64_t Activity(const LoadState& s) {
    std::uint64_t sum = TotalCalls(s.tickers) + TotalResumes(s.spinners);
    for (MixedHost* h : s.mixed) sum += h->lateUpdates + h->timed + h->endOfFrames + h->untils + h->invokes;
    return sum;
}

void BM_SteadyStateAllocations(benchmark::State& state) {
    const int load = static_cast<int>(state.range(0));
    constexpr int kFramesPerIteration = 100;
    constexpr int kWarmup = 120;  // 2 s: every timer above has fired and re-armed
    state.SetLabel(LoadName(load));

    rw::Runtime rt(BenchOptions());
    const LoadState s = BuildLoad(load);
    for (int i = 0; i < kWarmup; ++i) rt.Step(kFrame);

    std::uint64_t allocations = 0, bytes = 0, activity = 0;
    for (auto _ : state) {
        const std::uint64_t active0 = Activity(s);
        const std::uint64_t a0 = app::AllAllocations();
        const std::uint64_t b0 = app::AllBytes();
        app::SetWatching(true);
        for (int i = 0; i < kFramesPerIteration; ++i) rt.Step(kFrame);
        app::SetWatching(false);
        allocations += app::AllAllocations() - a0;
        bytes += app::AllBytes() - b0;
        activity += Activity(s) - active0;
    }

    const double frames = static_cast<double>(state.iterations()) * kFramesPerIteration;
    state.counters["frames"] = frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / frames;
    state.counters["events_per_frame"] = static_cast<double>(activity) / frames;
    state.counters["routines"] = static_cast<double>(rt.Routines().ActiveCount());
    if (activity == 0) state.SkipWithError("the load did nothing in the counted frames");
    else if (allocations != 0)
        state.SkipWithError(("steady-state frames allocated: " + std::to_string(allocations) + " allocations in " +
                             std::to_string(static_cast<long long>(frames)) + " frames")
                                .c_str());
}
BENCHMARK(BM_SteadyStateAllocations)
    ->Arg(kDispatchLoad)
    ->Arg(kRoutineLoad)
    ->Arg(kMixedLoad)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The mixed load's whole frame, for scale.
void BM_MixedFrame(benchmark::State& state) {
    rw::Runtime rt(BenchOptions());
    const LoadState s = BuildLoad(kMixedLoad);
    for (int i = 0; i < 120; ++i) rt.Step(kFrame);
    for (auto _ : state) rt.Step(kFrame);
    benchmark::DoNotOptimize(Activity(s));
}
BENCHMARK(BM_MixedFrame)->Unit(benchmark::kMicrosecond);

// Destroying everything at once (runtime shutdown; a single-mode scene load does the
// same to the old scene's objects inside a frame).
void BM_DestroyAll(benchmark::State& state) {
    const int load = static_cast<int>(state.range(0));
    state.SetLabel(LoadName(load));
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = std::make_unique<rw::Runtime>(BenchOptions());
        const LoadState s = BuildLoad(load);
        for (int i = 0; i < 10; ++i) rt->Step(kFrame);
        state.ResumeTiming();
        rt.reset();
    }
}
BENCHMARK(BM_DestroyAll)
    ->Arg(kDispatchLoad)
    ->Arg(kRoutineLoad)
    ->Arg(kMixedLoad)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
