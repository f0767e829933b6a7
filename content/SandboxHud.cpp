// The Sandbox's readouts and slide-in panel.
#include "content/SandboxHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/Input.h"
#include "engine/QualitySettings.h"
#include "engine/Time.h"
#include "engine/ui/GUI.h"

namespace content {

bool SandboxHud::panelOpen() const {
    const rw::tween::TweenPlayer* t = panelTween.Get();
    return t && t->isPlayingForward();
}

void SandboxHud::TogglePanel() {
    rw::tween::TweenPlayer* t = panelTween.Get();
    if (!t) return;
    const bool open = !t->isPlayingForward();
    if (open) {
        t->PlayForward();
        // A panel is used with the pointer free.
        if (rw::fps::DesktopBindings* b = bindings.Get()) b->SetCaptured(false);
    } else {
        t->PlayBackward();
    }
    panelToggled.Invoke(open);
}

std::string SandboxHud::ControlsText() const {
    const SandboxToggles* t = toggles.Get();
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
        if (l->text != text) l->text = std::move(text);
    }
    if (rw::Image* bar = pumpBar.Get()) {
        const float period = std::max(pumpPeriod, 0.01f);
        bar->fillAmount = 0.5f - 0.5f * std::cos(6.2831853f * rw::Time::time() / period);
    }
    // Exponential smoothing, as everywhere in the game.
    const float dt = rw::Time::unscaledDeltaTime();
    const float ms = dt * 1000.0f;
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
    rw::GUI::Label({w - 210.0f, h - size * 1.6f - 8.0f, 200.0f, size * 1.6f}, text, style);
}

} // namespace content
