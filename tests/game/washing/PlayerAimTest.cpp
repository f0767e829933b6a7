// The player rig's own pieces: the centre-of-view selection ray with its enter and
// exit calls, the running stamina pool, the gun's sway against the look swipe and the
// frame-rate pin.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/Interaction.h"
#include "game/washing/ObjectSway.h"
#include "game/washing/PlayerRaycasting.h"
#include "game/washing/PlayerStamina.h"
#include "game/washing/TestScript.h"
#include "kits/fps/FirstPersonController.h"
#include "kits/fps/TouchButton.h"
#include "kits/fps/TouchPad.h"
#include "support/Headless.h"

using rw::GameObject;

namespace {

// Writes "enter <name>" / "exit <name>" into a log the test owns, so calls can be
// checked after the target is gone.
class RecordingInteraction : public Interaction {
public:
    std::vector<std::string>* calls = nullptr;
    bool throwOnExit = false;

    void OnRaycastEnter() override { calls->push_back("enter " + name()); }
    void OnRaycastExit() override {
        calls->push_back("exit " + name());
        if (throwOnExit) throw std::runtime_error("exit failed");
    }
};

// =============================================================================
// Selection ray: a camera at the origin looking down +Z; targets are boxes 5 units
// ahead at x = -3 ("Left") and x = +3 ("Right"). The camera slides sideways to aim.
// =============================================================================

class PlayerRaycastingTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        runtime->BeginWakeBatch();
        cam = GameObject::Create("PlayerCamera")->AddComponent<rw::Camera>();
        aim = cam->gameObject()->AddComponent<PlayerRaycasting>();
        aim->m_PlayerCam = cam;
        left = Target("Left", {-3, 0, 5});
        right = Target("Right", {3, 0, 5});
        runtime->EndWakeBatch();
    }

    RecordingInteraction* Target(const char* name, glm::vec3 at, bool interaction = true) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->AddComponent<rw::BoxCollider>()->SetSize({2, 2, 0.2f});
        if (!interaction) return nullptr;
        auto* target = go->AddComponent<RecordingInteraction>();
        target->calls = &calls;
        return target;
    }
    void AimAtX(float x) { cam->transform()->SetPosition({x, 0, 0}); }
    // The calls made by the next frame.
    std::vector<std::string> Frame() {
        calls.clear();
        Step();
        return calls;
    }

    using Calls = std::vector<std::string>;
    Calls calls;
    rw::Camera* cam = nullptr;
    PlayerRaycasting* aim = nullptr;
    RecordingInteraction* left = nullptr;
    RecordingInteraction* right = nullptr;
};

TEST_F(PlayerRaycastingTest, AimArrivesLeavesAndSwitchesOneChangeAFrame) {
    AimAtX(10);
    EXPECT_EQ(Frame(), Calls{});
    EXPECT_FALSE(aim->hasDetected);

    AimAtX(-3);
    EXPECT_EQ(Frame(), Calls{"enter Left"});
    EXPECT_TRUE(aim->hasDetected);
    EXPECT_EQ(aim->m_Interaction.Get(), left);
    EXPECT_EQ(aim->cacheCollider.Get(), left->GetComponent<rw::BoxCollider>());
    EXPECT_NEAR(aim->m_Ray.origin.x, -3.0f, 1e-4f);
    EXPECT_NEAR(aim->m_Ray.direction.z, 1.0f, 1e-4f) << "the ray goes through the centre of the view";
    EXPECT_EQ(Frame(), Calls{}) << "staying on the same collider calls nothing";

    AimAtX(-2.5f);  // another point of the same box
    EXPECT_EQ(Frame(), Calls{});

    AimAtX(3);  // straight from one object to the next
    EXPECT_EQ(Frame(), Calls{"exit Left"});
    EXPECT_FALSE(aim->hasDetected);
    EXPECT_EQ(aim->m_Interaction.Get(), nullptr);
    EXPECT_EQ(aim->cacheCollider.Get(), nullptr);
    EXPECT_EQ(Frame(), Calls{"enter Right"}) << "the newly aimed object is entered in the next frame";

    AimAtX(10);  // onto nothing
    EXPECT_EQ(Frame(), Calls{"exit Right"});
    EXPECT_EQ(Frame(), Calls{});
}

