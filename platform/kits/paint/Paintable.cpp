// Paintable objects: activation and the set brushes search.
#include "kits/paint/Paintable.h"

#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "kits/paint/PaintableTexture.h"

namespace rw::paint {

namespace {
// Keeps the shared list of enabled paintables and passes strokes on to the textures of the same
// object. Enabling appends to the list and disabling removes, with m_slot holding the object's
// index so that neither has to search. A stroke is tested against the world bounds first, may
// trigger activation, and then goes to each usable texture.
std::vector<Paintable*>& List() {
    static std::vector<Paintable*> list;
    return list;
}
} // namespace

const std::vector<Paintable*>& Paintable::Enabled() { return List(); }

void Paintable::OnEnable() {
    if (m_slot >= 0) return;
    m_slot = static_cast<int>(List().size());
    List().push_back(this);
}

void Paintable::OnDisable() {
    if (m_slot < 0) return;
    auto& list = List();
    // The last entry moves into the freed slot, so removal needs no shifting but changes the
    // list's order; it also works when this object is the last.
    Paintable* last = list.back();
    list[static_cast<size_t>(m_slot)] = last;
    last->m_slot = m_slot;
    list.pop_back();
    m_slot = -1;
}

void Paintable::Start() {
    if (activation == ActivationMode::OnStart) Activate();
}

void Paintable::Activate() {
    m_activated = true;
    for (const auto& c : gameObject()->components()) {
        auto* t = dynamic_cast<PaintableTexture*>(c.get());
        if (t && !t->IsDestroying() && t->isActiveAndEnabled()) t->Activate();
    }
}

Bounds Paintable::bounds() const {
    if (auto* r = GetComponent<MeshRenderer>()) return r->bounds();
    return {transform()->position(), glm::vec3(0.0f)};
}

int Paintable::PaintSphere(const SphereStroke& stroke) {
    if (!isActiveAndEnabled()) return 0;
    const Bounds b = bounds();
    // Per-axis gap from the sphere's centre to the box, zero inside it. A centre 1.5 from a box of
    // half-size 1 leaves 0.5, so a radius of 0.5 only touches and paints nothing.
    const glm::vec3 d = glm::max(glm::abs(stroke.center - b.center) - b.extents, glm::vec3(0.0f));
    if (glm::dot(d, d) >= stroke.radius * stroke.radius) return 0;
    if (!m_activated) Activate();
    int painted = 0;
    for (const auto& c : gameObject()->components()) {
        auto* t = dynamic_cast<PaintableTexture*>(c.get());
        if (!t || t->IsDestroying() || !t->isActiveAndEnabled() || !t->activated()) continue;
        t->PaintSphere(stroke);
        ++painted;
    }
    return painted;
}

} // namespace rw::paint
