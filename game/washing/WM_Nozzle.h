// WM_Nozzle: turns a gun's nozzle by 90 degrees about its local z axis between the
// horizontal and the vertical fan on request, and scales the spray effect down
// smoothly as the gun comes close to the surface it points at.
//
// Usage:
//   nozzle->m_Nozzle = nozzleModel;  nozzle->m_FxRoot = sprayRoot;  nozzle->m_Duration = 0.3f;
//   nozzle->RotateNozzle();          // ignored while a turn runs
//   nozzle->ShrinkFX(0.5f);          // every frame: 0 = full size, 1 = ShrinkScale
//
// Contract:
// - RotateNozzle: unless a turn runs, sets isRotating, flips isVertical and starts the
//   turn: after the end of the current frame, the nozzle turns through m_rotBehave
//   over m_Duration seconds of game time, one step a frame; then the spray effect
//   snaps to m_ParticleFinalRot (vertical) or identity (horizontal) and isRotating
//   clears.
// - A turn cut short by disabling or deactivating the gun ends at once: the nozzle
//   and the spray effect take their final rotations and isRotating clears, so a gun
//   put away mid-turn sprays again when it comes back.
// - ShrinkFX: smoothShrink moves towards `value` by clamp(dt * m_ShrinkSpeed, 0, 1)
//   of the gap; the effect's local scale is initScale + (ShrinkScale - initScale) *
//   clamp(smoothShrink, 0, 1).
// - When enabled, the user interface's rotate button is shown exactly when CanRotate
//   (left alone without a user-interface manager).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/AnimationCurve.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Transform.h"

class WM_Nozzle : public rw::Behaviour {
public:
    bool CanRotate = true;
    bool CanShrink = true;
    rw::Ref<rw::Transform> m_FxRoot;
    rw::Ref<rw::Transform> m_Nozzle;
    float m_Duration = 0.3f;
    rw::AnimationCurve m_rotBehave = rw::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    glm::vec3 m_ParticleFinalRot{0.0f, 0.0f, 90.0f};
    glm::vec3 initScale{1.0f};
    glm::vec3 ShrinkScale{1.0f};
    float m_ShrinkSpeed = 5.0f;
    bool isRotating = false;
    glm::quat defaultRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat nozzleFinalRot = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    bool isVertical = false;
    float smoothShrink = 0.0f;

    void RotateNozzle();
    void ShrinkFX(float value);
    // Set-up utility: the spray effect's current scale becomes initScale.
    void GetShrinkScale();

    void OnEnable() override;
    void OnDisable() override;

private:
    rw::Routine TurnRoutine();
    void FinishTurn(bool cutShort);
    rw::RoutineHandle m_turn;
};
