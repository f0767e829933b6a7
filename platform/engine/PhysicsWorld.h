// The physics world of one runtime: an Embree scene with one instance per collider,
// kept in step with the colliders' transforms. Game code uses Physics.h; this header
// is for the engine (colliders, the character controller, particles) and benchmarks.
//
// Usage (engine side):
//   rw::PhysicsWorld& world = rw::PhysicsWorld::Current();
//   world.Raycast(origin, dir, maxDistance, mask, &hit);
//   world.Gather(region, self, obstacles);      // what a moving capsule may meet
//
// Contract:
// - Each collider is an instance in one top-level scene (dynamic, robust, medium
//   quality: it is rebuilt whenever something moves). Boxes and spheres instance one
//   shared unit shape, so moving or resizing them only changes their instance
//   transform; capsules have a one-primitive scene each; mesh colliders instance a
//   triangle scene per mesh version, built once (high quality) and shared.
// - The world notices changes itself before each query: it compares the transform
//   worldVersion() and layer of every collider not marked static (of all colliders at
//   the first query of a frame) with what it last saw, takes the shape changes
//   colliders reported, re-poses only those and commits the top level once.
//   SyncTransforms() checks every collider on request.
// - Character controllers move nearly every frame; re-posing them in the top level
//   would rebuild it (and allocate) each frame. So their capsules stay out of the
//   Embree scene and each ray tests them directly, with the same rules (mask, triggers,
//   the ignored collider) and the same hit fields.
// - The world lives as long as its runtime and goes with it (its shutdown hook).
// - Single rays only (the intersection callbacks handle one ray at a time); main
//   thread only; the world sets flush-to-zero and denormals-are-zero on the thread
//   that creates it and on every SyncTransforms().
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <embree3/rtcore.h>
#include <glm/glm.hpp>

#include "engine/Bounds.h"
#include "engine/Collider.h"

namespace rw {

class Mesh;
class Runtime;
class Transform;
class GameObject;
struct RaycastHit;
class PhysicsWorld;

// A mesh's triangles as the ray queries use them: a snapshot of one mesh version.
struct MeshShape {
    ~MeshShape();
    // The shared snapshot of the mesh as it is now (built if no collider holds one);
    // null for a mesh without triangles. `rebuild` selects the medium build quality.
    static std::shared_ptr<MeshShape> Acquire(const Mesh& mesh, bool rebuild);

    uint64_t version = 0;
    RTCScene scene = nullptr;
    std::vector<glm::vec3> positions;  // one extra element: Embree reads 16 bytes at the last vertex
    std::vector<uint32_t> indices;
    std::vector<glm::vec2> uvs;        // empty when the mesh's UVs did not match its vertices
    Bounds localBounds;
    int triangleCount = 0;
};

// The one parameter of a capsule's unit shape (radius 1 round the Y segment -h..h).
struct CapsuleParams {
    float halfSegment = 0.0f;
};

// World bounds of a collider's shape at a pose (mesh: its snapshot, may be null).
Bounds ShapeBounds(ColliderShape shape, const Collider::Pose& pose, const MeshShape* mesh);

// Hits gathered by RaycastAll: the nearest on each instance.
struct HitList {
    struct Item {
        unsigned instance;
        unsigned primitive;
        float t;
        glm::vec3 ng;
        float u, v;
    };
    std::vector<Item> items;
    void Offer(const Item& item);
};

// What every query passes to the intersection callbacks (Embree's context first).
struct QueryContext {
    RTCIntersectContext rtc;
    const PhysicsWorld* world = nullptr;
    const Collider* ignore = nullptr;
    bool hitTriggers = true;
    bool hitBackfaces = false;
    HitList* all = nullptr;   // collect every hit instead of keeping the nearest
};

// World-space obstacles for a moving capsule (see CharacterController).
struct ObstacleTriangle {
    glm::vec3 a, b, c, n;  // n = normalize(cross(b - a, c - a))
    glm::vec3 min, max;
};
struct ObstacleCapsule {
    glm::vec3 p0, p1;      // equal for a sphere
    float radius;
    glm::vec3 min, max;
};
struct ObstacleSet {
    std::vector<ObstacleTriangle> triangles;
    std::vector<ObstacleCapsule> capsules;
    void Clear() {
        triangles.clear();
        capsules.clear();
    }
};

class PhysicsWorld {
public:
    // The world of the current runtime, made on first use.
    static PhysicsWorld& Current();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- colliders ----
    void Add(Collider* collider);
    void Remove(Collider* collider);
    void ShapeChanged(Collider* collider);

