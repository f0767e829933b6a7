// The interface style's state colours and panel maker.
#include "content/look/Style.h"

#include <algorithm>

namespace content::look {

float Luma(glm::vec4 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

float Saturation(glm::vec4 c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    return mx > 0.0f ? (mx - mn) / mx : 0.0f;
}

glm::vec4 Selected(glm::vec4 c) {
    // Lifted towards the accent and brightened: a chosen slot glows, it never greys.
    glm::vec3 rgb = glm::mix(glm::vec3(c), glm::vec3(kAccent), 0.45f) * 1.25f + glm::vec3(0.03f);
    rgb = glm::clamp(rgb, glm::vec3(0.0f), glm::vec3(1.0f));
    return {rgb, std::max(c.a, 0.95f)};
}

glm::vec4 Disabled(glm::vec4 c) {
    const float grey = Luma(c);
    const glm::vec3 rgb = glm::mix(glm::vec3(c), glm::vec3(grey), 0.8f) * 0.6f;
    return {rgb, c.a * 0.6f};
}

rw::Selectable::ColorBlock ButtonColors() {
    rw::Selectable::ColorBlock b;
    b.normalColor = {1.0f, 1.0f, 1.0f, 1.0f};
    b.highlightedColor = {1.08f, 1.08f, 1.08f, 1.0f};
    // On an accent face this lands on the accent's pressed shade.
    b.pressedColor = {kAccentPressed.r / kAccent.r, kAccentPressed.g / kAccent.g, kAccentPressed.b / kAccent.b, 1.0f};
    b.disabledColor = {0.45f, 0.45f, 0.48f, 0.6f};
    return b;
}

rw::RoundedRect* Panel(rw::GameObject* go, glm::vec4 face, float radius, bool lifted, bool blocksPresses) {
    auto* r = go->AddComponent<rw::RoundedRect>();
    r->color = face;
    r->radius = radius;
    r->borderWidth = 1.5f;
    r->borderColor = kBorder;
    r->shadowBlur = lifted ? 18.0f : 8.0f;
    r->shadowOffset = lifted ? glm::vec2(0.0f, -6.0f) : glm::vec2(0.0f, -3.0f);
    r->shadowColor = kShadow;
    r->raycastTarget = blocksPresses;
    return r;
}

} // namespace content::look
