// The washer's spray control and its parts on one gun in front of a wall: toggle and
// hold modes, the forced start and stop, the too-close pull-back, the nozzle turn,
// the aim ray's range and shrink values, the surface sound's glide and the poses.
#include <cmath>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/AudioClip.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/PhysicsMaterial.h"
#include "engine/Transform.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/WM_Animation.h"
#include "game/washing/WM_Attachment.h"
#include "game/washing/WM_Events.h"
#include "game/washing/WM_Hold.h"
#include "game/washing/WM_Nozzle.h"
#include "game/washing/WM_Raycast.h"
#include "game/washing/WM_Sound.h"
#include "game/washing/WM_Spray.h"
#include "kits/fps/TouchButton.h"
#include "support/Headless.h"

using rw::GameObject;

namespace {

// Builds a mono sine clip of 4800 samples at 48000 Hz, so it lasts 0.1 s. A source still playing
// after a longer Step must therefore be looping.
std::shared_ptr<rw::AudioClip> Tone(const char* name) {
    std::vector<float> pcm(4800);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    return rw::AudioClip::Create(name, 1, 48000, std::move(pcm));
}

// Gives the angle between two rotations as 2 * acos(|dot|). The absolute value is needed because q
// and -q are the same rotation, and the min keeps a dot product rounded above 1 from making acos
// return NaN. Rotations 90 degrees apart have a dot of about 0.707, which gives 90.
float AngleDeg(const glm::quat& a, const glm::quat& b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// =============================================================================
// Fixture: a camera looking down +Z, a gun whose jet tip lies straight ahead, a wall
// with a concrete surface, and a user-interface manager with the washer's buttons.
// =============================================================================

class WasherSprayTest : public rwtest::HeadlessTest {
protected:
    // The base set-up runs first because the runtime is used right after it. When this returns,
    // one frame has run, the water is off and the wall is 3 units away, within washing range and
    // beyond the shrink distances.
    void SetUp() override {
        HeadlessTest::SetUp();
        concrete = std::make_shared<rw::PhysicsMaterial>("Concrete");
        metal = std::make_shared<rw::PhysicsMaterial>("Metal");

        runtime->BeginWakeBatch();
        GameObject* uiObject = GameObject::Create("GameCanvas");
        ui = uiObject->AddComponent<UIManager>();
        sprayBtn = GameObject::Create("SprayToggleBtn", uiObject->transform())->AddComponent<rw::fps::TouchButton>();
        rotateBtn = GameObject::Create("RotateNozzleBtn", uiObject->transform())->AddComponent<rw::fps::TouchButton>();
        ui->SprayToggleBtn = sprayBtn;
        ui->RotateNozzleBtn = rotateBtn;
        ui->SprayON = GameObject::Create("SprayON", sprayBtn->transform());
        ui->SprayOFF = GameObject::Create("SprayOFF", sprayBtn->transform());

        GameObject* camObject = GameObject::Create("PlayerCamera");
        cam = camObject->AddComponent<rw::Camera>();

        gun = GameObject::Create("Gun", camObject->transform());
        GameObject* body = GameObject::Create("Body", gun->transform());
        idle = GameObject::Create("DefaultPos", gun->transform())->transform();
        firing = GameObject::Create("ShootPos", gun->transform())->transform();
        back = GameObject::Create("HoldPos", gun->transform())->transform();
        // The firing and held-back poses differ from the idle one, which stays at the origin, so a
        // test can tell from the body's position which pose it has reached.
        firing->SetLocalPosition({0, 0, -0.05f});
        back->SetLocalPosition({0, -0.2f, -0.3f});
        back->SetLocalEulerAngles({30, 0, 0});
        GameObject* nozzleModel = GameObject::Create("Nozzle", body->transform());
        GameObject* fxRoot = GameObject::Create("FxRoot", body->transform());
        GameObject* tip = GameObject::Create("JetTip", fxRoot->transform());
        tip->transform()->SetLocalPosition({0, 0, 2});
        GameObject* jetObject = GameObject::Create("Jet", fxRoot->transform());
        jet = jetObject->AddComponent<rw::ParticleSystem>();
        // The jet must not start by itself, or the check that no water flows before the first
        // start would fail.
        jet->main.playOnAwake = false;
        jet->main.startSpeed = 10.0f;
        jet->main.startLifetime = 0.5f;
        jet->emission.rateOverTime = 300.0f;

        spray = gun->AddComponent<WM_Spray>();
        attachment = gun->AddComponent<WM_Attachment>();
        // The stop behaviour belongs to this list entry. StopEmittingAndClear is the reason the
        // particle count is expected to be zero right after a stop, and not just falling.
        attachment->waterFx.push_back({jet, rw::ParticleSystemStopBehavior::StopEmittingAndClear});
        ray = gun->AddComponent<WM_Raycast>();
        ray->m_PlayerCam = cam;
        ray->m_ParticleEndPoint = tip->transform();
        // The first value is the distance at which the gun is pulled back and shrinking is
        // complete, the second the distance at which shrinking starts.
        ray->m_ShrinkDistance = {0.5f, 2.0f};
        events = gun->AddComponent<WM_Events>();
        events->OnShakeStart.AddListener([this] { ++shakeStarts; });
        events->OnShakeStop.AddListener([this] { ++shakeStops; });
        nozzle = gun->AddComponent<WM_Nozzle>();
        nozzle->m_Nozzle = nozzleModel->transform();
        nozzle->m_FxRoot = fxRoot->transform();
        nozzle->m_Duration = 0.25f;
        // Linear curves make progress equal to elapsed time over duration, so the tests can work
        // out poses by hand: half the time is half the way.
        nozzle->m_rotBehave = rw::AnimationCurve::Linear(0, 0, 1, 1);
        nozzle->ShrinkScale = {0.5f, 0.5f, 0.5f};
        sound = gun->AddComponent<WM_Sound>();
        sound->m_StaticClip = Tone("Machine");
        sound->m_DynamicClip = Tone("Surface");
        // Each entry holds a material, its volume and its pitch. The list order matters, because
        // ActiveIndex is checked against it: concrete is 0 and metal is 1.
        sound->DynamicSounds = {{concrete, 1.0f, 1.2f}, {metal, 0.2f, 0.8f}};
        anim = gun->AddComponent<WM_Animation>();
        anim->m_Body = body->transform();
        anim->defaultPos = idle;
        anim->shootPos = firing;
        anim->holdPos = back;
        anim->shakeIn = anim->shakeOut = anim->holdIn = anim->holdOut = rw::AnimationCurve::Linear(0, 0, 1, 1);
        anim->shakeDuration = 0.2f;
        anim->holdDuration = 0.5f;
        anim->shakeAmount = 10.0f;
        spray->m_Attachment = attachment;

        wall = GameObject::Create("Wall");
        wallCollider = wall->AddComponent<rw::BoxCollider>();
        wallCollider->SetSize({20, 20, 0.2f});
        wallCollider->sharedMaterial = concrete;
        runtime->EndWakeBatch();
        // The wall is placed before the first frame, so the first aim ray already meets it at a
        // known distance.
        PlaceWall(3.0f);
        Step();  // Start runs
    }

    // The wall's near face at `hitDistance` along the aim ray (which starts on the
    // camera's near plane).
    void PlaceWall(float hitDistance) {
        // The added 0.1 is half of the wall's 0.2 thickness, since the position is that of its
        // centre. For a hit distance of 3 the centre lies 3.1 beyond the near plane and the near
        // face exactly 3.
        wall->transform()->SetPosition({0, 0, cam->nearClipPlane + hitDistance + 0.1f});
    }
    // A press takes two frames, one held and one released, and tests that count time must include
    // them. Code that has to look at the state while the button is still down calls SetBoundHeld
    // directly.
    void Press(rw::fps::TouchButton* b) {
        b->SetBoundHeld(true);
        Step();  // the press is read in the frame after
        b->SetBoundHeld(false);
        Step();
    }
    // Both icons are checked, so SprayLook and IdleLook are not opposites: with both icons on or
    // both off, each returns false.
    bool SprayLook() const { return ui->SprayON->activeSelf() && !ui->SprayOFF->activeSelf(); }
    bool IdleLook() const { return !ui->SprayON->activeSelf() && ui->SprayOFF->activeSelf(); }

    std::shared_ptr<rw::PhysicsMaterial> concrete, metal;
    UIManager* ui = nullptr;
    rw::fps::TouchButton *sprayBtn = nullptr, *rotateBtn = nullptr;
    rw::Camera* cam = nullptr;
    GameObject* gun = nullptr;
    GameObject* wall = nullptr;
    rw::BoxCollider* wallCollider = nullptr;
    rw::Transform *idle = nullptr, *firing = nullptr, *back = nullptr;
    rw::ParticleSystem* jet = nullptr;
    WM_Spray* spray = nullptr;
    WM_Attachment* attachment = nullptr;
    WM_Raycast* ray = nullptr;
    WM_Events* events = nullptr;
    WM_Nozzle* nozzle = nullptr;
    WM_Sound* sound = nullptr;
    WM_Animation* anim = nullptr;
    int shakeStarts = 0, shakeStops = 0;
};

// =============================================================================
// Spray control
// =============================================================================

TEST_F(WasherSprayTest, ToggleModeStartsForcedThenEachPressFlipsTheWater) {
    EXPECT_FALSE(spray->isSpraying);
    EXPECT_FALSE(jet->isEmitting()) << "the water is off before the level starts it";

    spray->ForceToSpray();
    EXPECT_TRUE(spray->isSpraying);
    EXPECT_TRUE(spray->isAutoSpraying);
    EXPECT_TRUE(SprayLook());
    EXPECT_EQ(anim->animState, AnimState::Shake);
    // Ten frames at 300 particles per second give time for roughly 50 drops, and none has reached
    // its 0.5 s lifetime yet.
    Step(10);
    EXPECT_TRUE(spray->isSpraying) << "toggle mode keeps spraying with no touch";
    EXPECT_TRUE(jet->isEmitting());
    EXPECT_GT(jet->particleCount(), 0);
    EXPECT_TRUE(sound->MachineSource->isPlaying());
    EXPECT_EQ(shakeStarts, 1);

    Press(sprayBtn);
    EXPECT_FALSE(spray->isSpraying);
    EXPECT_FALSE(spray->isAutoSpraying);
    EXPECT_FALSE(jet->isEmitting());
    EXPECT_EQ(jet->particleCount(), 0) << "this entry clears its drops";
    EXPECT_FALSE(sound->MachineSource->isPlaying());
    EXPECT_TRUE(IdleLook());
    EXPECT_EQ(anim->animState, AnimState::Default);
    EXPECT_EQ(shakeStops, 1);

    Press(sprayBtn);
    EXPECT_TRUE(spray->isSpraying);
    EXPECT_TRUE(SprayLook());
    EXPECT_EQ(shakeStarts, 2) << "one start per Off -> On change";
}

TEST_F(WasherSprayTest, HoldModeSpraysExactlyWhileTheButtonIsHeld) {
    // Clearing CanAutoSpray selects hold mode, in which isSpraying follows the button from frame
    // to frame instead of flipping on a press.
    spray->CanAutoSpray = false;
    sprayBtn->SetBoundHeld(true);
    Step();
    EXPECT_TRUE(spray->isSpraying);
    Step(5);
    EXPECT_TRUE(spray->isSpraying);
    sprayBtn->SetBoundHeld(false);
    Step();
    EXPECT_FALSE(spray->isSpraying);

    spray->ForceToSpray();
    EXPECT_TRUE(spray->isSpraying) << "the forced start still starts water once";
    Step();
    EXPECT_FALSE(spray->isSpraying) << "the next frame follows the button";
}

TEST_F(WasherSprayTest, ForcedStopRunsEveryStepEvenWhenOffAndResumeStartsAgain) {
    spray->ForceToSpray();
    Step();
    spray->StopSprayingForced();
    EXPECT_FALSE(spray->isSpraying);
    EXPECT_FALSE(spray->isAutoSpraying) << "pause clears auto mode";
    EXPECT_TRUE(IdleLook());
    Step(3);
    EXPECT_FALSE(spray->isSpraying) << "nothing restarts it by itself";
    // The count so far is saved because earlier steps may have raised it. What matters is that one
    // more forced stop adds exactly one event.
    const int stops = shakeStops;
    spray->StopSprayingForced();
    EXPECT_EQ(shakeStops, stops + 1) << "the forced stop runs even with the water off";

    spray->ForceToSpray();  // resume
    Step();
    EXPECT_TRUE(spray->isSpraying);
}

TEST_F(WasherSprayTest, TooCloseHoldsTheGunBackAndSteppingBackResumesWithoutAPress) {
    spray->ForceToSpray();
    Step(2);
    PlaceWall(0.4f);  // inside the hide distance (0.5)
    // Two frames are needed: the ray may see the new distance in the first, and the spray control
    // acts on it in the second.
    Step(2);
    EXPECT_TRUE(ray->MachineShouldHide);
    EXPECT_EQ(anim->animState, AnimState::Hold);
    EXPECT_FALSE(spray->isSpraying);
    EXPECT_TRUE(spray->isAutoSpraying) << "auto mode is untouched, so water comes back by itself";

    Press(rotateBtn);
    EXPECT_FALSE(nozzle->isRotating) << "no nozzle turn while the gun is pulled back";
    EXPECT_FALSE(nozzle->isVertical);

    PlaceWall(3.0f);
    Step(2);
    EXPECT_FALSE(ray->MachineShouldHide);
    EXPECT_TRUE(spray->isSpraying);
    EXPECT_EQ(anim->animState, AnimState::Shake);
}

TEST_F(WasherSprayTest, RotatePressTurnsTheNozzleOnceStoppingWaterForTheTurn) {
    spray->ForceToSpray();
    Step(2);
    // The button is held by hand rather than through Press, so the state can be checked after the
    // first frame, before the release.
    rotateBtn->SetBoundHeld(true);
    Step();
    EXPECT_TRUE(nozzle->isRotating);
    EXPECT_TRUE(nozzle->isVertical);
    EXPECT_FALSE(spray->isSpraying) << "water stops for the turn";
    rotateBtn->SetBoundHeld(false);
    Step();
    Press(rotateBtn);  // a second press during the turn is ignored
    EXPECT_TRUE(nozzle->isVertical);
    EXPECT_FALSE(spray->isSpraying);

    // Twenty frames are about 0.33 s, so the 0.25 s turn is over and there are frames left for
    // auto mode to start the water again.
    Step(20);  // 0.25 s turn
    EXPECT_FALSE(nozzle->isRotating);
    EXPECT_TRUE(nozzle->isVertical);
    EXPECT_LT(AngleDeg(nozzle->m_Nozzle->localRotation(), nozzle->nozzleFinalRot), 0.01f);
    EXPECT_NEAR(nozzle->m_FxRoot->localEulerAngles().z, 90.0f, 0.01f) << "the spray snaps upright at the end";
    EXPECT_TRUE(spray->isSpraying) << "toggle mode resumes by itself after the turn";

    Press(rotateBtn);
    Step(20);
    EXPECT_FALSE(nozzle->isVertical) << "the next press turns it back";
    EXPECT_LT(AngleDeg(nozzle->m_Nozzle->localRotation(), nozzle->defaultRotation), 0.01f);
    EXPECT_LT(AngleDeg(nozzle->m_FxRoot->localRotation(), glm::quat(1, 0, 0, 0)), 0.01f);
}

TEST_F(WasherSprayTest, PuttingTheGunAwayMidTurnEndsTheTurnSoItSpraysWhenBack) {
    spray->ForceToSpray();
    Step();
    // Press uses two frames, about 0.03 s of the 0.25 s turn, so the gun is put away well before
    // the turn would end.
    Press(rotateBtn);
    ASSERT_TRUE(nozzle->isRotating);
    // No Step follows, so the checks below cover what deactivation does at once: the nozzle jumps
    // to the end of its turn, instead of staying half way with isRotating set and blocking the
    // water.
    gun->SetActive(false);
    EXPECT_FALSE(nozzle->isRotating);
    EXPECT_LT(AngleDeg(nozzle->m_Nozzle->localRotation(), nozzle->nozzleFinalRot), 0.01f);
    EXPECT_FALSE(spray->isAutoSpraying) << "disabling clears auto mode";
    EXPECT_TRUE(IdleLook());
    EXPECT_EQ(anim->animState, AnimState::Default);

    gun->SetActive(true);
    Press(sprayBtn);
    EXPECT_TRUE(spray->isSpraying);
}

// =============================================================================
// Aim ray: range by tilt, hits, misses and the shrink value
// =============================================================================

TEST_F(WasherSprayTest, WashingRangeFollowsTheCameraTilt) {
    ray->m_ShrinkDistance = {0, 3};
    struct Case {
        float pitch, range, xAngle;
    } cases[] = {{0, 4.45f, 1.0f}, {40, 4.225f, 0.5f}, {-40, 4.225f, 0.5f}, {80, 4.0f, 0.0f}, {89, 4.0f, -0.1125f}};
    for (const Case& c : cases) {
        cam->transform()->SetEulerAngles({c.pitch, 0, 0});
        EXPECT_NEAR(ray->DynamicWashLength(), c.range, 1e-4f) << c.pitch;
        EXPECT_NEAR(ray->xAngle, c.xAngle, 1e-4f) << c.pitch << " (stored unclamped)";
    }
}

TEST_F(WasherSprayTest, AimRayKeepsItsLastHitWhenItMissesAndNeedsAMaterialForRange) {
    // At 0.3 the wall is inside the 0.5 hide distance, so MachineShouldHide is true before the
    // miss. Otherwise the later check that it is kept would prove nothing.
    PlaceWall(0.3f);
    Step();
    EXPECT_TRUE(ray->isDetecting);
    EXPECT_TRUE(ray->MachineShouldHide);
    EXPECT_TRUE(ray->IsInWashingRange);
    EXPECT_EQ(WM_Raycast::ColliderMat, concrete);
    EXPECT_NEAR(ray->HitDistance, 0.3f, 1e-3f);

    // The wall is 20 wide, so at x = 100 it covers 90 to 110 and the ray straight ahead cannot
    // meet it.
    wall->transform()->SetPosition({100, 0, 1});  // nothing ahead: the sky
    Step();
    EXPECT_FALSE(ray->isDetecting);
    EXPECT_FALSE(ray->IsInWashingRange);
    EXPECT_TRUE(ray->MachineShouldHide) << "kept until something is hit again";
    EXPECT_NEAR(ray->HitDistance, 0.3f, 1e-3f);
    EXPECT_EQ(WM_Raycast::ColliderMat, concrete);

    wallCollider->sharedMaterial = nullptr;
    PlaceWall(2.0f);
    Step();
    EXPECT_TRUE(ray->isDetecting);
    EXPECT_FALSE(ray->IsInWashingRange) << "a surface without a material is never in range";
    EXPECT_EQ(WM_Raycast::ColliderMat, nullptr);

    wallCollider->sharedMaterial = concrete;
    PlaceWall(5.0f);
    Step();
    EXPECT_FALSE(ray->IsInWashingRange) << "beyond 4.45 looking level";
}

TEST_F(WasherSprayTest, ShrinkValueRisesFromTheStartDistanceToTheHideDistance) {
    struct Case {
        float distance, expected;
    } cases[] = {{3.0f, 0.0f}, {2.0f, 0.0f}, {1.25f, 0.5f}, {0.5f, 1.0f}, {0.2f, 1.0f}};
    for (const Case& c : cases) {
        PlaceWall(c.distance);
        Step();
        EXPECT_NEAR(ray->FXShrinkValue(), c.expected, 1e-3f) << c.distance;
    }
    // The last hit is still 0.2, which gave full shrink a moment ago, so the 0 comes from the
    // equal distances alone. By the formula they would mean a division by zero.
    ray->m_ShrinkDistance = {1.0f, 1.0f};
    EXPECT_EQ(ray->FXShrinkValue(), 0.0f) << "equal distances never shrink";

}

// A nozzle alone, so no spray control adds its own shrink steps.
TEST_F(WasherSprayTest, ShrinkFxAloneReachesTheDocumentedValueAndGrowsBack) {
    spray->SetEnabled(false);
    for (int i = 0; i < 60; ++i) {
        Step();
        nozzle->ShrinkFX(1.0f);
    }
    // Each call closes 1/12 of the remaining gap, which is 5 times a frame of 1/60 s. After 60
    // calls the value is 1 - (11/12)^60, about 0.9946, so it approaches the target without quite
    // reaching it.
    EXPECT_NEAR(nozzle->smoothShrink, 0.9946f, 1e-4f);
    EXPECT_NEAR(nozzle->m_FxRoot->localScale().x, 1.0f + (0.5f - 1.0f) * 0.9946f, 1e-4f);
    Step();
    nozzle->ShrinkFX(0.0f);
    // One step towards 0 leaves 11/12 of the value, about 0.912, so growing back uses the same
    // rate as shrinking.
    EXPECT_NEAR(nozzle->smoothShrink, 0.9946f * (11.0f / 12.0f), 1e-4f);
}

// =============================================================================
// Sounds
// =============================================================================

TEST_F(WasherSprayTest, SurfaceSoundGlidesToTheAimedMaterialWithoutRestarting) {
    PlaceWall(2.0f);
    Step();
    spray->ForceToSpray();
    Step();
    rw::AudioSource* surface = sound->DynamicSource;
    ASSERT_TRUE(surface);
    EXPECT_TRUE(surface->isPlaying());
    EXPECT_EQ(sound->m_ActivePhysicMaterial, concrete);
    Step(60);
    EXPECT_NEAR(surface->volume, 1.0f, 1e-3f);
    EXPECT_NEAR(surface->pitch, 1.2f, 1e-3f) << "pitch glides to the concrete entry";

    wallCollider->sharedMaterial = metal;
    Step(2);  // the ray sees metal, the spray control takes it up a frame later
    EXPECT_EQ(sound->ActiveIndex, 1);
    EXPECT_NEAR(surface->volume, 1.0f, 1e-3f) << "that frame's smoothing still aimed at concrete";
    const float before = surface->time();
    Step();
    // The gap from concrete's volume 1.0 to metal's 0.2 is 0.8, and one frame closes 1/12 of it,
    // leaving about 0.933. A sudden jump to 0.2 would fail here.
    EXPECT_NEAR(surface->volume, 1.0f - 0.8f / 12.0f, 1e-3f) << "the glide starts in the next frame";
    EXPECT_GT(surface->time(), before) << "the loop was not restarted";
    Step(120);
    EXPECT_NEAR(surface->volume, 0.2f, 1e-3f);
    EXPECT_NEAR(surface->pitch, 0.8f, 1e-3f);

    auto unknown = std::make_shared<rw::PhysicsMaterial>("Glass");
    wallCollider->sharedMaterial = unknown;
    Step(3);
    EXPECT_EQ(sound->ActiveIndex, 1) << "no entry: the previous one stays in use";
    EXPECT_TRUE(surface->isPlaying());

    PlaceWall(8.0f);  // out of range
    Step(2);
    EXPECT_FALSE(surface->isPlaying());
    EXPECT_TRUE(sound->MachineSource->isPlaying()) << "the machine runs while water flows";
    spray->StopSprayingForced();
    EXPECT_FALSE(sound->MachineSource->isPlaying());
}

// =============================================================================
// Poses
// =============================================================================

TEST_F(WasherSprayTest, PosesGlideFromWhereTheGunIsWithTheRightCurveAndDuration) {
    spray->SetEnabled(false);  // the states are set by hand here
    rw::Transform* body = anim->m_Body;
    anim->SetState(AnimState::Shake);
    Step(6);  // 0.1 s of a 0.2 s shake-in: half way, jitter up to half strength
    EXPECT_NEAR(anim->animTimer, 0.5f, 1e-4f);
    // The jitter's limit at full strength is shakeAmount / 500 = 0.02, so half way through it is
    // 0.01. The direction is random, so just the length is bounded, with a little room for
    // rounding.
    EXPECT_LE(glm::length(glm::vec2(anim->shakeRandomness)), 0.5f * 10.0f / 500.0f + 1e-6f);
    EXPECT_EQ(anim->shakeRandomness.z, 0.0f);
    const glm::vec3 midShake = body->localPosition();

    // SetState records the body's current position as the start of the glide at once, with no
    // frame between, so it can be compared exactly with midShake.
    anim->SetState(AnimState::Default);
    EXPECT_EQ(anim->lastPos, midShake) << "the glide starts where the gun is, jitter included";
    EXPECT_EQ(anim->lastState, AnimState::Shake);
    // The duration of a return to Default depends on the state being left. Six frames are 0.1 s,
    // half of the 0.2 s shake duration. With the 0.5 s hold duration the timer would read 0.2.
    Step(6);
    EXPECT_NEAR(anim->animTimer, 0.5f, 1e-4f) << "shakeDuration after a shake";
    Step(6);
    EXPECT_NEAR(glm::length(body->localPosition() - idle->localPosition()), 0.0f, 1e-5f);

    anim->SetState(AnimState::Hold);
    Step(30);  // holdDuration 0.5 s
    EXPECT_NEAR(glm::length(body->localPosition() - back->localPosition()), 0.0f, 1e-5f);
    EXPECT_LT(AngleDeg(body->localRotation(), back->localRotation()), 0.01f);
    anim->SetState(AnimState::Default);
    // Fifteen frames are 0.25 s, half of the 0.5 s hold duration, while the shorter shake duration
    // would already have finished.
    Step(15);
    EXPECT_NEAR(anim->animTimer, 0.5f, 1e-4f) << "holdDuration after a hold";

    anim->SetState(AnimState::Shake);
    gun->SetActive(false);
    EXPECT_EQ(anim->animState, AnimState::Default) << "disabling resets the pose state";
}

TEST_F(WasherSprayTest, HoldHelperStepsTowardsAndBackFromTheHeldPose) {
    spray->SetEnabled(false);
    // WM_Animation moves the same body, so it is switched off to leave WM_Hold as the one
    // component posing it.
    anim->SetEnabled(false);
    auto* hold = gun->AddComponent<WM_Hold>();
    hold->m_Body = anim->m_Body;
    hold->defaultPos = idle;
    hold->holdPos = back;
    hold->holdIn = hold->holdOut = rw::AnimationCurve::Linear(0, 0, 1, 1);
    hold->duration = 0.5f;
    for (int i = 0; i < 15; ++i) {
        Step();
        hold->HoldMachine();
    }
    // holdTimer is a fraction of the duration, not seconds: 15 frames are 0.25 s of 0.5 s, giving
    // 0.5. The held pose is 0.2 lower, so the body is then at y = -0.1.
    EXPECT_NEAR(hold->holdTimer, 0.5f, 1e-4f);
    EXPECT_NEAR(hold->m_Body->localPosition().y, -0.1f, 1e-4f);
    // Fifteen frames would be enough to return. The extra ones show that the timer stops at
    // exactly 0 and does not run below it.
    for (int i = 0; i < 30; ++i) {
        Step();
        hold->GrabMachine();
    }
    EXPECT_EQ(hold->holdTimer, 0.0f);
    EXPECT_NEAR(glm::length(hold->m_Body->localPosition()), 0.0f, 1e-5f);
}

// =============================================================================
// Attachment and user interface
// =============================================================================

TEST_F(WasherSprayTest, FxObjectFollowsTheEffectsOnlyWhenThereAreEffects) {
    GameObject* fxObject = GameObject::Create("SprayVisuals");
    attachment->FxObject = fxObject;
    attachment->SetActiveFx = true;
    attachment->UseWaterFX(false);
    EXPECT_FALSE(fxObject->activeSelf());
    attachment->UseWaterFX(true);
    EXPECT_TRUE(fxObject->activeSelf());

    // FxObject is active from the call before, so passing false with an empty list would show up
    // as a change if the object were touched.
    attachment->waterFx.clear();
    attachment->UseWaterFX(false);
    EXPECT_TRUE(fxObject->activeSelf()) << "an empty effect list never touches FxObject";
}

TEST_F(WasherSprayTest, InstanceFindsAManagerWhenNoneIsRegisteredAndSpritesMayBeMissing) {
    EXPECT_EQ(UIManager::Instance(), ui);
    rw::Object::Destroy(ui->gameObject());
    Step();
    EXPECT_EQ(UIManager::Instance(), nullptr);
    spray->ForceToSpray();  // no user interface: water still starts
    EXPECT_TRUE(spray->isSpraying);

    GameObject* late = GameObject::Create("LateCanvas");
    // The object is made inactive before the component is added, so the manager has not been woken
    // when Instance() is asked for the first time.
    late->SetActive(false);
    auto* second = late->AddComponent<UIManager>();
    EXPECT_EQ(UIManager::Instance(), nullptr) << "an inactive manager is not found";
    late->SetActive(true);
    EXPECT_EQ(UIManager::Instance(), second);
    second->ChangeSpraySprite(false);  // no sprites set: nothing happens
    second->SprayON = GameObject::Create("On");
    // With one of the two objects missing the call must change neither. SprayON was created active
    // and a change to the idle look would hide it, so finding it still active proves that the call
    // did nothing.
    second->ChangeSpraySprite(false);  // only one set: still nothing
    EXPECT_TRUE(second->SprayON->activeSelf());
}

} // namespace
