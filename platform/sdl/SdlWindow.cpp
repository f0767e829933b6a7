// SDL2 window, GL context and event translation.
#include "sdl/SdlWindow.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/Runtime.h"

namespace rw::sdl {

namespace {

// Translates by keycode, so a key counts as what the user's layout types and not by its place on
// the keyboard. The three range checks rely on both SDL and KeyCode numbering letters, digits and
// F1 to F12 in unbroken order: SDLK_c is two after SDLK_a and becomes A + 2. Keys with no match
// give None, which HandleEvent drops.
KeyCode KeyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    default: return KeyCode::None;
    }
}

// Writes out only when it returns true. HandleEvent passes an uninitialised variable, so the
// result must be checked before the button is used.
bool ButtonFromSdl(uint8_t b, GamepadButton& out) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::South; return true;
    case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::East; return true;
    case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::West; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::North; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = GamepadButton::LeftStick; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = GamepadButton::RightStick; return true;
    case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DpadRight; return true;
    default: return false;
    }
}

// The raw range is lopsided: -32768 / 32767 falls just below -1, so the clamp brings it back to
// exactly -1, while 32767 gives exactly 1.
float AxisValue(int16_t raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

// Allows one window at a time. Create sets it only once both window and context exist, so a failed
// attempt can be repeated, and the destructor clears it.
bool g_videoStarted = false;

} // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(const WindowOptions& options) {
    if (g_videoStarted) {
        Log::Error("SdlWindow: a window is already open; use that one");
        return nullptr;
    }
    // Touches and the mouse stay apart: no mouse events made from touches or back.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("SdlWindow: cannot start video (") + SDL_GetError() +
                   "); use --offscreen without a display, or --headless");
        return nullptr;
    }
    // Not fatal: keyboard, mouse and touch work without it. No pad is opened here, since SDL
    // announces those already plugged in with device-added events, which HandleEvent picks up.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("SdlWindow: no game controllers (") + SDL_GetError() + ")");

    // SDL reads these attributes when it creates the window and the context, so they must all be
    // set before either exists.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Depth in the window too: the renderer draws straight into it when it can.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    // High DPI lets the drawable have more pixels than the window has points, which is why
    // UpdateSize tracks the two sizes separately.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // The desktop variant keeps the display's current mode and covers the screen instead of
    // switching resolution.
    if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(1, options.width), std::max(1, options.height), flags);
    if (!w->m_window) {
        Log::Error(std::string("SdlWindow: cannot open a window (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_VIDEO);
        return nullptr;
    }
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context) {
        Log::Error(std::string("SdlWindow: no OpenGL 3.3 core context (") + SDL_GetError() + ")");
        SDL_DestroyWindow(w->m_window);
        // The destructor still runs when w goes out of scope on return; a pointer left set here
        // would have the window destroyed twice.
        w->m_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_VIDEO);
        return nullptr;
    }
    g_videoStarted = true;
    SDL_GL_MakeCurrent(w->m_window, w->m_context);
    // Turns vertical sync off, so Swap does not wait for the display and frame pacing is left to
    // the caller. The interval applies to the current context, so this follows SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(0);
    w->UpdateSize();

    // The listener holds a bare pointer. That works because moving the unique_ptr leaves the
    // object where it is, and the destructor removes the listener first.
    SdlWindow* self = w.get();
    Screen::ReportFullScreen(w->fullScreen());
    w->m_resolutionListener = Screen::resolutionChanged().AddListener([self](int, int) {
        // Only a change of the game's own full-screen wish switches the window.
        if (Screen::fullScreen() != self->fullScreen()) self->SetFullScreen(Screen::fullScreen());
    });
    return w;
}

// Teardown runs in reverse of Create: the listener goes before the object it points to,
// controllers and context before the subsystems they depend on, and the context before its window.
// The null checks cover a Create that stopped halfway.
SdlWindow::~SdlWindow() {
    Screen::resolutionChanged().RemoveListener(m_resolutionListener);
    if (m_relative) SDL_SetRelativeMouseMode(SDL_FALSE);
    for (SDL_GameController* c : m_controllers) SDL_GameControllerClose(c);
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_VIDEO);
    g_videoStarted = false;
}

