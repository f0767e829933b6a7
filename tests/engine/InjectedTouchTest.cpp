// Injected touches: seen from the frame after they are injected, with the device's
// phase rules, whether or not the backend begins frames; listed after the device's
// touches; a press and lift in one frame still presses what is under it.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/QualitySettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "support/Headless.h"

using namespace rw;

namespace {

class InjectedTouchTest : public rwtest::HeadlessTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        InputFeed::Reset();
    }
    void TearDown() override {
        InputFeed::Reset();
        HeadlessTest::TearDown();
    }
    // One frame; with a backend, it begins the frame's input first (headless loops do not).
    void Frame() {
        if (GetParam()) InputFeed::BeginFrame();
        Step();
    }
    // The injected finger 77 as readers see it now (phase Canceled: not listed).
    Touch Finger() {
        for (int i = 0; i < Input::touchCount(); ++i)
            if (Input::GetTouch(i).fingerId == 77) return Input::GetTouch(i);
        return Touch{77, {}, {}, TouchPhase::Canceled};
    }
};

TEST_P(InjectedTouchTest, PhasesFollowTheFrames) {
    Frame();
    InputFeed::InjectTouch(77, TouchPhase::Began, {10, 20});
    EXPECT_EQ(Finger().phase, TouchPhase::Canceled) << "not in the frame it was injected in";
    Frame();
    EXPECT_EQ(Finger().phase, TouchPhase::Began);
    EXPECT_EQ(Finger().position, glm::vec2(10, 20));
    Frame();
    EXPECT_EQ(Finger().phase, TouchPhase::Stationary) << "held";
    InputFeed::InjectTouch(77, TouchPhase::Moved, {15, 20});
    InputFeed::InjectTouch(77, TouchPhase::Moved, {18, 24});
    Frame();
    EXPECT_EQ(Finger().phase, TouchPhase::Moved);
    EXPECT_EQ(Finger().deltaPosition, glm::vec2(8, 4)) << "a frame's moves add up";
    InputFeed::InjectTouch(77, TouchPhase::Ended, {18, 24});
    Frame();
    EXPECT_EQ(Finger().phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Finger().phase, TouchPhase::Canceled) << "gone the frame after it ended";

    // Beside a device touch, after it; a reset lifts both.
    InputFeed::InjectTouch(77, TouchPhase::Began, {1, 1});
    Frame();
    InputFeed::TouchEvent(3, TouchPhase::Began, {5, 5});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 77);
    InputFeed::Reset();
    EXPECT_EQ(Input::touchCount(), 0);
}

struct Clicks : Behaviour, IPointerClickHandler {
    int clicks = 0;
    void OnPointerClick(const PointerEventData&) override { ++clicks; }
};

TEST_P(InjectedTouchTest, ATapPressesWhatTheHitTestFinds) {
    Screen::SetResolution(1280, 720, false);
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>()->uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
    auto* raycaster = root->AddComponent<GraphicRaycaster>();
    GameObject* button = GameObject::Create("Button", root->transform());
    auto* rt = button->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {100, 100};
    rt->sizeDelta = {50, 50};
    button->AddComponent<Image>();
    auto* clicks = button->AddComponent<Clicks>();
    Frame();

    auto tap = [&](glm::vec2 at) {
        InputFeed::InjectTouch(77, TouchPhase::Began, at);
        InputFeed::InjectTouch(77, TouchPhase::Ended, at);
        Frame();
        Frame();
    };
    tap({120, 120});
    EXPECT_EQ(clicks->clicks, 1);
    tap({20, 20});
    EXPECT_EQ(clicks->clicks, 1) << "beside the button";
    raycaster->SetEnabled(false);
    tap({120, 120});
    EXPECT_EQ(clicks->clicks, 1) << "the canvas takes no presses";
}

INSTANTIATE_TEST_SUITE_P(Backends, InjectedTouchTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BackendBeginsFrames" : "Headless"; });

} // namespace
