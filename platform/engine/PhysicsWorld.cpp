// The physics world: Embree scenes for the colliders, the lazy sync, ray casts and
// the obstacle gathering of the character controller.
#include "engine/PhysicsWorld.h"

#include <pmmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/CharacterController.h"
#include "engine/CollisionMath.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Mesh.h"
#include "engine/MeshCollider.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"

namespace rw {
namespace {

// =============================================================================
// Device, modes
// =============================================================================

void OnEmbreeError(void*, RTCError code, const char* text) {
    // Embree may pass no text; appending a null char pointer to a std::string is undefined, so an
    // empty literal takes its place.
    Log::Error("Physics: Embree error " + std::to_string(static_cast<int>(code)) + ": " + (text ? text : ""));
}

// One device for the process: scenes of every runtime and the shared mesh structures
// live on it. Released at exit (Embree keeps it alive until its last scene goes).
struct DeviceHolder {
    RTCDevice device = nullptr;
    DeviceHolder() {
        device = rtcNewDevice(nullptr);
        if (!device) {
            Log::Error("Physics: Embree could not start (rtcNewDevice failed); ray queries will not work");
            return;
        }
        rtcSetDeviceErrorFunction(device, OnEmbreeError, nullptr);
    }
    ~DeviceHolder() {
        if (device) rtcReleaseDevice(device);
    }
};

// A function-local static: the device starts on the first call, and a failed start is remembered
// as null instead of being retried. Add and MeshShape::Acquire test for that null and back out.
RTCDevice Device() {
    static DeviceHolder holder;
    return holder.device;
}

// Embree's traversal is tuned for these modes; a denormal there costs hundreds of cycles.
void SetDenormalModes() {
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
}

// Raised at the end of MeshShape::Acquire, past the early returns, so a cache hit, an empty mesh
// or a missing device does not count.
uint64_t g_meshBuilds = 0;

// =============================================================================
// Unit shapes: user geometry with our own exact intersections
// =============================================================================

// The one ray Embree hands a callback (we only trace single rays), when the instance
// it belongs to counts for this query.
inline RTCRayHit* TakeRay(const RTCIntersectFunctionNArguments* args, const QueryContext*& ctx) {
    if (args->N != 1 || !args->valid[0]) return nullptr;
    ctx = reinterpret_cast<const QueryContext*>(args->context);
    if (!ctx->world->Accepts(args->context->instID[0], *ctx)) return nullptr;
    return reinterpret_cast<RTCRayHit*>(args->rayhit);
}

// Hands a hit on to the query. When collecting, tfar stays as it was, so traversal goes on to
// farther shapes; otherwise tfar shrinks to t and anything beyond it is rejected. The instance id
// has to be copied because FillHit finds the collider through it. The normal is still in the
// shape's own space here.
inline void Report(const RTCIntersectFunctionNArguments* args, RTCRayHit* rh, const QueryContext* ctx, float t,
                   const glm::vec3& ng, float u, float v) {
    if (ctx->all) {
        ctx->all->Offer({args->context->instID[0], args->primID, t, ng, u, v});
        return;
    }
    rh->ray.tfar = t;
    rh->hit.Ng_x = ng.x;
    rh->hit.Ng_y = ng.y;
    rh->hit.Ng_z = ng.z;
    rh->hit.u = u;
    rh->hit.v = v;
    rh->hit.primID = args->primID;
    rh->hit.geomID = args->geomID;
    rh->hit.instID[0] = args->context->instID[0];
}

// Inside an intersector, Embree has already moved the ray into the instance's unit space.
inline glm::vec3 RayOrigin(const RTCRay& r) { return {r.org_x, r.org_y, r.org_z}; }
inline glm::vec3 RayDir(const RTCRay& r) { return {r.dir_x, r.dir_y, r.dir_z}; }

// Face frames of the unit box as the procedural box mesh lays them out: +X, -X, +Y,
// -Y, +Z, -Z, each with the right and up directions a viewer facing it sees.
struct BoxFace {
    glm::vec3 right, up;
};
constexpr BoxFace kBoxFaces[6] = {
    {{0, 0, 1}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}},
    {{-1, 0, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
};

void BoxIntersect(const RTCIntersectFunctionNArguments* args) {
    const QueryContext* ctx;
    RTCRayHit* rh = TakeRay(args, ctx);
    if (!rh) return;
    const glm::vec3 o = RayOrigin(rh->ray), d = RayDir(rh->ray);
    float t;
    glm::vec3 n;
    int axis;
    if (!collision::RayBox(o, d, glm::vec3(0.5f), rh->ray.tnear, rh->ray.tfar, t, n, axis)) return;
    const glm::vec3 p = o + d * t;
    // Two entries per axis, positive side first: a normal of -Z has axis 2 and picks entry 2 * 2 +
    // 1 = 5. There a hit at p.x = 0.25 gives u = 0.25 + 0.5 = 0.75. The clamp catches rounding
    // just outside the face.
    const BoxFace& face = kBoxFaces[axis * 2 + (n[axis] > 0.0f ? 0 : 1)];
    Report(args, rh, ctx, t, n, Mathf::Clamp01(glm::dot(p, face.right) + 0.5f),
           Mathf::Clamp01(glm::dot(p, face.up) + 0.5f));
}

// Tests a unit sphere at the origin; size and place come from the instance transform. The local
// direction is not normalised, so t remains the world distance. Example: a sphere scaled by 2
// whose centre lies 10 ahead gives a local start 5 away and a direction of length 0.5. The surface
// is 4 local units off, and 4 / 0.5 = 8 = 10 - 2.
void SphereIntersect(const RTCIntersectFunctionNArguments* args) {
    const QueryContext* ctx;
    RTCRayHit* rh = TakeRay(args, ctx);
    if (!rh) return;
    float t;
    glm::vec3 n;
    if (!collision::RaySphere(RayOrigin(rh->ray), RayDir(rh->ray), glm::vec3(0.0f), 1.0f, rh->ray.tnear,
                              rh->ray.tfar, t, n))
        return;
    Report(args, rh, ctx, t, n, 0.0f, 0.0f);  // the texture coordinate follows from n
}

// The unit capsule has radius 1 and a segment from -h to h on Y. h differs per collider and cannot
// come from a uniform scale, so each capsule collider has its own scene and parameters, unlike
// boxes and spheres.
void CapsuleIntersect(const RTCIntersectFunctionNArguments* args) {
    const QueryContext* ctx;
    RTCRayHit* rh = TakeRay(args, ctx);
    if (!rh) return;
    const float h = static_cast<const CapsuleParams*>(args->geometryUserPtr)->halfSegment;
    const glm::vec3 o = RayOrigin(rh->ray), d = RayDir(rh->ray);
    float t;
    glm::vec3 n;
    if (!collision::RayCapsule(o, d, {0.0f, -h, 0.0f}, {0.0f, h, 0.0f}, 1.0f, rh->ray.tnear, rh->ray.tfar, t, n))
        return;
    Report(args, rh, ctx, t, n, o.y + d.y * t, 0.0f);  // u carries the height for the texture coordinate
}

void UnitBoxBounds(const RTCBoundsFunctionArguments* args) {
    RTCBounds* b = args->bounds_o;
    b->lower_x = b->lower_y = b->lower_z = -0.5f;
    b->upper_x = b->upper_y = b->upper_z = 0.5f;
}

void UnitSphereBounds(const RTCBoundsFunctionArguments* args) {
    RTCBounds* b = args->bounds_o;
    b->lower_x = b->lower_y = b->lower_z = -1.0f;
    b->upper_x = b->upper_y = b->upper_z = 1.0f;
}

// Must enclose what CapsuleIntersect can hit, or traversal would skip the shape: with h = 0.5, Y
// runs from -1.5 to 1.5. Embree asks for it when the scene is committed, so a new halfSegment
// needs a new commit.
void CapsuleBounds(const RTCBoundsFunctionArguments* args) {
    const float h = static_cast<const CapsuleParams*>(args->geometryUserPtr)->halfSegment;
    RTCBounds* b = args->bounds_o;
    b->lower_x = b->lower_z = -1.0f;
    b->upper_x = b->upper_z = 1.0f;
    b->lower_y = -1.0f - h;
    b->upper_y = 1.0f + h;
}

// Builds a scene holding one user primitive. Embree stores the user pointer as it is, so what it
// points to must outlive the scene. With keepGeometry the caller receives the geometry reference
// and must release it; without it the reference is dropped here and the attached scene keeps the
// geometry alive.
RTCScene MakeUserScene(RTCBoundsFunction bounds, RTCIntersectFunctionN intersect, void* user,
                       RTCGeometry* keepGeometry) {
    RTCDevice dev = Device();
    RTCScene scene = rtcNewScene(dev);
    rtcSetSceneFlags(scene, RTC_SCENE_FLAG_ROBUST);
    rtcSetSceneBuildQuality(scene, RTC_BUILD_QUALITY_HIGH);
    RTCGeometry g = rtcNewGeometry(dev, RTC_GEOMETRY_TYPE_USER);
    rtcSetGeometryUserPrimitiveCount(g, 1);
    rtcSetGeometryUserData(g, user);
    rtcSetGeometryBoundsFunction(g, bounds, nullptr);
    rtcSetGeometryIntersectFunction(g, intersect);
    rtcCommitGeometry(g);
    rtcAttachGeometry(scene, g);
    if (keepGeometry)
        *keepGeometry = g;
    else
        rtcReleaseGeometry(g);
    rtcCommitScene(scene);
    return scene;
}

// =============================================================================
// Meshes
// =============================================================================

// Front faces only unless asked; instance-level rules (triggers, the ignored
// collider); RaycastAll collects instead of keeping the nearest.
void MeshFilter(const RTCFilterFunctionNArguments* args) {
    if (args->N != 1 || !args->valid[0]) return;
    const auto* ctx = reinterpret_cast<const QueryContext*>(args->context);
    const auto* ray = reinterpret_cast<const RTCRay*>(args->ray);
    const auto* hit = reinterpret_cast<const RTCHit*>(args->hit);
    const unsigned instance = args->context->instID[0];
    if (!ctx->world->Accepts(instance, *ctx) ||
        (!ctx->hitBackfaces && ray->dir_x * hit->Ng_x + ray->dir_y * hit->Ng_y + ray->dir_z * hit->Ng_z > 0.0f)) {
        args->valid[0] = 0;
        return;
    }
    if (ctx->all) {
        ctx->all->Offer({instance, hit->primID, ray->tfar, {hit->Ng_x, hit->Ng_y, hit->Ng_z}, hit->u, hit->v});
        args->valid[0] = 0;
    }
}

// Keyed by mesh version and holding weak pointers: the cache does not keep a shape alive, so a
// shape goes away with its last user.
std::unordered_map<uint64_t, std::weak_ptr<MeshShape>>& MeshCache() {
    static std::unordered_map<uint64_t, std::weak_ptr<MeshShape>> cache;
    return cache;
}

bool PointQueryCollect(RTCPointQueryFunctionArguments* args);

// What PointQueryCollect needs for one mesh: the search box in mesh space, the matrix to world
// space and the list to append to. It holds borrowed pointers, valid for the duration of the
// rtcPointQuery call in Gather.
struct GatherQuery {
    const MeshShape* shape;
    glm::vec3 localMin, localMax;
    const glm::mat4* matrix;
    std::vector<ObstacleTriangle>* out;
};

bool Overlaps(const glm::vec3& amin, const glm::vec3& amax, const glm::vec3& bmin, const glm::vec3& bmax) {
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z &&
           amax.z >= bmin.z;
}

// The cross product's length is twice the triangle's area, so slivers and collapsed triangles drop
// out before the division. Written as a negated "greater than", the test also drops NaN corners.
void PushTriangle(std::vector<ObstacleTriangle>& out, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    glm::vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    if (!(len > 1e-12f)) return;  // degenerate: it has no face to meet
    out.push_back({a, b, c, n / len, glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c))});
}

// Embree offers triangles near a sphere round the search box, which is wider than the box itself.
// The box test in mesh space discards the surplus before any corner is transformed to world space.
bool PointQueryCollect(RTCPointQueryFunctionArguments* args) {
    auto* q = static_cast<GatherQuery*>(args->userPtr);
    const uint32_t* idx = &q->shape->indices[static_cast<size_t>(args->primID) * 3];
    const glm::vec3& a = q->shape->positions[idx[0]];
    const glm::vec3& b = q->shape->positions[idx[1]];
    const glm::vec3& c = q->shape->positions[idx[2]];
    if (!Overlaps(glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c)), q->localMin, q->localMax)) return false;
    const glm::mat4& m = *q->matrix;
    PushTriangle(*q->out, glm::vec3(m * glm::vec4(a, 1.0f)), glm::vec3(m * glm::vec4(b, 1.0f)),
                 glm::vec3(m * glm::vec4(c, 1.0f)));
    return false;  // the query region never shrinks
}

