// The first-person kit's on-screen controls and their desktop bindings: touch
// buttons (went-down in the frame after the press, held while pressed), the fixed
// joystick's clamped direction, the touch pad's per-frame swipe, releases with no
// event data, keys / mouse / gamepad on the same widgets, and the pointer capture.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/QualitySettings.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "kits/fps/DesktopBindings.h"
#include "kits/fps/FixedJoystick.h"
#include "kits/fps/TouchButton.h"
#include "kits/fps/TouchPad.h"
#include "support/Headless.h"

using namespace rw;
using namespace rw::fps;

namespace {

// Runs a function in its Update, where game code reads the controls.
class Probe : public Behaviour {
public:
    explicit Probe(int order = 0) : m_order(order) {}
    int ExecutionOrder() const override { return m_order; }
    void Update() override {
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;

private:
    int m_order;
};

// =============================================================================
// Fixture: a 1280 x 720 screen, a canvas of one unit per pixel, the controls laid
// out as the game does (stick bottom-left, look field on the right, buttons over it).
// =============================================================================

constexpr UIRect kStickRect{100, 100, 200, 200};  // centre (200, 200), radius 100
constexpr UIRect kPadRect{640, 0, 640, 720};
constexpr UIRect kSprayRect{1100, 100, 100, 100};
constexpr UIRect kRotateRect{1100, 300, 100, 100};
constexpr UIRect kPreviewRect{1100, 500, 100, 100};
constexpr UIRect kRunRect{400, 100, 100, 100};
const glm::vec2 kStickCentre{200, 200};
const glm::vec2 kEmpty{400, 500};  // no widget there

// What a reader's Update saw of a button in one frame.
struct Seen {
    bool wentDown, held;
    bool operator==(const Seen&) const = default;
};

std::string Show(const std::vector<Seen>& v) {
    std::string s;
    for (auto& e : v) s += std::string(e.wentDown ? "D" : "-") + (e.held ? "H " : ". ");
    return s;
}

class TouchControlsTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_savedW = Screen::width();
        m_savedH = Screen::height();
        Screen::SetResolution(1280, 720, false);
        InputFeed::Reset();
        InputFeed::GamepadConnected(false);
        Input::SetPointerCaptured(false);
        InputFeed::BeginFrame();
        InputFeed::MouseMove({-50, -50}, {0, 0});

        canvasObject = GameObject::Create("GameCanvas");
        canvas = canvasObject->AddComponent<Canvas>();
        canvas->referenceResolution = {1280, 720};
        raycaster = canvasObject->AddComponent<GraphicRaycaster>();
        controls = GameObject::Create("ControlsPanel", canvasObject->transform());
        controls->AddComponent<RectTransform>()->Stretch();

        pad = Widget<TouchPad>("TouchField", kPadRect);
        joy = Widget<FixedJoystick>("JoyStick", kStickRect);
        spray = Widget<TouchButton>("SprayToggleBtn", kSprayRect);
        rotate = Widget<TouchButton>("RotateNozzleBtn", kRotateRect);
        preview = Widget<TouchButton>("PreviewDirtBtn", kPreviewRect);
        run = Widget<TouchButton>("RunBtn", kRunRect);

        bindings = canvasObject->AddComponent<DesktopBindings>();
        bindings->joystick = joy;
        bindings->touchPad = pad;
        bindings->SetButton(ButtonRole::Spray, spray);
        bindings->SetButton(ButtonRole::RotateNozzle, rotate);
        bindings->SetButton(ButtonRole::Preview, preview);
        bindings->SetButton(ButtonRole::Run, run);
        Frame();
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        InputFeed::Reset();
        InputFeed::GamepadConnected(false);
        Input::SetPointerCaptured(false);
        Screen::SetResolution(m_savedW, m_savedH, false);
    }

    template <class W> W* Widget(const char* name, UIRect r) {
        GameObject* go = GameObject::Create(name, controls->transform());
        go->AddComponent<Image>();
        auto* rt = go->GetComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = r.min();
        rt->sizeDelta = r.size();
        return go->AddComponent<W>();
    }

