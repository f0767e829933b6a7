// WM_Animation: moves the gun model between three poses: idle (Default), spraying
// with a growing random shake (Shake) and pulled back from a surface too close
// (Hold). The spray control sets the state every frame; each change restarts the
// transition from the pose the model has at that moment.
//
// Usage:
//   anim->m_Body = model;  anim->defaultPos = idle;  anim->shootPos = firing;  anim->holdPos = back;
//   anim->SetState(AnimState::Shake);
//
// Contract:
// - SetState(s) with s different from animState: animTimer = 0, lastPos/lastRot =
//   the body's local pose now, lastState = the old state.
// - Update: Default glides from the last pose to defaultPos over shakeDuration with
//   shakeOut (holdDuration with holdOut after Hold) and then rests; Shake glides to
//   shootPos over shakeDuration with shakeIn and jitters every frame by
//   ShakingBody() (a random offset in x and y up to animTimer * shakeAmount / 500);
//   Hold glides from defaultPos to holdPos over holdDuration with holdIn.
// - lastPos/lastRot start as the body's pose when the component wakes, so a new gun's
//   first glide starts where it was built. Disabling returns the state to Default.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/AnimationCurve.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "game/core/AnimState.h"

class WM_Animation : public rw::Behaviour {
public:
    rw::Ref<rw::Transform> m_Body;
    rw::Ref<rw::Transform> defaultPos;
    rw::Ref<rw::Transform> shootPos;
    rw::Ref<rw::Transform> holdPos;

    AnimState animState = AnimState::Default;

    rw::AnimationCurve shakeIn;
    rw::AnimationCurve shakeOut;
    float shakeAmount = 0.0f;
    float shakeDuration = 0.2f;
    rw::AnimationCurve holdIn;
    rw::AnimationCurve holdOut;
    float holdDuration = 0.2f;

    float animTimer = 0.01f;
    glm::vec3 shakeRandomness{0.0f};
    glm::vec3 lastPos{0.0f};
    glm::quat lastRot{0.0f, 0.0f, 0.0f, 0.0f};
    AnimState lastState = AnimState::Default;

    void SetState(AnimState state);
    glm::vec3 ShakingBody();

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    // Normalised linear interpolation of rotations along the shorter way, with `t`
    // not clamped (a curve may overshoot). A degenerate blend gives `b`.
    static glm::quat NlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
};
