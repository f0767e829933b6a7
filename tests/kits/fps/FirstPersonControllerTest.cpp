// The first-person controller: its rig (capsule, camera, hidden confetti), walking
// and running speeds from the joystick and the may-run / walking flags, look from
// the touch pad with a clamped pitch, gravity, and the footstep timer.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/CharacterController.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "kits/fps/FirstPersonController.h"
#include "kits/fps/FixedJoystick.h"
#include "kits/fps/TouchButton.h"
#include "kits/fps/TouchPad.h"
#include "support/Headless.h"

using namespace rw;
using namespace rw::fps;

namespace {

class FirstPersonControllerTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        GameObject* floor = GameObject::Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({400, 1, 400});

        // Controls off any canvas: the test drives their bound input directly.
        joy = GameObject::Create("JoyStick")->AddComponent<FixedJoystick>();
        pad = GameObject::Create("TouchField")->AddComponent<TouchPad>();
        runBtn = GameObject::Create("Run")->AddComponent<TouchButton>();
    }

    // A player standing at `at` (its feet), its fields set before it wakes.
    FirstPersonController* MakePlayer(glm::vec3 at = {0, 0.1f, 0}) {
        GameObject* player = GameObject::Create("Player");
        player->SetActive(false);
        player->transform()->SetPosition(at);
        auto* fp = player->AddComponent<FirstPersonController>();
        fp->moveInput = joy;
        fp->lookInput = pad;
        fp->runButton = runBtn;
        fp->onFootstep.AddListener([this] { stepFrames.push_back(Time::frameCount()); });
        player->SetActive(true);
        return fp;
    }
    static glm::vec3 Pos(FirstPersonController* fp) { return fp->transform()->position(); }

    FixedJoystick* joy = nullptr;
    TouchPad* pad = nullptr;
    TouchButton* runBtn = nullptr;
    std::vector<int> stepFrames;
};

TEST_F(FirstPersonControllerTest, WakesWithACapsuleACameraAtEyeHeightAndTheConfettiHidden) {
    GameObject* fx = GameObject::Create("Confetti");
    GameObject* player = GameObject::Create("Player");
    player->SetActive(false);
    auto* fp = player->AddComponent<FirstPersonController>();
    fp->confetti = fx;
    player->SetActive(true);

    EXPECT_NE(player->GetComponent<CharacterController>(), nullptr);
    ASSERT_TRUE(fp->playerCamera);
    EXPECT_EQ(fp->playerCamera->transform()->parent(), player->transform());
    EXPECT_FLOAT_EQ(fp->playerCamera->transform()->localPosition().y, fp->eyeHeight);
    EXPECT_EQ(Camera::main(), fp->playerCamera.Get());
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_EQ(fp->characterController(), player->GetComponent<CharacterController>());
}

// Speed = runSpeed only when running (not walking, and may run); the run wish comes
// from the run button, and SetWalking can forbid running while it is held.
TEST_F(FirstPersonControllerTest, WalksAtWalkSpeedAndRunsOnlyWhenMayRunAndNotWalking) {
    struct Case {
        const char* name;
        bool runHeld;
        bool mayRun;
        bool expectRunning;
    };
    const Case cases[] = {
        {"walking", false, true, false},
        {"running", true, true, true},
        {"run held, running forbidden", true, false, false},
        {"neither", false, false, false},
    };
    FirstPersonController* fp = MakePlayer();
    fp->walkSpeed = 3.0f;
    fp->runSpeed = 7.0f;
    Step(30);  // settle on the floor
    ASSERT_TRUE(fp->characterController()->isGrounded());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runBtn->SetBoundHeld(c.runHeld);
        joy->SetBoundInput({0, 1});
        fp->SetWalking(true, c.mayRun);
        Step(2);  // the inputs show and the body is up to speed
        EXPECT_EQ(fp->IsRunning(), c.expectRunning);
        EXPECT_EQ(fp->isWalking, !c.runHeld);
        const glm::vec3 p0 = Pos(fp);
        Step(60);
        const glm::vec3 d = Pos(fp) - p0;
        EXPECT_NEAR(d.z, c.expectRunning ? 7.0f : 3.0f, 0.05f);
        EXPECT_NEAR(d.x, 0.0f, 1e-3f);
        EXPECT_NEAR(d.y, 0.0f, 0.02f) << "stays on the floor";
        joy->SetBoundInput({0, 0});
        Step(3);
    }
}

