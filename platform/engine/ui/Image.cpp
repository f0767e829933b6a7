// Image geometry: simple quads, linear fills and the radial fan; alpha hit tests.
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace rw {

namespace {

// The start angle (degrees, 0 = +x, counter-clockwise positive) of a radial fill.
float RadialStart(int origin) {
    // Masking with 3 keeps the origin inside the four enumerators, so 5 acts as Right and -1 as
    // Left, and the return after the switch is never the one taken.
    switch (static_cast<Image::Origin360>(origin & 3)) {
    case Image::Origin360::Bottom: return -90.0f;
    case Image::Origin360::Right: return 0.0f;
    case Image::Origin360::Top: return 90.0f;
    case Image::Origin360::Left: return 180.0f;
    }
    return -90.0f;
}

// Where a ray from the centre at `degrees` meets the square [-1, 1]^2.
glm::vec2 SquarePoint(float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    glm::vec2 d{std::cos(r), std::sin(r)};
    // The larger component of a unit vector is at least about 0.707, so the division cannot be by
    // zero. It pushes that component out to 1: 45 degrees gives the corner (1, 1), 30 degrees
    // gives (1, 0.577).
    float m = std::max(std::fabs(d.x), std::fabs(d.y));
    return d / m;
}

} // namespace

void Image::SetNativeSize() {
    if (!sprite) return;
    PixelRect r = sprite.Region();
    rectTransform()->sizeDelta = {static_cast<float>(r.width), static_cast<float>(r.height)};
    // Stretching anchors would add the parent's size; native size means point anchors.
    RectTransform* rt = rectTransform();
    // With both anchors at one point the parent's span is zero, so sizeDelta alone is the size.
    // anchoredPosition is kept and now counts from anchorMin.
    rt->anchorMax = rt->anchorMin;
}

UIRect Image::DrawRect(const UIRect& rect) const {
    if (!preserveAspect || !sprite) return rect;
    PixelRect r = sprite.Region();
    // An empty region or rect has no aspect ratio; returning early keeps both divisions below
    // valid.
    if (r.width <= 0 || r.height <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
    float spriteAspect = static_cast<float>(r.width) / r.height;
    float rectAspect = rect.width / rect.height;
    // The tighter dimension fills the rect and the other follows from the aspect. A 200x100 sprite
    // in a 100x100 rect has aspect 2 against 1, so it becomes 100x50 and starts 25 above the
    // bottom edge.
    glm::vec2 size = spriteAspect > rectAspect ? glm::vec2(rect.width, rect.width / spriteAspect)
                                               : glm::vec2(rect.height * spriteAspect, rect.height);
    glm::vec2 mn = rect.center() - size * 0.5f;
    return {mn.x, mn.y, size.x, size.y};
}

bool Image::FillContains(glm::vec2 f) const {
    if (type != Type::Filled) return true;
    const float amount = Mathf::Clamp01(fillAmount);
    switch (fillMethod) {
    case FillMethod::Horizontal:
        return fillOrigin == static_cast<int>(OriginHorizontal::Right) ? f.x >= 1.0f - amount : f.x <= amount;
    case FillMethod::Vertical:
        return fillOrigin == static_cast<int>(OriginVertical::Top) ? f.y >= 1.0f - amount : f.y <= amount;
    case FillMethod::Radial360: {
        if (amount >= 1.0f) return true;
        // Without this, a point exactly on the start ray has travel 0 and would count as inside an
        // empty fill.
        if (amount <= 0.0f) return false;
        glm::vec2 v = f * 2.0f - 1.0f;  // the square's frame: directions match the fan's
        float phi = std::atan2(v.y, v.x) * Mathf::Rad2Deg;
        // Travel is the angle swept from the start side to the point. For Bottom, clockwise, the
        // left edge's middle is at 180 degrees: -(180 + 90) = -270, which wraps to 90, so it is
        // filled once fillAmount reaches 0.25.
        float travel = (fillClockwise ? -1.0f : 1.0f) * (phi - RadialStart(fillOrigin));
        return Mathf::Repeat(travel, 360.0f) <= amount * 360.0f;
    }
    }
    return true;
}

void Image::Populate(DrawList2D& out, const UIDrawContext& ctx) const {
    const UIRect rect = DrawRect(ctx.pixelRect);
    if (rect.width <= 0.0f || rect.height <= 0.0f) return;
    const Texture2D* tex = sprite.texture.get();
    const glm::vec2 uv0 = sprite ? sprite.uvMin() : glm::vec2(0.0f);
    const glm::vec2 uv1 = sprite ? sprite.uvMax() : glm::vec2(1.0f);
    // Positions and texture coordinates are both interpolated from the same fractions, so a
    // partial fill crops the sprite instead of squeezing it.
    auto uvAt = [&](glm::vec2 fraction) { return uv0 + (uv1 - uv0) * fraction; };
    auto posAt = [&](glm::vec2 fraction) { return rect.min() + rect.size() * fraction; };

    if (type == Type::Simple) {
        out.AddQuad(rect.min(), rect.max(), uv0, uv1, ctx.color, tex);
        return;
    }
    const float amount = Mathf::Clamp01(fillAmount);
    if (amount <= 0.0f) return;

    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        glm::vec2 f0{0.0f}, f1{1.0f};
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        // Right and Top are both the second enumerator of their enums, so one test serves both
        // axes. At amount 0.25 the quad spans 0.75 to 1 from that edge, or 0 to 0.25 from the
        // opposite one.
        if (fillOrigin == 1) f0[axis] = 1.0f - amount;  // Right / Top
        else f1[axis] = amount;
        out.AddQuad(posAt(f0), posAt(f1), uvAt(f0), uvAt(f1), ctx.color, tex);
        return;
    }

    // Radial360: a fan from the centre through the start point, every corner passed,
    // and the end point.
    const float dir = fillClockwise ? -1.0f : 1.0f;
    // Angles run unwrapped from a0 to a1 so that they stay in sweep order. Bottom, clockwise, at
    // 0.5 goes from -90 to -270 and passes the corners at -135 and -225, giving four angles and
    // three triangles.
    const float a0 = RadialStart(fillOrigin);
    const float a1 = a0 + dir * amount * 360.0f;
    float angles[8];
    int n = 0;
    angles[n++] = a0;
    // Corners sit at 45 + 90k degrees; walk them from a0 towards a1.
    if (dir < 0) {
        // The limit of 7 reserves the last slot of angles for a1. A full turn passes four corners,
        // so it uses six of the eight slots.
        for (float c = std::floor((a0 - 45.0f) / 90.0f) * 90.0f + 45.0f; c > a1 && n < 7; c -= 90.0f)
            if (c < a0) angles[n++] = c;
    } else {
        for (float c = std::ceil((a0 - 45.0f) / 90.0f) * 90.0f + 45.0f; c < a1 && n < 7; c += 90.0f)
            if (c > a0) angles[n++] = c;
    }
    angles[n++] = a1;

    // Sized for the largest n, 8: the centre plus eight rim points, and at most seven triangles
    // (21 indices).
    Vertex2D verts[9];
    uint32_t idx[24];
    verts[0] = {posAt({0.5f, 0.5f}), uvAt({0.5f, 0.5f}), ctx.color};
    for (int i = 0; i < n; ++i) {
        // The rim point is found on the square and then stretched with the rect, which is why
        // FillContains also measures its angle in the square's frame.
        glm::vec2 f = SquarePoint(angles[i]) * 0.5f + 0.5f;
        verts[i + 1] = {posAt(f), uvAt(f), ctx.color};
    }
    uint32_t ic = 0;
    for (int i = 0; i + 1 < n; ++i) {
        idx[ic++] = 0;
        idx[ic++] = static_cast<uint32_t>(i + 1);
        idx[ic++] = static_cast<uint32_t>(i + 2);
    }
    // The texture has to be set before raw triangles are added; the clip of the last command is
    // carried over so the fan is cut like what was drawn before it.
    out.SetState(tex, out.commands.empty() ? std::nullopt : out.commands.back().clip);
    out.AddTriangles(verts, static_cast<uint32_t>(n + 1), idx, ic);
}

bool Image::HitTest(glm::vec2 pixel, const UIDrawContext& ctx) const {
    if (!ctx.pixelRect.Contains(pixel)) return false;
    // This returns before the aspect and fill checks, so at threshold 0 the empty margins and the
    // unfilled part are hit as well.
    if (alphaHitTestMinimumThreshold <= 0.0f || !sprite) return true;
    const UIRect rect = DrawRect(ctx.pixelRect);
    if (!rect.Contains(pixel)) return false;
    const glm::vec2 f = (pixel - rect.min()) / rect.size();
    if (!FillContains(f)) return false;
    const PixelRect r = sprite.Region();
    if (r.Empty()) return false;
    // A fraction of 1 would index one texel past the region: with width 64 it gives 64, which is
    // clamped to 63.
    int tx = r.x + std::min(static_cast<int>(f.x * r.width), r.width - 1);
    int ty = r.y + std::min(static_cast<int>(f.y * r.height), r.height - 1);
    return sprite.texture->GetPixel(tx, ty).a / 255.0f >= alphaHitTestMinimumThreshold;
}

} // namespace rw