TEST_F(PlayerRaycastingTest, LengthAndIgnoredLayersDecideWhatTheRayMeets) {
    aim->m_InteractionLength = 4.0f;  // the boxes' faces are 4.9 ahead
    AimAtX(-3);
    EXPECT_EQ(Frame(), Calls{});
    aim->m_InteractionLength = 50.0f;
    EXPECT_EQ(Frame(), Calls{"enter Left"});
    AimAtX(10);
    Frame();

    // A plain collider in front of an object: selected without a call, and the object
    // behind is not entered.
    GameObject* blocker = GameObject::Create("Blocker");
    blocker->transform()->SetPosition({-3, 0, 2});
    blocker->AddComponent<rw::BoxCollider>()->SetSize({2, 2, 0.2f});
    AimAtX(-3);
    EXPECT_EQ(Frame(), Calls{});
    EXPECT_TRUE(aim->hasDetected);
    EXPECT_EQ(aim->m_Interaction.Get(), nullptr);
    EXPECT_EQ(aim->cacheCollider.Get(), blocker->GetComponent<rw::BoxCollider>());
    EXPECT_EQ(Frame(), Calls{});

    // On an ignored layer it lets the ray through.
    blocker->SetLayer(rw::LayerMask::NameToLayer("Player"));
    aim->m_IgnoreLayer = rw::LayerMask::GetMask({"Player"});
    EXPECT_EQ(Frame(), Calls{}) << "the blocker is left first";
    EXPECT_EQ(Frame(), Calls{"enter Left"});
}

TEST_F(PlayerRaycastingTest, DestroyedTargetIsForgottenWithoutACall) {
    AimAtX(-3);
    EXPECT_EQ(Frame(), Calls{"enter Left"});
    rw::Object::Destroy(left->gameObject());
    EXPECT_EQ(Frame(), Calls{}) << "destroyed at the end of this frame";
    EXPECT_EQ(Frame(), Calls{}) << "nothing is hit any more: deselected, nobody to exit";
    EXPECT_FALSE(aim->hasDetected);
    EXPECT_EQ(aim->m_Interaction.Get(), nullptr);

    // Only the Interaction goes; its collider stays under the aim.
    AimAtX(3);
    EXPECT_EQ(Frame(), Calls{"enter Right"});
    rw::Object::Destroy(right);
    Frame();
    EXPECT_TRUE(aim->hasDetected) << "the same collider is still selected";
    EXPECT_EQ(aim->m_Interaction.Get(), nullptr);
    AimAtX(10);
    EXPECT_EQ(Frame(), Calls{});
    EXPECT_FALSE(aim->hasDetected);

    // A collider that takes a destroyed one's place is a new selection.
    AimAtX(3);
    Frame();
    ASSERT_TRUE(aim->hasDetected);
    rw::Object::Destroy(aim->cacheCollider->gameObject());
    Frame();  // gone at the end of this one
    auto* replacement = Target("Replacement", {3, 0, 5});
    EXPECT_EQ(Frame(), Calls{}) << "the selection is dead: dropped first";
    EXPECT_FALSE(aim->hasDetected);
    EXPECT_EQ(Frame(), Calls{"enter Replacement"});
    EXPECT_EQ(aim->m_Interaction.Get(), replacement);
}

TEST_F(PlayerRaycastingTest, DisablingOrLosingTheCameraExitsTheTarget) {
    AimAtX(-3);
    Frame();
    calls.clear();
    aim->SetEnabled(false);
    EXPECT_EQ(calls, Calls{"exit Left"});
    EXPECT_FALSE(aim->hasDetected);
    EXPECT_EQ(Frame(), Calls{});
    aim->SetEnabled(true);
    EXPECT_EQ(Frame(), Calls{"enter Left"});

    // A failing exit handler does not escape the disable.
    left->throwOnExit = true;
    calls.clear();
    EXPECT_NO_THROW(aim->SetEnabled(false));
    EXPECT_EQ(calls, Calls{"exit Left"});
    EXPECT_FALSE(aim->hasDetected);
    EXPECT_EQ(aim->m_Interaction.Get(), nullptr);
    left->throwOnExit = false;

    aim->SetEnabled(true);
    EXPECT_EQ(Frame(), Calls{"enter Left"});
    aim->m_PlayerCam = nullptr;
    EXPECT_EQ(Frame(), Calls{"exit Left"}) << "without a camera nothing stays aimed at";
    EXPECT_EQ(Frame(), Calls{});
}