// Refreshes the size in points, which mouse events use, and in pixels, which Screen is given. The
// points are kept at 1 or more because HandleEvent divides by them.
void SdlWindow::UpdateSize() {
    SDL_GetWindowSize(m_window, &m_pointsW, &m_pointsH);
    SDL_GL_GetDrawableSize(m_window, &m_drawableW, &m_drawableH);
    m_pointsW = std::max(1, m_pointsW);
    m_pointsH = std::max(1, m_pointsH);
    // An empty drawable is not passed on, so Screen is never handed a zero size from here.
    if (m_drawableW > 0 && m_drawableH > 0) Screen::SetWindowSize(m_drawableW, m_drawableH);
}

// SDL_WINDOW_FULLSCREEN_DESKTOP is made of two bits, one shared with exclusive full screen, so the
// test compares the whole mask and not just for non-zero.
bool SdlWindow::fullScreen() const {
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// Reached from F11 and from the resolution listener. The early return ends any echo between window
// and Screen once the two agree.
void SdlWindow::SetFullScreen(bool full) {
    if (full == fullScreen()) return;
    if (SDL_SetWindowFullscreen(m_window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("SdlWindow: cannot switch full screen (") + SDL_GetError() + ")");
    // Reads the state back from the window instead of passing full, so after a failed switch
    // Screen learns what really happened.
    Screen::ReportFullScreen(fullScreen());  // F11 as much as the game's own wish
    UpdateSize();
}

// Asks about the display the window is on now, so the answer can change when the window moves.
// Zero means the rate is unknown.
int SdlWindow::refreshRate() const {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(m_window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void SdlWindow::Swap() { SDL_GL_SwapWindow(m_window); }

// Maps SDL's arbitrary 64-bit finger ids to the smallest free number from 0. With 0 and 2 in use,
// a new finger gets 1. An unknown finger gives -1 unless create is set.
int SdlWindow::TouchIdFor(int64_t finger, bool create) {
    auto it = m_touchIds.find(finger);
    if (it != m_touchIds.end()) return it->second;
    if (!create) return -1;
    int id = 0;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& [f, used] : m_touchIds)
            if (used == id) taken = true;
        // Leaves before the loop's ++id runs; ending through the loop condition would return one
        // more than the free id.
        if (!taken) break;
    }
    m_touchIds[finger] = id;
    return id;
}

void SdlWindow::ReleaseTouchId(int64_t finger) { m_touchIds.erase(finger); }

// Opens the input frame before feeding any event, then empties SDL's queue. Pointer capture is
// compared last, so a change made while handling events takes effect in the same call.
void SdlWindow::PumpEvents() {
    InputFeed::BeginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    const bool want = Input::pointerCaptured();
    if (want != m_relative) {
        // The offscreen driver cannot capture; the game still works, the cursor just shows.
        SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
        // Records the wish even if SDL refused it, so a failed capture is not retried every frame.
        m_relative = want;
    }
}

void SdlWindow::HandleEvent(const SDL_Event& e) {
    Runtime* runtime = Runtime::TryCurrent();
    // Window points -> render-target pixels, origin bottom-left.
    const float sx = static_cast<float>(Screen::width()) / m_pointsW;
    // With a 1280x720 point window and a 2560x1440 Screen both factors are 2, and a mouse at (100,
    // 20) from the top left becomes (200, 1400) from the bottom left.
    const float sy = static_cast<float>(Screen::height()) / m_pointsH;
    switch (e.type) {
    case SDL_QUIT:
        if (runtime) runtime->RequestQuit();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            if (runtime) runtime->RequestQuit();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (runtime) runtime->SendApplicationFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Key releases made while another window has focus may not arrive here, so input is
            // reset before the runtime hears of the loss.
            InputFeed::Reset();
            if (runtime) runtime->SendApplicationFocus(false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (runtime) runtime->SendApplicationPause(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            if (runtime) runtime->SendApplicationPause(false);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            UpdateSize();
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat would look like fresh presses, and holding F11 would keep flipping full
        // screen.
        if (e.key.repeat) break;
        const bool down = e.type == SDL_KEYDOWN;
        if (down && e.key.keysym.sym == SDLK_F11) SetFullScreen(!fullScreen());
        KeyCode k = KeyFromSdl(e.key.keysym.sym);
        if (k != KeyCode::None) InputFeed::Key(k, down);
        break;
    }
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        glm::vec2 pos{e.motion.x * sx, (m_pointsH - e.motion.y) * sy};
        // A movement needs only its sign flipped, without the height offset a position takes: yrel
        // of -5 at a factor of 2 becomes +10, upwards.
        glm::vec2 delta{e.motion.xrel * sx, -e.motion.yrel * sy};
        InputFeed::MouseMove(pos, delta);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // Moves the pointer to the click before the button is reported. The delta is zero because
        // motion events already carry the travel.
        InputFeed::MouseMove({e.button.x * sx, (m_pointsH - e.button.y) * sy}, {0.0f, 0.0f});
        if (e.button.button == SDL_BUTTON_LEFT) InputFeed::MouseButtonEvent(MouseButton::Left, down);
        if (e.button.button == SDL_BUTTON_RIGHT) InputFeed::MouseButtonEvent(MouseButton::Right, down);
        if (e.button.button == SDL_BUTTON_MIDDLE) InputFeed::MouseButtonEvent(MouseButton::Middle, down);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        float y = e.wheel.preciseY;
        // Flipped means the system reversed the scroll values; negating them gives one direction
        // on every setup.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        InputFeed::MouseScroll(y);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions run from 0 to 1 across the window, so they scale by the Screen size
        // directly: (0.25, 0.25) on 2560x1440 gives (640, 1080).
        const glm::vec2 pos{e.tfinger.x * Screen::width(), (1.0f - e.tfinger.y) * Screen::height()};
        const int64_t finger = static_cast<int64_t>(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
            InputFeed::TouchEvent(TouchIdFor(finger, true), TouchPhase::Began, pos);
        } else if (e.type == SDL_FINGERMOTION) {
            // Only a finger-down hands out an id, so movement from a finger not seen going down is
            // ignored.
            int id = TouchIdFor(finger, false);
            if (id >= 0) InputFeed::TouchEvent(id, TouchPhase::Moved, pos);
        } else {
            int id = TouchIdFor(finger, false);
            if (id >= 0) InputFeed::TouchEvent(id, TouchPhase::Ended, pos);
            // Released after the Ended event has used the id, which the next finger down may then
            // reuse.
            ReleaseTouchId(finger);
        }
        break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
        // Here which is a device index, good for opening; in the removed event it is an instance
        // id, hence the search through the joysticks there.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
            m_controllers.push_back(c);
            InputFeed::GamepadConnected(true);
        }
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        for (auto it = m_controllers.begin(); it != m_controllers.end(); ++it) {
            SDL_Joystick* j = SDL_GameControllerGetJoystick(*it);
            if (j && SDL_JoystickInstanceID(j) == e.cdevice.which) {
                SDL_GameControllerClose(*it);
                // Erasing invalidates the iterator, so the loop must stop right after it.
                m_controllers.erase(it);
                break;
            }
        }
        // Stays true while another pad remains open; all pads feed the same input, with no index
        // passed along.
        InputFeed::GamepadConnected(!m_controllers.empty());
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        GamepadButton b;
        if (ButtonFromSdl(e.cbutton.button, b)) InputFeed::GamepadButtonEvent(b, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const float v = AxisValue(e.caxis.value);
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: InputFeed::GamepadAxisEvent(GamepadAxis::LeftX, v); break;
        // SDL counts stick Y as positive downwards; the sign is turned so that up is positive, as
        // with the pointer.
        case SDL_CONTROLLER_AXIS_LEFTY: InputFeed::GamepadAxisEvent(GamepadAxis::LeftY, -v); break;
        case SDL_CONTROLLER_AXIS_RIGHTX: InputFeed::GamepadAxisEvent(GamepadAxis::RightX, v); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: InputFeed::GamepadAxisEvent(GamepadAxis::RightY, -v); break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            // Triggers rest at 0 and have no negative side, so anything below is cut off.
            InputFeed::GamepadAxisEvent(GamepadAxis::LeftTrigger, std::max(v, 0.0f));
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            InputFeed::GamepadAxisEvent(GamepadAxis::RightTrigger, std::max(v, 0.0f));
            break;
        default: break;
        }
        break;
    }
    default: break;
    }
}

} // namespace rw::sdl