TEST_F(FirstPersonControllerTest, SwipeTurnsBodyAndCameraAndPitchIsClamped) {
    FirstPersonController* fp = MakePlayer();
    Camera* cam = fp->playerCamera.Get();
    Step(10);

    pad->AddBoundSwipe({450, 50});  // 0.2 degrees per pixel: yaw +90, pitch -10 (up)
    Step(2);
    EXPECT_NEAR(fp->yaw(), 90.0f, 1e-3f);
    EXPECT_NEAR(fp->pitch(), -10.0f, 1e-3f);
    const glm::vec3 f = cam->transform()->forward();
    EXPECT_NEAR(f.x, std::cos(glm::radians(10.0f)), 1e-4f) << "turned towards +X";
    EXPECT_NEAR(f.y, std::sin(glm::radians(10.0f)), 1e-4f) << "looking up";

    // Walking forward now goes along +X.
    joy->SetBoundInput({0, 1});
    Step(2);
    const glm::vec3 p0 = Pos(fp);
    Step(30);
    EXPECT_NEAR(Pos(fp).x - p0.x, fp->walkSpeed * 0.5f, 0.05f);
    EXPECT_NEAR(Pos(fp).z - p0.z, 0.0f, 1e-3f);
    joy->SetBoundInput({0, 0});

    struct Case {
        float swipeY;
        float expectedPitch;
    };
    for (const Case& c : {Case{5000, -80}, Case{100, -80}, Case{-100000, 80}, Case{-50, 80}, Case{100, 60}}) {
        SCOPED_TRACE(c.swipeY);
        pad->AddBoundSwipe({0, c.swipeY});
        Step(2);
        EXPECT_NEAR(fp->pitch(), c.expectedPitch, 1e-3f);
        EXPECT_NEAR(cam->transform()->forward().y, -std::sin(glm::radians(c.expectedPitch)), 1e-4f);
        Step();
    }
}

TEST_F(FirstPersonControllerTest, FallsWithGravityAndLandsOnTheFloor) {
    FirstPersonController* fp = MakePlayer({0, 5, 0});
    Step(1);  // the first fall frame
    const float y0 = Pos(fp).y;
    Step(30);
    // Each frame adds g * dt to the fall speed, then moves by it: in frame k the body
    // falls k * g * dt * dt.
    float expected = 0.0f;
    for (int k = 2; k <= 31; ++k) expected += k * 9.81f * kFrame * kFrame;
    EXPECT_NEAR(y0 - Pos(fp).y, expected, 1e-3f);
    EXPECT_FALSE(fp->characterController()->isGrounded());
    Step(90);
    EXPECT_TRUE(fp->characterController()->isGrounded());
    EXPECT_NEAR(Pos(fp).y, 0.0f, 0.1f);
}

// The step timer: one footstep per interval while grounded and moving; none with the
// static-footsteps option, none while airborne, none standing still.
TEST_F(FirstPersonControllerTest, FootstepsHookAtTheStepIntervalOnlyWhileGroundedAndMoving) {
    struct Case {
        const char* name;
        glm::vec3 start;
        glm::vec2 input;
        bool run;
        bool staticSteps;
        int expectedSteps;   // over 125 frames of input
        int expectedSpacing; // frames between steps
    };
    const Case cases[] = {
        {"walking", {0, 0.1f, 0}, {0, 1}, false, false, 8, 15},     // every 0.25 s
        {"running", {0, 0.1f, 0}, {1, 0}, true, false, 12, 10},     // every 1/6 s
        {"static footsteps", {0, 0.1f, 0}, {0, 1}, false, true, 0, 0},
        {"airborne", {0, 200, 0}, {0, 1}, false, false, 0, 0},
        {"standing", {0, 0.1f, 0}, {0, 0}, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirstPersonController* fp = MakePlayer(c.start);
        fp->stepInterval = 0.25f;
        fp->runStepInterval = 1.0f / 6.0f;
        fp->useStaticFootsteps = c.staticSteps;
        Step(20);
        stepFrames.clear();
        runBtn->SetBoundHeld(c.run);
        joy->SetBoundInput(c.input);
        Step(126);  // input shows from the first of these
        EXPECT_EQ(static_cast<int>(stepFrames.size()), c.expectedSteps);
        for (size_t i = 1; i < stepFrames.size(); ++i) EXPECT_EQ(stepFrames[i] - stepFrames[i - 1], c.expectedSpacing);
        if (!stepFrames.empty()) {
            EXPECT_NEAR(stepFrames[0] - (Time::frameCount() - 125), c.expectedSpacing, 1);
        }

        joy->SetBoundInput({0, 0});
        runBtn->SetBoundHeld(false);
        Object::Destroy(fp->gameObject());
        Step();
    }
}

TEST_F(FirstPersonControllerTest, NoInputSourcesMeansNoMovementOrTurning) {
    FirstPersonController* fp = MakePlayer();
    fp->moveInput = nullptr;
    fp->lookInput = nullptr;
    fp->runButton = nullptr;
    joy->SetBoundInput({0, 1});  // live widgets, but not this controller's
    pad->AddBoundSwipe({100, 100});
    runBtn->SetBoundHeld(true);
    Step(20);
    const glm::vec3 p0 = Pos(fp);
    Step(30);
    EXPECT_NEAR(glm::length(Pos(fp) - p0), 0.0f, 1e-4f);
    EXPECT_EQ(fp->yaw(), 0.0f);
    EXPECT_TRUE(fp->isWalking);
    EXPECT_FALSE(fp->IsRunning());
}

} // namespace
