// DesktopBindings: keyboard, mouse and gamepad drive the on-screen controls, so the
// game reads one input path (the widgets) whether the player touches, types or uses a
// pad. It also owns the mouse pointer's capture.
//
// Usage:
//   auto* keys = uiRoot->AddComponent<rw::fps::DesktopBindings>();
//   keys->joystick = joyStick;
//   keys->touchPad = touchField;
//   keys->SetButton(rw::fps::ButtonRole::Spray, sprayBtn);
//   keys->SetButton(rw::fps::ButtonRole::RotateNozzle, rotateBtn);
//   keys->SetButton(rw::fps::ButtonRole::Preview, previewBtn);
//   keys->SetButton(rw::fps::ButtonRole::Run, runBtn);      // read by the controller's runButton
//
// Bindings (read every Update):
// - Joystick: W A S D (each axis -1, 0 or 1, the sum shortened to length 1) plus the
//   left stick, the sum shortened to length 1.
// - Touch pad: mouse motion while the pointer is captured (times mouseLookScale), plus
//   the right stick (times stickLookSpeed pixels per second of real time).
// - Spray: the left mouse button (a press made while captured), Space, the right
//   trigger past triggerThreshold. Rotate nozzle: R, the gamepad's West (X). Preview:
//   F, the gamepad's North (Y). Run: Left Shift held, or a left-stick press, which
//   toggles running on until the stick and keys stop moving.
// - A widget is driven only while it IsReachable() (TouchWidget.h); otherwise it is
//   fed no input, so keys act exactly where touches could.
//
// Pointer capture rule (documented for players as "click to look, Esc to let go"):
// - A left-button press that lands on no UI widget, or on the touch pad itself,
//   captures the pointer (hidden cursor, relative motion), if the touch pad is
//   reachable (the game is in play). That click only captures: it does not spray.
// - Escape lets go. So does the touch pad becoming unreachable (a menu, the pause
//   panel or a blocking panel opened, the controls hidden), losing focus, and
//   disabling or destroying the bindings. While captured the event system ignores the
//   mouse, so menus are always used with a free pointer.
// - With captureOnClick off, only SetCaptured() captures (the other releases stand).
//
// Input mode (who is playing: fingers or keys):
// - Desktop (the start, this being a desktop game) after any key, mouse button, mouse
//   motion or gamepad input; Touch after a finger goes down, injected fingers (the
//   autoplay bot, tests) included. A frame with both goes to the touch.
// - With hideTouchOnDesktop, the bound widgets (and `touchOnly`) fade out in Desktop
//   mode through a CanvasGroup on each: alpha 0 only, so they stay reachable and
//   hit-testable, the keys keep driving them and the first touch presses what it
//   lands on. `desktopOnly` objects (the key hints) are active in Desktop mode only.
// - In Desktop mode a click on a faded widget counts as a click on the look field.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "kits/fps/FixedJoystick.h"
#include "kits/fps/TouchButton.h"
#include "kits/fps/TouchPad.h"

namespace rw::fps {

enum class ButtonRole { Spray, RotateNozzle, Preview, Run };
inline constexpr std::size_t kButtonRoleCount = 4;

enum class InputMode { Desktop, Touch };

class DesktopBindings final : public Behaviour {
public:
    Ref<FixedJoystick> joystick;
    Ref<TouchPad> touchPad;

    float mouseLookScale = 1.0f;      // swipe pixels per pixel of mouse motion
    float stickLookSpeed = 900.0f;    // swipe pixels per second at full right stick
    float triggerThreshold = 0.5f;
    bool captureOnClick = true;
    bool hideTouchOnDesktop = false;  // the game turns it on (the kit's default shows them)
    std::vector<Ref<GameObject>> touchOnly;    // faded with the widgets in Desktop mode
    std::vector<Ref<GameObject>> desktopOnly;  // shown in Desktop mode only

    // The keys as players read them, one hint per binding, in the order of the bindings.
    static std::vector<std::string> KeyHints();

    InputMode inputMode() const { return m_mode; }
    // Switches now (and fades / shows what the mode says).
    void SetInputMode(InputMode mode);

    void SetButton(ButtonRole role, TouchButton* button) { m_buttons[Index(role)] = button; }
    TouchButton* GetButton(ButtonRole role) const { return m_buttons[Index(role)].Get(); }

    bool captured() const { return m_captured; }
    // Captures (when the touch pad is reachable) or lets go of the pointer.
    void SetCaptured(bool captured);

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    static std::size_t Index(ButtonRole role) { return static_cast<std::size_t>(role); }
    void UpdateCapture();
    glm::vec2 MoveInput() const;
    void DriveButton(ButtonRole role, bool held);
    bool PadReachable() const;
    void DetectInputMode();
    void ApplyInputMode();
    bool FadedWidget(const GameObject* over) const;

    std::array<Ref<TouchButton>, kButtonRoleCount> m_buttons;
    bool m_captured = false;
    bool m_mouseSpray = false;   // the left button went down while captured and is held
    bool m_stickRun = false;     // running toggled on by a left-stick press
    InputMode m_mode = InputMode::Desktop;
};

} // namespace rw::fps
