// Text: a label in its rectangle, in DejaVu Sans (regular or bold).
//
// Usage:
//   auto* label = go->AddComponent<rw::Text>();
//   label->text = "Level 3";
//   label->fontSize = 32;                              // canvas units (em size)
//   label->alignment = rw::TextAnchor::MiddleCenter;
//   label->color = {1, 1, 1, 1};
//   glm::vec2 size = label->PreferredSize();           // canvas units, one line per '\n'
//
// Contract: glyphs are rasterised at fontSize x the canvas's scale factor (rounded,
// 1..512 px) so they stay sharp at any window size; localScale scales the laid-out
// glyphs without re-rasterising. Layout follows TextLayout (Font.h): wrapping within
// the rect's width when `wrap`, the alignment placing the block and each line. A press
// on a button's label reaches the button (presses go to the nearest handler above).
#pragma once

#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace rw {

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.0f;

    // Unwrapped size in canvas units at the current canvas scale.
    glm::vec2 PreferredSize();
    TextSettings Settings(float canvasScale) const;

    void Populate(DrawList2D& out, const UIDrawContext& ctx) const override;
};

} // namespace rw
