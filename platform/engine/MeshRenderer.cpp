// Mesh renderers and the set of enabled ones.
#include "engine/MeshRenderer.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace rw {

namespace {
// The code keeps a dense list of enabled renderers, with each one remembering its own position in
// m_slot so that leaving needs no search. A slot of -1 means it is not listed, which makes
// repeated enable or disable calls harmless.
std::vector<MeshRenderer*>& List() {
    static std::vector<MeshRenderer*> list;
    return list;
}
} // namespace

const std::vector<MeshRenderer*>& MeshRenderer::Enabled() { return List(); }

void MeshRenderer::OnEnable() {
    if (m_slot >= 0) return;
    m_slot = static_cast<int>(List().size());
    List().push_back(this);
}

void MeshRenderer::OnDisable() {
    if (m_slot < 0) return;
    auto& list = List();
    // The last entry fills the gap: disabling slot 1 of A, B, C, D leaves A, D, C. When this
    // renderer is itself last it is written over itself, so m_slot must become -1 after the swap.
    MeshRenderer* last = list.back();
    list[static_cast<size_t>(m_slot)] = last;
    last->m_slot = m_slot;
    list.pop_back();
    m_slot = -1;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    m_material = std::move(material);
    m_ownCopy = false;
}

Material* MeshRenderer::material() {
    if (!m_ownCopy) {
        m_material = m_material ? std::make_shared<Material>(*m_material) : std::make_shared<Material>();
        m_material->SetName(m_material->name() + " (Instance)");
        m_ownCopy = true;
    }
    return m_material.get();
}

int MeshRenderer::layer() const { return gameObject()->layer(); }

Bounds MeshRenderer::bounds() const {
    const glm::mat4& m = transform()->localToWorldMatrix();
    if (!mesh) return {glm::vec3(m[3]), glm::vec3(0.0f)};
    return mesh->bounds().Transformed(m);
}

} // namespace rw
