// FirstPersonController: the player's body. It walks or runs with a character
// controller by the joystick's direction, turns by the touch pad's swipe (yaw on the
// body, a clamped pitch on its child camera), falls with gravity, and times
// footsteps while it walks on the ground. It also holds the player's confetti effect.
//
// Usage:
//   GameObject* player = GameObject::Create("Player");
//   auto* fp = player->AddComponent<rw::fps::FirstPersonController>();  // adds a capsule and a camera
//   fp->moveInput = ui->joyStick;                 // none: no movement
//   fp->lookInput = ui->touchField;               // none: no turning
//   fp->runButton = ui->runButton;                // optional: held = wants to run
//   fp->onFootstep.AddListener([steps] { steps->PlayFootSteps(); });
//   fp->confetti = confettiObject;                // hidden when the controller wakes
//   if (fp->IsRunning()) ...;  fp->SetWalking(true, false);   // exhausted: walk, no running
//
// Contract:
// - Awake: a CharacterController is added when the object has none (height 1.8,
//   radius 0.4, centre at half height). playerCamera, when none, becomes the first
//   Camera below the object, else a new child "PlayerCamera" at eyeHeight tagged
//   "MainCamera". confetti, when set, is deactivated. Yaw and pitch start from the
//   body's and the camera's current rotations, and are taken from them again on every
//   OnEnable (a spawn point turns the player by disabling the controller, setting
//   the rotations and enabling it again).
// - Update, in order:
//   1. Run wish: isWalking = not (runButton held); without a runButton isWalking is
//      true. IsRunning() is !isWalking && canRun; SetWalking sets both flags (until
//      the next frame's run wish rewrites isWalking).
//   2. Look: yaw += swipe.x * horizontalSensitivity, pitch = clamp(pitch - swipe.y *
//      verticalSensitivity, minPitch, maxPitch) (degrees; swiping up looks up). The
//      body turns about world up; the camera gets the local pitch.
//   3. Move: the joystick direction (length <= 1) on the body's flat right/forward,
//      times runSpeed when IsRunning() else walkSpeed (m/s); vertically, a grounded
//      body is pressed down at stickToGroundSpeed, an airborne one gains
//      Physics::gravity * gravityMultiplier per second. Nothing moves in a frame
//      without game time (time scale 0).
//   4. Steps: while grounded and moving (horizontal speed above 0.1 m/s) the step
//      timer runs with game time; each time it reaches the interval (runStepInterval
//      when running, else stepInterval) one step plays: onFootstep is invoked, or, with
//      useStaticFootsteps, one of staticFootstepSounds plays on the object's
//      AudioSource and onFootstep is not invoked. Airborne or still, the timer
//      restarts, so the first step of a walk comes one interval in. At most one step a
//      frame.
// - Look applies whether or not game time runs (the swipe is in pixels, not per second).
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/AudioClip.h"
#include "engine/Behaviour.h"
#include "engine/Callback.h"
#include "engine/Camera.h"
#include "engine/CharacterController.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "kits/fps/FixedJoystick.h"
#include "kits/fps/TouchButton.h"
#include "kits/fps/TouchPad.h"

namespace rw::fps {

class FirstPersonController final : public Behaviour {
public:
    // ---- movement ----
    bool isWalking = true;  // walking pace; rewritten each frame from the run wish
    bool canRun = true;     // running allowed at all
    float walkSpeed = 5.0f;
    float runSpeed = 10.0f;
    float gravityMultiplier = 1.0f;
    float stickToGroundSpeed = 2.0f;  // m/s down while grounded, to follow slopes and steps

    // ---- input (settable references; none is zero input) ----
    Ref<FixedJoystick> moveInput;
    Ref<TouchPad> lookInput;
    Ref<TouchButton> runButton;

    // ---- look ----
    float horizontalSensitivity = 0.2f;  // degrees of yaw per pixel of swipe
    float verticalSensitivity = 0.2f;    // degrees of pitch per pixel of swipe
    float minPitch = -80.0f;             // degrees; negative looks up
    float maxPitch = 80.0f;
    float eyeHeight = 1.6f;              // where a created camera sits
    Ref<Camera> playerCamera;

    // ---- the confetti effect the game shows at rewards ----
    Ref<GameObject> confetti;

    // ---- footsteps ----
    float stepInterval = 0.5f;     // seconds between steps walking
    float runStepInterval = 0.3f;  // seconds between steps running
    bool useStaticFootsteps = false;
    std::vector<std::shared_ptr<AudioClip>> staticFootstepSounds;
    float staticFootstepVolume = 1.0f;
    Callback<> onFootstep;

    bool IsRunning() const { return !isWalking && canRun; }
    void SetWalking(bool walking, bool mayRun) {
        isWalking = walking;
        canRun = mayRun;
    }

    float yaw() const { return m_yaw; }
    float pitch() const { return m_pitch; }
    // Turns the body and camera to these angles (degrees; pitch clamped).
    void SetLookAngles(float yaw, float pitch);

    CharacterController* characterController() const { return m_body.Get(); }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void TakeLookFromTransforms();
    void Look();
    void Move(float dt);
    void Steps(float dt);
    void PlayStep();
    void ApplyLook();

    Ref<CharacterController> m_body;
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    float m_fallSpeed = 0.0f;
    float m_stepTimer = 0.0f;
};

} // namespace rw::fps