    // One frame: `feed` puts this frame's events in, then the frame runs.
    void Frame(const std::function<void()>& feed = {}) {
        InputFeed::BeginFrame();
        if (feed) feed();
        Step();
    }
    void Touch(int finger, TouchPhase phase, glm::vec2 p) {
        Frame([&] { InputFeed::TouchEvent(finger, phase, p); });
    }
    void Mouse(glm::vec2 p, int button = 0, glm::vec2 delta = {0, 0}) {  // 1 down, -1 up
        Frame([&] {
            InputFeed::MouseMove(p, delta);
            if (button) InputFeed::MouseButtonEvent(MouseButton::Left, button > 0);
        });
    }
    void Key(KeyCode key, bool down) {
        Frame([&] { InputFeed::Key(key, down); });
    }

    // Records in `seen` what an Update sees of the button each frame from now on.
    void Watch(TouchButton* button) {
        auto* probe = GameObject::Create("Reader")->AddComponent<Probe>();
        probe->onUpdate = [this, button] { seen.push_back({button->WentDown(), button->Held()}); };
        Frame();  // the reader starts
        seen.clear();
    }

    GameObject* canvasObject = nullptr;
    GameObject* controls = nullptr;
    Canvas* canvas = nullptr;
    GraphicRaycaster* raycaster = nullptr;
    TouchPad* pad = nullptr;
    FixedJoystick* joy = nullptr;
    TouchButton *spray = nullptr, *rotate = nullptr, *preview = nullptr, *run = nullptr;
    DesktopBindings* bindings = nullptr;
    std::vector<Seen> seen;
    int m_savedW = 1280, m_savedH = 720;
};

// =============================================================================
// Touch buttons
// =============================================================================

// Every way of pressing the spray button gives the same frames: went-down in
// exactly the frame after the press, held from then until the frame after the release.
TEST_F(TouchControlsTest, ButtonWentDownExactlyOneFrameAfterThePressAndHeldWhilePressed) {
    struct Source {
        const char* name;
        std::function<void(bool)> press;  // true press, false release
    };
    const glm::vec2 onSpray = kSprayRect.center();
    const std::vector<Source> sources = {
        {"touch", [=, this](bool down) { Touch(3, down ? TouchPhase::Began : TouchPhase::Ended, onSpray); }},
        {"mouse", [=, this](bool down) { Mouse(onSpray, down ? 1 : -1); }},
        {"Space", [this](bool down) { Key(KeyCode::Space, down); }},
        {"right trigger", [this](bool down) {
             Frame([&] {
                 InputFeed::GamepadConnected(true);
                 InputFeed::GamepadAxisEvent(GamepadAxis::RightTrigger, down ? 1.0f : 0.0f);
             });
         }},
    };
    Watch(spray);
    for (const Source& src : sources) {
        SCOPED_TRACE(src.name);
        seen.clear();
        src.press(true);  // frame 1: the press arrives
        Frame();                 // frame 2
        Frame();                 // frame 3
        src.press(false); // frame 4: the release arrives
        Frame();                 // frame 5
        Frame();                 // frame 6
        const std::vector<Seen> expected = {{false, false}, {true, true}, {false, true},
                                            {false, true},  {false, false}, {false, false}};
        EXPECT_EQ(seen, expected) << Show(seen);
    }
}

TEST_F(TouchControlsTest, TapWithinOneFrameStillGoesDownAndSecondFingerKeepsItHeld) {
    Watch(spray);
    const glm::vec2 p = kSprayRect.center();
    Frame([&] {
        InputFeed::TouchEvent(1, TouchPhase::Began, p);
        InputFeed::TouchEvent(1, TouchPhase::Ended, p);
    });
    Frame();
    Frame();
    EXPECT_EQ(seen, (std::vector<Seen>{{false, false}, {true, false}, {false, false}})) << Show(seen);

    seen.clear();
    Touch(1, TouchPhase::Began, p);
    Touch(2, TouchPhase::Began, p + glm::vec2(10, 10));  // a second finger: no second went-down
    Touch(1, TouchPhase::Ended, p);                      // one finger still on it
    Frame();
    Touch(2, TouchPhase::Ended, p);
    Frame();
    EXPECT_EQ(seen, (std::vector<Seen>{{false, false}, {true, true}, {false, true}, {false, true},
                                       {false, true}, {false, false}}))
        << Show(seen);
}

