// MaterialCloner: gives its object its own copy of its surface material, so changes
// (a shine, a preview glow) touch only this object and not every one sharing it.
//
// Usage:
//   auto* cloner = van->AddComponent<rw::paint::MaterialCloner>();
//   cloner->Activate();                            // e.g. from a performance adapter
//   cloner->material()->EnableKeyword("EMISSION");
//
// Contract:
// - Activate() makes the object's MeshRenderer use its own copy
//   (MeshRenderer::material()); calling it again keeps that copy. With
//   activateOnAwake it runs in Awake. Without a MeshRenderer it logs and stays inactive.
// - material() is the copy once activated, null before.
// - Main thread only.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Material.h"

namespace rw::paint {

class MaterialCloner : public Behaviour {
public:
    bool activateOnAwake = false;

    void Awake() override;
    void Activate();
    bool activated() const { return m_activated; }
    Material* material() const;

private:
    bool m_activated = false;
};

} // namespace rw::paint
