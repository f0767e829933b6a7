// GUI: the immediate-mode label layer, double-buffered between OnGUI passes and renders.
#include "engine/ui/GUI.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/DrawList2D.h"
#include "engine/Runtime.h"

namespace rw {

namespace {

struct LabelEntry {
    UIRect rect;
    std::string text;
    GUIStyle style;
};

// Entries stay allocated between frames; the counts say how many are in use.
struct LabelBuffer {
    std::vector<LabelEntry> entries;
    size_t count = 0;
};

struct GuiState {
    LabelBuffer pending;  // submitted since the last frame's late systems
    LabelBuffer shown;    // what renders draw
    int producer = 0;
    bool installed = false;  // late system and shutdown hook in the current runtime
    std::vector<GlyphQuad> quads;
};

GuiState& S() {
    static GuiState s;
    return s;
}

// Runs before each render: the last pass's labels become the ones drawn.
void Promote() {
    GuiState& s = S();
    std::swap(s.pending, s.shown);
    s.pending.count = 0;
}

void Draw(DrawList2D& out) {
    GuiState& s = S();
    for (size_t i = 0; i < s.shown.count; ++i) {
        const LabelEntry& e = s.shown.entries[i];
        TextSettings ts;
        ts.pixelSize = e.style.fontSize;
        ts.alignment = e.style.alignment;
        ts.wrap = e.style.wordWrap;
        ts.style = e.style.fontStyle;
        s.quads.clear();
        TextLayout::Layout(e.text, e.rect, ts, s.quads);
        for (const GlyphQuad& q : s.quads) out.AddQuad(q.min, q.max, q.uvMin, q.uvMax, e.style.color, q.texture);
    }
}

} // namespace

namespace GUI {
void Label(const UIRect& rect, std::string_view text, const GUIStyle& style) {
    Runtime* rt = Runtime::TryCurrent();
    if (!rt) return;
    GuiState& s = S();
    if (!s.installed) {
        s.installed = true;
        rt->AddLateSystem(Promote);
        rt->AtShutdown([] {
            S().pending.count = 0;
            S().shown.count = 0;
            S().installed = false;
        });
    }
    if (s.producer == 0) s.producer = Overlay2D::AddProducer(kSortOrder, Draw);
    LabelBuffer& b = s.pending;
    if (b.count == b.entries.size()) b.entries.emplace_back();
    LabelEntry& e = b.entries[b.count++];
    e.rect = rect;
    e.text.assign(text);  // reuses the entry's buffer
    e.style = style;
}
} // namespace GUI

} // namespace rw