// Longitude round +Y from +Z, as the procedural sphere and cylinder wind it (0..1).
float Longitude(const glm::vec3& n) {
    float lon = std::atan2(-n.x, n.z) / (2.0f * Mathf::PI);
    return lon < 0.0f ? lon + 1.0f : lon;
}

// The runtime each world belongs to. A handful at most (tests nest none).
struct WorldSlot {
    Runtime* runtime;
    std::unique_ptr<PhysicsWorld> world;
};
std::vector<WorldSlot> g_worlds;
// The pair caches the last lookup and must be set and cleared together: Current() compares the
// runtime and then dereferences the world without a test.
Runtime* g_lastRuntime = nullptr;
PhysicsWorld* g_lastWorld = nullptr;

} // namespace

// =============================================================================
// MeshShape, HitList
// =============================================================================

MeshShape::~MeshShape() {
    if (scene) rtcReleaseScene(scene);
}

// Returns the shared structure for this mesh version, building it on first use. A live cached
// shape is returned whatever rebuild says; the flag only picks a quicker, lower-quality build.
// Null means there is nothing to trace: no triangles, no vertices or no device.
std::shared_ptr<MeshShape> MeshShape::Acquire(const Mesh& mesh, bool rebuild) {
    auto& cache = MeshCache();
    // Drops entries whose shape has died, so versions no longer in use do not pile up in the map.
    for (auto it = cache.begin(); it != cache.end();) it = it->second.expired() ? cache.erase(it) : std::next(it);
    if (auto it = cache.find(mesh.version()); it != cache.end())
        if (auto shared = it->second.lock()) return shared;
    if (mesh.triangleCount() == 0 || mesh.vertexCount() == 0) return nullptr;
    RTCDevice dev = Device();
    if (!dev) return nullptr;

    auto shape = std::make_shared<MeshShape>();
    shape->version = mesh.version();
    shape->positions.reserve(mesh.vertices().size() + 1);
    shape->positions.assign(mesh.vertices().begin(), mesh.vertices().end());
    // Embree may read 16 bytes at a vertex of 12, so the last one needs padding behind it. The
    // extra element is not counted in the buffer size passed below. Reserving one more up front
    // avoids a second allocation.
    shape->positions.push_back(glm::vec3(0.0f));
    shape->indices = mesh.triangles();
    // UVs are taken only when there is one for each vertex; otherwise uvs stays empty and FillHit
    // reports a texture coordinate of zero.
    if (mesh.uv().size() == mesh.vertices().size()) shape->uvs = mesh.uv();
    shape->triangleCount = mesh.triangleCount();
    Bounds b = Bounds::FromMinMax(mesh.vertices()[0], mesh.vertices()[0]);
    for (const glm::vec3& p : mesh.vertices()) b.Encapsulate(p);
    shape->localBounds = b;

    const RTCBuildQuality quality = rebuild ? RTC_BUILD_QUALITY_MEDIUM : RTC_BUILD_QUALITY_HIGH;
    shape->scene = rtcNewScene(dev);
    rtcSetSceneFlags(shape->scene, RTC_SCENE_FLAG_ROBUST);
    rtcSetSceneBuildQuality(shape->scene, quality);
    RTCGeometry g = rtcNewGeometry(dev, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetGeometryBuildQuality(g, quality);
    // The buffers are shared, not copied: Embree keeps reading these vectors, so neither may be
    // resized or changed once the shape is built.
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, shape->positions.data(), 0,
                               sizeof(glm::vec3), mesh.vertices().size());
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, shape->indices.data(), 0,
                               3 * sizeof(uint32_t), static_cast<size_t>(shape->triangleCount));
    rtcSetGeometryIntersectFilterFunction(g, MeshFilter);
    rtcCommitGeometry(g);
    rtcAttachGeometry(shape->scene, g);
    rtcReleaseGeometry(g);
    rtcCommitScene(shape->scene);
    ++g_meshBuilds;
    cache[shape->version] = shape;
    return shape;
}

