// The window's event pump on the offscreen driver: SDL events become rw::Input state
// (keys, the mouse in render-target pixels, touches, gamepad axes), focus changes
// reach behaviours, F11 and the game switch full screen, and closing the window asks
// the runtime to quit.
#include "engine/Input.h"
#include "tests/sdl/GlTestSupport.h"

namespace {

using rwtest::GlTest;

// Keeps the callbacks' values in the order they came, so a test can check their order as well as
// their number.
class FocusRecorder : public rw::Behaviour {
public:
    std::vector<bool> focus;
    void OnApplicationFocus(bool hasFocus) override { focus.push_back(hasFocus); }
};

class WindowTest : public GlTest {
protected:
    // SDL's event queue belongs to the whole process, so events left by an earlier test, or queued
    // while the base set-up runs, would otherwise arrive in this test's first pump. The input
    // reset likewise drops keys still held.
    void SetUp() override {
        GlTest::SetUp();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        rw::InputFeed::Reset();
    }
    // Takes the event by value and SDL copies it into the queue, so a caller can change its own
    // event and push it again. Nothing reaches rw::Input until PumpEvents runs. SDL_PushEvent
    // returns 1 when queued, 0 when filtered out and a negative number on error.
    void Push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Fills in the keysym's sym but leaves its scancode at zero, so these tests depend on keys
    // being mapped by sym.
    void Key(SDL_Keycode sym, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(window->native());
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        Push(e);
    }
    // SDL gives finger positions as fractions of the window, 0 to 1, with y measured from the top.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    void Window(SDL_WindowEventID ev) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window->native());
        e.window.event = static_cast<Uint8>(ev);
        Push(e);
    }
};

TEST_F(WindowTest, KeysMapToKeyCodesForOneFrameAndRepeatsAreIgnored) {
    Key(SDLK_r, true);
    Key(SDLK_1, true);
    Key(SDLK_LEFT, true);
    window->PumpEvents();
    EXPECT_TRUE(rw::Input::GetKeyDown(rw::KeyCode::R));
    EXPECT_TRUE(rw::Input::GetKeyDown(rw::KeyCode::Alpha1));
    EXPECT_TRUE(rw::Input::GetKey(rw::KeyCode::LeftArrow));

    // The key is still held from the first pump, so a repeat must neither count as a new press nor
    // end the hold.
    Key(SDLK_r, true, /*repeat*/ true);
    window->PumpEvents();
    EXPECT_FALSE(rw::Input::GetKeyDown(rw::KeyCode::R));
    EXPECT_TRUE(rw::Input::GetKey(rw::KeyCode::R));

    Key(SDLK_r, false);
    window->PumpEvents();
    EXPECT_TRUE(rw::Input::GetKeyUp(rw::KeyCode::R));
    EXPECT_FALSE(rw::Input::GetKey(rw::KeyCode::R));
}

TEST_F(WindowTest, MouseIsInRenderTargetPixelsFromTheBottomLeftAndTouchMiceAreDropped) {
    rw::Screen::SetResolution(kW / 2, kH / 2, false);  // the frame at half the window
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 80;
    m.motion.y = 45;  // window points, from the top
    m.motion.xrel = 4;
    m.motion.yrel = 2;
    Push(m);
    window->PumpEvents();
    // The target is 160 x 90 for a 320 x 180 window, so positions halve and y flips: x = 80 / 2 =
    // 40, y = 90 - 45 / 2 = 67.5.
    EXPECT_EQ(rw::Input::mousePosition(), glm::vec2(40, 67.5f));
    // Movement scales the same way, and only its sign flips: 4 / 2 = 2 and -(2 / 2) = -1.
    EXPECT_EQ(rw::Input::mouseDelta(), glm::vec2(2, -1));

    // SDL can mirror a finger as a mouse with this id. Taking those events too would count one
    // finger as both touch and mouse.
    m.motion.which = SDL_TOUCH_MOUSEID;
    m.motion.x = 10;
    Push(m);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.which = SDL_TOUCH_MOUSEID;
    b.button.button = SDL_BUTTON_LEFT;
    Push(b);
    window->PumpEvents();
    EXPECT_EQ(rw::Input::mousePosition(), glm::vec2(40, 67.5f));
    EXPECT_FALSE(rw::Input::GetMouseButton(rw::MouseButton::Left));

    // The same press from a real mouse counts. It moves the pointer by itself, with no motion
    // event: 160 / 2 = 80, and the window's top edge becomes y = 90.
    b.button.which = 0;
    b.button.x = 160;
    b.button.y = 0;
    Push(b);
    window->PumpEvents();
    EXPECT_TRUE(rw::Input::GetMouseButtonDown(rw::MouseButton::Left));
    EXPECT_EQ(rw::Input::mousePosition(), glm::vec2(80, 90));
}

