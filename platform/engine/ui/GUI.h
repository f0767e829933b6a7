// GUI: immediate-mode labels drawn above every canvas, for readouts such as the
// frame time. Call it from a Behaviour's OnGUI.
//
// Usage:
//   void OnGUI() override {
//       rw::GUIStyle style{.fontSize = 18, .color = {1, 1, 0, 1}};
//       rw::GUI::Label({10, rw::Screen::height() - 30.0f, 300, 24}, "16.7 ms", style);
//   }
//
// Contract:
// - Rects are pixels, origin bottom-left (like everything 2D here); fontSize is pixels.
// - A frame renders before its OnGUI pass, so what frame N's pass submits is drawn
//   by the render of frame N+1, replacing the previous pass's labels; a label not
//   submitted again is gone from the render after. A draw-list Collect between frames
//   gives what the last render drew.
// - They draw in a producer at sort order GUI::kSortOrder (the highest), so above
//   every canvas; the state is forgotten when the runtime shuts down.
#pragma once

#include <climits>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/ui/Font.h"
#include "engine/ui/UIRect.h"

namespace rw {

struct GUIStyle {
    int fontSize = 14;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    bool wordWrap = false;
};

namespace GUI {
inline constexpr int kSortOrder = INT_MAX;
void Label(const UIRect& rectPixels, std::string_view text, const GUIStyle& style = {});
} // namespace GUI

} // namespace rw
