// Physics queries: the public face of the current runtime's physics world.
#include "engine/Physics.h"

#include "engine/Component.h"
#include "engine/PhysicsWorld.h"

namespace rw {

Transform* RaycastHit::transform() const {
    Collider* c = collider.Get();
    return c ? c->transform() : nullptr;
}

namespace Physics {

// A null hit pointer makes the world answer yes or no and skip working out the point, normal and
// texture coordinate.
bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask) {
    return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, layerMask, nullptr);
}

bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
             uint32_t layerMask) {
    return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, layerMask, &hit);
}

bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
             RaycastHit& hit) {
    return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, layerMask, &hit);
}

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    return PhysicsWorld::Current().Raycast(ray.origin, ray.direction, maxDistance, layerMask, &hit);
}

std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                   uint32_t layerMask) {
    std::vector<RaycastHit> hits;
    PhysicsWorld::Current().RaycastAll(origin, direction, maxDistance, layerMask, hits);
    return hits;
}

// Applies changes at once, even while a QueryBatch is open.
void SyncTransforms() { PhysicsWorld::Current().SyncTransforms(); }

bool queriesHitTriggers() { return PhysicsWorld::Current().hitTriggers; }
void SetQueriesHitTriggers(bool hit) { PhysicsWorld::Current().hitTriggers = hit; }
bool queriesHitBackfaces() { return PhysicsWorld::Current().hitBackfaces; }
void SetQueriesHitBackfaces(bool hit) { PhysicsWorld::Current().hitBackfaces = hit; }

// The depth is a counter, so scopes may nest: with two open, closing the inner one leaves 1 and
// queries still skip their transform check.
QueryBatch::QueryBatch() {
    PhysicsWorld& world = PhysicsWorld::Current();
    world.SyncTransforms();
    ++world.batchDepth;
}

// Looks the current world up again instead of remembering the one from the constructor. The guard
// keeps a world whose depth is already zero from going negative.
QueryBatch::~QueryBatch() {
    PhysicsWorld& world = PhysicsWorld::Current();
    if (world.batchDepth > 0) --world.batchDepth;
}

// The values fill Statistics by position, so their order must stay that of its fields: colliders,
// sceneCommits, colliderUpdates.
Statistics GetStatistics() {
    const PhysicsWorld& world = PhysicsWorld::Current();
    return {world.colliderCount(), world.sceneCommits(), world.colliderUpdates()};
}

uint64_t MeshBuildCount() { return PhysicsWorld::MeshBuilds(); }

} // namespace Physics
} // namespace rw
