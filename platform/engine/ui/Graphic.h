// Graphic: the base of everything a canvas draws (Image, Text). It holds a colour
// and whether presses can hit it.
//
// Usage (a new kind of graphic):
//   class Dot : public rw::Graphic {
//   public:
//       void Populate(rw::DrawList2D& dl, const rw::UIDrawContext& ctx) const override {
//           dl.AddQuad(ctx.pixelRect.min(), ctx.pixelRect.max(), {0, 0}, {1, 1}, ctx.color);
//       }
//   };
//
// Contract:
// - A graphic needs a RectTransform on its object; one is added on Awake when missing.
// - It draws only while active and enabled, under an active, enabled root canvas.
//   The colour drawn is color x tint (set by a Selectable's transition) with alpha
//   further multiplied by the CanvasGroups above; a fully transparent graphic is not
//   drawn but still hit.
// - raycastTarget graphics are what presses hit; HitTest refines the rectangle test.
#pragma once

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/DrawList2D.h"
#include "engine/ui/UIRect.h"

namespace rw {

class Canvas;
class RectTransform;

// Where and how a graphic draws this frame.
// Turns about Z of the rect transforms above a graphic (and its own), outermost first:
// drawing turns the graphic's triangles about each pivot, innermost first.
struct UIRotations {
    struct Turn {
        glm::vec2 pivot;  // screen pixels
        float cosine, sine;
    };
    static constexpr int kMax = 8;
    Turn turns[kMax];
    int count = 0;
};

struct UIDrawContext {
    UIRect pixelRect;           // on screen
    UIRect unscaledPixelRect;   // the same before localScale: layout text here, then ToScreen
    glm::vec2 origin{0.0f};     // screen = origin + scale * unscaled
    glm::vec2 scale{1.0f};
    glm::vec4 color{1.0f};      // color x tint x group alpha
    float canvasScale = 1.0f;   // pixels per canvas unit
    const UIRotations* rotations = nullptr;  // none: nothing above is turned
    glm::vec2 ToScreen(glm::vec2 unscaled) const { return origin + scale * unscaled; }
};

class Graphic : public Behaviour {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;

    void Awake() override;
    RectTransform* rectTransform();  // added if missing
    Canvas* canvas() const;          // the root canvas above, or null

    glm::vec4 tint() const { return m_tint; }
    void SetTint(glm::vec4 tint) { m_tint = tint; }

    virtual void Populate(DrawList2D& out, const UIDrawContext& ctx) const = 0;
    virtual bool HitTest(glm::vec2 pixel, const UIDrawContext& ctx) const { return ctx.pixelRect.Contains(pixel); }

protected:
    Graphic() = default;

private:
    glm::vec4 m_tint{1.0f};
};

} // namespace rw
