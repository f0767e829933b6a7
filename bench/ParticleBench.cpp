// Particle collisions against the ray casts they are made of, in the same run:
// - the bay: a washing bay of box walls, floor and ceiling, crates, a sphere and a van
//   body as a mesh collider (its hits fill the texture coordinate, as painting needs);
// - "bounce": 2,000 live particles flying about the bay forever (bounce 1, no gravity),
//   about 3 % of them hitting something each step, with a listening hook;
// - "jet": the game's case, a fan of water at a wall 4 m away: about 2,000 live
//   particles, 11,000 born a second, every one dying where it lands (lifetime loss 1),
//   a hook on every hit and a splash sub-emitter at 10 %;
// - ours: one ParticleSystem::Simulate step (move, cast, respond, hooks, renderer
//   fill); baseline: the same step's ray segments cast one by one through
//   Physics::Raycast with its hit, outside any batch. Target: step <= 1.5 x baseline
//   (ratio counter x_raycasts, met = 1 when within it). For scale, x_batched holds the
//   step against the same casts inside one Physics::QueryBatch (the step's own mode);
// - steady-state heap traffic: operator new is replaced in this file by a counting
//   version, and whole frames of both loads (Runtime::Step, the systems stepping as
//   late systems) must allocate nothing.
// Paired passes are timed back to back within one iteration, alternating which goes
// first, so the ratio compares like with like.
//
// Finding an allocation: run under gdb with `break RwCountedAllocation`.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/AllocationCount.h"
#include "engine/BoxCollider.h"
#include "engine/GameObject.h"
#include "engine/MeshCollider.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/ProceduralMesh.h"
#include "engine/Runtime.h"
#include "engine/SphereCollider.h"
#include "engine/Transform.h"

// =============================================================================
// Counting global allocation
// =============================================================================

// Allocations are counted by app/AllocationCount.cpp, linked into every bench.

namespace {

// =============================================================================
// The bay and the loads
// =============================================================================

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kParticles = 2000;
constexpr float kTarget = 1.5f;

rw::RuntimeOptions BenchOptions() {
    rw::RuntimeOptions options;
    options.inMemoryPrefs = true;
    options.seed = 1;
    return options;
}

void AddBox(const char* name, glm::vec3 position, glm::vec3 size, glm::vec3 euler = {0, 0, 0}) {
    rw::GameObject* go = rw::GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles(euler);
    go->AddComponent<rw::BoxCollider>()->SetSize(size);
}

// A 12 x 5 x 12 m bay centred on the origin, floor at y = 0.
void BuildBay() {
    AddBox("Floor", {0, -0.5f, 0}, {14, 1, 14});
    AddBox("Ceiling", {0, 5.5f, 0}, {14, 1, 14});
    AddBox("WallN", {0, 2.5f, 6.5f}, {14, 5, 1});
    AddBox("WallS", {0, 2.5f, -6.5f}, {14, 5, 1});
    AddBox("WallE", {6.5f, 2.5f, 0}, {1, 5, 14});
    AddBox("WallW", {-6.5f, 2.5f, 0}, {1, 5, 14});
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 0.785f;
        AddBox("Crate", {4.0f * std::cos(a), 0.4f, 4.0f * std::sin(a)}, {0.8f, 0.8f, 0.8f},
               {0, 20.0f * static_cast<float>(i), 0});
    }
    rw::GameObject* ball = rw::GameObject::Create("Ball");
    ball->transform()->SetPosition({-2, 1, 2});
    ball->AddComponent<rw::SphereCollider>()->SetRadius(0.7f);
    rw::GameObject* van = rw::GameObject::Create("Van");
    van->transform()->SetPosition({2, 0.9f, -2});
    van->AddComponent<rw::MeshCollider>()->SetSharedMesh(rw::ProceduralMesh::Box({2.0f, 1.8f, 4.5f}));
}

enum Load : int { kBounce, kJet };
const char* LoadName(int load) { return load == kBounce ? "bounce" : "jet"; }

struct ParticleLoad {
    rw::ParticleSystem* system = nullptr;
    rw::ParticleSystem* splash = nullptr;
    std::uint64_t hits = 0;
    float emittedPerStep = 0.0f;  // particles born inside one step (each casts too)
};

