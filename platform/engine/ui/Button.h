// Button: a Selectable that runs its click listeners when pressed and released over it.
//
// Usage:
//   auto* button = go->AddComponent<rw::Button>();      // with an Image for its face
//   button->onClick.AddListener([] { OpenShop(); });
//   button->onClick.RemoveAllListeners();
//   button->onClick.Invoke();                            // as if clicked
//
// Contract: a click (see EventSystem.h: press and release over the same button)
// invokes onClick once, only while the button IsInteractable() at the release.
#pragma once

#include "engine/Callback.h"
#include "engine/ui/Selectable.h"

namespace rw {

class Button : public Selectable, public IPointerClickHandler {
public:
    Callback<> onClick;

    void OnPointerClick(const PointerEventData& e) override;
};

} // namespace rw
