// Input state: what the window backend fed this frame, read by the game and the UI.
#include "engine/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace rw {

namespace {

// Collects what the backend feeds into one shared InputState, which the Input getters read.
// BeginFrame clears the previous frame's edges, deltas and touch phases, so it has to run before
// that frame's events are fed. Device touches and injected ones follow the same ApplyTouch and
// EndTouchFrame rules but on separate clocks: BeginFrame for the first, the runtime's frame count
// for the second, checked when touches are read or injected. Gamepad axes are stored without a
// dead zone, which is applied on reading.
constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kMouseButtons = 3;
constexpr int kPadButtons = static_cast<int>(GamepadButton::Count);
constexpr int kPadAxes = static_cast<int>(GamepadAxis::Count);
constexpr float kTriggerDeadZone = 0.05f;

// Held / went down this frame / went up this frame, for one family of buttons.
template <int N> struct ButtonSet {
    std::array<bool, N> held{};
    std::array<bool, N> down{};
    std::array<bool, N> up{};

    // An edge is recorded only when the held state changes, so repeated press events for a held
    // key set no new Down. A press and release within one frame leave both down and up true with
    // held false, so a quick tap is not lost.
    void Event(int i, bool pressed) {
        if (i < 0 || i >= N) return;
        if (pressed) {
            if (!held[i]) down[i] = true;
            held[i] = true;
        } else {
            if (held[i]) up[i] = true;
            held[i] = false;
        }
    }
    void EndFrame() {
        down.fill(false);
        up.fill(false);
    }
    void Release() {
        held.fill(false);
        EndFrame();
    }
    bool Held(int i) const { return i >= 0 && i < N && held[i]; }
    bool Down(int i) const { return i >= 0 && i < N && down[i]; }
    bool Up(int i) const { return i >= 0 && i < N && up[i]; }
};

struct InputState {
    ButtonSet<kKeys> keys;
    ButtonSet<kMouseButtons> mouse;
    ButtonSet<kPadButtons> pad;
    glm::vec2 mousePosition{0.0f};
    glm::vec2 mouseDelta{0.0f};
    float scroll = 0.0f;
    bool mousePresent = true;
    std::vector<Touch> touches;
    bool padConnected = false;
    std::array<float, kPadAxes> axes{};
    float deadZone = 0.15f;
    bool captured = false;

