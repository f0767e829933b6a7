// Text drawing: lays the string out in unscaled pixels, then maps the glyphs to screen.
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/Canvas.h"

namespace rw {

TextSettings Text::Settings(float canvasScale) const {
    TextSettings ts;
    ts.pixelSize = std::clamp(static_cast<int>(std::lround(fontSize * canvasScale)), 1, Font::kMaxPixelSize);
    ts.alignment = alignment;
    ts.wrap = wrap;
    ts.lineSpacing = lineSpacing;
    ts.style = fontStyle;
    return ts;
}

glm::vec2 Text::PreferredSize() {
    Canvas* c = canvas();
    float s = c ? c->scaleFactor() : 1.0f;
    TextSettings ts = Settings(s);
    ts.wrap = false;
    return TextLayout::Measure(text, ts) / s;
}

void Text::Populate(DrawList2D& out, const UIDrawContext& ctx) const {
    if (text.empty()) return;
    static std::vector<GlyphQuad> quads;  // reused: no allocation per frame
    quads.clear();
    TextLayout::Layout(text, ctx.unscaledPixelRect, Settings(ctx.canvasScale), quads);
    for (const GlyphQuad& q : quads) out.AddQuad(ctx.ToScreen(q.min), ctx.ToScreen(q.max), q.uvMin, q.uvMax, ctx.color, q.texture);
}

} // namespace rw
