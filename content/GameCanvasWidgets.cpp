// The in-game interface's widget makers: rects, painted faces, labels and buttons in
// the one look of content/GameCanvasParts.h.
#include "content/GameCanvasParts.h"

#include <algorithm>

namespace content::canvas {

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

rw::GameObject* Fill(const char* name, rw::Transform* parent, float inset) {
    rw::GameObject* go = rw::GameObject::Create(name, parent);
    go->AddComponent<rw::RectTransform>()->Stretch(glm::vec2(inset), glm::vec2(inset));
    return go;
}

rw::Image* Paint(rw::GameObject* go, glm::vec4 color, bool blocksPresses) {
    auto* image = go->AddComponent<rw::Image>();
    image->color = color;
    image->raycastTarget = blocksPresses;
    return image;
}

rw::Text* Words(rw::GameObject* go, const std::string& text, int size, glm::vec4 color, rw::TextAnchor align,
                bool bold) {
    auto* label = go->AddComponent<rw::Text>();
    label->text = text;
    label->fontSize = size;
    label->fontStyle = bold ? rw::FontStyle::Bold : rw::FontStyle::Normal;
    label->alignment = align;
    label->color = color;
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
    rw::Image* image = Paint(go, face, true);
    image->sprite = RoundedBox(size, std::min(size.y * 0.3f, 18.0f));
    auto* button = go->AddComponent<rw::Button>();
    button->targetGraphic = image;
    LabelIn(go, "Label", caption, fontSize);
    return button;
}

} // namespace content::canvas