// =============================================================================
// Stamina: a first-person controller whose run button the test holds, stamina
// beside it, frames of 0.25 s so the pool moves in exact steps.
// =============================================================================

class PlayerStaminaTest : public rwtest::HeadlessTest {
protected:
    static constexpr float kDt = 0.25f;

    void SetUp() override {
        HeadlessTest::SetUp();
        rw::InputFeed::Reset();
        rw::InputFeed::BeginFrame();
    }
    void TearDown() override {
        rw::InputFeed::Reset();
        rw::InputFeed::BeginFrame();
        HeadlessTest::TearDown();
    }

    void Build(bool useStamina) {
        runtime->BeginWakeBatch();
        GameObject* floor = GameObject::Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<rw::BoxCollider>()->SetSize({1000, 1, 1000});
        runButton = GameObject::Create("RunBtn")->AddComponent<rw::fps::TouchButton>();
        player = GameObject::Create("Player");
        fp = player->AddComponent<rw::fps::FirstPersonController>();
        fp->runButton = runButton;
        stamina = player->AddComponent<PlayerStamina>();
        stamina->UseStamina = useStamina;
        stamina->MaxStamina = 2.0f;
        stamina->DrainSpeed = 2.0f;   // 0.5 a frame
        stamina->RefillSpeed = 0.5f;  // 0.125 a frame
        runtime->EndWakeBatch();
        Frame();  // Start
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            rw::InputFeed::BeginFrame();
            Step(1, kDt);
        }
    }
    // Holds the run button until the controller runs.
    void StartRunning() {
        runButton->SetBoundHeld(true);
        Frame();
        ASSERT_TRUE(fp->IsRunning());
    }

    rw::fps::TouchButton* runButton = nullptr;
    GameObject* player = nullptr;
    rw::fps::FirstPersonController* fp = nullptr;
    PlayerStamina* stamina = nullptr;
};

TEST_F(PlayerStaminaTest, DrainsWhileRunningAndRefillsToFullWhileWalking) {
    Build(true);
    EXPECT_EQ(stamina->firstPerson.Get(), fp);
    EXPECT_FLOAT_EQ(stamina->CurrentStamina, 2.0f);
    EXPECT_FLOAT_EQ(stamina->GetClampedValue(), 1.0f);
    Frame(3);
    EXPECT_FLOAT_EQ(stamina->CurrentStamina, 2.0f) << "walking at full: nothing to refill";

    StartRunning();
    EXPECT_FLOAT_EQ(stamina->CurrentStamina, 1.5f);
    Frame();
    EXPECT_FLOAT_EQ(stamina->CurrentStamina, 1.0f);
    EXPECT_FLOAT_EQ(stamina->GetClampedValue(), 0.5f);

    runButton->SetBoundHeld(false);
    Frame();  // walking again: the release frame re-allows running and does not refill
    EXPECT_FALSE(fp->IsRunning());
    EXPECT_FLOAT_EQ(stamina->CurrentStamina, 1.0f);
    Frame(2);
    EXPECT_FLOAT_EQ(stamina->CurrentStamina, 1.25f);
    Frame(20);
    EXPECT_FLOAT_EQ(stamina->CurrentStamina, 2.0f) << "refills up to the full pool and stops there";

    rw::Time::SetTimeScale(0.0f);
    StartRunning();
    EXPECT_FLOAT_EQ(stamina->CurrentStamina, 2.0f) << "paused: no game time, no drain";
    rw::Time::SetTimeScale(1.0f);
}

