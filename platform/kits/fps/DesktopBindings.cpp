// DesktopBindings: keys, mouse and gamepad to widget input, and the pointer capture.
#include "kits/fps/DesktopBindings.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"

namespace rw::fps {

namespace {

glm::vec2 ClampLength(glm::vec2 v) {
    const float len = glm::length(v);
    return len > 1.0f ? v / len : v;
}

float Axis(KeyCode negative, KeyCode positive) {
    return (Input::GetKey(positive) ? 1.0f : 0.0f) - (Input::GetKey(negative) ? 1.0f : 0.0f);
}

} // namespace

bool DesktopBindings::PadReachable() const {
    const TouchPad* pad = touchPad.Get();
    return pad && pad->IsReachable();
}

void DesktopBindings::SetCaptured(bool captured) {
    if (captured && !PadReachable()) captured = false;  // only in play
    if (captured == m_captured) return;
    m_captured = captured;
    if (!captured) m_mouseSpray = false;
    Input::SetPointerCaptured(captured);
}

void DesktopBindings::UpdateCapture() {
    if (m_captured && !Input::pointerCaptured()) {  // someone else let go
        m_captured = false;
        m_mouseSpray = false;
    }
    if (m_captured && (Input::GetKeyDown(KeyCode::Escape) || !PadReachable())) {
        SetCaptured(false);
        return;
    }
    if (m_captured || !captureOnClick || !Input::GetMouseButtonDown(MouseButton::Left)) return;
    if (!Input::mousePresent() || !PadReachable()) return;
    // A click on a widget other than the pad belongs to that widget.
    GameObject* over = EventSystem::RaycastTop(Input::mousePosition());
    const Transform* padT = touchPad->transform();
    if (over && !over->transform()->IsChildOf(padT) && over->transform() != padT) return;
    SetCaptured(true);
}

glm::vec2 DesktopBindings::MoveInput() const {
    const glm::vec2 keys = ClampLength({Axis(KeyCode::A, KeyCode::D), Axis(KeyCode::S, KeyCode::W)});
    const glm::vec2 stick{Input::GetGamepadAxis(GamepadAxis::LeftX), Input::GetGamepadAxis(GamepadAxis::LeftY)};
    return ClampLength(keys + stick);
}

void DesktopBindings::DriveButton(ButtonRole role, bool held) {
    TouchButton* button = m_buttons[Index(role)].Get();
    if (button) button->SetBoundHeld(held && button->IsReachable());
}

void DesktopBindings::Update() {
    const bool wasCaptured = m_captured;
    UpdateCapture();

    // The left button sprays only for a press made while already captured.
    if (!m_captured || !Input::GetMouseButton(MouseButton::Left)) m_mouseSpray = false;
    else if (wasCaptured && Input::GetMouseButtonDown(MouseButton::Left)) m_mouseSpray = true;

    const glm::vec2 move = MoveInput();
    if (FixedJoystick* stick = joystick.Get()) stick->SetBoundInput(stick->IsReachable() ? move : glm::vec2(0.0f));

    if (TouchPad* pad = touchPad.Get(); pad && pad->IsReachable()) {
        glm::vec2 look{Input::GetGamepadAxis(GamepadAxis::RightX), Input::GetGamepadAxis(GamepadAxis::RightY)};
        look *= stickLookSpeed * Time::unscaledDeltaTime();
        if (m_captured) look += Input::mouseDelta() * mouseLookScale;
        pad->AddBoundSwipe(look);
    }

    DriveButton(ButtonRole::Spray, m_mouseSpray || Input::GetKey(KeyCode::Space) ||
                                       Input::GetGamepadAxis(GamepadAxis::RightTrigger) > triggerThreshold);
    DriveButton(ButtonRole::RotateNozzle, Input::GetKey(KeyCode::R) || Input::GetGamepadButton(GamepadButton::West));
    DriveButton(ButtonRole::Preview, Input::GetKey(KeyCode::F) || Input::GetGamepadButton(GamepadButton::North));

    if (Input::GetGamepadButtonDown(GamepadButton::LeftStick)) m_stickRun = !m_stickRun;
    if (move == glm::vec2(0.0f)) m_stickRun = false;  // a stick sprint ends when the player stops
    DriveButton(ButtonRole::Run, m_stickRun || Input::GetKey(KeyCode::LeftShift));
}

void DesktopBindings::OnDisable() {
    SetCaptured(false);
    m_stickRun = false;
    // Bound holds must not outlive the bindings.
    if (FixedJoystick* stick = joystick.Get()) stick->SetBoundInput(glm::vec2(0.0f));
    for (const Ref<TouchButton>& b : m_buttons)
        if (TouchButton* button = b.Get()) button->SetBoundHeld(false);
}

void DesktopBindings::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) SetCaptured(false);
}

} // namespace rw::fps
