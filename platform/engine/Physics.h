// Physics queries: ray casts against the colliders of the loaded scenes, with layer
// masks, and the transform sync.
//
// Usage:
//   rw::RaycastHit hit;
//   if (rw::Physics::Raycast(cam->position(), cam->forward(), hit, 30.0f, ~rw::LayerMask::GetMask({"Player"}))) {
//       paint(hit.collider, hit.textureCoord);
//       if (hit.collider->sharedMaterial == mud) ...
//   }
//   door->SetPosition(open);
//   rw::Physics::SyncTransforms();              // optional: queries sync lazily anyway
//
// Contract:
// - Raycast returns the nearest hit within maxDistance along direction (any length;
//   it is normalised). A zero, infinite or NaN direction, a NaN origin or a
//   maxDistance <= 0 hits nothing. distance is measured along the unit direction.
// - A collider counts when (1 << its object's layer) & layerMask is non-zero; the
//   default mask holds every layer. "All layers except these" is ~mask, built by the
//   caller.
// - A ray that starts inside a box, sphere or capsule does not hit it; mesh colliders
//   are hit on their front faces only (see queriesHitBackfaces). Triggers are hit
//   unless queriesHitTriggers is off.
// - Moved, rotated, scaled, re-layered, enabled, disabled or reshaped colliders count
//   from the next query; SyncTransforms() applies them at once. Only what changed is
//   rebuilt: a moved collider costs one instance transform and the top-level commit.
// - RaycastHit::collider is a weak handle: it tests as none once the collider is
//   destroyed. triangleIndex is the mesh triangle hit, -1 on other shapes.
//   textureCoord is interpolated from the mesh's UVs with the hit's barycentrics (for
//   primitives it follows their procedural mesh layout, see each collider's header).
// - Queries are for the main thread. They allocate nothing in steady state except
//   RaycastAll's result. The thread that traces runs with denormals flushed to zero.
// - Settings (queriesHitTriggers, queriesHitBackfaces) belong to the current runtime
//   and start at their defaults in a new one.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Collider.h"
#include "engine/Mathf.h"
#include "engine/Object.h"
#include "engine/Ray.h"

namespace rw {

class Transform;

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};        // unit, world space
    float distance = 0.0f;
    Ref<Collider> collider;
    int triangleIndex = -1;
    glm::vec2 textureCoord{0.0f};
    glm::vec3 barycentricCoordinate{0.0f};  // mesh hits: weights of the triangle's 3 corners

    // The collider's transform, or null once it is gone.
    Transform* transform() const;
};

namespace Physics {

inline constexpr uint32_t AllLayers = ~0u;
inline const glm::vec3 gravity{0.0f, -9.81f, 0.0f};

bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = Mathf::Infinity,
             uint32_t layerMask = AllLayers);
bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
             float maxDistance = Mathf::Infinity, uint32_t layerMask = AllLayers);
bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
             RaycastHit& hit);
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity, uint32_t layerMask = AllLayers);

// Every collider the ray meets within maxDistance (the nearest hit on each), nearest first.
std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                   float maxDistance = Mathf::Infinity, uint32_t layerMask = AllLayers);

// Applies every collider change now (queries otherwise notice them themselves).
void SyncTransforms();

bool queriesHitTriggers();
void SetQueriesHitTriggers(bool hit);
bool queriesHitBackfaces();
void SetQueriesHitBackfaces(bool hit);

// Many queries in a row with nothing moving in between (a particle step): the scope
// syncs once when it opens, and the queries inside skip their own transform check.
// Colliders moved inside the scope count after it closes or after SyncTransforms().
class QueryBatch {
public:
    QueryBatch();
    ~QueryBatch();
    QueryBatch(const QueryBatch&) = delete;
    QueryBatch& operator=(const QueryBatch&) = delete;
};

// What the world has done, for tests and tools.
struct Statistics {
    int colliders = 0;               // colliders counting in queries now
    uint64_t sceneCommits = 0;       // top-level rebuilds
    uint64_t colliderUpdates = 0;    // colliders re-posed or reshaped
};
Statistics GetStatistics();
// Mesh structures built in this process (shared between runtimes and colliders).
uint64_t MeshBuildCount();

} // namespace Physics

} // namespace rw