    // Injected touches, kept apart from the device's: their frames are the runtime's,
    // not the backend's BeginFrame calls.
    struct Injected {
        int fingerId;
        TouchPhase phase;
        glm::vec2 position;
        uint64_t frame;  // the frame it was injected in
    };
    std::vector<Touch> injected;
    std::vector<Injected> pending;
    // No real frame count reaches this value, so the first read brings the list up to date.
    uint64_t injectedFrame = UINT64_MAX;  // the frame `injected` shows
};

InputState& S() {
    static InputState s = [] {
        InputState init;
        init.touches.reserve(16);
        init.injected.reserve(16);
        init.pending.reserve(32);
        return init;
    }();
    return s;
}

Touch* FindTouch(std::vector<Touch>& touches, int fingerId) {
    for (Touch& t : touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool Ended(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

// Last frame's ends are dropped, the rest read Stationary until they move.
void EndTouchFrame(std::vector<Touch>& touches) {
    // Ends go first; otherwise they would turn Stationary below and the finger would stay listed.
    std::erase_if(touches, [](const Touch& t) { return Ended(t.phase); });
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
}

void ApplyTouch(std::vector<Touch>& touches, int fingerId, TouchPhase phase, glm::vec2 position) {
    Touch* t = FindTouch(touches, fingerId);
    switch (phase) {
    case TouchPhase::Began:
        if (t) {
            // The finger is still listed: its end was lost, or it lifted and landed
            // again within one frame. The new press is what matters; start over.
            *t = Touch{fingerId, position, glm::vec2(0.0f), TouchPhase::Began};
        } else {
            touches.push_back(Touch{fingerId, position, glm::vec2(0.0f), TouchPhase::Began});
        }
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        if (!t) {  // a move with no begin (focus came back mid-touch): treat it as a press
            touches.push_back(Touch{fingerId, position, glm::vec2(0.0f), TouchPhase::Began});
            break;
        }
        // A move that arrives after the end must not revive the touch, which stays ended until the
        // next frame drops it.
        if (Ended(t->phase)) break;
        // Motion adds up over the frame: going from x 10 to 14 and then 17 gives a delta of 7,
        // while position keeps the last point.
        t->deltaPosition += position - t->position;
        t->position = position;
        if (t->phase != TouchPhase::Began && phase == TouchPhase::Moved) t->phase = TouchPhase::Moved;
        break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
        // An end for an unlisted finger, or a second end, changes nothing, so the first end's
        // phase stands.
        if (!t || Ended(t->phase)) break;
        t->deltaPosition += position - t->position;
        t->position = position;
        t->phase = phase;
        break;
    }
}

uint64_t CurrentFrame() {
    Runtime* rt = Runtime::TryCurrent();
    // Without a runtime the count stands at 0, so events injected meanwhile keep waiting.
    return rt ? rt->TimeData().frameCount : 0;
}

// Brings the injected touches to the current frame: once per frame, last frame's
// phases end and what was injected in an earlier frame lands, in order.
const std::vector<Touch>& InjectedTouches() {
    InputState& s = S();
    const uint64_t frame = CurrentFrame();
    // Later reads in the same frame get the same list, so touchCount and GetTouch agree while a
    // caller loops.
    if (frame == s.injectedFrame) return s.injected;
    s.injectedFrame = frame;
    EndTouchFrame(s.injected);
    size_t kept = 0;
    for (size_t i = 0; i < s.pending.size(); ++i) {
        const InputState::Injected& e = s.pending[i];
        // Compacts in place: kept never passes i, so no unread event is overwritten. With the
        // frame at 8, a Began and an Ended from frame 7 both land in this pass, so the touch reads
        // Ended now and is dropped at the update for frame 9.
        if (e.frame == frame) s.pending[kept++] = e;  // this frame's: seen from the next
        else ApplyTouch(s.injected, e.fingerId, e.phase, e.position);
    }
    s.pending.resize(kept);
    return s.injected;
}

// Radial dead zone over a stick's two axes, rescaled so output starts at 0 at its edge.
glm::vec2 Stick(GamepadAxis x, GamepadAxis y) {
    glm::vec2 v{S().axes[static_cast<int>(x)], S().axes[static_cast<int>(y)]};
    float len = glm::length(v);
    float dz = S().deadZone;
    // At the edge or inside it the stick reads zero, which also keeps a zero length out of the
    // division below.
    if (len <= dz) return glm::vec2(0.0f);
    // With a dead zone of 0.15, a stick at (0.575, 0) has length 0.575 and gives 0.425 / 0.85 =
    // 0.5. A corner reading of (1, 1) is longer than 1 and is capped, giving about (0.71, 0.71).
    float out = std::min((len - dz) / (1.0f - dz), 1.0f);
    return v * (out / len);
}

} // namespace

namespace Input {
bool GetKey(KeyCode key) { return S().keys.Held(static_cast<int>(key)); }
bool GetKeyDown(KeyCode key) { return S().keys.Down(static_cast<int>(key)); }
bool GetKeyUp(KeyCode key) { return S().keys.Up(static_cast<int>(key)); }

bool GetMouseButton(MouseButton b) { return S().mouse.Held(static_cast<int>(b)); }
bool GetMouseButtonDown(MouseButton b) { return S().mouse.Down(static_cast<int>(b)); }
bool GetMouseButtonUp(MouseButton b) { return S().mouse.Up(static_cast<int>(b)); }
glm::vec2 mousePosition() { return S().mousePosition; }
glm::vec2 mouseDelta() { return S().mouseDelta; }
float mouseScrollDelta() { return S().scroll; }
bool mousePresent() { return S().mousePresent; }

int touchCount() { return static_cast<int>(S().touches.size() + InjectedTouches().size()); }
Touch GetTouch(int index) {
    const std::vector<Touch>& injected = InjectedTouches();
    const auto device = static_cast<int>(S().touches.size());
    if (index < 0 || index >= device + static_cast<int>(injected.size())) {
        Log::Warning("Input::GetTouch(" + std::to_string(index) + "): there are " + std::to_string(touchCount()) +
                     " touches; ask for an index below touchCount()");
        return Touch{};
    }
    // Device touches come first: with two of them, index 2 is the first injected touch.
    return index < device ? S().touches[static_cast<size_t>(index)] : injected[static_cast<size_t>(index - device)];
}

bool gamepadConnected() { return S().padConnected; }
bool GetGamepadButton(GamepadButton b) { return S().pad.Held(static_cast<int>(b)); }
bool GetGamepadButtonDown(GamepadButton b) { return S().pad.Down(static_cast<int>(b)); }
bool GetGamepadButtonUp(GamepadButton b) { return S().pad.Up(static_cast<int>(b)); }
float GetGamepadAxis(GamepadAxis axis) {
    // Both axes of a stick go in even when one is asked for, because the dead zone depends on
    // their combined length: y at 0.1 still counts while x is at 0.8.
    switch (axis) {
    case GamepadAxis::LeftX: return Stick(GamepadAxis::LeftX, GamepadAxis::LeftY).x;
    case GamepadAxis::LeftY: return Stick(GamepadAxis::LeftX, GamepadAxis::LeftY).y;
    case GamepadAxis::RightX: return Stick(GamepadAxis::RightX, GamepadAxis::RightY).x;
    case GamepadAxis::RightY: return Stick(GamepadAxis::RightX, GamepadAxis::RightY).y;
    case GamepadAxis::LeftTrigger:
    case GamepadAxis::RightTrigger: {
        float v = S().axes[static_cast<int>(axis)];
        // A trigger at 0.525 gives 0.475 / 0.95 = 0.5.
        return v <= kTriggerDeadZone ? 0.0f : std::min((v - kTriggerDeadZone) / (1.0f - kTriggerDeadZone), 1.0f);
    }
    default: return 0.0f;
    }
}
float gamepadDeadZone() { return S().deadZone; }
// The 0.9 limit keeps the divisor 1 - dz in Stick at about 0.1 or more.
void SetGamepadDeadZone(float radius) { S().deadZone = std::clamp(radius, 0.0f, 0.9f); }

bool pointerCaptured() { return S().captured; }
void SetPointerCaptured(bool captured) { S().captured = captured; }
} // namespace Input

namespace InputFeed {
void BeginFrame() {
    InputState& s = S();
    s.keys.EndFrame();
    s.mouse.EndFrame();
    s.pad.EndFrame();
    s.mouseDelta = glm::vec2(0.0f);
    s.scroll = 0.0f;
    EndTouchFrame(s.touches);
}

void Key(KeyCode key, bool down) { S().keys.Event(static_cast<int>(key), down); }

void MouseMove(glm::vec2 position, glm::vec2 delta) {
    S().mousePosition = position;
    S().mouseDelta += delta;
    S().mousePresent = true;
}

void MouseButtonEvent(MouseButton button, bool down) {
    S().mouse.Event(static_cast<int>(button), down);
    S().mousePresent = true;
}

void MouseScroll(float delta) { S().scroll += delta; }
void MousePresent(bool present) { S().mousePresent = present; }

void TouchEvent(int fingerId, TouchPhase phase, glm::vec2 position) { ApplyTouch(S().touches, fingerId, phase, position); }

void InjectTouch(int fingerId, TouchPhase phase, glm::vec2 position) {
    InputState& s = S();
    InjectedTouches();  // what is due lands first, so this event waits for the next frame
    if (s.pending.size() >= 256) {  // nobody reads touches: keep the newest
        Log::Warning("InputFeed::InjectTouch: 256 events wait for a frame; the oldest are dropped");
        // Dropping half at once leaves 128, so the warning comes back only after another 128
        // events have piled up, not on each call.
        s.pending.erase(s.pending.begin(), s.pending.begin() + 128);
    }
    s.pending.push_back({fingerId, phase, position, CurrentFrame()});
}

void GamepadConnected(bool connected) {
    S().padConnected = connected;
    // A pad that is gone can send no releases, so its buttons and axes are cleared here, without
    // Up edges.
    if (!connected) {
        S().pad.Release();
        S().axes.fill(0.0f);
    }
}

void GamepadButtonEvent(GamepadButton button, bool down) { S().pad.Event(static_cast<int>(button), down); }

void GamepadAxisEvent(GamepadAxis axis, float value) {
    int i = static_cast<int>(axis);
    if (i < 0 || i >= kPadAxes) return;
    bool trigger = axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
    // Non-finite values become 0 first, since a NaN would pass through the clamp. Triggers are
    // held to 0..1, sticks to -1..1.
    S().axes[static_cast<size_t>(i)] = std::clamp(std::isfinite(value) ? value : 0.0f, trigger ? 0.0f : -1.0f, 1.0f);
}

void Reset() {
    InputState& s = S();
    s.keys.Release();
    s.mouse.Release();
    s.pad.Release();
    s.axes.fill(0.0f);
    s.mouseDelta = glm::vec2(0.0f);
    s.scroll = 0.0f;
    s.touches.clear();
    s.injected.clear();
    s.pending.clear();
    // Frame counts can repeat under a new runtime, so the marker is cleared too; a matching old
    // number would make InjectedTouches skip its update.
    s.injectedFrame = UINT64_MAX;
}
} // namespace InputFeed

} // namespace rw
