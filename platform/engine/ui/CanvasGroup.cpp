// CanvasGroup: the inherited alpha and interaction gates.
#include "engine/ui/CanvasGroup.h"

#include "engine/GameObject.h"
#include "engine/Mathf.h"

namespace rw {

void CanvasGroup::Apply(State& s) const {
    if (!isActiveAndEnabled()) return;
    if (ignoreParentGroups) s = State{};
    s.alpha *= Mathf::Clamp01(alpha);
    s.interactable = s.interactable && interactable;
    s.blocksRaycasts = s.blocksRaycasts && blocksRaycasts;
}

CanvasGroup::State CanvasGroup::Evaluate(const GameObject* object) {
    // Collect top-down order by walking up, then fold from the top.
    const CanvasGroup* chain[64];
    int n = 0;
    for (Transform* t = object ? object->transform() : nullptr; t && n < 64; t = t->parent()) {
        const auto& comps = t->gameObject()->components();
        for (auto it = comps.rbegin(); it != comps.rend() && n < 64; ++it) {  // reversed: folded back to front
            auto* g = dynamic_cast<const CanvasGroup*>(it->get());
            if (g && g->isActiveAndEnabled() && !g->IsDestroying()) chain[n++] = g;
        }
    }
    State s;
    for (int i = n - 1; i >= 0; --i) chain[i]->Apply(s);
    return s;
}

} // namespace rw