TEST_F(TouchControlsTest, ButtonReleaseLetsGoAtOnceAndTheHoldingFingerNoLongerCounts) {
    const glm::vec2 p = kSprayRect.center();
    Touch(1, TouchPhase::Began, p);
    Frame();
    ASSERT_TRUE(spray->Held());

    spray->OnPointerUp(nullptr);
    EXPECT_FALSE(spray->Held()) << "a release with no data ends the hold at once";
    Frame();
    Touch(1, TouchPhase::Ended, p);  // the late lift of the released finger
    Frame();
    EXPECT_FALSE(spray->Held());
    EXPECT_FALSE(spray->WentDown());

    Touch(2, TouchPhase::Began, p);  // a new press works again, from the next frame
    EXPECT_FALSE(spray->Held());
    Frame();
    EXPECT_TRUE(spray->Held());
}

// =============================================================================
// Joystick and touch pad
// =============================================================================

TEST_F(TouchControlsTest, JoystickDirectionFromADragIsClampedToTheRadiusAndNormalised) {
    struct Case {
        glm::vec2 offset;  // from the centre, pixels (radius 100)
        float deadZone;
        glm::vec2 expected;
    };
    const std::vector<Case> cases = {
        {{50, 0}, 0.0f, {0.5f, 0}},         {{0, 100}, 0.0f, {0, 1}},
        {{-25, -25}, 0.0f, {-0.25f, -0.25f}}, {{300, 0}, 0.0f, {1, 0}},       // beyond the rim
        {{120, 160}, 0.0f, {0.6f, 0.8f}},   {{10, 0}, 0.2f, {0, 0}},          // inside the dead zone
        {{30, 0}, 0.2f, {0.3f, 0}},
    };
    auto* knob = GameObject::Create("Knob", joy->transform())->AddComponent<RectTransform>();
    joy->handle = knob;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y);
        joy->deadZone = c.deadZone;
        Touch(1, TouchPhase::Began, kStickCentre + glm::vec2(5, 5));  // press near the centre
        Touch(1, TouchPhase::Moved, kStickCentre + c.offset);         // then drag
        Frame();
        EXPECT_NEAR(joy->Direction().x, c.expected.x, 1e-4f);
        EXPECT_NEAR(joy->Direction().y, c.expected.y, 1e-4f);
        EXPECT_NEAR(knob->anchoredPosition.x, c.expected.x * 100.0f, 1e-2f);
        EXPECT_NEAR(knob->anchoredPosition.y, c.expected.y * 100.0f, 1e-2f);
        Touch(1, TouchPhase::Ended, kStickCentre + c.offset);
        Frame();
        EXPECT_EQ(joy->Direction(), glm::vec2(0.0f)) << "lifting the finger centres the stick";
    }
}

TEST_F(TouchControlsTest, JoystickFollowsItsFirstFingerOnly) {
    Touch(1, TouchPhase::Began, kStickCentre + glm::vec2(50, 0));
    Touch(2, TouchPhase::Began, kStickCentre + glm::vec2(0, -50));
    Touch(2, TouchPhase::Moved, kStickCentre + glm::vec2(0, -90));
    Frame();
    EXPECT_NEAR(joy->Direction().x, 0.5f, 1e-4f);
    EXPECT_NEAR(joy->Direction().y, 0.0f, 1e-4f);
}

