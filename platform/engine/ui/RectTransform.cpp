// RectTransform layout: anchors, pivot and size inside the parent rectangle.
#include "engine/ui/RectTransform.h"

#include "engine/GameObject.h"
#include "engine/QualitySettings.h"
#include "engine/ui/Canvas.h"

namespace rw {

void RectTransform::Stretch(glm::vec2 insetMin, glm::vec2 insetMax) {
    anchorMin = glm::vec2(0.0f);
    anchorMax = glm::vec2(1.0f);
    // With pivot p the rect spans [insetMin, size - insetMax] when the anchored
    // position offsets the pivot by the insets' weighted difference.
    sizeDelta = -(insetMin + insetMax);
    // Parent width 100, insets 10 and 20, pivot 0.5: sizeDelta is -30 and the position -5, so the
    // pivot lands at 45 and the 70 wide rect starts at 10. The result depends on the current
    // pivot, so set the pivot before calling.
    anchoredPosition = insetMin * (glm::vec2(1.0f) - pivot) - insetMax * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = axis == Axis::Horizontal ? 0 : 1;
    UILayout parent = LayoutOf(gameObject()->transform()->parent() ? gameObject()->transform()->parent()->gameObject() : nullptr);
    // sizeDelta is added to the span between the anchors, so that span is taken off first: anchors
    // 0 and 1 in a 200 wide parent need -150 for a size of 50. The size holds only until the
    // parent is resized.
    float anchorSpan = (anchorMax[i] - anchorMin[i]) * parent.local.size()[i];
    sizeDelta[i] = size - anchorSpan;
}

// The child's local rect is expressed in the parent's unscaled coordinates, not from the parent's
// corner; offset and scale then map those coordinates to canvas units.
UILayout RectTransform::ChildLayout(const UILayout& parent, const RectTransform& rt, glm::vec2 k) {
    const glm::vec2 pmin = parent.local.min(), psize = parent.local.size();
    const glm::vec2 amin = pmin + rt.anchorMin * psize;
    const glm::vec2 amax = pmin + rt.anchorMax * psize;
    const glm::vec2 size = (amax - amin) + rt.sizeDelta;
    const glm::vec2 pivotPos = amin + (amax - amin) * rt.pivot + rt.anchoredPosition;
    const glm::vec2 mn = pivotPos - size * rt.pivot;
    UILayout out;
    out.local = {mn.x, mn.y, size.x, size.y};
    // The own frame is the parent's, scaled by k about the pivot.
    out.offset = parent.offset + parent.scale * pivotPos * (glm::vec2(1.0f) - k);
    // Together with the offset this keeps the pivot fixed. With pivotPos 50, k 2 and an unscaled
    // parent, offset is -50: 50 maps to 50 and 60 maps to 70.
    out.scale = parent.scale * k;
    out.pixelsPerUnit = parent.pixelsPerUnit;
    return out;
}

UILayout RectTransform::LayoutOf(const GameObject* object, Canvas** rootCanvas) {
    // The chain from the object up to its root canvas (or the top of the hierarchy).
    const GameObject* chain[128];
    int n = 0;
    int rootIndex = -1;
    Canvas* root = nullptr;
    // The walk does not stop at the first canvas, so the outermost one found wins and nested
    // canvases are laid out like ordinary objects. Only the nearest 128 levels are examined.
    for (Transform* t = object ? object->transform() : nullptr; t && n < 128; t = t->parent()) {
        chain[n] = t->gameObject();
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) {
            root = c;
            rootIndex = n;
        }
        ++n;
    }
    if (rootCanvas) *rootCanvas = root;

    UILayout layout;
    int start;
    if (root) {
        layout = root->RootLayout();
        // The root's rect comes from RootLayout, so its own RectTransform is skipped. When the
        // object is the root itself, start is -1 and the loop does not run.
        start = rootIndex - 1;
    } else {
        layout.local = {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        start = n - 1;
    }
    for (int i = start; i >= 0; --i) {
        // Layout is applied from the top down because each rect needs its parent's. An object
        // without a RectTransform passes its parent's layout on unchanged, ignoring its own scale.
        if (const RectTransform* rt = chain[i]->GetComponent<RectTransform>()) {
            glm::vec3 s = chain[i]->transform()->localScale();
            layout = ChildLayout(layout, *rt, {s.x, s.y});
        }
    }
    return layout;
}

UILayout RectTransform::ComputeLayout() const { return LayoutOf(gameObject()); }

UIRect RectTransform::rect() const {
    UILayout l = ComputeLayout();
    glm::vec2 size = l.local.size();
    // Measured from the pivot and before scaling: 100x50 with a centred pivot gives (-50, -25,
    // 100, 50).
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

UIRect RectTransform::canvasRect() const { return ComputeLayout().CanvasRect(); }
UIRect RectTransform::pixelRect() const { return ComputeLayout().PixelRect(); }

Canvas* RectTransform::canvas() const {
    Canvas* root = nullptr;
    for (Transform* t = gameObject()->transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

glm::vec2 RectTransform::ScreenPointToLocal(glm::vec2 pixel) const {
    UILayout l = ComputeLayout();
    glm::vec2 canvasPoint = pixel / l.pixelsPerUnit;
    // An axis scaled to zero cannot be inverted, so 1 stands in to avoid dividing by zero.
    glm::vec2 scale = glm::vec2(l.scale.x != 0.0f ? l.scale.x : 1.0f, l.scale.y != 0.0f ? l.scale.y : 1.0f);
    // Undoes the mapping built in ChildLayout. Pixel 220 at 2 pixels per unit is canvas 110; with
    // offset -50 and scale 2 it becomes 80, and a pivot at 50 leaves 30, in the same frame as
    // rect().
    glm::vec2 frame = (canvasPoint - l.offset) / scale;
    glm::vec2 pivotPos = l.local.min() + l.local.size() * pivot;
    return frame - pivotPos;
}

} // namespace rw
