// The Sandbox's screen-space readouts and its slide-in panel: the label naming the
// controls and the van's dirt state, the pump bar whose fill runs over time, the
// frame-time readout (an immediate-mode label), and the panel that Tab or a button
// slides in and out.
//
// Usage:
//   auto* hud = canvasObject->AddComponent<content::SandboxHud>();
//   hud->toggles = vanToggles; hud->label = infoText; hud->pumpBar = fillImage;
//   hud->panelTween = panel->GetComponent<rw::tween::TweenPlayer>();
//   hud->bindings = desktopBindings;          // lets go of the pointer as the panel opens
//   panelButton->onClick.AddListener([hud = rw::Ref<content::SandboxHud>(hud)] { if (hud) hud->TogglePanel(); });
//
// Contract:
// - Every Update the label reads ControlsText() and the pump bar's fill is
//   0.5 - 0.5 cos(2 pi t / pumpPeriod) of game time t (0 at the start, full at half
//   a period). Tab toggles the panel.
// - The panel is open while its tween plays forward: TogglePanel plays it forward
//   (sliding in, the pointer released so the panel can be used) or backward (sliding
//   out) from wherever it is, and invokes panelToggled with the new state.
// - Start dresses the Sandbox's interface (found by name beside it: "Info Backdrop",
//   "DirtBtn", "PanelBtn", "Pump Bar", "Panel", "RunBtn", "SprayBtn", "JoyStick",
//   "Crosshair") in the interface style: a rounded face drawn behind each, the flat
//   image left in place (clear) so presses land as before; and lets the bindings fade
//   the touch controls while keys, mouse or pad are in use.
// - OnGUI shows the frame time (ms, smoothed over about half a second of real frames)
//   in the top-right corner.
#pragma once

#include <string>

#include "content/SandboxToggles.h"
#include "engine/Behaviour.h"
#include "engine/Callback.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "kits/fps/DesktopBindings.h"
#include "kits/tween/TweenPlayer.h"

namespace content {

class SandboxHud : public rw::Behaviour {
public:
    rw::Ref<SandboxToggles> toggles;
    rw::Ref<rw::Text> label;
    rw::Ref<rw::Image> pumpBar;
    rw::Ref<rw::tween::TweenPlayer> panelTween;
    rw::Ref<rw::fps::DesktopBindings> bindings;
    float pumpPeriod = 4.0f;  // seconds for the bar to fill and drain
    int readoutFontSize = 16;
    rw::Callback<bool> panelToggled;

    bool panelOpen() const;
    void TogglePanel();
    std::string ControlsText() const;
    float frameMilliseconds() const { return m_frameMs; }

    void Start() override;
    void Update() override;
    void OnGUI() override;

private:
    float m_frameMs = 0.0f;
};

} // namespace content