TEST_F(TouchControlsTest, TouchPadReportsEachFramesSwipeOnceThenZero) {
    auto* probe = GameObject::Create("Reader")->AddComponent<Probe>();
    std::vector<glm::vec2> swipes;
    probe->onUpdate = [&] { swipes.push_back(pad->Swipe()); };
    const glm::vec2 start{900, 300};
    Touch(1, TouchPhase::Began, start);                         // frame 1
    Touch(1, TouchPhase::Moved, start + glm::vec2(10, 5));      // frame 2
    Touch(1, TouchPhase::Moved, start + glm::vec2(7, 5));       // frame 3
    Frame();                                                    // frame 4: finger still
    Touch(2, TouchPhase::Began, {1000, 600});                   // frame 5: a second finger...
    Touch(2, TouchPhase::Moved, {1040, 600});                   // frame 6: ...is ignored
    Frame();                                                    // frame 7
    const std::vector<glm::vec2> expected = {{0, 0}, {0, 0}, {10, 5}, {-3, 0}, {0, 0}, {0, 0}, {0, 0}};
    ASSERT_EQ(swipes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(swipes[i], expected[i]) << "frame " << i + 1;
}

// StopTouchInput's release: sent with no event data to the joystick and the touch pad
// while a finger drags each, it zeroes both at once, and the fingers still held
// (and dragging) no longer count; a key still held counts only after it is lifted.
TEST_F(TouchControlsTest, ReleaseWithNoEventDataEndsHeldMovementAndLookAtOnce) {
    const glm::vec2 look{900, 300};
    Frame([&] {
        InputFeed::TouchEvent(1, TouchPhase::Began, kStickCentre + glm::vec2(0, 80));
        InputFeed::TouchEvent(2, TouchPhase::Began, look);
    });
    Frame([&] { InputFeed::TouchEvent(2, TouchPhase::Moved, look + glm::vec2(20, 0)); });
    ASSERT_GT(joy->Direction().y, 0.5f);

    // Released from a component's Update, as the game does: readers later in the same
    // frame see nothing.
    std::vector<glm::vec2> moveAfter, lookAfter;
    auto* releaser = GameObject::Create("StopTouchInput")->AddComponent<Probe>(-100);
    auto* reader = GameObject::Create("Reader")->AddComponent<Probe>(100);
    bool fire = false;
    releaser->onUpdate = [&] {
        if (!fire) return;
        fire = false;
        joy->OnPointerUp(nullptr);
        pad->OnPointerUp(nullptr);
    };
    reader->onUpdate = [&] {
        moveAfter.push_back(joy->Direction());
        lookAfter.push_back(pad->Swipe());
    };
    Frame([&] { InputFeed::TouchEvent(2, TouchPhase::Moved, look + glm::vec2(40, 0)); });  // readers start
    fire = true;
    moveAfter.clear();
    lookAfter.clear();
    // The fingers go on dragging after the release.
    Frame([&] {
        InputFeed::TouchEvent(1, TouchPhase::Moved, kStickCentre + glm::vec2(0, 90));
        InputFeed::TouchEvent(2, TouchPhase::Moved, look + glm::vec2(60, 0));
    });
    Frame([&] { InputFeed::TouchEvent(2, TouchPhase::Moved, look + glm::vec2(80, 0)); });
    Frame();
    for (size_t i = 0; i < moveAfter.size(); ++i) {
        EXPECT_EQ(moveAfter[i], glm::vec2(0.0f)) << "frame " << i;
        EXPECT_EQ(lookAfter[i], glm::vec2(0.0f)) << "frame " << i;
    }
    EXPECT_EQ(moveAfter.size(), 3u);

    // Lifting and pressing again works as before.
    Frame([&] {
        InputFeed::TouchEvent(1, TouchPhase::Ended, kStickCentre);
        InputFeed::TouchEvent(2, TouchPhase::Ended, look);
    });
    Touch(3, TouchPhase::Began, kStickCentre + glm::vec2(-100, 0));
    Frame();
    EXPECT_NEAR(joy->Direction().x, -1.0f, 1e-4f);

    // A held key: released, it stays out until it is lifted and pressed again.
    Touch(3, TouchPhase::Ended, kStickCentre);
    Key(KeyCode::W, true);
    Frame();
    ASSERT_EQ(joy->Direction(), glm::vec2(0, 1));
    joy->Release();
    EXPECT_EQ(joy->Direction(), glm::vec2(0.0f));
    Frame();
    Frame();
    EXPECT_EQ(joy->Direction(), glm::vec2(0.0f)) << "W still held from before the release";
    Key(KeyCode::W, false);
    Key(KeyCode::W, true);
    Frame();
    EXPECT_EQ(joy->Direction(), glm::vec2(0, 1));
}

// =============================================================================
// Desktop bindings
// =============================================================================

TEST_F(TouchControlsTest, KeysAndLeftStickDriveTheJoystick) {
    const float h = std::sqrt(0.5f);
    struct Case {
        std::vector<KeyCode> keys;
        glm::vec2 stick;
        glm::vec2 expected;
    };
    const std::vector<Case> cases = {
        {{KeyCode::W}, {0, 0}, {0, 1}},
        {{KeyCode::A}, {0, 0}, {-1, 0}},
        {{KeyCode::S}, {0, 0}, {0, -1}},
        {{KeyCode::D}, {0, 0}, {1, 0}},
        {{KeyCode::W, KeyCode::D}, {0, 0}, {h, h}},
        {{KeyCode::A, KeyCode::D}, {0, 0}, {0, 0}},  // opposite keys cancel
        {{}, {1, 0}, {1, 0}},
        {{}, {0, -1}, {0, -1}},
        {{KeyCode::W}, {0, 1}, {0, 1}},  // together, still no longer than 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keys " << c.keys.size() << " stick " << c.stick.x << "," << c.stick.y);
        Frame([&] {
            InputFeed::GamepadConnected(true);
            for (KeyCode k : c.keys) InputFeed::Key(k, true);
            InputFeed::GamepadAxisEvent(GamepadAxis::LeftX, c.stick.x);
            InputFeed::GamepadAxisEvent(GamepadAxis::LeftY, c.stick.y);
        });
        Frame();
        EXPECT_NEAR(joy->Direction().x, c.expected.x, 1e-4f);
        EXPECT_NEAR(joy->Direction().y, c.expected.y, 1e-4f);
        Frame([&] {
            for (KeyCode k : c.keys) InputFeed::Key(k, false);
            InputFeed::GamepadAxisEvent(GamepadAxis::LeftX, 0);
            InputFeed::GamepadAxisEvent(GamepadAxis::LeftY, 0);
        });
        Frame();
        EXPECT_EQ(joy->Direction(), glm::vec2(0.0f));
    }
}

TEST_F(TouchControlsTest, EachButtonRoleHasItsKeyAndGamepadBinding) {
    struct Case {
        const char* name;
        TouchButton* button;
        std::function<void(bool)> feed;
    };
    auto key = [](KeyCode k) { return [k](bool down) { InputFeed::Key(k, down); }; };
    auto padButton = [](GamepadButton b) {
        return [b](bool down) {
            InputFeed::GamepadConnected(true);
            InputFeed::GamepadButtonEvent(b, down);
        };
    };
    const std::vector<Case> cases = {
        {"R", rotate, key(KeyCode::R)},
        {"pad X", rotate, padButton(GamepadButton::West)},
        {"F", preview, key(KeyCode::F)},
        {"pad Y", preview, padButton(GamepadButton::North)},
        {"Left Shift", run, key(KeyCode::LeftShift)},
        {"Space", spray, key(KeyCode::Space)},
    };
    TouchButton* all[] = {spray, rotate, preview, run};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame([&] { c.feed(true); });
        Frame();
        for (TouchButton* b : all) EXPECT_EQ(b->Held(), b == c.button) << b->name();
        Frame([&] { c.feed(false); });
        Frame();
        EXPECT_FALSE(c.button->Held());
    }
}