ParticleLoad BuildLoad(int load) {
    BuildBay();
    ParticleLoad s;
    rw::GameObject* go = rw::GameObject::Create("Fx");
    auto* ps = go->AddComponent<rw::ParticleSystem>();
    ps->main.maxParticles = kParticles + 500;
    ps->collision.enabled = true;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color.end = glm::vec4(1, 1, 1, 0);
    if (load == kBounce) {
        go->transform()->SetPosition({0, 2.5f, 0});
        ps->main.playOnAwake = false;
        ps->main.startLifetime = 1.0e9f;
        ps->main.startSpeed = {6.0f, 10.0f};
        ps->shape.angle = 80.0f;
        ps->collision.bounce = 1.0f;
        ps->Emit(kParticles);
    } else {
        // The gun at head height, the wall 4 m ahead.
        go->transform()->SetPosition({0, 1.6f, 2.5f});
        ps->main.startLifetime = 2.0f;
        ps->main.startSpeed = {18.0f, 22.0f};
        ps->main.gravityModifier = 1.0f;
        ps->emission.rateOverTime = 11000.0f;
        ps->shape.shapeType = rw::ParticleShapeType::Fan;
        ps->shape.angle = 25.0f;
        ps->collision.lifetimeLoss = 1.0f;
        rw::GameObject* splashGo = rw::GameObject::Create("Splash", go->transform());
        s.splash = splashGo->AddComponent<rw::ParticleSystem>();
        s.splash->main.startLifetime = 0.3f;
        s.splash->main.startSpeed = 1.0f;
        s.splash->main.maxParticles = 1000;
        ps->subEmitters.AddSubEmitter(s.splash, rw::SubEmitterType::Collision, 0.1f, 1);
        s.emittedPerStep = ps->emission.rateOverTime * kFrame;
    }
    s.system = ps;
    return s;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Segment {
    glm::vec3 origin, step;
    float length;
};

// The segments the next step will cast: each live particle's move over one frame
// (gravity's bend in one frame is far below the segment's length), plus as many again
// from the start of the list as the step will give birth to.
void CaptureSegments(const rw::ParticleSystem& ps, float gravity, int born,
                     std::vector<rw::ParticleSystem::Particle>& scratch, std::vector<Segment>& out) {
    ps.GetParticles(scratch);
    out.clear();
    const glm::vec3 g = rw::Physics::gravity * gravity;
    for (const auto& p : scratch) {
        const glm::vec3 step = (p.velocity + g * kFrame) * kFrame;
        out.push_back({p.position, step, glm::length(step)});
    }
    for (int i = 0; i < born && !scratch.empty(); ++i) out.push_back(out[static_cast<size_t>(i) % scratch.size()]);
}

[[gnu::noinline]] int CastSegments(const std::vector<Segment>& segments, std::uint32_t mask) {
    int hits = 0;
    rw::RaycastHit hit;
    for (const Segment& s : segments)
        if (rw::Physics::Raycast(s.origin, s.step, hit, s.length, mask)) ++hits;
    return hits;
}

// =============================================================================
// 1. One step against its ray casts
// =============================================================================

void BM_ParticleStep(benchmark::State& state) {
    const int load = static_cast<int>(state.range(0));
    state.SetLabel(LoadName(load));
    rw::Runtime rt(BenchOptions());
    ParticleLoad s = BuildLoad(load);
    s.system->onParticleCollision.AddListener([&s](const rw::ParticleCollisionEvent& e) {
        s.hits += e.triangleIndex >= 0 ? 2 : 1;
    });
    for (int i = 0; i < 120; ++i) rt.Step(kFrame);  // spread out / reach the wall

    std::vector<rw::ParticleSystem::Particle> scratch;
    scratch.reserve(kParticles + 500);
    std::vector<Segment> segments;
    segments.reserve(kParticles + 1000);
    const int born = static_cast<int>(s.emittedPerStep + 0.5f);
    const float gravity = s.system->main.gravityModifier;

    double stepTime = 0.0, castTime = 0.0, batchedTime = 0.0;
    std::uint64_t live = 0, rays = 0, baselineHits = 0;
    bool stepFirst = true;
    for (auto _ : state) {
        CaptureSegments(*s.system, gravity, born, scratch, segments);
        live += static_cast<std::uint64_t>(s.system->particleCount());
        rays += segments.size();
        // step, casts, batched casts; or the reverse.
        double t[3];
        for (int k = 0; k < 3; ++k) {
            const int pass = stepFirst ? k : 2 - k;
            const auto t0 = Clock::now();
            if (pass == 0) {
                s.system->Simulate(kFrame);
            } else if (pass == 1) {
                baselineHits += static_cast<std::uint64_t>(CastSegments(segments, rw::Physics::AllLayers));
            } else {
                rw::Physics::QueryBatch batch;
                benchmark::DoNotOptimize(CastSegments(segments, rw::Physics::AllLayers));
            }
            t[pass] = Seconds(t0, Clock::now());
        }
        stepTime += t[0];
        castTime += t[1];
        batchedTime += t[2];
        state.SetIterationTime(t[0]);
        stepFirst = !stepFirst;
        // The splash keeps its own pace (it is not part of the measured step).
        if (s.splash) s.splash->Simulate(kFrame);
    }

    const double n = static_cast<double>(state.iterations());
    if (n == 0) return;
    const double meanLive = static_cast<double>(live) / n;
    if (meanLive < 0.9 * kParticles || s.hits == 0) {
        state.SkipWithError("the load did not keep ~2,000 live colliding particles");
        return;
    }
    const double ratio = castTime > 0 ? stepTime / castTime : 0.0;
    state.counters["live"] = meanLive;
    state.counters["rays_per_step"] = static_cast<double>(rays) / n;
    state.counters["hits_per_step"] = static_cast<double>(baselineHits) / n;
    state.counters["step_us"] = stepTime / n * 1e6;
    state.counters["raycasts_us"] = castTime / n * 1e6;
    state.counters["x_raycasts"] = ratio;
    // Informative: against the same casts inside one QueryBatch (no per-cast sync check).
    state.counters["batched_us"] = batchedTime / n * 1e6;
    state.counters["x_batched"] = batchedTime > 0 ? stepTime / batchedTime : 0.0;
    state.counters["target"] = kTarget;
    state.counters["met"] = ratio <= kTarget ? 1.0 : 0.0;
}
BENCHMARK(BM_ParticleStep)->Arg(kBounce)->Arg(kJet)->UseManualTime()->Unit(benchmark::kMicrosecond);

// =============================================================================
// 2. Steady-state allocations
// =============================================================================

void BM_SteadyStateAllocations(benchmark::State& state) {
    const int load = static_cast<int>(state.range(0));
    state.SetLabel(LoadName(load));
    constexpr int kFramesPerIteration = 100;
    rw::Runtime rt(BenchOptions());
    ParticleLoad s = BuildLoad(load);
    s.system->onParticleCollision.AddListener([&s](const rw::ParticleCollisionEvent&) { ++s.hits; });
    for (int i = 0; i < 180; ++i) rt.Step(kFrame);  // every queue has reached its working size

    std::uint64_t allocations = 0;
    const std::uint64_t hits0 = s.hits;
    for (auto _ : state) {
        const std::uint64_t a0 = app::AllAllocations();
        app::SetWatching(true);
        for (int i = 0; i < kFramesPerIteration; ++i) rt.Step(kFrame);
        app::SetWatching(false);
        allocations += app::AllAllocations() - a0;
    }
    const double frames = static_cast<double>(state.iterations()) * kFramesPerIteration;
    state.counters["frames"] = frames;
    state.counters["live"] = s.system->particleCount();
    state.counters["hits_per_frame"] = static_cast<double>(s.hits - hits0) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    if (s.hits == hits0) state.SkipWithError("no collisions in the counted frames");
    else if (allocations != 0)
        state.SkipWithError(("steady-state frames allocated: " + std::to_string(allocations) + " allocations in " +
                             std::to_string(static_cast<long long>(frames)) + " frames")
                                .c_str());
}
BENCHMARK(BM_SteadyStateAllocations)->Arg(kBounce)->Arg(kJet)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