// Keeps one entry per instance, the nearest. If one mesh offers distances 4, 2.5 and 3, the first
// is stored, the second replaces it and the third is ignored. Traversal order does not matter.
void HitList::Offer(const Item& item) {
    for (Item& it : items)
        if (it.instance == item.instance) {
            if (item.t < it.t) it = item;
            return;
        }
    items.push_back(item);
}

// =============================================================================
// The world of a runtime
// =============================================================================

PhysicsWorld& PhysicsWorld::Current() {
    if (Runtime* rt = Runtime::TryCurrent(); rt && rt == g_lastRuntime) [[likely]]
        return *g_lastWorld;
    return FindOrCreate();
}

// Out of line so the every-query path above stays a few instructions.
[[gnu::noinline]] PhysicsWorld& PhysicsWorld::FindOrCreate() {
    Runtime& runtime = Runtime::Current();
    for (WorldSlot& slot : g_worlds)
        if (slot.runtime == &runtime) {
            g_lastRuntime = &runtime;
            g_lastWorld = slot.world.get();
            return *g_lastWorld;
        }
    // The constructor does not touch m_runtime, so it can be set right after.
    g_worlds.push_back({&runtime, std::unique_ptr<PhysicsWorld>(new PhysicsWorld())});
    g_worlds.back().world->m_runtime = &runtime;
    g_lastRuntime = &runtime;
    g_lastWorld = g_worlds.back().world.get();
    Runtime* owner = &runtime;
    // The cached pair is cleared before the world is destroyed. Otherwise a later runtime at the
    // same address would match g_lastRuntime and Current() would return a dead world.
    runtime.AtShutdown([owner] {
        if (g_lastRuntime == owner) g_lastRuntime = nullptr, g_lastWorld = nullptr;
        std::erase_if(g_worlds, [owner](const WorldSlot& s) { return s.runtime == owner; });
    });
    return *g_lastWorld;
}

