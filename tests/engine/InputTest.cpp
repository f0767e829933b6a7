// Input state: one-frame Down/Up, the mouse apart from touches, touch phases, the
// gamepad dead zone and resets.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Log.h"

using namespace rw;

namespace {

// Feeds raw events through InputFeed and reads the result back through Input. An event takes
// effect as soon as it is fed, so a test can check it at once. BeginFrame is the frame boundary:
// it ends press and release edges, zeroes mouse motion and scroll, and drops ended touches, while
// held keys and the mouse position stay. This state is static and outlives a test, so the fixture
// brings it to the same start before and after each one.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset leaves the pointer capture and the mouse position alone, so the capture needs its
        // own call below. The position carries over from test to test; one that checks it must
        // feed a move first.
        InputFeed::Reset();
        InputFeed::BeginFrame();
        InputFeed::GamepadConnected(false);
        Input::SetPointerCaptured(false);
        // The expected values in the dead zone test are worked out for 0.15, so a change here must
        // be made there too.
        Input::SetGamepadDeadZone(0.15f);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(InputTest, DownAndUpLastExactlyOneFrame) {
    InputFeed::Key(KeyCode::R, true);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::R));
    EXPECT_TRUE(Input::GetKey(KeyCode::R));
    InputFeed::Key(KeyCode::R, true);  // key repeat: no second Down
    InputFeed::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::R));
    EXPECT_TRUE(Input::GetKey(KeyCode::R)) << "held keys stay held across frames";
    InputFeed::Key(KeyCode::R, false);
    // The release shows at once: in this one frame Up is true and the held state is already false.
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::R));
    EXPECT_FALSE(Input::GetKey(KeyCode::R));
    InputFeed::BeginFrame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::R));

    // Pressed and released between two frames: both edges are seen that frame.
    InputFeed::MouseButtonEvent(MouseButton::Left, true);
    InputFeed::MouseButtonEvent(MouseButton::Left, false);
    EXPECT_TRUE(Input::GetMouseButtonDown(MouseButton::Left));
    EXPECT_TRUE(Input::GetMouseButtonUp(MouseButton::Left));
    EXPECT_FALSE(Input::GetMouseButton(MouseButton::Left));
    EXPECT_FALSE(Input::GetMouseButtonDown(MouseButton::Right));
}

TEST_F(InputTest, MouseIsOnePointerApartFromTouches) {
    InputFeed::MouseMove({100, 50}, {3, 4});
    InputFeed::MouseMove({102, 51}, {2, 1});
    EXPECT_EQ(Input::mousePosition(), glm::vec2(102, 51));
    // The delta sums the second arguments, 3 + 2 and 4 + 1, and is not taken from the positions,
    // which differ only by (2, 1).
    EXPECT_EQ(Input::mouseDelta(), glm::vec2(5, 5)) << "a frame's motion adds up";
    InputFeed::MouseScroll(1.5f);
    EXPECT_EQ(Input::touchCount(), 0) << "the mouse is not a touch";

    InputFeed::TouchEvent(7, TouchPhase::Began, {400, 300});
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::mousePosition(), glm::vec2(102, 51)) << "touches do not move the mouse";

    InputFeed::BeginFrame();
    EXPECT_EQ(Input::mouseDelta(), glm::vec2(0.0f));
    EXPECT_EQ(Input::mouseScrollDelta(), 0.0f);
    EXPECT_EQ(Input::mousePosition(), glm::vec2(102, 51));

    Input::SetPointerCaptured(true);
    EXPECT_TRUE(Input::pointerCaptured());
}

