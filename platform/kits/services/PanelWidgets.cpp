// Widget builders for the stand-ins' panels.
#include "kits/services/PanelWidgets.h"

#include "engine/ui/GraphicRaycaster.h"

namespace rw::services::widgets {

rw::Canvas* MakeCanvas(rw::Transform* parent, const char* name, int sortOrder, bool receivesPresses, bool pixels) {
    rw::GameObject* go = rw::GameObject::Create(name, parent);
    auto* canvas = go->AddComponent<rw::Canvas>();
    canvas->sortOrder = sortOrder;
    if (pixels) {
        canvas->uiScaleMode = rw::Canvas::ScaleMode::ConstantPixelSize;
        canvas->constantScaleFactor = 1.0f;
    } else {
        // At 1920 x 1080 both ratios to the reference are 1.5, so the halfway match matters only
        // for screens that are not 16:9.
        canvas->referenceResolution = {1280.0f, 720.0f};
        canvas->matchWidthOrHeight = 0.5f;
    }
    if (receivesPresses) go->AddComponent<rw::GraphicRaycaster>();
    return canvas;
}

// Reuses a RectTransform that is already there and overwrites its whole layout. With
// Place::Stretch the anchors span 0 to 1 and the size is 0, so the widget fills its parent.
rw::RectTransform* Arrange(rw::GameObject* go, const Place& p) {
    auto* rt = go->GetComponent<rw::RectTransform>();
    if (!rt) rt = go->AddComponent<rw::RectTransform>();
    rt->anchorMin = p.anchorMin;
    rt->anchorMax = p.anchorMax;
    rt->pivot = p.pivot;
    rt->anchoredPosition = p.position;
    rt->sizeDelta = p.size;
    return rt;
}

rw::Image* MakeImage(rw::Component* parent, const char* name, const Place& place, glm::vec4 color) {
    rw::GameObject* go = rw::GameObject::Create(name, parent->transform());
    auto* image = go->AddComponent<rw::Image>();
    image->color = color;
    Arrange(go, place);
    return image;
}

rw::Text* MakeText(rw::Component* parent, const char* name, const Place& place, const std::string& text, int fontSize,
                   rw::TextAnchor alignment, bool bold) {
    rw::GameObject* go = rw::GameObject::Create(name, parent->transform());
    auto* label = go->AddComponent<rw::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = alignment;
    label->fontStyle = bold ? rw::FontStyle::Bold : rw::FontStyle::Normal;
    label->color = {1, 1, 1, 1};
    // Labels take no presses, so a press on a button's words reaches the face underneath.
    label->raycastTarget = false;
    Arrange(go, place);
    return label;
}

rw::RoundedRect* MakePanel(rw::Component* parent, const char* name, const Place& place, glm::vec4 color, float radius) {
    rw::GameObject* go = rw::GameObject::Create(name, parent->transform());
    auto* panel = go->AddComponent<rw::RoundedRect>();
    panel->color = color;
    panel->radius = radius;
    panel->borderWidth = 1.5f;
    panel->borderColor = {1.0f, 1.0f, 1.0f, 0.13f};
    panel->shadowBlur = 18.0f;
    panel->shadowOffset = {0.0f, -6.0f};
    panel->shadowColor = {0.0f, 0.0f, 0.0f, 0.42f};
    Arrange(go, place);
    return panel;
}

LabelledButton MakeButton(rw::Component* parent, const char* name, const Place& place, const std::string& text,
                          glm::vec4 faceColor, std::function<void()> onClick) {
    LabelledButton b;
    b.face = MakePanel(parent, name, place, faceColor, 16.0f);
    // Replaces MakePanel's larger shadow with a tighter one for buttons.
    b.face->shadowBlur = 8.0f;
    b.face->shadowOffset = {0.0f, -3.0f};
    b.button = b.face->gameObject()->AddComponent<rw::Button>();
    b.button->targetGraphic = b.face;
    b.button->colors.pressedColor = {0.6f, 0.68f, 0.75f, 1.0f};
    b.button->onClick.AddListener(std::move(onClick));
    b.label = MakeText(b.face, "Label", Place::Stretch(), text, 26, rw::TextAnchor::MiddleCenter, true);
    // Weighted brightness of the face, ignoring alpha. kAccent gives about 0.61 and gets dark
    // words; kSecondary gives about 0.24 and keeps MakeText's white.
    const float luma = 0.2126f * faceColor.r + 0.7152f * faceColor.g + 0.0722f * faceColor.b;
    if (luma > 0.45f) b.label->color = kTextOnLight;
    return b;
}

} // namespace rw::services::widgets
