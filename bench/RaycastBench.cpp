// Ray casts through the engine's layer against Embree's own single-ray rate, on the
// same scene and the same rays in the same run:
// - the yard: a 60 m ground, 40 turned crates of assorted sizes, 10 spheres, 6
//   capsules, the player's controller and three mesh colliders (a 3,000-triangle
//   sphere, an 8,192-triangle ground patch and a van body made of a box and wheels),
//   61 colliders on four layers; the fixed scenery (ground, crates, posts, meshes: 50)
//   is marked static as content marks it, the balls and the player are not;
// - 8,192 incoherent rays from head height across the yard (random directions,
//   mostly level or downwards, 40 m long), with the spray's mask ("all but Player");
// - ours: Physics::Raycast with its hit (point, normal, collider, triangle, texture
//   coordinate) and its per-query check of every collider not marked static; embree:
//   rtcIntersect1 on the
//   world's committed top-level scene with a ready context and a filled RTCRayHit;
// - target: our rate >= 80 % of Embree's (ratio counter), with no allocation per query
//   (operator new is counted inside the timed passes);
// - the same with nothing marked static (every collider checked before every query,
//   the worst case) and inside a Physics::QueryBatch (the check skipped), what one
//   moved collider costs the next query (instance update and top-level commit), and a
//   character controller walking the yard (informative).
// Paired passes are timed back to back within one iteration, alternating which goes
// first, so the ratio compares like with like.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "app/AllocationCount.h"
#include "engine/BoxCollider.h"
#include "engine/CapsuleCollider.h"
#include "engine/CharacterController.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/MeshCollider.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/ProceduralMesh.h"
#include "engine/Runtime.h"
#include "engine/SphereCollider.h"

// =============================================================================
// Counting global allocation
// =============================================================================

// Allocations are counted by app/AllocationCount.cpp, linked into every bench.

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr int kRays = 8192;
constexpr float kRayLength = 40.0f;

rw::RuntimeOptions BenchOptions() {
    rw::RuntimeOptions options;
    options.inMemoryPrefs = true;
    options.seed = 1;
    return options;
}

// =============================================================================
// The yard
// =============================================================================

struct Yard {
    std::vector<rw::BoxCollider*> crates;
    rw::CharacterController* player = nullptr;
    int colliders = 0;
};

Yard BuildYard(bool staticScenery = true) {
    Yard yard;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto range = [&](float lo, float hi) { return lo + (hi - lo) * unit(rng); };
    const int env = rw::LayerMask::NameToLayer("Environment");
    const int washable = rw::LayerMask::NameToLayer("Washable");

    auto* ground = rw::GameObject::Create("Ground");
    ground->SetLayer(env);
    ground->transform()->SetPosition({0, -0.5f, 0});
    auto* groundBox = ground->AddComponent<rw::BoxCollider>();
    groundBox->SetSize({60, 1, 60});
    groundBox->SetStatic(staticScenery);
    ++yard.colliders;

    for (int i = 0; i < 40; ++i) {
        auto* go = rw::GameObject::Create("Crate");
        go->SetLayer(i % 2 ? env : washable);
        const glm::vec3 size{range(0.5f, 3.0f), range(0.5f, 2.5f), range(0.5f, 3.0f)};
        go->transform()->SetPosition({range(-25, 25), size.y * 0.5f, range(-25, 25)});
        go->transform()->SetEulerAngles({0, range(0, 360), 0});
        auto* box = go->AddComponent<rw::BoxCollider>();
        box->SetSize(size);
        box->SetStatic(staticScenery);
        yard.crates.push_back(box);
        ++yard.colliders;
    }
    for (int i = 0; i < 10; ++i) {
        auto* go = rw::GameObject::Create("Ball");
        const float r = range(0.2f, 1.0f);
        go->transform()->SetPosition({range(-25, 25), r, range(-25, 25)});
        go->AddComponent<rw::SphereCollider>()->SetRadius(r);
        ++yard.colliders;
    }
    for (int i = 0; i < 6; ++i) {
        auto* go = rw::GameObject::Create("Post");
        go->SetLayer(env);
        go->transform()->SetPosition({range(-25, 25), 1.5f, range(-25, 25)});
        auto* c = go->AddComponent<rw::CapsuleCollider>();
        c->SetRadius(0.15f);
        c->SetHeight(3.0f);
        c->SetStatic(staticScenery);
        ++yard.colliders;
    }

    auto addMesh = [&](const char* name, std::shared_ptr<rw::Mesh> mesh, glm::vec3 position) {
        auto* go = rw::GameObject::Create(name);
        go->SetLayer(washable);
        go->transform()->SetPosition(position);
        auto* mc = go->AddComponent<rw::MeshCollider>();
        mc->SetSharedMesh(std::move(mesh));
        mc->SetStatic(staticScenery);
        ++yard.colliders;
    };
    addMesh("Dome", rw::ProceduralMesh::Sphere(2.0f, 64, 24), {8, 2, 8});
    addMesh("Patch", rw::ProceduralMesh::Plane(20, 20, 64), {-10, 0.05f, -10});
    {
        using rw::ProceduralMesh::Part;
        auto body = rw::ProceduralMesh::Box({2.0f, 1.8f, 4.5f});
        auto wheel = rw::ProceduralMesh::Cylinder(0.4f, 0.3f, 24);
        std::vector<Part> parts{{body, glm::translate(glm::mat4(1.0f), glm::vec3(0, 1.3f, 0))}};
        for (float x : {-1.05f, 1.05f})
            for (float z : {-1.5f, 1.5f})
                parts.push_back({wheel, glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.4f, z)),
                                                    glm::radians(90.0f), glm::vec3(0, 0, 1))});
        addMesh("Van", rw::ProceduralMesh::Combine(parts, true, "Van"), {-6, 0, 6});
    }

    auto* player = rw::GameObject::Create("Player");
    player->SetLayer(rw::LayerMask::NameToLayer("Player"));
    yard.player = player->AddComponent<rw::CharacterController>();
    yard.player->SetCenter({0, 1, 0});
    ++yard.colliders;
    return yard;
}

