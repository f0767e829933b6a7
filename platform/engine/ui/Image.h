// Image: a sprite (or plain colour) in its rectangle, whole or partly filled.
//
// Usage:
//   auto* bar = go->AddComponent<rw::Image>();
//   bar->sprite = rw::Sprite{barTexture};
//   bar->type = rw::Image::Type::Filled;
//   bar->fillMethod = rw::Image::FillMethod::Horizontal;
//   bar->fillOrigin = static_cast<int>(rw::Image::OriginHorizontal::Left);
//   bar->fillAmount = 0.25f;                       // the left quarter shows
//   icon->alphaHitTestMinimumThreshold = 0.5f;      // presses hit only opaque parts
//
// Contract:
// - Without a sprite the image draws its colour over the whole rect.
// - Filled: fillAmount (clamped 0..1) of the rect is drawn, with matching texture
//   coordinates. Horizontal and vertical fills cut from fillOrigin's edge;
//   Radial360 sweeps a triangle fan around the centre from fillOrigin's side
//   (clockwise unless fillClockwise is false), its boundary running along the rect's
//   edges and corners, so 0.25 and 0.5 cover exactly a quarter and a half.
// - preserveAspect draws the sprite at its aspect ratio, centred in the rect.
// - alphaHitTestMinimumThreshold > 0: a point hits only where the sprite's alpha
//   (0..1) at that point is at least the threshold and, for a filled image, the
//   point lies in the filled part. 0 (the default) hits the whole rect. An image
//   without a sprite ignores the threshold.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace rw {

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    enum class OriginHorizontal { Left, Right };
    enum class OriginVertical { Bottom, Top };
    enum class Origin360 { Bottom, Right, Top, Left };

    Sprite sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;  // an Origin* value of the fill method
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float alphaHitTestMinimumThreshold = 0.0f;

    // Sizes the rect to the sprite's pixel size (in canvas units).
    void SetNativeSize();

    void Populate(DrawList2D& out, const UIDrawContext& ctx) const override;
    bool HitTest(glm::vec2 pixel, const UIDrawContext& ctx) const override;

    // Where the sprite is drawn inside `rect` (differs from it with preserveAspect).
    UIRect DrawRect(const UIRect& rect) const;
    // Whether a point given as fractions of the draw rect (0..1) is in the filled part.
    bool FillContains(glm::vec2 fraction) const;
};

} // namespace rw