// The top scene is dynamic and of medium quality because it is committed again whenever a collider
// changes, while the unit shapes are built once and shared by all boxes and spheres. m_empty
// stands in for a mesh collider that has no mesh, since an instance needs some scene to refer to.
PhysicsWorld::PhysicsWorld() {
    SetDenormalModes();
    RTCDevice dev = Device();
    m_top = rtcNewScene(dev);
    rtcSetSceneFlags(m_top, RTC_SCENE_FLAG_DYNAMIC | RTC_SCENE_FLAG_ROBUST);
    rtcSetSceneBuildQuality(m_top, RTC_BUILD_QUALITY_MEDIUM);
    rtcCommitScene(m_top);
    m_unitBox = MakeUserScene(UnitBoxBounds, BoxIntersect, nullptr, nullptr);
    m_unitSphere = MakeUserScene(UnitSphereBounds, SphereIntersect, nullptr, nullptr);
    m_empty = rtcNewScene(dev);
    rtcCommitScene(m_empty);
}

// Remove detaches from m_top and updates the tables, so the colliders have to go before the scenes
// are released.
PhysicsWorld::~PhysicsWorld() {
    // Colliders left (none after a normal shutdown) forget the world.
    while (!m_proxies.empty()) Remove(m_proxies.back().collider);
    rtcReleaseScene(m_top);
    rtcReleaseScene(m_unitBox);
    rtcReleaseScene(m_unitSphere);
    rtcReleaseScene(m_empty);
}

// Registers a collider across linked tables: m_proxies by index, m_instances and m_proxyOfInstance
// by Embree's instance id, and m_watch in an order of its own. A collider that already has a world
// is left alone, and without a device it stays unregistered.
void PhysicsWorld::Add(Collider* c) {
    if (c->m_world) return;
    RTCDevice dev = Device();
    if (!dev) return;
    Proxy p;
    p.collider = c;
    p.shape = c->shapeType();
    p.instance = rtcNewGeometry(dev, RTC_GEOMETRY_TYPE_INSTANCE);
    RTCScene child = m_empty;
    switch (p.shape) {
        case ColliderShape::Box: child = m_unitBox; break;
        case ColliderShape::Sphere: child = m_unitSphere; break;
        case ColliderShape::Capsule:
            // On the heap because Embree holds this pointer as user data; the proxy itself moves
            // about inside m_proxies.
            p.capsule = std::make_unique<CapsuleParams>();
            p.capsuleScene = MakeUserScene(CapsuleBounds, CapsuleIntersect, p.capsule.get(), &p.capsuleGeometry);
            child = p.capsuleScene;
            break;
        case ColliderShape::Mesh: break;  // UpdateProxy instances the mesh's scene
    }
    rtcSetGeometryInstancedScene(p.instance, child);
    p.instanceId = rtcAttachGeometry(m_top, p.instance);
    p.inScene = true;
    // Character controllers are disabled in the Embree scene and tested by IntersectDirect
    // instead, so their movement does not force a commit of the top level. They are attached all
    // the same, which gives them an instance id like the others.
    p.direct = dynamic_cast<const CharacterController*>(c) != nullptr;
    if (p.direct) {
        rtcDisableGeometry(p.instance);
        rtcCommitGeometry(p.instance);
        m_direct.push_back(c);
    }
    if (m_proxyOfInstance.size() <= p.instanceId) {
        // -1 marks an instance id without a proxy; RaycastAll skips hits on such ids.
        m_proxyOfInstance.resize(p.instanceId + 1, -1);
        m_instances.resize(p.instanceId + 1);
    }
    const size_t index = m_proxies.size();
    m_proxyOfInstance[p.instanceId] = static_cast<int>(index);
    GameObject* go = c->gameObject();
    p.watch = m_watch.size();
    // Appended at the end, in the settled part of m_watch. SetDynamic below then moves it forward,
    // which works only once the proxy is in m_proxies, because SwapWatch writes back through it.
    m_watch.push_back({go->transform(), go, 0, 0, static_cast<uint32_t>(index)});
    m_proxies.push_back(std::move(p));
    c->m_world = this;
    c->m_proxy = static_cast<int>(index);
    SetDynamic(index, true);  // a static one settles at the next frame's first query
    UpdateProxy(index);
    m_topDirty = true;
}

// Undoes Add and closes the gaps by moving the last element in, so proxy indices are not stable
// across a removal. Colliders of another world, or of none, are ignored.
void PhysicsWorld::Remove(Collider* c) {
    if (c->m_world != this || c->m_proxy < 0) return;
    const size_t i = static_cast<size_t>(c->m_proxy);
    // Demoting first keeps the dynamic entries contiguous. With [A B | C D] and A leaving, this
    // gives [B | A C D]; the swap with the last gives [B | D C A], and A is popped.
    SetDynamic(i, false);
    SwapWatch(m_proxies[i].watch, m_watch.size() - 1);
    m_watch.pop_back();

    Proxy& p = m_proxies[i];
    rtcDetachGeometry(m_top, p.instanceId);
    rtcReleaseGeometry(p.instance);
    if (p.capsuleGeometry) rtcReleaseGeometry(p.capsuleGeometry);
    if (p.capsuleScene) rtcReleaseScene(p.capsuleScene);
    m_instances[p.instanceId] = {};
    m_proxyOfInstance[p.instanceId] = -1;
    const size_t last = m_proxies.size() - 1;
    if (i != last) {
        // The last proxy takes the free slot, and the three places that store its index must
        // follow: its collider, the instance table and its watch entry.
        m_proxies[i] = std::move(m_proxies[last]);
        Proxy& moved = m_proxies[i];
        moved.collider->m_proxy = static_cast<int>(i);
        m_proxyOfInstance[moved.instanceId] = static_cast<int>(i);
        m_watch[moved.watch].proxy = static_cast<uint32_t>(i);
    }
    m_proxies.pop_back();
    std::erase(m_direct, c);
    // A queued collider must leave the queue as well, or the next Refresh would use a pointer to
    // one that may be gone.
    if (c->m_shapeQueued) std::erase(m_shapeQueue, c);
    c->m_shapeQueued = false;
    c->m_world = nullptr;
    c->m_proxy = -1;
    m_topDirty = true;
}

