// A mesh collider: the triangles of a mesh, hit with the triangle index and the
// texture coordinate interpolated from the mesh's UVs (what texture painting needs).
//
// Usage:
//   auto* mc = van->AddComponent<rw::MeshCollider>();
//   mc->SetSharedMesh(vanMesh);
//   ... after editing vanMesh's vertices:
//   mc->SetSharedMesh(vanMesh);                 // takes the new shape
//
// Contract:
// - SetSharedMesh takes a snapshot of the mesh's triangles and UVs as they are then
//   and builds its ray structure at once (high quality the first time, medium when it
//   replaces an earlier shape). Later edits to the mesh count only when the mesh is
//   set again. Colliders of the same mesh version share one structure.
// - Only front faces are hit (the side the face normal cross(b - a, c - a) points to)
//   unless Physics::SetQueriesHitBackfaces(true). A mesh without triangles is never hit.
// - textureCoord is (0, 0) when the mesh's UVs do not match its vertices.
#pragma once

#include <memory>

#include "engine/Collider.h"
#include "engine/Mesh.h"

namespace rw {

struct MeshShape;

class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(ColliderShape::Mesh) {}
    ~MeshCollider() override;

    const std::shared_ptr<Mesh>& sharedMesh() const { return m_mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);

    // The snapshot in use (null without a mesh or for an empty one).
    const std::shared_ptr<MeshShape>& shape() const { return m_shape; }

    Pose WorldPose() const override;

private:
    std::shared_ptr<Mesh> m_mesh;
    std::shared_ptr<MeshShape> m_shape;
};

} // namespace rw
