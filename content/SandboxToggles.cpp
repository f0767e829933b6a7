// Keyboard switches for the Sandbox's dirty object.
#include "content/SandboxToggles.h"

#include "engine/Input.h"

namespace content {

void SandboxToggles::Update() {
    // Separate tests, so keys pressed in the same frame all take effect.
    if (rw::Input::GetKeyDown(rw::KeyCode::Alpha1)) ToggleDirt();
    if (rw::Input::GetKeyDown(rw::KeyCode::Alpha2)) ToggleEmission();
    if (rw::Input::GetKeyDown(rw::KeyCode::Alpha3)) ToggleDirtGlow();
}

// False when there is no renderer or no material, so callers may ask before the target is set.
bool SandboxToggles::IsOn(const std::string& keyword) const {
    rw::MeshRenderer* r = target.Get();
    return r && r->sharedMaterial() && r->sharedMaterial()->IsKeywordEnabled(keyword);
}

void SandboxToggles::Toggle(const std::string& keyword) {
    rw::MeshRenderer* r = target.Get();
    if (!r) return;
    rw::Material* m = r->material();
    // The new state is worked out before the material changes, and listeners receive it after the
    // change.
    const bool on = !m->IsKeywordEnabled(keyword);
    if (on)
        m->EnableKeyword(keyword);
    else
        m->DisableKeyword(keyword);
    toggled.Invoke(keyword, on);
}

} // namespace content