TEST_F(TouchControlsTest, LeftStickPressTogglesRunningUntilThePlayerStops) {
    Frame([&] {
        InputFeed::GamepadConnected(true);
        InputFeed::GamepadAxisEvent(GamepadAxis::LeftY, 1.0f);
        InputFeed::GamepadButtonEvent(GamepadButton::LeftStick, true);
    });
    Frame([&] { InputFeed::GamepadButtonEvent(GamepadButton::LeftStick, false); });
    Frame();
    EXPECT_TRUE(run->Held()) << "running stays on after the click";
    Frame([&] { InputFeed::GamepadAxisEvent(GamepadAxis::LeftY, 0.0f); });
    Frame();
    EXPECT_FALSE(run->Held());
    Frame([&] { InputFeed::GamepadAxisEvent(GamepadAxis::LeftY, 1.0f); });
    Frame();
    EXPECT_FALSE(run->Held()) << "moving again walks until the next click";
}

TEST_F(TouchControlsTest, RightStickAndCapturedMouseMotionSwipeTheTouchPad) {
    Frame([&] {
        InputFeed::GamepadConnected(true);
        InputFeed::GamepadAxisEvent(GamepadAxis::RightX, 0.6f);  // full tilt: past any dead zone
        InputFeed::GamepadAxisEvent(GamepadAxis::RightY, -0.8f);
    });
    Frame();
    const float perFrame = bindings->stickLookSpeed * kFrame;
    EXPECT_NEAR(pad->Swipe().x, 0.6f * perFrame, 1e-3f);
    EXPECT_NEAR(pad->Swipe().y, -0.8f * perFrame, 1e-3f);
    Frame([&] {
        InputFeed::GamepadAxisEvent(GamepadAxis::RightX, 0.0f);
        InputFeed::GamepadAxisEvent(GamepadAxis::RightY, 0.0f);
    });
    Frame();
    EXPECT_EQ(pad->Swipe(), glm::vec2(0.0f));

    Mouse(kEmpty, 0, {30, 10});
    Frame();
    EXPECT_EQ(pad->Swipe(), glm::vec2(0.0f)) << "a free pointer does not look around";

    Mouse(kEmpty, 1);  // click to capture
    Mouse(kEmpty, -1);
    ASSERT_TRUE(Input::pointerCaptured());
    bindings->mouseLookScale = 2.0f;
    Mouse(kEmpty, 0, {30, -10});
    Frame();
    EXPECT_EQ(pad->Swipe(), glm::vec2(60, -20));
    Frame();
    EXPECT_EQ(pad->Swipe(), glm::vec2(0.0f));
}