// Only notes the change; Refresh does the work before the next query. The flag keeps the collider
// from being queued twice, so ten edits between two queries cost one UpdateProxy.
void PhysicsWorld::ShapeChanged(Collider* c) {
    if (c->m_world != this || c->m_shapeQueued) return;
    c->m_shapeQueued = true;
    m_shapeQueue.push_back(c);
}

void PhysicsWorld::SwapWatch(size_t a, size_t b) {
    if (a == b) return;
    std::swap(m_watch[a], m_watch[b]);
    m_proxies[m_watch[a].proxy].watch = a;
    m_proxies[m_watch[b].proxy].watch = b;
}

// m_watch is split in two: the first m_dynamicCount entries are looked at by repeated queries
// within a frame, the rest are settled. Promotion swaps with the first settled entry and then
// raises the count; demotion lowers the count and then swaps with what was the last dynamic entry.
// Reversing either order would move the wrong entry across the border.
void PhysicsWorld::SetDynamic(size_t index, bool dynamic) {
    const size_t w = m_proxies[index].watch;
    const bool isDynamic = w < m_dynamicCount;
    if (dynamic == isDynamic) return;
    if (dynamic) {
        SwapWatch(w, m_dynamicCount);
        ++m_dynamicCount;
    } else {
        --m_dynamicCount;
        SwapWatch(w, m_dynamicCount);
    }
}

// Brings one collider's stored state in line with its pose, shape, layer and trigger flag. Returns
// whether the top scene needs a commit, which is false for character controllers because Embree
// does not trace them.
bool PhysicsWorld::UpdateProxy(size_t index) {
    Proxy& p = m_proxies[index];
    Watch& w = m_watch[p.watch];
    // Recording version and layer is what ends the "changed" state; the checks in Refresh and
    // DynamicChanged compare against these two.
    w.version = w.transform->worldVersion();
    w.layer = w.gameObject->layer();
    Collider* c = p.collider;
    const Collider::Pose pose = c->WorldPose();
    Instance& info = m_instances[p.instanceId];

    bool usable = true;
    if (p.shape == ColliderShape::Mesh) {
        const auto& shape = static_cast<const MeshCollider*>(c)->shape();
        // Comparing shape pointers detects a new or rebuilt mesh. p.mesh shares ownership, which
        // keeps alive both the scene instanced here and the raw pointer stored in info.mesh.
        if (shape != p.mesh) {
            p.mesh = shape;
            rtcSetGeometryInstancedScene(p.instance, p.mesh ? p.mesh->scene : m_empty);
        }
        usable = p.mesh != nullptr;
    } else if (p.shape == ColliderShape::Capsule && p.capsule->halfSegment != pose.halfSegment) {
        p.capsule->halfSegment = pose.halfSegment;
        // The changed half segment alters the capsule's bounds, so its own scene is rebuilt; a
        // controller's capsule is not traced by Embree and can skip that.
        if (!p.direct) {
            rtcCommitGeometry(p.capsuleGeometry);
            rtcCommitScene(p.capsuleScene);
        }
    }
    const glm::mat3 linear(pose.matrix);
    const float det = glm::determinant(linear);
    const glm::vec3 origin(pose.matrix[3]);
    // A pose without volume (a scale of 0 on one axis makes the determinant 0) or with NaN or
    // infinity has no usable inverse, so the collider sits out queries until its pose recovers.
    // One bad component is enough to make the sum of the three non-finite.
    usable = usable && std::isfinite(det) && std::fabs(det) > 1e-18f &&
             std::isfinite(origin.x + origin.y + origin.z);
    info.collider = c;
    info.handle = c;
    info.trigger = c->isTrigger();
    info.shape = p.shape;
    info.mesh = p.mesh.get();
    info.halfSegment = p.capsule ? p.capsule->halfSegment : 0.0f;
    info.normalMatrix = glm::mat3(1.0f);
    if (usable) {
        p.matrix = pose.matrix;
        p.bounds = ShapeBounds(p.shape, pose, p.mesh.get());
        // Normals of the unit shapes come out unit length: the box's face normals are
        // axes (so each column is normalised), the sphere's and capsule's poses are a
        // rotation times a uniform scale. Mesh normals are normalised per hit.
        switch (p.shape) {
            case ColliderShape::Box: {
                const glm::mat3 it = glm::transpose(glm::inverse(linear));
                // For a box scaled by (2, 1, 1) the inverse transpose has the columns (0.5, 0, 0),
                // (0, 1, 0) and (0, 0, 1); normalised, they are the axes again. A box normal
                // selects a single column, so FillHit needs no square root.
                info.normalMatrix = glm::mat3(glm::normalize(it[0]), glm::normalize(it[1]), glm::normalize(it[2]));
                break;
            }
            case ColliderShape::Sphere:
            case ColliderShape::Capsule: info.normalMatrix = linear / glm::length(linear[0]); break;
            case ColliderShape::Mesh: info.normalMatrix = glm::transpose(glm::inverse(linear)); break;
        }
    } else {
        p.matrix = glm::mat4(1.0f);  // never traced: keeps Embree's inverse finite
        p.bounds = Bounds{};
    }
    if (p.direct) {
        // IntersectDirect uses this inverse to take rays into unit space, the step Embree does for
        // the other shapes.
        p.inverse = glm::inverse(p.matrix);
        p.inScene = usable;
        if (!c->isStatic()) SetDynamic(index, true);
        ++m_updates;
        return false;
    }
    rtcSetGeometryTransform(p.instance, 0, RTC_FORMAT_FLOAT4X4_COLUMN_MAJOR, &p.matrix[0][0]);
    // The mask is the layer's single bit, so layer 3 gives 8. A layer outside 0..31 gives 0, which
    // matches no ray; it also avoids a shift past the width of the type.
    rtcSetGeometryMask(p.instance, w.layer >= 0 && w.layer < 32 ? 1u << w.layer : 0u);
    if (usable != p.inScene) {
        if (usable)
            rtcEnableGeometry(p.instance);
        else
            rtcDisableGeometry(p.instance);
        p.inScene = usable;
    }
    rtcCommitGeometry(p.instance);
    // May move this collider's watch entry, after which w refers to another collider's. Nothing
    // below may use w.
    if (!c->isStatic()) SetDynamic(index, true);
    ++m_updates;
    return true;
}

