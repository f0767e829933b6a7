// FirstPersonController: run wish, look, movement with gravity, and the step timer.
#include "kits/fps/FirstPersonController.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioSource.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace rw::fps {

namespace {

constexpr float kMovingSpeed = 0.1f;    // m/s: slower than this counts as standing
constexpr float kMaxFallSpeed = 60.0f;  // m/s: a body that fell off the world stays finite

float Signed(float degrees) {  // 0..360 -> -180..180
    // The pitch limits are signed, so the fold must come before the clamp: a camera tilted up 10
    // degrees and read as 350 becomes -10, where an unfolded 350 would be clamped to maxPitch.
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

} // namespace

// =============================================================================
// Set-up
// =============================================================================

void FirstPersonController::Awake() {
    CharacterController* body = GetComponent<CharacterController>();
    if (!body) {
        body = gameObject()->AddComponent<CharacterController>();
        body->SetHeight(1.8f);
        body->SetRadius(0.4f);
        body->SetCenter({0.0f, 0.9f, 0.0f});
    }
    m_body = body;

    if (!playerCamera) playerCamera = GetComponentInChildren<Camera>(true);
    if (!playerCamera) {
        GameObject* eye = GameObject::Create("PlayerCamera", transform());
        eye->transform()->SetLocalPosition({0.0f, eyeHeight, 0.0f});
        eye->SetTag("MainCamera");
        playerCamera = eye->AddComponent<Camera>();
    }
    if (GameObject* fx = confetti.Get()) fx->SetActive(false);
    TakeLookFromTransforms();
}

void FirstPersonController::OnEnable() { TakeLookFromTransforms(); }

// Rotations written to the transforms while the controller stays enabled are not picked up: the
// next ApplyLook overwrites them with m_yaw and m_pitch.
void FirstPersonController::TakeLookFromTransforms() {
    m_yaw = Signed(transform()->eulerAngles().y);
    if (playerCamera)
        m_pitch = std::clamp(Signed(playerCamera->transform()->localEulerAngles().x), minPitch, maxPitch);
}

void FirstPersonController::SetLookAngles(float yaw, float pitch) {
    m_yaw = yaw;
    m_pitch = std::clamp(pitch, minPitch, maxPitch);
    ApplyLook();
}

void FirstPersonController::ApplyLook() {
    transform()->SetEulerAngles({0.0f, m_yaw, 0.0f});
    if (Camera* cam = playerCamera.Get()) cam->transform()->SetLocalEulerAngles({m_pitch, 0.0f, 0.0f});
}

// =============================================================================
// Frame
// =============================================================================

void FirstPersonController::Update() {
    const TouchButton* run = runButton.Get();
    isWalking = !(run && run->Held());

    // Turning comes before moving, so Move already walks along this frame's yaw.
    Look();

    const float dt = Time::deltaTime();
    if (!(dt > 0.0f)) return;  // frozen time: no movement, no steps
    Move(dt);
    Steps(dt);
}

void FirstPersonController::Look() {
    const TouchPad* pad = lookInput.Get();
    const glm::vec2 swipe = pad ? pad->Swipe() : glm::vec2(0.0f);
    if (swipe == glm::vec2(0.0f)) return;
    // std::remainder keeps yaw within -180..180, so precision is not lost as turns add up: 179
    // plus a 10 pixel swipe at 0.2 gives 181, stored as -179.
    m_yaw = std::remainder(m_yaw + swipe.x * horizontalSensitivity, 360.0f);
    m_pitch = std::clamp(m_pitch - swipe.y * verticalSensitivity, minPitch, maxPitch);
    ApplyLook();
}

void FirstPersonController::Move(float dt) {
    CharacterController* body = m_body.Get();
    if (!body || !body->isActiveAndEnabled()) return;

    const FixedJoystick* stick = moveInput.Get();
    glm::vec2 input = stick ? stick->Direction() : glm::vec2(0.0f);
    if (glm::length(input) > 1.0f) input = glm::normalize(input);

    const float yawRad = glm::radians(m_yaw);
    // Built from yaw alone, so looking up or down does not change the walking speed. Yaw 0 faces
    // +z and yaw 90 faces +x, with right then at -z.
    const glm::vec3 forward{std::sin(yawRad), 0.0f, std::cos(yawRad)};
    const glm::vec3 right{forward.z, 0.0f, -forward.x};
    const float speed = IsRunning() ? runSpeed : walkSpeed;
    const glm::vec3 horizontal = (right * input.x + forward * input.y) * speed;

    // The grounded branch replaces the fall speed instead of adding to it, so stepping off a ledge
    // starts the fall at stickToGroundSpeed rather than at speed gathered while standing.
    if (body->isGrounded()) m_fallSpeed = -stickToGroundSpeed;
    else m_fallSpeed = std::max(m_fallSpeed + Physics::gravity.y * gravityMultiplier * dt, -kMaxFallSpeed);

    body->Move((horizontal + glm::vec3(0.0f, m_fallSpeed, 0.0f)) * dt);
}

void FirstPersonController::Steps(float dt) {
    const CharacterController* body = m_body.Get();
    const glm::vec3 v = body ? body->velocity() : glm::vec3(0.0f);
    // The vertical part is left out, so the constant press toward the ground does not count as
    // walking.
    const bool moving = std::hypot(v.x, v.z) > kMovingSpeed;
    if (!body || !body->isGrounded() || !moving) {
        m_stepTimer = 0.0f;
        return;
    }
    const float interval = IsRunning() ? runStepInterval : stepInterval;
    // An interval of zero or less turns steps off; fmod by zero below would leave the timer NaN.
    if (!(interval > 0.0f)) return;
    m_stepTimer += dt;
    if (m_stepTimer + 1e-5f < interval) return;  // the tolerance absorbs summed frame times
    // The overshoot carries over: at interval 0.5, a timer of 0.52 leaves 0.02, and 1.3 after a
    // long frame leaves 0.3 with one step dropped. The max covers a timer let through by the
    // tolerance just under the interval.
    m_stepTimer = std::fmod(std::max(m_stepTimer - interval, 0.0f), interval);
    PlayStep();
}

void FirstPersonController::PlayStep() {
    if (!useStaticFootsteps) {
        onFootstep.Invoke();
        return;
    }
    AudioSource* source = GetComponent<AudioSource>();
    auto& clips = staticFootstepSounds;
    if (!source || clips.empty()) return;
    // Pick among all but the last one played (kept at 0), so no step repeats its sound.
    const int n = static_cast<int>(clips.size());
    const int pick = n > 1 ? Random::Range(1, n) : 0;
    if (clips[static_cast<size_t>(pick)]) source->PlayOneShot(clips[static_cast<size_t>(pick)], staticFootstepVolume);
    // Puts the clip just picked at index 0, where the next pick skips it; this reorders the public
    // list. An empty slot is swapped too, giving one silent step.
    std::swap(clips[0], clips[static_cast<size_t>(pick)]);
}

} // namespace rw::fps
