// Graphic: the RectTransform it needs and the canvas it belongs to.
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace rw {

void Graphic::Awake() { rectTransform(); }

RectTransform* Graphic::rectTransform() {
    if (RectTransform* rt = GetComponent<RectTransform>()) return rt;
    return gameObject()->AddComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    Canvas* root = nullptr;
    for (Transform* t = gameObject()->transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

} // namespace rw
