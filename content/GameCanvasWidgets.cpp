// The in-game interface's widget makers: rects, painted faces, labels and buttons in
// the one look of content/GameCanvasParts.h.
#include "content/GameCanvasParts.h"

#include <algorithm>

#include "engine/ui/Font.h"

namespace content::canvas {

// Makes the small pieces that the canvas builders put together: placed rects, tinted images,
// rounded faces, labels and buttons. Node and Fill create the objects, while Paint, Surface and
// Words dress an object that already exists and return the part they add, so callers can adjust it
// or keep it. MakeButton combines these, and MakeIconButton takes its finished button and shifts
// the label to make room for an icon.
rw::GameObject* Node(const char* name, rw::Transform* parent, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
                     glm::vec2 size) {
    rw::GameObject* go = rw::GameObject::Create(name, parent);
    auto* rt = go->AddComponent<rw::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return go;
}

// The inset applies to both corners, so it comes off twice per axis: 16 inside a 620 x 300 parent
// leaves 588 x 268.
rw::GameObject* Fill(const char* name, rw::Transform* parent, float inset) {
    rw::GameObject* go = rw::GameObject::Create(name, parent);
    go->AddComponent<rw::RectTransform>()->Stretch(glm::vec2(inset), glm::vec2(inset));
    return go;
}

// No sprite is set here; callers assign one to the returned image. Presses pass through unless
// asked for, so decoration does not cover buttons.
rw::Image* Paint(rw::GameObject* go, glm::vec4 color, bool blocksPresses) {
    auto* image = go->AddComponent<rw::Image>();
    image->color = color;
    image->raycastTarget = blocksPresses;
    return image;
}

rw::RoundedRect* Surface(rw::GameObject* go, glm::vec4 color, float radius, bool lifted, bool blocksPresses) {
    return look::Panel(go, color, radius, lifted, blocksPresses);
}

rw::Text* Words(rw::GameObject* go, const std::string& text, int size, glm::vec4 color, rw::TextAnchor align,
                bool bold) {
    auto* label = go->AddComponent<rw::Text>();
    label->text = text;
    label->fontSize = size;
    label->fontStyle = bold ? rw::FontStyle::Bold : rw::FontStyle::Normal;
    label->alignment = align;
    label->color = color;
    // Words never take presses, so one on a caption reaches the button's face behind it.
    label->raycastTarget = false;
    return label;
}

rw::Text* LabelIn(rw::GameObject* parent, const char* name, const std::string& text, int size, glm::vec4 color,
                  rw::TextAnchor align) {
    return Words(Fill(name, parent->transform()), text, size, color, align);
}

rw::Button* MakeButton(const char* name, rw::Transform* parent, glm::vec2 anchor, glm::vec2 position,
                       const std::string& caption, glm::vec4 face, glm::vec2 size, int fontSize) {
    rw::GameObject* go = Node(name, parent, anchor, {0.5f, 0.5f}, position, size);
    // The radius is capped at half the height, 33 for the standard 66, so the corners cannot
    // outgrow the button. The face must take presses, as the label does not.
    rw::RoundedRect* surface = Surface(go, face, std::min(size.y * 0.5f, look::kRadiusButton), false, true);
    // Light faces (the accent, coin gold) carry dark words; dark faces white ones.
    const bool light = look::Luma(face) > 0.45f;
    surface->borderColor = light ? glm::vec4(1.0f, 1.0f, 1.0f, 0.35f) : look::kBorder;
    auto* button = go->AddComponent<rw::Button>();
    button->targetGraphic = surface;
    button->colors = look::ButtonColors();
    LabelIn(go, "Label", caption, fontSize, light ? look::kTextOnLight : kText);
    return button;
}

rw::Button* MakeIconButton(const char* name, rw::Transform* parent, glm::vec2 anchor, glm::vec2 position,
                           const std::string& caption, look::Icon icon, glm::vec4 face, glm::vec2 size, int fontSize) {
    rw::Button* button = MakeButton(name, parent, anchor, position, caption, face, size, fontSize);
    rw::Text* label = button->GetComponentInChildren<rw::Text>();
    // A 66-unit button gets an icon of 30.36; the 34 cap applies from a height of about 74.
    const float iconSize = std::min(size.y * 0.46f, 34.0f);
    // Icon and words centred together (measured in canvas units: one unit a pixel here).
    rw::TextSettings ts;
    // Size, bold and no wrapping must match how the label is drawn, or the pair sits off centre.
    ts.pixelSize = fontSize;
    ts.wrap = false;
    ts.style = rw::FontStyle::Bold;
    const float words = rw::TextLayout::Measure(caption, ts).x;
    const float total = iconSize + 12.0f + words;
    rw::GameObject* glyph = Node("Icon", button->transform(), {0.5f, 0.5f}, {0.0f, 0.5f},
                                 {-total * 0.5f, 0.0f}, {iconSize, iconSize});
    rw::Image* image = Paint(glyph, label ? label->color : kText);
    image->sprite = look::IconSprite(icon);
    image->preserveAspect = true;
    if (label) {
        auto* rt = label->GetComponent<rw::RectTransform>();
        rt->Stretch({0.0f, 0.0f}, {0.0f, 0.0f});
        // Moving the centred label by half of icon plus gap balances the pair. With words 100 wide
        // and an icon of 30.36, the total is 142.36: the icon starts at -71.18 and the words,
        // shifted by 21.18, end at 71.18.
        rt->anchoredPosition = {(iconSize + 12.0f) * 0.5f, 0.0f};
    }
    return button;
}

} // namespace content::canvas
