// Internal to the stand-ins (not for game code): small builders for the panels'
// widgets on the engine's UI library, so each panel's view reads as its layout.
#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RoundedRect.h"
#include "engine/ui/Text.h"

namespace rw::services::widgets {

// Above every game canvas: banners, then toasts and forms, then full-screen ads.
inline constexpr int kBannerOrder = 31000;
inline constexpr int kConsentOrder = 32000;
inline constexpr int kAdOrder = 32100;
inline constexpr int kToastOrder = 32200;

// The game's interface style, as far as the stand-ins' panels need it (the game's own
// palette lives above this layer; these match it).
inline constexpr glm::vec4 kSurface{0.045f, 0.07f, 0.115f, 1.0f};
inline constexpr glm::vec4 kAccent{0.13f, 0.72f, 0.96f, 1.0f};
inline constexpr glm::vec4 kSecondary{0.17f, 0.25f, 0.36f, 1.0f};
inline constexpr glm::vec4 kText{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kTextDim{0.70f, 0.78f, 0.87f, 1.0f};
inline constexpr glm::vec4 kTextOnLight{0.04f, 0.07f, 0.12f, 1.0f};

struct Place {
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 position{0.0f, 0.0f};
    glm::vec2 size{100.0f, 40.0f};
    static Place Stretch() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }
};

// A root canvas (reference 1280 x 720, matching width and height halfway) on a new
// child of `parent`; `pixels` makes one canvas unit one pixel instead.
rw::Canvas* MakeCanvas(rw::Transform* parent, const char* name, int sortOrder, bool receivesPresses, bool pixels = false);
rw::RectTransform* Arrange(rw::GameObject* go, const Place& place);
rw::Image* MakeImage(rw::Component* parent, const char* name, const Place& place, glm::vec4 color);
rw::Text* MakeText(rw::Component* parent, const char* name, const Place& place, const std::string& text, int fontSize,
                   rw::TextAnchor alignment = rw::TextAnchor::MiddleCenter, bool bold = false);
// A rounded panel with the style's thin border and soft shadow.
rw::RoundedRect* MakePanel(rw::Component* parent, const char* name, const Place& place, glm::vec4 color,
                           float radius = 22.0f);
struct LabelledButton {
    rw::Button* button = nullptr;
    rw::Text* label = nullptr;
    rw::RoundedRect* face = nullptr;  // rounded; light faces get dark words
};
LabelledButton MakeButton(rw::Component* parent, const char* name, const Place& place, const std::string& text,
                          glm::vec4 faceColor, std::function<void()> onClick);

} // namespace rw::services::widgets
