// TouchWidget: reachability of an on-screen control and the frame clock it stages by.
#include "kits/fps/TouchWidget.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"

namespace rw::fps {

int TouchWidget::Frame() { return Time::frameCount(); }

bool TouchWidget::IsReachable() const {
    if (!isActiveAndEnabled()) return false;
    const Canvas* root = nullptr;
    for (Transform* t = transform(); t; t = t->parent()) {
        if (const Canvas* c = t->gameObject()->GetComponent<Canvas>()) {
            if (!c->isActiveAndEnabled()) return false;  // a disabled canvas hides its subtree
            // The walk goes upward, so root ends as the topmost canvas. Only its GraphicRaycaster
            // is checked below; a nested canvas just has to be enabled.
            root = c;
        }
    }
    if (!root) return true;
    const GraphicRaycaster* raycaster = root->GetComponent<GraphicRaycaster>();
    if (!raycaster || !raycaster->isActiveAndEnabled()) return false;
    const CanvasGroup::State group = CanvasGroup::Evaluate(gameObject());
    return group.interactable && group.blocksRaycasts;
}

// Tests alpha alone, so it says nothing about reachability. FixedJoystick and TouchButton ask it
// only for pointer -1 in PointerDown, which leaves fingers able to press an unseen widget.
bool TouchWidget::FadedOut() const { return CanvasGroup::Evaluate(gameObject()).alpha <= 0.0f; }

} // namespace rw::fps
