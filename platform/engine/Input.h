// Input as the game reads it: keyboard, one mouse pointer, several touches and
// gamepads, sampled once per frame. Window backends feed it through InputFeed.
//
// Usage:
//   if (rw::Input::GetKeyDown(rw::KeyCode::R)) RotateNozzle();
//   glm::vec2 p = rw::Input::mousePosition();          // pixels, origin bottom-left
//   for (int i = 0; i < rw::Input::touchCount(); ++i) rw::Touch t = rw::Input::GetTouch(i);
//   rw::Input::SetPointerCaptured(true);                // while looking around
//
// Contract:
// - Positions are in render-target pixels with the origin at the bottom-left.
// - "Down" and "Up" are true for exactly the frame after the event arrived (the
//   backend calls InputFeed::BeginFrame before pumping each frame's events).
// - The mouse is one pointer (pointer id -1), separate from touches.
// - SetPointerCaptured asks the window to hide and lock the cursor (relative
//   motion); mouseDelta keeps working either way. The UI ignores the mouse while it
//   is captured.
// - Touches: a touch that ended or was cancelled stays in the list, in that phase,
//   for the frame it ended in; the others read Stationary on frames they did not move.
//   A touch that began and moved in one frame still reads Began.
// - Gamepad sticks use a radial dead zone (default 0.15, rescaled so the output
//   starts at 0 at its edge); triggers a 0.05 one. The backend feeds sticks with y
//   up positive, -1..1, and triggers 0..1.
// - InputFeed::Reset lifts every key, button and touch without Up events; the mouse
//   position, the capture request and the gamepad's connection stay.
// - Injected touches (InputFeed::InjectTouch: the autoplay bot, tests) are fingers of
//   a program's own, read through touchCount/GetTouch after the device's and so
//   dispatched by the event system like any other: its hit test decides what they
//   press. An injected event is seen from the next frame on (the runtime's frame
//   count has moved past the frame it was injected in) whether or not the backend
//   calls BeginFrame, which headless loops do not; their phases follow the frames by
//   the same rules as the device's. Give them finger ids no device hands out.
// - Main thread only.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace rw {

enum class KeyCode : int32_t {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab, LeftShift, RightShift, LeftControl, RightControl,
    LeftAlt, RightAlt, UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

enum class MouseButton : int32_t { Left = 0, Right = 1, Middle = 2 };

enum class TouchPhase : int32_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

enum class GamepadButton : int32_t {
    South, East, West, North,  // A, B, X, Y on the usual layout
    LeftShoulder, RightShoulder, LeftStick, RightStick, Start, Back,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Count
};

enum class GamepadAxis : int32_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

namespace Input {
bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);

bool GetMouseButton(MouseButton button);
bool GetMouseButtonDown(MouseButton button);
bool GetMouseButtonUp(MouseButton button);
glm::vec2 mousePosition();
glm::vec2 mouseDelta();      // this frame's motion in pixels (relative when captured)
float mouseScrollDelta();
bool mousePresent();

int touchCount();
Touch GetTouch(int index);

bool gamepadConnected();
bool GetGamepadButton(GamepadButton button);
bool GetGamepadButtonDown(GamepadButton button);
bool GetGamepadButtonUp(GamepadButton button);
float GetGamepadAxis(GamepadAxis axis);  // sticks -1..1 (y up is +), triggers 0..1, dead zone applied

float gamepadDeadZone();
void SetGamepadDeadZone(float radius);  // sticks; clamped to 0..0.9

bool pointerCaptured();
void SetPointerCaptured(bool captured);
} // namespace Input

// What window backends (and tests) call.
namespace InputFeed {
void BeginFrame();  // ends last frame's Down/Up and touch phases
void Key(KeyCode key, bool down);
void MouseMove(glm::vec2 position, glm::vec2 delta);
void MouseButtonEvent(MouseButton button, bool down);
void MouseScroll(float delta);
void MousePresent(bool present);  // a mouse event implies present
void TouchEvent(int fingerId, TouchPhase phase, glm::vec2 position);
// A touch of a program's own (see the contract): Began to press at `position`,
// Moved to drag there, Ended to lift. A tap is Began and Ended in one frame.
void InjectTouch(int fingerId, TouchPhase phase, glm::vec2 position);
void GamepadConnected(bool connected);
void GamepadButtonEvent(GamepadButton button, bool down);
void GamepadAxisEvent(GamepadAxis axis, float value);  // raw value, dead zone applied inside
void Reset();       // everything up (focus lost, new runtime)
} // namespace InputFeed

} // namespace rw