// Picks how much to check, and has a side effect: the first call in a frame claims the full Frame
// check, so the caller has to pass the result on to Refresh. Later calls in that frame get
// Dynamic. Inside a batch the frame is not marked, so the full check still happens after the batch
// closes.
PhysicsWorld::Check PhysicsWorld::QueryCheck() {
    if (batchDepth > 0) return Check::None;
    const uint64_t frame = m_runtime ? m_runtime->TimeData().frameCount : 0;
    if (frame == m_checkedFrame) return Check::Dynamic;
    m_checkedFrame = frame;
    return Check::Frame;
}

// Queued shape changes are applied whatever the check is, even inside a batch. Dynamic looks at
// the front part of m_watch; Frame and All go through all proxies. With commit false the poses are
// updated but m_topDirty stays set, leaving the commit to the next ray.
void PhysicsWorld::Refresh(Check check, bool commit) {
    // Read before the checks, so a transform change made while they run leaves the stored epoch
    // behind and is looked for again.
    const uint64_t epoch = Transform::ChangeEpoch();
    bool changed = false;
    // Reported changes first: a collider just made dynamic is then checked as such.
    if (!m_shapeQueue.empty()) {
        for (Collider* c : m_shapeQueue) {
            c->m_shapeQueued = false;
            if (c->m_world == this && c->m_proxy >= 0) changed |= UpdateProxy(static_cast<size_t>(c->m_proxy));
        }
        m_shapeQueue.clear();
    }
    if (check == Check::Dynamic) {
        const Watch* watch = m_watch.data();
        // Holding the raw pointer and the count is fine here: UpdateProxy does not resize m_watch,
        // and promoting an entry that is already dynamic does nothing.
        for (size_t i = 0, n = m_dynamicCount; i < n; ++i)
            if (watch[i].transform->worldVersion() != watch[i].version ||
                watch[i].gameObject->layer() != watch[i].layer) [[unlikely]] {
                changed |= UpdateProxy(watch[i].proxy);
            }
    } else if (check == Check::Frame || check == Check::All) {
        // Goes by proxy index because SetDynamic reorders m_watch on the way; walking that array
        // could skip entries.
        for (size_t i = 0; i < m_proxies.size(); ++i) {
            Proxy& p = m_proxies[i];
            const Watch& w = m_watch[p.watch];
            const bool settled = p.watch >= m_dynamicCount;
            if (w.transform->worldVersion() != w.version || w.gameObject->layer() != w.layer) {
                // Warns once per collider, and only when the per-frame check finds the move. Under
                // Check::All the caller asked for the sync, so moving a static collider passes
                // silently.
                if (settled && check == Check::Frame && !p.warnedMoved) {
                    p.warnedMoved = true;
                    Log::Warning("Physics: '" + p.collider->name() +
                                 "' is marked static but moved, rotated, scaled or changed layer; it counts from now "
                                 "on. Clear its static flag (SetStatic(false)) if it moves, or call "
                                 "Physics::SyncTransforms() after moving it");
                }
                changed |= UpdateProxy(i);
            }
            if (p.collider->isStatic()) SetDynamic(i, false);  // settles
        }
    }
    if (changed) m_topDirty = true;
    // Check::None compared no transforms, so it must not claim to have seen the current epoch.
    if (check != Check::None) m_seenEpoch = epoch;
    if (commit && m_topDirty) {
        rtcCommitScene(m_top);
        ++m_commits;
        m_topDirty = false;
    }
}

// Out of line: inlined into a query, the registers live across each call get spilled.
[[gnu::noinline]] bool PhysicsWorld::DynamicChanged() const {
    const Watch* watch = m_watch.data();
    for (size_t i = 0, n = m_dynamicCount; i < n; ++i)
        if (watch[i].transform->worldVersion() != watch[i].version || watch[i].gameObject->layer() != watch[i].layer)
            [[unlikely]] return true;
    return false;
}

// Tries the cheap ways out first: in a batch, return; if no transform has changed since the last
// look, return; if something moved but no dynamic collider did, store the new epoch so the next
// query stops at the comparison. Queued shapes or a dirty top scene, such as Gather leaves behind,
// go straight to Refresh. So does the first query of a frame, since settled colliders are checked
// only then.
inline void PhysicsWorld::PrepareQuery() {
    const Check check = QueryCheck();
    if (m_shapeQueue.empty() && !m_topDirty) {
        if (check == Check::None) return;
        if (check == Check::Dynamic) {
            const uint64_t epoch = Transform::ChangeEpoch();
            if (epoch == m_seenEpoch) return;  // nothing anywhere moved since
            if (!DynamicChanged()) {
                m_seenEpoch = epoch;
                return;
            }
        }
    }
    Refresh(check);
}

void PhysicsWorld::SyncTransforms() {
    SetDenormalModes();
    Refresh(Check::All);
}

// The world keeps ownership of the returned scene. Character controllers are disabled in it, so
// tracing it directly does not meet them.
RTCScene PhysicsWorld::SyncedScene() {
    SyncTransforms();
    return m_top;
}

// Copies the world's settings for a plain nearest-hit query; Raycast and RaycastAll then set
// ignore or all on top.
void PhysicsWorld::InitContext(QueryContext& ctx) const {
    rtcInitIntersectContext(&ctx.rtc);
    ctx.world = this;
    ctx.ignore = nullptr;
    ctx.hitTriggers = hitTriggers;
    ctx.hitBackfaces = hitBackfaces;
    ctx.all = nullptr;
}

