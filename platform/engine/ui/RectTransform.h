// RectTransform: where a user-interface object sits inside its parent's rectangle.
// It lives beside the object's Transform; layout follows the Transform hierarchy.
//
// Usage:
//   auto* rt = button->AddComponent<rw::RectTransform>();
//   rt->anchorMin = rt->anchorMax = {1, 0};        // bottom-right corner of the parent
//   rt->pivot = {1, 0};
//   rt->anchoredPosition = {-20, 20};               // canvas units from the anchor
//   rt->sizeDelta = {160, 48};
//   rw::UIRect px = rt->pixelRect();                // on screen now
//   rt->Stretch();                                  // fill the parent
//
// Contract:
// - The parent rectangle is that of the nearest ancestor with a RectTransform, or the
//   whole canvas when the nearest such ancestor is the root Canvas's object (objects
//   with neither pass their parent's rectangle through).
// - Anchors are fractions of the parent rectangle; the anchor box spans
//   anchorMin..anchorMax. size = anchor box size + sizeDelta. The pivot (fractions of
//   the own rectangle) sits at the anchor box's point `pivot` plus anchoredPosition.
// - The Transform's localScale (x, y) scales the rectangle and everything below it
//   about the pivot; its rotation about Z turns what is drawn (counter-clockwise for
//   positive angles) about the pivot, but layout and press tests stay unturned; the
//   Transform's position is ignored.
// - Rects are in canvas units (the root canvas's reference units) or pixels (canvas
//   units × the canvas's scale factor), origin bottom-left, y up. Without a canvas
//   above, the screen is the parent and one unit is one pixel.
// - Values are read when asked (and every frame for drawing), so changes take effect
//   at once. Main thread only.
#pragma once

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/ui/UIRect.h"

namespace rw {

class Canvas;
class GameObject;

// A rectangle in a node's own frame plus the map from that frame to canvas units
// (canvas = offset + scale * frame), which carries the localScale of the chain.
struct UILayout {
    UIRect local;
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};
    float pixelsPerUnit = 1.0f;  // the canvas's scale factor

    glm::vec2 ToCanvas(glm::vec2 framePoint) const { return offset + scale * framePoint; }
    UIRect CanvasRect() const { return UIRect::MinMax(ToCanvas(local.min()), ToCanvas(local.max())); }
    UIRect PixelRect() const { return CanvasRect().Scaled(pixelsPerUnit); }
};

class RectTransform final : public Component {
public:
    RectTransform() = default;

    enum class Axis { Horizontal, Vertical };

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // Anchors 0..1 (fill the parent) with the given insets in canvas units.
    void Stretch(glm::vec2 insetMin = glm::vec2(0.0f), glm::vec2 insetMax = glm::vec2(0.0f));
    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Keeps the anchors; makes the rect `size` canvas units along the axis.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle relative to the pivot (the pivot at 0,0), canvas units, unscaled.
    UIRect rect() const;
    UIRect canvasRect() const;  // on the canvas, localScale of this and its ancestors applied
    UIRect pixelRect() const;   // on screen
    UILayout ComputeLayout() const;

    // The root canvas above (or on) this object, or null.
    Canvas* canvas() const;
    bool ContainsScreenPoint(glm::vec2 pixel) const { return pixelRect().Contains(pixel); }
    // A screen point in this rect's frame relative to its pivot, canvas units.
    glm::vec2 ScreenPointToLocal(glm::vec2 pixel) const;

    // The layout of a child inside `parent` (what the canvas walk uses).
    static UILayout ChildLayout(const UILayout& parent, const RectTransform& rt, glm::vec2 localScale);
    // The layout of any object: its RectTransform's, or its parent's when it has none.
    static UILayout LayoutOf(const GameObject* object, Canvas** rootCanvas = nullptr);
};

} // namespace rw
