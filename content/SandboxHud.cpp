// The Sandbox's readouts and slide-in panel.
#include "content/SandboxHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/Input.h"
#include "engine/QualitySettings.h"
#include "engine/Time.h"
#include "content/look/Icons.h"
#include "content/look/Style.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/GUI.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RoundedRect.h"

namespace content {

namespace {

// A rounded face behind `image`'s object's children; the flat image goes clear.
void Dress(rw::Transform* root, const char* name, glm::vec4 face, float radius, bool lifted = false) {
    rw::Transform* t = root->Find(name);
    // A name that isn't found is skipped, so the interface may leave out any of these objects.
    if (!t) return;
    if (auto* image = t->gameObject()->GetComponent<rw::Image>()) image->color = look::kClear;
    rw::GameObject* go = rw::GameObject::Create("Face", t);
    go->AddComponent<rw::RectTransform>()->Stretch();
    look::Panel(go, face, radius, lifted);
    // Create adds the face after the children already there; moving it first puts it behind them,
    // so labels stay visible.
    go->transform()->SetAsFirstSibling();
}

// A round control: the style's disc and rim instead of the flat square.
void Round(rw::Transform* root, const char* name, glm::vec4 face) {
    rw::Transform* t = root->Find(name);
    if (!t) return;
    if (auto* image = t->gameObject()->GetComponent<rw::Image>()) {
        // Unlike Dress, this restyles the control's own image and keeps it visible, so only the
        // rim needs a new object.
        image->sprite = look::IconSprite(look::Icon::Disc);
        image->color = face;
    }
    rw::GameObject* rim = rw::GameObject::Create("Rim", t);
    rim->AddComponent<rw::RectTransform>()->Stretch();
    auto* ring = rim->AddComponent<rw::Image>();
    ring->sprite = look::IconSprite(look::Icon::Ring);
    ring->color = {1.0f, 1.0f, 1.0f, 0.3f};
    // The rim covers the whole control, so it must not catch the presses meant for the control
    // beneath.
    ring->raycastTarget = false;
}

} // namespace

// Each Dress and Round call adds a new child, so running this twice would stack a second face or
// rim on every control.
void SandboxHud::Start() {
    rw::Transform* root = transform();
    const glm::vec4 surface = look::kSurface;
    Dress(root, "Info Backdrop", {surface.r, surface.g, surface.b, 0.72f}, look::kRadiusCard, true);
    Dress(root, "DirtBtn", {0.45f, 0.31f, 0.16f, 0.95f}, 12.0f);
    Dress(root, "PanelBtn", look::kSecondary, 12.0f);
    Dress(root, "Pump Bar", {surface.r, surface.g, surface.b, 0.7f}, 13.0f);
    Dress(root, "Panel", look::kSurfaceSolid, look::kRadiusPanel, true);
    Dress(root, "RunBtn", {surface.r, surface.g, surface.b, 0.62f}, 14.0f);
    Round(root, "SprayBtn", {glm::vec3(look::kAccent), 0.85f});
    Round(root, "JoyStick", {surface.r, surface.g, surface.b, 0.42f});
    if (rw::Transform* t = root->Find("Crosshair"))
        if (auto* image = t->gameObject()->GetComponent<rw::Image>()) image->sprite = look::IconSprite(look::Icon::Disc);
    if (rw::fps::DesktopBindings* b = bindings.Get()) {
        b->hideTouchOnDesktop = true;
        // Sets the mode it already has, after the flag has changed, so the flag counts from now on
        // and not only from the next change of input device.
        b->SetInputMode(b->inputMode());
    }
}

// No open flag is stored: the tween's direction is the state, so this turns true as the slide
// starts, not when it ends. Without a tween it is false.
bool SandboxHud::panelOpen() const {
    const rw::tween::TweenPlayer* t = panelTween.Get();
    return t && t->isPlayingForward();
}

void SandboxHud::TogglePanel() {
    rw::tween::TweenPlayer* t = panelTween.Get();
    if (!t) return;
    // Read before the play calls below, which change the direction. A toggle in mid-slide
    // therefore reverses the panel.
    const bool open = !t->isPlayingForward();
    if (open) {
        t->PlayForward();
        // A panel is used with the pointer free.
        if (rw::fps::DesktopBindings* b = bindings.Get()) b->SetCaptured(false);
    } else {
        t->PlayBackward();
    }
    // Invoked once the tween has its new direction, while the panel is still moving. Without a
    // tween nothing is invoked.
    panelToggled.Invoke(open);
}

std::string SandboxHud::ControlsText() const {
    const SandboxToggles* t = toggles.Get();
    // Only the dirt keyword decides the last line; glow does not show in it. With no toggles set
    // the van reads as clean.
    const bool dirty = t && t->IsOn("DECAL");
    std::string s = "Click the view to look around, Esc lets go\n"
                    "W A S D walk, Shift run, hold mouse / Space to spray\n"
                    "1 dirt  2 glow  3 glowing dirt  Tab panel\n";
    s += dirty ? "Van: dirty" : "Van: clean";
    return s;
}

void SandboxHud::Update() {
    if (rw::Input::GetKeyDown(rw::KeyCode::Tab)) TogglePanel();
    if (rw::Text* l = label.Get()) {
        std::string text = ControlsText();
        // The text is rebuilt every frame but assigned only when it differs, so the label is left
        // untouched while nothing changes.
        if (l->text != text) l->text = std::move(text);
    }
    if (rw::Image* bar = pumpBar.Get()) {
        // Keeps a zero or negative period from reaching the division.
        const float period = std::max(pumpPeriod, 0.01f);
        // With a period of 4 s the fill is 0 at 0 s, 0.5 at 1 s, 1 at 2 s and back to 0 at 4 s.
        bar->fillAmount = 0.5f - 0.5f * std::cos(6.2831853f * rw::Time::time() / period);
    }
    // Exponential smoothing, as everywhere in the game.
    const float dt = rw::Time::unscaledDeltaTime();
    const float ms = dt * 1000.0f;
    // The first measured frame is taken whole, so the readout does not climb from zero. After that
    // a 20 ms frame has weight 0.08: a reading of 10 becomes 10.8. The clamp makes a frame of 0.25
    // s or longer replace the value without overshooting.
    m_frameMs = m_frameMs <= 0.0f ? ms : m_frameMs + (ms - m_frameMs) * std::clamp(dt * 4.0f, 0.0f, 1.0f);
}

void SandboxHud::OnGUI() {
    char text[48];
    std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(m_frameMs));
    const float w = static_cast<float>(rw::Screen::width());
    const float h = static_cast<float>(rw::Screen::height());
    const float size = static_cast<float>(readoutFontSize);
    rw::GUIStyle style{.fontSize = readoutFontSize, .color = {1.0f, 1.0f, 0.55f, 1.0f},
                       .alignment = rw::TextAnchor::UpperRight};
    // The rectangle's y counts up from the bottom edge. At font size 16 the box is 25.6 high, so
    // on a 720 high screen it starts at 686.4 and ends 8 below the top; its right edge stays 10
    // from the side.
    rw::GUI::Label({w - 210.0f, h - size * 1.6f - 8.0f, 200.0f, size * 1.6f}, text, style);
}

} // namespace content