struct Rays {
    std::vector<glm::vec3> origins, directions;
};

Rays MakeRays() {
    Rays rays;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < kRays; ++i) {
        const float yaw = unit(rng) * 6.2831853f;
        const float pitch = -0.6f * unit(rng) + 0.1f;  // level to well downwards
        rays.origins.push_back({-28 + 56 * unit(rng), 1.0f + 1.5f * unit(rng), -28 + 56 * unit(rng)});
        rays.directions.push_back({std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)});
    }
    return rays;
}

const uint32_t kMask = ~rw::LayerMask::GetMask({"Player"});

// One pass of every ray through Physics::Raycast; returns the hits and folds the hit
// data into `sink` so none of it is optimised away.
[[gnu::noinline]] int OursPass(const Rays& rays, float& sink) {
    int hits = 0;
    rw::RaycastHit hit;
    for (int i = 0; i < kRays; ++i) {
        if (rw::Physics::Raycast(rays.origins[i], rays.directions[i], hit, kRayLength, kMask)) {
            ++hits;
            sink += hit.distance + hit.textureCoord.x + hit.normal.y;
        }
    }
    return hits;
}

// The same rays straight into Embree.
[[gnu::noinline]] int EmbreePass(RTCScene scene, rw::QueryContext& ctx, const Rays& rays, float& sink) {
    int hits = 0;
    RTCRayHit rh;
    for (int i = 0; i < kRays; ++i) {
        const glm::vec3& o = rays.origins[i];
        const glm::vec3& d = rays.directions[i];
        rh.ray.org_x = o.x, rh.ray.org_y = o.y, rh.ray.org_z = o.z, rh.ray.tnear = 0.0f;
        rh.ray.dir_x = d.x, rh.ray.dir_y = d.y, rh.ray.dir_z = d.z, rh.ray.time = 0.0f;
        rh.ray.tfar = kRayLength, rh.ray.mask = kMask, rh.ray.id = 0, rh.ray.flags = 0;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &ctx.rtc, &rh);
        if (rh.hit.geomID != RTC_INVALID_GEOMETRY_ID) {
            ++hits;
            sink += rh.ray.tfar;
        }
    }
    return hits;
}

// =============================================================================
// 1. Ours against Embree
// =============================================================================

void RaycastAgainstEmbree(benchmark::State& state, bool staticScenery, bool batched) {
    rw::Runtime rt(BenchOptions());
    Yard yard = BuildYard(staticScenery);
    const Rays rays = MakeRays();
    rt.Step(1.0f / 60.0f);
    rw::Physics::Raycast({0, 1, 0}, {0, 0, 1});  // the frame's first query settles the static colliders
    rw::PhysicsWorld& world = rw::PhysicsWorld::Current();
    RTCScene scene = world.SyncedScene();
    rw::QueryContext ctx;
    world.InitContext(ctx);
    float sink = 0.0f;
    int oursHits = OursPass(rays, sink), embreeHits = EmbreePass(scene, ctx, rays, sink);  // warm up
    if (oursHits != embreeHits) {
        state.SkipWithError("our hits and Embree's differ");
        return;
    }

    double ours = 0.0, embree = 0.0;
    std::uint64_t allocations = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == oursFirst) {
                const std::uint64_t before = app::AllAllocations();
                const auto t0 = Clock::now();
                if (batched) {
                    rw::Physics::QueryBatch batch;
                    oursHits = OursPass(rays, sink);
                } else {
                    oursHits = OursPass(rays, sink);
                }
                const double s = Seconds(t0, Clock::now());
                allocations += app::AllAllocations() - before;
                ours += s;
                state.SetIterationTime(s);
            } else {
                const auto t0 = Clock::now();
                embreeHits = EmbreePass(scene, ctx, rays, sink);
                embree += Seconds(t0, Clock::now());
            }
        }
        oursFirst = !oursFirst;
    }
    benchmark::DoNotOptimize(sink);
    const double n = static_cast<double>(state.iterations()) * kRays;
    const double oursRate = ours > 0 ? n / ours : 0.0, embreeRate = embree > 0 ? n / embree : 0.0;
    const double ratio = embreeRate > 0 ? oursRate / embreeRate : 0.0;
    state.counters["colliders"] = yard.colliders;
    state.counters["hit_fraction"] = static_cast<double>(oursHits) / kRays;
    state.counters["ours_Mrays_s"] = oursRate * 1e-6;
    state.counters["embree_Mrays_s"] = embreeRate * 1e-6;
    state.counters["ours_ns"] = ours * 1e9 / n;
    state.counters["embree_ns"] = embree * 1e9 / n;
    state.counters["ratio"] = ratio;
    state.counters["target"] = 0.8;
    state.counters["allocs_per_query"] = static_cast<double>(allocations) / n;
    state.counters["met"] = ratio >= 0.8 && allocations == 0 ? 1.0 : 0.0;
}

