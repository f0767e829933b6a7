// Mesh collider: a shared snapshot of the mesh's triangles, posed by the object.
#include "engine/MeshCollider.h"

#include "engine/PhysicsWorld.h"
#include "engine/Transform.h"

namespace rw {

MeshCollider::~MeshCollider() = default;

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    const bool replacing = m_shape != nullptr;
    m_mesh = std::move(mesh);
    m_shape = m_mesh ? MeshShape::Acquire(*m_mesh, replacing) : nullptr;
    ShapeChanged();
}

Collider::Pose MeshCollider::WorldPose() const { return {transform()->localToWorldMatrix(), 0.0f}; }

} // namespace rw
