// Paintable: marks an object as something brushes paint, and decides when its
// paintable textures (PaintableTexture.h, on the same object) become active.
//
// Usage:
//   auto* paintable = van->AddComponent<rw::paint::Paintable>();
//   paintable->activation = rw::paint::Paintable::ActivationMode::OnFirstUse;
//   auto* dirt = van->AddComponent<rw::paint::PaintableTexture>();
//   ... brushes (SphereBrush::HandleHitPoint) now find the van while both are enabled
//
// Contract:
// - Needs a MeshRenderer with a mesh on its object; its world bounds decide which
//   brush strokes reach it.
// - ActivationMode::OnStart: Activate() runs in Start. OnFirstUse: it runs the first
//   time a brush paints the object. Activate() may also be called at any time.
// - Activating activates every enabled PaintableTexture of the object; a texture
//   enabled later activates itself in its OnEnable. Activation is never undone here
//   (PaintableTexture::Deactivate stops one texture).
// - Brushes see the paintable while it is enabled and its object active (Enabled()).
//   A disabled paintable keeps its dirt on show but cannot be painted.
// - Main thread only.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Bounds.h"
#include "kits/paint/SphereBrush.h"

namespace rw::paint {

class PaintableTexture;

class Paintable : public Behaviour {
public:
    enum class ActivationMode { OnStart, OnFirstUse };

    ActivationMode activation = ActivationMode::OnStart;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void Activate();
    bool activated() const { return m_activated; }

    // World bounds of the object's mesh (empty at its position without one).
    Bounds bounds() const;
    // Paints the stroke on every enabled, activated texture of the object when the
    // sphere meets its bounds, activating first if needed. Returns textures painted.
    int PaintSphere(const SphereStroke& stroke);

    static const std::vector<Paintable*>& Enabled();

private:
    bool m_activated = false;
    int m_slot = -1;
};

} // namespace rw::paint