namespace {
// Written so that NaN fails each comparison. Very long directions overflow: components of 1e20
// square to infinity and are refused, while components of 1e-25 square to zero and are refused
// too. An infinite maxDistance passes; an infinite origin does not.
inline bool ValidRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, float& len2) {
    len2 = glm::dot(direction, direction);
    return len2 > 0.0f && len2 < INFINITY && maxDistance > 0.0f && std::isfinite(origin.x + origin.y + origin.z);
}

// Most callers pass a unit direction already (a transform's forward): skip the divide.
inline glm::vec3 UnitDirection(const glm::vec3& direction, float len2) {
    return std::fabs(len2 - 1.0f) <= 2e-6f ? direction : direction * (1.0f / std::sqrt(len2));
}

inline void InitRay(RTCRayHit& rh, const glm::vec3& o, const glm::vec3& d, float maxDistance, uint32_t mask) {
    rh.ray.org_x = o.x;
    rh.ray.org_y = o.y;
    rh.ray.org_z = o.z;
    rh.ray.tnear = 0.0f;
    rh.ray.dir_x = d.x;
    rh.ray.dir_y = d.y;
    rh.ray.dir_z = d.z;
    rh.ray.time = 0.0f;
    rh.ray.tfar = maxDistance;
    rh.ray.mask = mask;
    rh.ray.id = 0;
    rh.ray.flags = 0;
    // An invalid geomID is how a miss is recognised afterwards: Raycast tests it once both the
    // Embree and the direct pass are done.
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.primID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
}
} // namespace

// An invalid ray returns before PrepareQuery, so it neither syncs nor uses up the frame's full
// check. On a miss, hit is left untouched.
bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           uint32_t layerMask, RaycastHit* hit, const Collider* ignore) {
    float len2;
    if (!ValidRay(origin, direction, maxDistance, len2)) return false;
    PrepareQuery();
    if (m_proxies.empty()) return false;
    const glm::vec3 d = UnitDirection(direction, len2);
    RTCRayHit rh;
    InitRay(rh, origin, d, maxDistance, layerMask);
    QueryContext ctx;
    InitContext(ctx);
    ctx.ignore = ignore;
    rtcIntersect1(m_top, &ctx.rtc, &rh);
    // Runs second on purpose: tfar already holds the nearest Embree hit, so a controller replaces
    // it only when it is closer.
    if (!m_direct.empty()) IntersectDirect(rh, ctx);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return false;
    if (hit)
        FillHit(*hit, rh.hit.instID[0], rh.hit.primID, rh.ray.tfar, {rh.hit.Ng_x, rh.hit.Ng_y, rh.hit.Ng_z},
                rh.hit.u, rh.hit.v, origin, d);
    return true;
}

void PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                              uint32_t layerMask, std::vector<RaycastHit>& out) {
    out.clear();
    float len2;
    if (!ValidRay(origin, direction, maxDistance, len2)) return;
    PrepareQuery();
    if (m_proxies.empty()) return;
    const glm::vec3 d = UnitDirection(direction, len2);
    RTCRayHit rh;
    InitRay(rh, origin, d, maxDistance, layerMask);
    QueryContext ctx;
    InitContext(ctx);
    // The list is a member so that its storage is reused between calls; a RaycastAll must
    // therefore finish before the next one starts.
    m_allHits.items.clear();
    ctx.all = &m_allHits;
    // The callbacks record into m_allHits and leave rh as a miss, so rh is not read afterwards.
    rtcIntersect1(m_top, &ctx.rtc, &rh);
    if (!m_direct.empty()) IntersectDirect(rh, ctx);
    out.reserve(m_allHits.items.size());
    for (const HitList::Item& item : m_allHits.items) {
        if (m_proxyOfInstance[item.instance] < 0) continue;
        RaycastHit hit;
        FillHit(hit, item.instance, item.primitive, item.t, item.ng, item.u, item.v, origin, d);
        out.push_back(hit);
    }
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

// Does for character controllers what Embree does for the rest: the layer mask, the Accepts rules,
// the move into unit space and the nearest-hit update. The cost grows with the number of
// controllers, as there is no tree over them.
void PhysicsWorld::IntersectDirect(RTCRayHit& rh, const QueryContext& ctx) const {
    const glm::vec3 o = RayOrigin(rh.ray), d = RayDir(rh.ray);
    for (const Collider* c : m_direct) {
        const Proxy& p = m_proxies[static_cast<size_t>(c->m_proxy)];
        const Watch& w = m_watch[p.watch];
        if (!p.inScene || w.layer < 0 || w.layer >= 32 || !((rh.ray.mask >> w.layer) & 1u)) continue;
        if (!Accepts(p.instanceId, ctx)) continue;
        // In the capsule's unit space, as Embree would hand the ray to its intersector.
        const glm::vec3 lo(p.inverse * glm::vec4(o, 1.0f)), ld(p.inverse * glm::vec4(d, 0.0f));
        const float h = p.capsule->halfSegment;
        float t;
        glm::vec3 n;
        if (!collision::RayCapsule(lo, ld, {0.0f, -h, 0.0f}, {0.0f, h, 0.0f}, 1.0f, rh.ray.tnear, rh.ray.tfar, t, n))
            continue;
        const float u = lo.y + ld.y * t;  // the height, for the texture coordinate
        if (ctx.all) {
            ctx.all->Offer({p.instanceId, 0, t, n, u, 0.0f});
            continue;
        }
        rh.ray.tfar = t;
        rh.hit.Ng_x = n.x;
        rh.hit.Ng_y = n.y;
        rh.hit.Ng_z = n.z;
        rh.hit.u = u;
        rh.hit.v = 0.0f;
        rh.hit.primID = 0;
        // Any valid id would do here; it marks the ray as a hit, and FillHit goes by the instance
        // id.
        rh.hit.geomID = 0;
        rh.hit.instID[0] = p.instanceId;
    }
}

// Turns a raw hit into world-space results. t is a world distance because the world direction is
// unit length, so the point comes straight from the original ray. What u and v mean depends on the
// shape: face coordinates on a box, the height on a capsule, barycentrics on a mesh.
void PhysicsWorld::FillHit(RaycastHit& hit, unsigned instance, unsigned primitive, float t, const glm::vec3& ng,
                           float u, float v, const glm::vec3& origin, const glm::vec3& dir) const {
    const Instance& info = m_instances[instance];
    hit.distance = t;
    hit.point = origin + dir * t;
    hit.normal = info.normalMatrix * ng;
    hit.collider = info.handle;
    hit.triangleIndex = -1;
    hit.barycentricCoordinate = glm::vec3(0.0f);
    switch (info.shape) {
        case ColliderShape::Box: hit.textureCoord = {u, v}; break;
        case ColliderShape::Sphere: {
            const glm::vec3 local = glm::normalize(ng);
            // The clamp keeps a y that rounds just above 1 from turning asin into NaN. The
            // equator, y = 0, gives v = 0.5 and the top gives 1.
            hit.textureCoord = {Longitude(local), 0.5f + std::asin(Mathf::Clamp(local.y, -1.0f, 1.0f)) / Mathf::PI};
            break;
        }
        case ColliderShape::Capsule: {
            const float h = info.halfSegment;
            // v runs from 0 at the bottom tip to 1 at the top: with h = 1 a hit at height 1 gives
            // (1 + 1 + 1) / 4 = 0.75.
            hit.textureCoord = {Longitude(ng), Mathf::Clamp01((u + h + 1.0f) / (2.0f * h + 2.0f))};
            break;
        }
        case ColliderShape::Mesh: {
            const float len = glm::length(hit.normal);
            // A mesh normal that comes out with zero length falls back to pointing against the
            // ray, so callers still get a unit vector.
            hit.normal = len > 0.0f ? hit.normal / len : -dir;
            hit.triangleIndex = static_cast<int>(primitive);
            // u and v weigh the second and third corner, and the first gets the rest: u = 0.2 and
            // v = 0.3 give (0.5, 0.2, 0.3).
            hit.barycentricCoordinate = {1.0f - u - v, u, v};
            hit.textureCoord = glm::vec2(0.0f);
            if (info.mesh && !info.mesh->uvs.empty()) {
                const uint32_t* idx = &info.mesh->indices[static_cast<size_t>(primitive) * 3];
                hit.textureCoord = info.mesh->uvs[idx[0]] * (1.0f - u - v) + info.mesh->uvs[idx[1]] * u +
                                   info.mesh->uvs[idx[2]] * v;
            }
            break;
        }
    }
}

// =============================================================================
// Obstacles for the character controller
// =============================================================================

void PhysicsWorld::Gather(const Bounds& region, const Collider* self, ObstacleSet& out) {
    out.Clear();
    Refresh(QueryCheck(), false);  // poses only: the top level is committed by the next ray
    const glm::vec3 rmin = region.min(), rmax = region.max();
    for (const Proxy& p : m_proxies) {
        if (!p.inScene || p.collider == self || p.collider->isTrigger()) continue;
        if (!Overlaps(p.bounds.min(), p.bounds.max(), rmin, rmax)) continue;
        const glm::mat4& m = p.matrix;
        switch (p.shape) {
            case ColliderShape::Box: {
                // The bits of k choose the signs of x, y and z: k = 5 is binary 101, which gives
                // (0.5, -0.5, 0.5). The face table below relies on this numbering; its first row
                // 0, 2, 6, 4 has bit 0 clear and is the -X side.
                glm::vec3 corner[8];
                for (int k = 0; k < 8; ++k)
                    corner[k] = glm::vec3(m * glm::vec4((k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f,
                                                        (k & 4) ? 0.5f : -0.5f, 1.0f));
                // Each face as two triangles; the winding does not matter (sweeps are two-sided).
                static constexpr int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                                    {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
                for (const auto& f : faces) {
                    PushTriangle(out.triangles, corner[f[0]], corner[f[1]], corner[f[2]]);
                    PushTriangle(out.triangles, corner[f[0]], corner[f[2]], corner[f[3]]);
                }
                break;
            }
            case ColliderShape::Sphere:
            case ColliderShape::Capsule: {
                // A sphere becomes a capsule of zero length, both ends at its centre. The radius
                // is the length of the first matrix column, which relies on the scale being
                // uniform.
                const float h = p.shape == ColliderShape::Capsule ? p.capsule->halfSegment : 0.0f;
                const glm::vec3 p0(m * glm::vec4(0.0f, -h, 0.0f, 1.0f)), p1(m * glm::vec4(0.0f, h, 0.0f, 1.0f));
                const float r = glm::length(glm::vec3(m[0]));
                out.capsules.push_back({p0, p1, r, glm::min(p0, p1) - r, glm::max(p0, p1) + r});
                break;
            }
            case ColliderShape::Mesh: {
                if (!p.mesh) break;
                const glm::mat4 inv = glm::inverse(m);
                const Bounds local = region.Transformed(inv);
                GatherQuery q{p.mesh.get(), local.min(), local.max(), &m, &out.triangles};
                alignas(16) RTCPointQuery query;
                query.x = local.center.x;
                query.y = local.center.y;
                query.z = local.center.z;
                query.time = 0.0f;
                // The sphere through the corners of the local box, so nothing inside the box is
                // missed: extents of (3, 4, 0) give a radius of 5.
                query.radius = glm::length(local.extents);
                RTCPointQueryContext context;
                rtcInitPointQueryContext(&context);
                rtcPointQuery(p.mesh->scene, &query, &context, PointQueryCollect, &q);
                break;
            }
        }
    }
}

// =============================================================================
// Shared helpers
// =============================================================================

Bounds ShapeBounds(ColliderShape shape, const Collider::Pose& pose, const MeshShape* mesh) {
    Bounds local;
    switch (shape) {
        case ColliderShape::Box: local = {glm::vec3(0.0f), glm::vec3(0.5f)}; break;
        case ColliderShape::Sphere: local = {glm::vec3(0.0f), glm::vec3(1.0f)}; break;
        case ColliderShape::Capsule: local = {glm::vec3(0.0f), {1.0f, 1.0f + pose.halfSegment, 1.0f}}; break;
        case ColliderShape::Mesh:
            if (!mesh) return Bounds{glm::vec3(pose.matrix[3]), glm::vec3(0.0f)};
            local = mesh->localBounds;
            break;
    }
    return local.Transformed(pose.matrix);
}

uint64_t PhysicsWorld::MeshBuilds() { return g_meshBuilds; }

} // namespace rw
