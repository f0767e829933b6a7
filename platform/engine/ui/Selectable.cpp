// Selectable: interaction state and its colour tint.
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace rw {

namespace {
// Pointer events only change a press count and a hover flag. The state is worked out from them on
// demand, and ApplyState turns it into a tint on the target graphic. Enabled selectables are
// listed here as raw pointers, so UpdateAll can refresh their tints and pick up changes that
// arrive without a pointer event, such as a CanvasGroup above being switched off.
std::vector<Selectable*> g_enabled;
}

bool Selectable::IsInteractable() const {
    return m_interactable && isActiveAndEnabled() && CanvasGroup::Evaluate(gameObject()).interactable;
}

Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (m_pressCount > 0) return State::Pressed;
    if (m_hovered) return State::Highlighted;
    return State::Normal;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    if (!m_registered) g_enabled.push_back(this);
    m_registered = true;
    ApplyState();
}

void Selectable::OnDisable() {
    Forget();
    m_pressCount = 0;
    m_hovered = false;
    // Once out of the list, UpdateAll no longer reaches this object, so its last tint would stay
    // on the graphic.
    if (Graphic* g = targetGraphic.Get(); g && transition == Transition::ColorTint) g->SetTint(glm::vec4(1.0f));
}

void Selectable::OnDestroy() { Forget(); }

void Selectable::Forget() {
    if (m_registered) std::erase(g_enabled, this);
    m_registered = false;
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) ++m_pressCount;
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // A press refused while not interactable was never counted, so its release must not take the
    // count below zero.
    if (m_pressCount > 0) --m_pressCount;
}

void Selectable::OnPointerEnter(const PointerEventData&) { m_hovered = true; }
void Selectable::OnPointerExit(const PointerEventData&) { m_hovered = false; }

void Selectable::ApplyState() {
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    glm::vec4 c;
    switch (currentState()) {
    case State::Normal: c = colors.normalColor; break;
    case State::Highlighted: c = colors.highlightedColor; break;
    case State::Pressed: c = colors.pressedColor; break;
    case State::Disabled: c = colors.disabledColor; break;
    }
    // Alpha is multiplied too: a disabled alpha of 0.5 with multiplier 1.5 gives 0.75.
    g->SetTint(glm::clamp(c * colors.colorMultiplier, 0.0f, 1.0f));
}

void Selectable::UpdateAll() {
    for (Selectable* s : g_enabled) s->ApplyState();
}

} // namespace rw