// Click to look, Esc to let go; clicks on widgets stay theirs; menus free the pointer.
TEST_F(TouchControlsTest, PointerCaptureFollowsPlayAndMenus) {
    Mouse(kSprayRect.center(), 1);
    Mouse(kSprayRect.center(), -1);
    EXPECT_FALSE(Input::pointerCaptured()) << "a click on a button presses the button";

    Watch(spray);
    Mouse(kEmpty, 1);
    Mouse(kEmpty, -1);
    EXPECT_TRUE(Input::pointerCaptured());
    EXPECT_TRUE(bindings->captured());
    for (const Seen& s : seen) EXPECT_FALSE(s.held) << "the capturing click does not spray";

    seen.clear();
    Mouse(kEmpty, 1);  // captured: the left button sprays
    Frame();
    Mouse(kEmpty, -1);
    Frame();
    EXPECT_EQ(seen, (std::vector<Seen>{{false, false}, {true, true}, {false, true}, {false, false}})) << Show(seen);

    Key(KeyCode::Escape, true);
    EXPECT_FALSE(Input::pointerCaptured());
    Key(KeyCode::Escape, false);

    Mouse(kPadRect.center(), 1);  // on the look field itself: captures too
    Mouse(kPadRect.center(), -1);
    EXPECT_TRUE(Input::pointerCaptured());
    canvas->SetEnabled(false);  // a menu over the game hides the controls
    Frame();
    EXPECT_FALSE(Input::pointerCaptured());
    Mouse(kEmpty, 1);
    Mouse(kEmpty, -1);
    EXPECT_FALSE(Input::pointerCaptured()) << "no capture while out of play";

    canvas->SetEnabled(true);
    Mouse(kEmpty, 1);
    Mouse(kEmpty, -1);
    ASSERT_TRUE(Input::pointerCaptured());
    runtime->SendApplicationFocus(false);
    EXPECT_FALSE(Input::pointerCaptured());
}