// Exhaustion forbids running and freezes the pool until the run is let go, by the
// Left Shift key or by the run button (a touch screen's only release).
TEST_F(PlayerStaminaTest, EmptyPoolForbidsRunningUntilTheRunIsLetGo) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Left Shift released" : "run button released");
        TearDown();
        SetUp();
        Build(true);
        StartRunning();  // 1.5
        Frame(3);        // 1.0, 0.5, 0.0
        EXPECT_FLOAT_EQ(stamina->CurrentStamina, 0.0f);
        EXPECT_TRUE(fp->IsRunning()) << "at exactly 0 it still drains once";
        Frame();
        EXPECT_FLOAT_EQ(stamina->CurrentStamina, -0.5f) << "the pool dips just below 0";
        Frame();
        EXPECT_FALSE(fp->canRun);
        EXPECT_FALSE(fp->IsRunning());
        Frame(8);
        EXPECT_FALSE(fp->IsRunning()) << "the held button does not make it run again";
        EXPECT_FLOAT_EQ(stamina->CurrentStamina, -0.5f) << "no refill while running is forbidden";
        EXPECT_FLOAT_EQ(stamina->GetClampedValue(), 0.0f);

        if (byKey) {
            fp->runButton = nullptr;  // a keyboard-only run wish: walking once the button is gone
            Frame(2);
            EXPECT_FALSE(fp->canRun);
            rw::InputFeed::Key(rw::KeyCode::LeftShift, true);
            Frame();
            rw::InputFeed::BeginFrame();
            rw::InputFeed::Key(rw::KeyCode::LeftShift, false);
            Step(1, kDt);
        } else {
            runButton->SetBoundHeld(false);
            Frame();
        }
        EXPECT_TRUE(fp->canRun);
        EXPECT_FLOAT_EQ(stamina->CurrentStamina, -0.5f);
        Frame(4);
        EXPECT_FLOAT_EQ(stamina->CurrentStamina, 0.0f) << "refilling once running is allowed";
    }
}

TEST_F(PlayerStaminaTest, WithoutUseStaminaThePlayerRunsWithoutLimit) {
    Build(false);
    EXPECT_EQ(player->GetComponent<PlayerStamina>(), nullptr) << "it removed itself";
    StartRunning();
    Frame(100);  // 25 s of running, far past any pool
    EXPECT_TRUE(fp->IsRunning());
    EXPECT_TRUE(fp->canRun);
}

