// DesktopBindings: keys, mouse and gamepad to widget input, and the pointer capture.
#include "kits/fps/DesktopBindings.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace rw::fps {

namespace {

// Each frame Update turns keys, mouse and gamepad into bound input on the on-screen widgets: a
// move vector for the joystick, a swipe for the touch pad and holds for the buttons. Before that
// it picks the input mode from fresh activity, which shows or fades the touch widgets, and settles
// the pointer capture, which decides whether mouse motion turns the view and whether the left
// button can spray. OnDisable releases the capture and the holds.
glm::vec2 ClampLength(glm::vec2 v) {
    const float len = glm::length(v);
    return len > 1.0f ? v / len : v;
}

// Holding both keys cancels out to 0.
float Axis(KeyCode negative, KeyCode positive) {
    return (Input::GetKey(positive) ? 1.0f : 0.0f) - (Input::GetKey(negative) ? 1.0f : 0.0f);
}

// Mouse motion under this many pixels in a frame is a nudge of the desk, not play.
constexpr float kMouseMotionPixels = 2.0f;

bool AnyDesktopInput() {
    for (int k = static_cast<int>(KeyCode::A); k < static_cast<int>(KeyCode::Count); ++k)
        if (Input::GetKeyDown(static_cast<KeyCode>(k))) return true;
    for (MouseButton b : {MouseButton::Left, MouseButton::Right, MouseButton::Middle})
        if (Input::GetMouseButtonDown(b)) return true;
    if (Input::mousePresent() && glm::length(Input::mouseDelta()) >= kMouseMotionPixels) return true;
    if (!Input::gamepadConnected()) return false;
    for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
        if (Input::GetGamepadButtonDown(static_cast<GamepadButton>(b))) return true;
    for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a)
        if (Input::GetGamepadAxis(static_cast<GamepadAxis>(a)) != 0.0f) return true;  // dead zone applied
    return false;
}

bool AnyTouchBegan() {
    for (int i = 0; i < Input::touchCount(); ++i)
        if (Input::GetTouch(i).phase == TouchPhase::Began) return true;
    return false;
}

// Only the alpha changes and the object stays active, so a raycast can still land on a faded
// widget; FadedWidget deals with that when a click asks for capture.
void Fade(GameObject* go, bool shown) {
    if (!go) return;
    auto* group = go->GetComponent<CanvasGroup>();
    if (!group) {
        if (shown) return;  // nothing to undo
        group = go->AddComponent<CanvasGroup>();
    }
    group->alpha = shown ? 1.0f : 0.0f;
}

} // namespace

std::vector<std::string> DesktopBindings::KeyHints() {
    return {"WASD move", "Mouse look", "LMB / Space spray", "R nozzle", "F dirt", "Shift run", "Esc free mouse"};
}

void DesktopBindings::SetInputMode(InputMode mode) {
    m_mode = mode;
    ApplyInputMode();
}

void DesktopBindings::ApplyInputMode() {
    const bool touchShown = m_mode == InputMode::Touch || !hideTouchOnDesktop;
    Fade(joystick ? joystick->gameObject() : nullptr, touchShown);
    Fade(touchPad ? touchPad->gameObject() : nullptr, touchShown);
    for (const Ref<TouchButton>& b : m_buttons)
        if (TouchButton* button = b.Get()) Fade(button->gameObject(), touchShown);
    for (const Ref<GameObject>& go : touchOnly) Fade(go.Get(), touchShown);
    for (const Ref<GameObject>& go : desktopOnly)
        if (GameObject* g = go.Get()) g->SetActive(m_mode == InputMode::Desktop);
}

void DesktopBindings::DetectInputMode() {
    InputMode next = m_mode;
    // Touch is tested first, so a touch that also shows up as mouse input in the same frame does
    // not switch to Desktop.
    if (AnyTouchBegan()) next = InputMode::Touch;
    else if (AnyDesktopInput()) next = InputMode::Desktop;
    if (next != m_mode) SetInputMode(next);
}

// True when the object hit is, or lies below, a touch widget that is currently faded out. The
// touch pad is left out because UpdateCapture tests it separately.
bool DesktopBindings::FadedWidget(const GameObject* over) const {
    if (!over || m_mode != InputMode::Desktop || !hideTouchOnDesktop) return false;
    auto under = [over](const Behaviour* w) {
        return w && (over->transform() == w->transform() || over->transform()->IsChildOf(w->transform()));
    };
    if (under(joystick.Get())) return true;
    for (const Ref<TouchButton>& b : m_buttons)
        if (under(b.Get())) return true;
    for (const Ref<GameObject>& go : touchOnly)
        if (go && (over == go.Get() || over->transform()->IsChildOf(go->transform()))) return true;
    return false;
}

void DesktopBindings::Start() { ApplyInputMode(); }