    // ---- queries ----
    void SyncTransforms();
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                 RaycastHit* hit, const Collider* ignore = nullptr);
    void RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                    std::vector<RaycastHit>& out);
    // Every non-trigger collider (except `self`) whose bounds meet `region`, as
    // world-space triangles (boxes, meshes) and capsules (spheres, capsules,
    // controllers). Clears `out` first; reuses its storage.
    void Gather(const Bounds& region, const Collider* self, ObstacleSet& out);

    // The synced top-level scene and a context for it (benchmarks trace it directly).
    RTCScene SyncedScene();
    void InitContext(QueryContext& ctx) const;

    bool hitTriggers = true;
    bool hitBackfaces = false;
    int batchDepth = 0;

    int colliderCount() const { return static_cast<int>(m_proxies.size()); }
    uint64_t sceneCommits() const { return m_commits; }
    uint64_t colliderUpdates() const { return m_updates; }
    static uint64_t MeshBuilds();

    // ---- used by the intersection callbacks ----
    // What a hit needs to know about the instance it struck, by instance id.
    struct Instance {
        Collider* collider = nullptr;
        Ref<Collider> handle;              // what hits report, made once
        bool trigger = false;
        ColliderShape shape = ColliderShape::Box;
        const MeshShape* mesh = nullptr;
        float halfSegment = 0.0f;
        glm::mat3 normalMatrix{1.0f};  // local normal to world (see UpdateProxy)
    };
    bool Accepts(unsigned instance, const QueryContext& ctx) const {
        const Instance& info = m_instances[instance];
        return (ctx.hitTriggers || !info.trigger) && info.collider != ctx.ignore;
    }

private:
    PhysicsWorld();
    static PhysicsWorld& FindOrCreate();

    struct Proxy {
        Collider* collider = nullptr;
        ColliderShape shape = ColliderShape::Box;
        unsigned instanceId = RTC_INVALID_GEOMETRY_ID;
        RTCGeometry instance = nullptr;
        RTCScene capsuleScene = nullptr;
        RTCGeometry capsuleGeometry = nullptr;
        std::unique_ptr<CapsuleParams> capsule;
        std::shared_ptr<MeshShape> mesh;
        glm::mat4 matrix{1.0f};
        Bounds bounds;
        bool inScene = false;      // a usable pose: enabled in the top level, or tested directly
        bool direct = false;       // tested by each ray itself, never in the top level
        glm::mat4 inverse{1.0f};   // of matrix, for direct tests
        bool warnedMoved = false;  // a static collider found moved was reported
        size_t watch = 0;          // its entry in m_watch
    };
    // What the check before a query compares. Entries of colliders checked before
    // every query come first (m_dynamicCount of them), so that check is one dense run.
    struct Watch {
        const Transform* transform;
        const GameObject* gameObject;
        uint64_t version;
        int layer;
        uint32_t proxy;
    };

    enum class Check {
        None,     // inside a QueryBatch: only changes colliders reported
        Dynamic,  // colliders not marked static
        Frame,    // all, at the first query of a frame: moved static ones are reported
        All,      // all, on request
    };
    Check QueryCheck();
    // Applies what changed (see Check) and commits the top level when `commit`.
    void Refresh(Check check, bool commit = true);
    // The check before a ray: the common case (nothing reported, nothing moved) stays
    // inline and touches only the dense run of dynamic entries.
    void PrepareQuery();
    bool DynamicChanged() const;
    // Returns whether the top level must be committed for the change.
    bool UpdateProxy(size_t index);
    // The nearest direct-tested hit closer than rh's tfar, written into rh (all: offered).
    void IntersectDirect(RTCRayHit& rh, const QueryContext& ctx) const;
    std::vector<Collider*> m_direct;
    void SetDynamic(size_t index, bool dynamic);
    void SwapWatch(size_t a, size_t b);
    void FillHit(RaycastHit& hit, unsigned instance, unsigned primitive, float t, const glm::vec3& ng, float u,
                 float v, const glm::vec3& origin, const glm::vec3& dir) const;

    RTCScene m_top = nullptr;
    RTCScene m_unitBox = nullptr;
    RTCScene m_unitSphere = nullptr;
    RTCScene m_empty = nullptr;
    Runtime* m_runtime = nullptr;
    std::vector<Proxy> m_proxies;
    std::vector<Watch> m_watch;
    size_t m_dynamicCount = 0;
    uint64_t m_checkedFrame = ~0ull;
    uint64_t m_seenEpoch = 0;  // Transform::ChangeEpoch() when every dynamic collider was last in step
    std::vector<int> m_proxyOfInstance;  // by instance id
    std::vector<Instance> m_instances;   // by instance id
    std::vector<Collider*> m_shapeQueue;
    bool m_topDirty = false;
    uint64_t m_commits = 0;
    uint64_t m_updates = 0;
    HitList m_allHits;
};

} // namespace rw
