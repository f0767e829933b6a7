// Material cloner: one own material copy per object.
#include "kits/paint/MaterialCloner.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MeshRenderer.h"

namespace rw::paint {

void MaterialCloner::Awake() {
    if (activateOnAwake) Activate();
}

void MaterialCloner::Activate() {
    auto* r = GetComponent<MeshRenderer>();
    if (!r) {
        Log::Warning("MaterialCloner on '" + gameObject()->name() + "': no MeshRenderer to clone a material for; add one");
        return;
    }
    // The return value is dropped because the call itself gives the renderer its own copy. An
    // early return leaves the flag unset, so Activate can be repeated later.
    r->material();
    m_activated = true;
}

Material* MaterialCloner::material() const {
    // Tested first, so merely asking never creates a copy.
    if (!m_activated) return nullptr;
    auto* r = GetComponent<MeshRenderer>();
    return r ? r->material() : nullptr;
}

} // namespace rw::paint
