// Button: click to listeners.
#include "engine/ui/Button.h"

namespace rw {

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

} // namespace rw
