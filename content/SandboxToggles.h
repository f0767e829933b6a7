// The Sandbox's switches for the dirt layer and emission of one renderer: keys 1
// (dirt, "DECAL"), 2 (glow, "EMISSION") and 3 (glowing dirt, "DECAL_EMISSION"), or
// the Toggle calls (for a button).
//
// Usage:
//   auto* t = van->AddComponent<content::SandboxToggles>();
//   t->target = van->GetComponent<rw::MeshRenderer>();
//   t->toggled.AddListener([](const std::string& keyword, bool on) { ... click ... });
//
// Contract: each toggle flips the keyword on the target's own material copy
// (MeshRenderer::material()), so other renderers sharing the material keep theirs,
// and then invokes `toggled` with the keyword and its new state. No target: nothing.
#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Callback.h"
#include "engine/MeshRenderer.h"
#include "engine/Object.h"

namespace content {

class SandboxToggles : public rw::Behaviour {
public:
    rw::Ref<rw::MeshRenderer> target;
    rw::Callback<const std::string&, bool> toggled;

    void Update() override;
    void ToggleDirt() { Toggle("DECAL"); }
    void ToggleEmission() { Toggle("EMISSION"); }
    void ToggleDirtGlow() { Toggle("DECAL_EMISSION"); }
    bool IsOn(const std::string& keyword) const;

private:
    void Toggle(const std::string& keyword);
};

} // namespace content