TEST_F(WindowTest, FingersBecomeTouchesWithSmallReusedIds) {
    Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f);
    Finger(SDL_FINGERDOWN, 99, 0.0f, 1.0f);
    window->PumpEvents();
    ASSERT_EQ(rw::Input::touchCount(), 2);
    rw::Touch a = rw::Input::GetTouch(0), b = rw::Input::GetTouch(1);
    // The order of the touches is not part of what is tested, so they are sorted by id first.
    if (a.fingerId != 0) std::swap(a, b);
    EXPECT_EQ(a.fingerId, 0);
    // 0.5 * 320 = 160 and (1 - 0.25) * 180 = 135.
    EXPECT_EQ(a.position, glm::vec2(160, 135));
    EXPECT_EQ(a.phase, rw::TouchPhase::Began);
    EXPECT_EQ(b.fingerId, 1);
    EXPECT_EQ(b.position, glm::vec2(0, 0));

    Finger(SDL_FINGERUP, 77, 0.5f, 0.25f);
    // The first pump delivers the lift; the second gives the ended touch a further frame to go
    // before a new finger asks for an id.
    window->PumpEvents();
    window->PumpEvents();
    Finger(SDL_FINGERDOWN, 55, 0.1f, 0.1f);  // takes the freed id 0
    window->PumpEvents();
    bool found = false;
    // Finger 99 is still down, so the new touch is picked out by its phase, not its index.
    for (int i = 0; i < rw::Input::touchCount(); ++i) {
        rw::Touch t = rw::Input::GetTouch(i);
        if (t.phase == rw::TouchPhase::Began) {
            EXPECT_EQ(t.fingerId, 0);
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(WindowTest, ControllerAxesHaveYUpAndTriggersFromZero) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    e.caxis.value = -32767;  // SDL: pushed up
    Push(e);
    // Triggers rest at 0 and reach 32767, unlike sticks, which run both ways from the centre.
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    e.caxis.value = 32767;
    Push(e);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    Push(b);
    window->PumpEvents();
    EXPECT_NEAR(rw::Input::GetGamepadAxis(rw::GamepadAxis::LeftY), 1.0f, 1e-4f);
    EXPECT_NEAR(rw::Input::GetGamepadAxis(rw::GamepadAxis::RightTrigger), 1.0f, 1e-4f);
    EXPECT_TRUE(rw::Input::GetGamepadButtonDown(rw::GamepadButton::South));
}

TEST_F(WindowTest, FocusReachesBehavioursAndLosingItLiftsKeys) {
    auto* rec = rw::GameObject::Create("Rec")->AddComponent<FocusRecorder>();
    Key(SDLK_w, true);
    window->PumpEvents();
    ASSERT_TRUE(rw::Input::GetKey(rw::KeyCode::W));
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    window->PumpEvents();
    // No key-up was pushed for W: the focus loss alone has to lift it.
    EXPECT_FALSE(rw::Input::GetKey(rw::KeyCode::W));
    EXPECT_FALSE(runtime->HasFocus());
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    window->PumpEvents();
    EXPECT_EQ(rec->focus, (std::vector<bool>{false, true}));
    EXPECT_TRUE(runtime->HasFocus());
}

TEST_F(WindowTest, F11AndTheGamesWishSwitchFullScreenAndScreenFollows) {
    ASSERT_FALSE(window->fullScreen());
    // Press and release arrive in one pump, so the switch must happen on one of them only; acting
    // on both would end windowed again.
    Key(SDLK_F11, true);
    Key(SDLK_F11, false);
    window->PumpEvents();
    EXPECT_TRUE(window->fullScreen());
    EXPECT_TRUE(rw::Screen::fullScreen()) << "the game reads the mode F11 chose";

    // The game asking for a windowed frame leaves full screen again.
    rw::Screen::SetResolution(kW, kH, false);
    // Checked without a pump in between: the window has to follow SetResolution at once.
    EXPECT_FALSE(window->fullScreen());
    rw::Screen::SetResolution(kW, kH, true);
    EXPECT_TRUE(window->fullScreen());
    Key(SDLK_F11, true);
    window->PumpEvents();
    EXPECT_FALSE(window->fullScreen());
    EXPECT_FALSE(rw::Screen::fullScreen());
    rw::Screen::SetResolution(kW, kH, false);  // as the next test expects
}

TEST_F(WindowTest, ClosingTheWindowAsksTheRuntimeToQuit) {
    EXPECT_FALSE(runtime->QuitRequested());
    Window(SDL_WINDOWEVENT_CLOSE);
    window->PumpEvents();
    EXPECT_TRUE(runtime->QuitRequested());
}

} // namespace
