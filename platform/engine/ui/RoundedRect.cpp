// RoundedRect: shadow, face and border from the draw list's vector shapes.
#include "engine/ui/RoundedRect.h"

#include <algorithm>

#include "engine/DrawList2D.h"

namespace rw {

void RoundedRect::Populate(DrawList2D& out, const UIDrawContext& ctx) const {
    const UIRect& r = ctx.pixelRect;
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    const float k = ctx.canvasScale * std::max(ctx.scale.x, ctx.scale.y);
    const float rad = radius * k;
    // The face's alpha beyond its own colour: tint and canvas groups fade the extras too.
    const float fade = color.a > 0.0f ? std::clamp(ctx.color.a / color.a, 0.0f, 1.0f) : 0.0f;
    const glm::vec2 mn = r.min(), mx = r.max();
    if (shadowBlur > 0.0f && shadowColor.a > 0.0f) {
        const glm::vec2 off = shadowOffset * k;
        const float blur = shadowBlur * k;
        // Drawn just inside the face's edge so it never shows a seam under the border.
        out.AddRoundedRectShadow(mn + off + glm::vec2(blur * 0.25f), mx + off - glm::vec2(blur * 0.25f), rad, blur,
                                 {glm::vec3(shadowColor), shadowColor.a * fade * std::min(color.a * 1.4f, 1.0f)});
    }
    out.AddRoundedRect(mn, mx, rad, ctx.color);
    if (borderWidth > 0.0f && borderColor.a > 0.0f)
        out.AddRoundedRectOutline(mn, mx, rad, borderWidth * k, {glm::vec3(borderColor), borderColor.a * fade});
}

} // namespace rw
