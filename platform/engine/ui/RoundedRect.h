// RoundedRect: a panel drawn as vector shapes: a soft drop shadow, a rounded face in
// its colour and a thin border. Corners stay round
// at any size, unlike a stretched sprite.
//
// Usage:
//   auto* card = go->AddComponent<rw::RoundedRect>();
//   card->color = surface;            // the face (x a Selectable's tint, x group alpha)
//   card->radius = 18;                // canvas units
//   card->borderWidth = 1.5f; card->borderColor = {1, 1, 1, 0.12f};
//   card->shadowBlur = 14; card->shadowOffset = {0, -4};
//
// Contract: sizes are canvas units (scaled by the canvas). The face fills the rect;
// the shadow spreads outside it and takes no presses. Border and shadow fade with
// the face's alpha (colour alpha, tint, canvas groups); a Selectable tint colours the
// face only. Hit test: the rect (corners included).
#pragma once

#include "engine/ui/Graphic.h"

namespace rw {

class RoundedRect : public Graphic {
public:
    float radius = 12.0f;
    float borderWidth = 0.0f;
    glm::vec4 borderColor{1.0f, 1.0f, 1.0f, 0.15f};
    float shadowBlur = 0.0f;
    glm::vec2 shadowOffset{0.0f, -3.0f};
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.35f};

    void Populate(DrawList2D& out, const UIDrawContext& ctx) const override;
};

} // namespace rw
