// GraphicRaycaster: a canvas's hit test, gated by the raycaster's enabled flag.
#include "engine/ui/GraphicRaycaster.h"

#include "engine/GameObject.h"

namespace rw {

bool GraphicRaycaster::Raycast(glm::vec2 pixel, UIRaycastHit& hit) const {
    hit = UIRaycastHit{};
    if (!isActiveAndEnabled()) return false;
    const Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->isRootCanvas()) return false;
    return canvas->Raycast(pixel, hit);
}

} // namespace rw