// Keys act only where a touch could: not while the controls' raycaster is off, their
// group is not interactable, or they are hidden.
TEST_F(TouchControlsTest, BindingsDoNotDriveUnreachableWidgets) {
    struct Case {
        const char* name;
        std::function<void(bool)> block;
    };
    const std::vector<Case> cases = {
        {"raycaster off", [this](bool on) { raycaster->SetEnabled(!on); }},
        {"group not interactable",
         [this](bool on) {
             auto* g = controls->GetComponent<CanvasGroup>();
             if (!g) g = controls->AddComponent<CanvasGroup>();
             g->interactable = !on;
         }},
        {"panel hidden", [this](bool on) { controls->SetActive(!on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.block(true);
        Frame([] {
            InputFeed::Key(KeyCode::W, true);
            InputFeed::Key(KeyCode::Space, true);
        });
        Frame();
        EXPECT_EQ(joy->Direction(), glm::vec2(0.0f));
        EXPECT_FALSE(spray->Held());
        c.block(false);
        Frame();
        Frame();
        EXPECT_EQ(joy->Direction(), glm::vec2(0, 1)) << "held keys count once the controls are back";
        EXPECT_TRUE(spray->Held());
        Frame([] {
            InputFeed::Key(KeyCode::W, false);
            InputFeed::Key(KeyCode::Space, false);
        });
        Frame();
    }
}

} // namespace

// Who plays decides what shows: keys, mouse or pad fade the widgets and show the
// desktop-only objects; a finger (a device's or an injected one) brings them back.
// Faded widgets stay reachable and fingers press them; the mouse goes through them.
TEST_F(TouchControlsTest, DesktopInputFadesTheWidgetsAndAFingerBringsThemBack) {
    GameObject* hints = GameObject::Create("KeyHints", controls->transform());
    bindings->desktopOnly.push_back(hints);
    bindings->hideTouchOnDesktop = true;
    auto alpha = [](const Behaviour* w) { return CanvasGroup::Evaluate(w->gameObject()).alpha; };
    auto toTouch = [&] {
        Touch(40, TouchPhase::Began, kEmpty);
        Touch(40, TouchPhase::Ended, kEmpty);
        ASSERT_EQ(bindings->inputMode(), InputMode::Touch);
    };
    struct Case {
        const char* what;
        std::function<void()> feed, undo;
        bool desktop;
    };
    const std::vector<Case> cases = {
        {"a key", [] { InputFeed::Key(KeyCode::R, true); }, [] { InputFeed::Key(KeyCode::R, false); }, true},
        {"mouse motion", [] { InputFeed::MouseMove(kEmpty + glm::vec2(30, 0), {30, 0}); }, {}, true},
        {"a nudge of the mouse", [] { InputFeed::MouseMove(kEmpty + glm::vec2(1, 0), {1, 0}); }, {}, false},
        {"a pad button",
         [] {
             InputFeed::GamepadConnected(true);
             InputFeed::GamepadButtonEvent(GamepadButton::South, true);
         },
         [] { InputFeed::GamepadButtonEvent(GamepadButton::South, false); }, true},
        {"a pad stick", [] { InputFeed::GamepadAxisEvent(GamepadAxis::RightX, 0.8f); },
         [] { InputFeed::GamepadAxisEvent(GamepadAxis::RightX, 0.0f); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toTouch();
        EXPECT_EQ(alpha(spray), 1.0f);
        EXPECT_FALSE(hints->activeSelf());
        Frame(c.feed);
        EXPECT_EQ(bindings->inputMode(), c.desktop ? InputMode::Desktop : InputMode::Touch);
        for (const Behaviour* w : {static_cast<const Behaviour*>(spray), static_cast<const Behaviour*>(joy),
                                   static_cast<const Behaviour*>(rotate)})
            EXPECT_EQ(alpha(w), c.desktop ? 0.0f : 1.0f) << w->gameObject()->name();
        EXPECT_EQ(hints->activeSelf(), c.desktop);
        if (c.undo) Frame(c.undo);
    }

    // Desktop: a click where the spray button is presses nothing and captures.
    Key(KeyCode::W, true);
    Key(KeyCode::W, false);
    ASSERT_EQ(bindings->inputMode(), InputMode::Desktop);
    EXPECT_TRUE(spray->IsReachable());
    Watch(spray);
    Mouse(kSprayRect.center(), 1);
    Mouse(kSprayRect.center(), -1);
    for (const Seen& s : seen) EXPECT_FALSE(s.held) << "the mouse went through the unseen button";
    EXPECT_TRUE(Input::pointerCaptured()) << "it was a click on the look field";
    Key(KeyCode::Escape, true);
    Key(KeyCode::Escape, false);

    // An injected finger (the bot's) on the unseen button presses it and shows it.
    seen.clear();
    Frame([&] { InputFeed::InjectTouch(9001, TouchPhase::Began, kSprayRect.center()); });
    Frame();
    EXPECT_EQ(bindings->inputMode(), InputMode::Touch);
    EXPECT_EQ(alpha(spray), 1.0f);
    EXPECT_TRUE(spray->Held());
    Frame([&] { InputFeed::InjectTouch(9001, TouchPhase::Ended, kSprayRect.center()); });
    Frame();
    EXPECT_FALSE(spray->Held());
}