TEST_F(PlayerStaminaTest, ClampedValueStaysInRangeForAnyPool) {
    Build(true);
    PlayerStamina& values = *stamina;
    struct Case {
        float current, max, expected;
    } cases[] = {{2.5f, 5.0f, 0.5f}, {-0.4f, 5.0f, 0.0f}, {5.2f, 5.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
                 {1.0f, -2.0f, 0.0f}};
    for (const Case& c : cases) {
        values.CurrentStamina = c.current;
        values.MaxStamina = c.max;
        EXPECT_EQ(values.GetClampedValue(), c.expected) << c.current << " of " << c.max;
    }
}

// =============================================================================
// Sway: the gun's holder at rest (0.2, -0.3, 0.5) under the camera, the user-interface
// manager's touch pad fed by bound motion.
// =============================================================================

class ObjectSwayTest : public rwtest::HeadlessTest {
protected:
    static constexpr float kDt = 0.05f;  // smoothAmount 4 -> a fifth of the way a frame

    void SetUp() override {
        HeadlessTest::SetUp();
        runtime->BeginWakeBatch();
        uiObject = GameObject::Create("GameCanvas");
        ui = uiObject->AddComponent<UIManager>();
        pad = GameObject::Create("TouchField", uiObject->transform())->AddComponent<rw::fps::TouchPad>();
        ui->TouchField = pad;
        GameObject* holder = GameObject::Create("GunHolder");
        holder->transform()->SetLocalPosition(kRest);
        sway = holder->AddComponent<ObjectSway>();
        sway->amount = 0.01f;
        sway->maxAmount = 0.05f;
        sway->smoothAmount = 4.0f;
        runtime->EndWakeBatch();
        Step(1, kDt);  // Start
    }
    glm::vec3 Offset() const { return sway->transform()->localPosition() - kRest; }
    // A swipe of `pixels` between two frames: read in the next one.
    void Swipe(glm::vec2 pixels) {
        pad->AddBoundSwipe(pixels);
        Step(1, kDt);
    }

    const glm::vec3 kRest{0.2f, -0.3f, 0.5f};
    GameObject* uiObject = nullptr;
    UIManager* ui = nullptr;
    rw::fps::TouchPad* pad = nullptr;
    ObjectSway* sway = nullptr;
};

TEST_F(ObjectSwayTest, SwaysAgainstTheSwipeThenEasesBackToRest) {
    EXPECT_EQ(sway->initPos, kRest);
    EXPECT_EQ(Offset(), glm::vec3(0.0f)) << "no swipe: at rest";

    Swipe({2, -3});  // right and down
    EXPECT_FLOAT_EQ(sway->mouseX, -0.02f);
    EXPECT_FLOAT_EQ(sway->mouseY, 0.03f);
    EXPECT_EQ(sway->finalPos, glm::vec3(-0.02f, 0.03f, 0.0f));
    const glm::vec3 first = Offset();
    EXPECT_NEAR(first.x, -0.02f * 0.2f, 1e-6f) << "left, a fifth of the way";
    EXPECT_NEAR(first.y, 0.03f * 0.2f, 1e-6f) << "up";
    EXPECT_NEAR(first.z, 0.0f, 1e-6f);

    Step(1, kDt);  // the finger has stopped: the target is rest again
    EXPECT_FLOAT_EQ(sway->mouseX, 0.0f);
    EXPECT_NEAR(Offset().x, first.x * 0.8f, 1e-6f);
    Step(60, kDt);
    EXPECT_NEAR(glm::length(Offset()), 0.0f, 1e-5f);

    // A swipe far past maxAmount / amount saturates at maxAmount on both axes.
    sway->smoothAmount = 100.0f;  // one frame reaches the target
    Swipe({-400, 900});
    EXPECT_FLOAT_EQ(sway->mouseX, 0.05f);
    EXPECT_FLOAT_EQ(sway->mouseY, -0.05f);
    EXPECT_NEAR(Offset().x, 0.05f, 1e-6f);
    EXPECT_NEAR(Offset().y, -0.05f, 1e-6f);

    // Paused: no game time, no easing.
    rw::Time::SetTimeScale(0.0f);
    Step(5, kDt);
    EXPECT_NEAR(Offset().x, 0.05f, 1e-6f);
    rw::Time::SetTimeScale(1.0f);
}

TEST_F(ObjectSwayTest, WithoutAManagerTheLastOffsetStays) {
    sway->smoothAmount = 100.0f;
    rw::Object::Destroy(uiObject);  // at the end of the frame that reads the swipe
    Swipe({3, 0});
    EXPECT_FLOAT_EQ(sway->mouseX, -0.03f);
    ASSERT_EQ(UIManager::Instance(), nullptr);
    Step(10, kDt);
    EXPECT_FLOAT_EQ(sway->mouseX, -0.03f);
    EXPECT_NEAR(Offset().x, -0.03f, 1e-6f);

    sway->SetEnabled(false);
    EXPECT_EQ(sway->transform()->localPosition(), kRest) << "disabling puts it back at rest";
}

TEST_F(ObjectSwayTest, NegativeLimitHoldsTheObjectAtRest) {
    sway->smoothAmount = 100.0f;
    sway->maxAmount = -0.05f;
    Swipe({3, -2});
    EXPECT_EQ(sway->mouseX, 0.0f);
    EXPECT_EQ(sway->mouseY, 0.0f);
    EXPECT_NEAR(glm::length(Offset()), 0.0f, 1e-6f);
}

TEST_F(ObjectSwayTest, DisabledBeforeItsFirstFrameItStaysWhereItIs) {
    GameObject* other = GameObject::Create("OtherHolder");
    other->transform()->SetLocalPosition({1, 2, 3});
    auto* late = other->AddComponent<ObjectSway>();
    late->SetEnabled(false);  // before Start took the rest position
    EXPECT_EQ(other->transform()->localPosition(), glm::vec3(1, 2, 3));
}

// =============================================================================
// Frame-rate pin
// =============================================================================

class TestScriptTest : public rwtest::HeadlessTest {};

TEST_F(TestScriptTest, PinsTheTargetFrameRateEveryFrame) {
    auto* pin = GameObject::Create("FrameRate")->AddComponent<TestScript>();
    EXPECT_EQ(pin->frameRate, 60);
    Step();
    EXPECT_EQ(rw::Application::targetFrameRate(), 60);

    pin->frameRate = 30;
    Step();
    EXPECT_EQ(rw::Application::targetFrameRate(), 30);
    EXPECT_EQ(rw::Application::EffectiveFrameRate(), 30);
    rw::Application::SetTargetFrameRate(120);  // someone else changes it
    Step();
    EXPECT_EQ(rw::Application::targetFrameRate(), 30) << "set again in the next frame";
}

} // namespace
