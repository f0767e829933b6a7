// Selectable: the base of widgets that react to the pointer (Button, Slider): an
// interactable flag and a colour tint for normal, highlighted, pressed and disabled.
//
// Usage:
//   auto* sel = go->AddComponent<rw::Button>();          // any Selectable
//   sel->SetInteractable(false);                          // greys out, ignores presses
//   sel->colors.pressedColor = {0.6f, 0.6f, 0.6f, 1};
//   sel->targetGraphic = someImage;                       // default: the Graphic beside it
//
// Contract:
// - IsInteractable(): its own flag, active and enabled, and every CanvasGroup above
//   interactable. A non-interactable selectable still blocks presses (when its
//   graphic is a raycast target) but does not react.
// - State: Disabled when not interactable; Pressed while a pointer that pressed it is
//   held; Highlighted while the mouse is over it; Normal otherwise. The target
//   graphic's tint is the state's colour x colorMultiplier, applied each frame after
//   event dispatch (transition ColorTint); a disabled or deactivated selectable
//   leaves its graphic untinted.
#pragma once

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace rw {

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Pressed, Disabled };
    struct ColorBlock {
        glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
        glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
        glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
        glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        float colorMultiplier = 1.0f;
    };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool interactable) { m_interactable = interactable; }
    bool IsInteractable() const;
    State currentState() const;
    bool isPressed() const { return m_pressCount > 0; }
    bool isHovered() const { return m_hovered; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;

    // Applies every enabled selectable's tint (the UI system runs it each frame).
    static void UpdateAll();
    void ApplyState();

protected:
    Selectable() = default;

private:
    void Forget();
    bool m_interactable = true;
    int m_pressCount = 0;
    bool m_hovered = false;
    bool m_registered = false;
};

} // namespace rw
