// Draws a mesh with a material at its object's transform.
//
// Usage:
//   auto* r = go->AddComponent<rw::MeshRenderer>();
//   r->mesh = rw::ProceduralMesh::Box();
//   r->SetSharedMaterial(paintMaterial);           // shared with other renderers
//   r->material()->SetColor({1, 0, 0, 1});         // now this renderer's own copy
//
// Contract:
// - Drawn while it is enabled and its object active in the hierarchy (the enabled set
//   is kept through OnEnable/OnDisable, so a frame visits only those), by every camera
//   whose cullingMask holds the object's layer, when its world bounds meet the
//   camera's view.
// - sharedMaterial() is the material in use. material() replaces it, the first time it
//   is called, with a copy named "<name> (Instance)" and returns that copy from then on
//   (changes to it touch only this renderer). SetSharedMaterial ends the own copy.
//   With no material at all, material() makes a default one.
// - A renderer without a mesh or without a material draws nothing.
// - castShadows / receiveShadows: whether it casts the sun's shadow and shows shadows
//   cast on it (see Light.h).
#pragma once

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Bounds.h"
#include "engine/Material.h"
#include "engine/Mesh.h"

namespace rw {

class MeshRenderer final : public Behaviour {
public:
    std::shared_ptr<Mesh> mesh;
    bool castShadows = true;
    bool receiveShadows = true;

    const std::shared_ptr<Material>& sharedMaterial() const { return m_material; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    Material* material();
    bool hasOwnMaterial() const { return m_ownCopy; }

    int layer() const;
    // World-space bounds of the mesh (empty at the object's position without a mesh).
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;

    // Every renderer currently enabled and active (any order).
    static const std::vector<MeshRenderer*>& Enabled();

private:
    std::shared_ptr<Material> m_material;
    bool m_ownCopy = false;
    int m_slot = -1;
};

} // namespace rw