TEST_F(InputTest, TouchPhasesFollowTheFingers) {
    InputFeed::TouchEvent(1, TouchPhase::Began, {10, 10});
    // A move in the frame of the Began updates the position but must not replace the phase, or
    // code that polls once a frame would miss the start of the touch.
    InputFeed::TouchEvent(1, TouchPhase::Moved, {12, 10});
    InputFeed::TouchEvent(2, TouchPhase::Began, {500, 20});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began) << "a touch that began this frame reads Began";
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(12, 10));

    InputFeed::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    InputFeed::TouchEvent(1, TouchPhase::Moved, {20, 15});
    InputFeed::TouchEvent(1, TouchPhase::Moved, {25, 15});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Measured from where the finger stood when the frame began, over both moves: 25 - 12 = 13 and
    // 15 - 10 = 5.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(13, 5));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);

    InputFeed::BeginFrame();
    InputFeed::TouchEvent(1, TouchPhase::Ended, {25, 15});
    InputFeed::TouchEvent(2, TouchPhase::Canceled, {500, 20});
    ASSERT_EQ(Input::touchCount(), 2) << "ended touches are listed for the frame they end";
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    InputFeed::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);

    // An end for a finger that is not down changes nothing; a bad index logs.
    InputFeed::TouchEvent(9, TouchPhase::Ended, {0, 0});
    EXPECT_EQ(Input::touchCount(), 0);
    MemoryLogSink log;
    // With no touches listed, index 3 is out of range: the call still returns a touch, with finger
    // id 0, and warns. Callers cannot rely on the id to notice a bad index.
    Touch none = Input::GetTouch(3);
    EXPECT_EQ(none.fingerId, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "touchCount"));
}

TEST_F(InputTest, GamepadDeadZoneIsRadialAndRescaled) {
    InputFeed::GamepadConnected(true);
    struct Case {
        glm::vec2 raw;
        glm::vec2 expected;
    };
    // The stick length is mapped from 0.15..1 onto 0..1, so 0.5 reads (0.5 - 0.15) / 0.85, about
    // 0.41. In the first case the length of (0.1, 0.1) is about 0.14, which is inside the zone.
    const float k = (0.5f - 0.15f) / 0.85f;
    const Case cases[] = {
        {{0.1f, 0.1f}, {0, 0}},                      // inside the circle of 0.15
        {{1.0f, 0.0f}, {1, 0}},                      // full tilt stays full
        {{0.5f, 0.0f}, {k, 0}},                      // rescaled from the dead zone's edge
        {{0.0f, -0.5f}, {0, -k}},
        {{0.6f, 0.8f}, {0.6f, 0.8f}},                // length 1, direction kept
        {{2.0f, 0.0f}, {1, 0}},                      // raw values are clamped
    };
    for (const Case& c : cases) {
        InputFeed::GamepadAxisEvent(GamepadAxis::LeftX, c.raw.x);
        InputFeed::GamepadAxisEvent(GamepadAxis::LeftY, c.raw.y);
        // Read only after both axes are fed, because the dead zone works on the length of the pair
        // and either axis changes the other's result.
        EXPECT_NEAR(Input::GetGamepadAxis(GamepadAxis::LeftX), c.expected.x, 1e-4f) << c.raw.x << "," << c.raw.y;
        EXPECT_NEAR(Input::GetGamepadAxis(GamepadAxis::LeftY), c.expected.y, 1e-4f) << c.raw.x << "," << c.raw.y;
    }
    InputFeed::GamepadAxisEvent(GamepadAxis::RightTrigger, 0.03f);
    EXPECT_EQ(Input::GetGamepadAxis(GamepadAxis::RightTrigger), 0.0f);
    InputFeed::GamepadAxisEvent(GamepadAxis::RightTrigger, 1.0f);
    EXPECT_EQ(Input::GetGamepadAxis(GamepadAxis::RightTrigger), 1.0f);

    InputFeed::GamepadButtonEvent(GamepadButton::South, true);
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::South));
    InputFeed::GamepadConnected(false);
    EXPECT_FALSE(Input::gamepadConnected());
    EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::South)) << "unplugging lifts everything";
    // The last case left LeftX at full tilt, so the zero here can only come from the disconnect.
    EXPECT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftX), 0.0f);
}

TEST_F(InputTest, ResetLiftsEverythingWithoutUpEvents) {
    // A position other than the origin lets the check after the reset tell a kept position from a
    // cleared one.
    InputFeed::MouseMove({40, 30}, {0, 0});
    InputFeed::Key(KeyCode::W, true);
    InputFeed::MouseButtonEvent(MouseButton::Left, true);
    InputFeed::TouchEvent(3, TouchPhase::Began, {5, 5});
    Input::SetPointerCaptured(true);
    InputFeed::Reset();
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::W)) << "focus loss is not a key release the game should act on";
    EXPECT_FALSE(Input::GetMouseButton(MouseButton::Left));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), glm::vec2(40, 30));
    EXPECT_TRUE(Input::pointerCaptured()) << "the capture request is the game's, not the input's";
}

} // namespace