void BM_RaycastAgainstEmbree(benchmark::State& state) {
    state.SetLabel("static scenery");
    RaycastAgainstEmbree(state, true, false);
}
BENCHMARK(BM_RaycastAgainstEmbree)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_RaycastAllDynamicAgainstEmbree(benchmark::State& state) {
    state.SetLabel("nothing static");
    RaycastAgainstEmbree(state, false, false);
}
BENCHMARK(BM_RaycastAllDynamicAgainstEmbree)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_RaycastBatchedAgainstEmbree(benchmark::State& state) {
    state.SetLabel("nothing static, in a QueryBatch");
    RaycastAgainstEmbree(state, false, true);
}
BENCHMARK(BM_RaycastBatchedAgainstEmbree)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// =============================================================================
// 2. One moved collider: the next query pays its instance update and the commit
// =============================================================================

void BM_MovedColliderNextQuery(benchmark::State& state) {
    rw::Runtime rt(BenchOptions());
    Yard yard = BuildYard();
    rt.Step(1.0f / 60.0f);
    rw::Physics::SyncTransforms();
    yard.crates[3]->SetStatic(false);  // the one that moves, like a door
    rw::Transform* crate = yard.crates[3]->transform();
    const glm::vec3 home = crate->position();
    const uint64_t commitsBefore = rw::Physics::GetStatistics().sceneCommits;
    const uint64_t updatesBefore = rw::Physics::GetStatistics().colliderUpdates;
    std::uint64_t allocations = 0;
    int i = 0;
    for (auto _ : state) {
        crate->SetPosition(home + glm::vec3(0.0f, 0.0f, 0.01f * static_cast<float>(i++ % 100)));
        const std::uint64_t before = app::AllAllocations();
        benchmark::DoNotOptimize(rw::Physics::Raycast({0, 1.5f, -29}, {0, 0, 1}, 60.0f));
        allocations += app::AllAllocations() - before;
    }
    const rw::Physics::Statistics s = rw::Physics::GetStatistics();
    const double n = static_cast<double>(state.iterations());
    state.counters["commits_per_query"] = static_cast<double>(s.sceneCommits - commitsBefore) / n;
    state.counters["updates_per_query"] = static_cast<double>(s.colliderUpdates - updatesBefore) / n;
    state.counters["allocs_per_query"] = static_cast<double>(allocations) / n;
}
BENCHMARK(BM_MovedColliderNextQuery)->Unit(benchmark::kMicrosecond);

// =============================================================================
// 3. The character controller walking the yard
// =============================================================================

void BM_CharacterWalk(benchmark::State& state) {
    rw::Runtime rt(BenchOptions());
    Yard yard = BuildYard();
    rw::CharacterController* cc = yard.player;
    for (int i = 0; i < 5; ++i) {
        rt.Step(1.0f / 60.0f);
        cc->SimpleMove({0, 0, 0});
    }
    std::uint64_t allocations = 0;
    double walking = 0.0;
    int frame = 0;
    for (auto _ : state) {
        rt.Step(1.0f / 60.0f);
        const float a = 0.01f * static_cast<float>(frame++);
        const std::uint64_t before = app::AllAllocations();
        const auto t0 = Clock::now();
        cc->SimpleMove(glm::vec3(std::sin(a), 0.0f, std::cos(a)) * 4.0f);  // a wide circle through the crates
        walking += Seconds(t0, Clock::now());
        if (frame > 60) allocations += app::AllAllocations() - before;      // storage grows at first
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["move_us"] = walking * 1e6 / n;
    state.counters["grounded"] = cc->isGrounded() ? 1.0 : 0.0;
    state.counters["allocs_per_move"] = n > 60 ? static_cast<double>(allocations) / (n - 60) : 0.0;
}
BENCHMARK(BM_CharacterWalk)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace

BENCHMARK_MAIN();