bool DesktopBindings::PadReachable() const {
    const TouchPad* pad = touchPad.Get();
    return pad && pad->IsReachable();
}

void DesktopBindings::SetCaptured(bool captured) {
    // A refused request becomes a release, so it also ends a capture that is already held.
    if (captured && !PadReachable()) captured = false;  // only in play
    if (captured == m_captured) return;
    m_captured = captured;
    if (!captured) m_mouseSpray = false;
    Input::SetPointerCaptured(captured);
}

void DesktopBindings::UpdateCapture() {
    // Input has already released the pointer here, so only the local flags need to catch up.
    if (m_captured && !Input::pointerCaptured()) {  // someone else let go
        m_captured = false;
        m_mouseSpray = false;
    }
    if (m_captured && (Input::GetKeyDown(KeyCode::Escape) || !PadReachable())) {
        SetCaptured(false);
        // Returning here keeps a click in the same frame as the release from capturing again.
        return;
    }
    if (m_captured || !captureOnClick || !Input::GetMouseButtonDown(MouseButton::Left)) return;
    if (!Input::mousePresent() || !PadReachable()) return;
    // A click on a widget other than the pad belongs to that widget.
    GameObject* over = EventSystem::RaycastTop(Input::mousePosition());
    const Transform* padT = touchPad->transform();
    // Capture goes ahead when nothing is under the pointer, when the hit is the pad or something
    // below it, or when it is a faded widget the player cannot see.
    if (over && !over->transform()->IsChildOf(padT) && over->transform() != padT && !FadedWidget(over)) return;
    SetCaptured(true);
}

glm::vec2 DesktopBindings::MoveInput() const {
    const glm::vec2 keys = ClampLength({Axis(KeyCode::A, KeyCode::D), Axis(KeyCode::S, KeyCode::W)});
    const glm::vec2 stick{Input::GetGamepadAxis(GamepadAxis::LeftX), Input::GetGamepadAxis(GamepadAxis::LeftY)};
    // W and D give (0.71, 0.71); adding a stick pushed fully right gives (1.71, 0.71), which is
    // cut back to about (0.92, 0.38). Shorter vectors pass unchanged, so a half-pushed stick stays
    // at half.
    return ClampLength(keys + stick);
}

void DesktopBindings::DriveButton(ButtonRole role, bool held) {
    TouchButton* button = m_buttons[Index(role)].Get();
    // The hold is written every frame, false included, so a button that becomes unreachable is let
    // go even while its key is down.
    if (button) button->SetBoundHeld(held && button->IsReachable());
}

void DesktopBindings::Update() {
    DetectInputMode();
    // Read before UpdateCapture can change it: the click that takes the capture sees false here
    // and so does not spray, while the next press does.
    const bool wasCaptured = m_captured;
    UpdateCapture();

    // The left button sprays only for a press made while already captured.
    if (!m_captured || !Input::GetMouseButton(MouseButton::Left)) m_mouseSpray = false;
    else if (wasCaptured && Input::GetMouseButtonDown(MouseButton::Left)) m_mouseSpray = true;

    const glm::vec2 move = MoveInput();
    if (FixedJoystick* stick = joystick.Get()) stick->SetBoundInput(stick->IsReachable() ? move : glm::vec2(0.0f));

    if (TouchPad* pad = touchPad.Get(); pad && pad->IsReachable()) {
        glm::vec2 look{Input::GetGamepadAxis(GamepadAxis::RightX), Input::GetGamepadAxis(GamepadAxis::RightY)};
        // A stick gives a rate, so it is multiplied by the frame time, unscaled so that the time
        // scale does not alter look speed. The mouse delta is already the movement of this frame
        // and is not.
        look *= stickLookSpeed * Time::unscaledDeltaTime();
        if (m_captured) look += Input::mouseDelta() * mouseLookScale;
        pad->AddBoundSwipe(look);
    }

    // Space and the trigger spray without a capture; only the mouse button depends on it.
    DriveButton(ButtonRole::Spray, m_mouseSpray || Input::GetKey(KeyCode::Space) ||
                                       Input::GetGamepadAxis(GamepadAxis::RightTrigger) > triggerThreshold);
    DriveButton(ButtonRole::RotateNozzle, Input::GetKey(KeyCode::R) || Input::GetGamepadButton(GamepadButton::West));
    DriveButton(ButtonRole::Preview, Input::GetKey(KeyCode::F) || Input::GetGamepadButton(GamepadButton::North));

    if (Input::GetGamepadButtonDown(GamepadButton::LeftStick)) m_stickRun = !m_stickRun;
    // This runs after the toggle, so clicking the stick while standing still does not arm a sprint
    // for later.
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
    // Regaining focus does not restore the capture; it takes another click.
    if (!hasFocus) SetCaptured(false);
}

} // namespace rw::fps
