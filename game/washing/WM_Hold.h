// WM_Hold: an optional helper that steps a gun model between its idle pose and a
// held pose. Whoever drives it calls HoldMachine() (towards the held pose) or
// GrabMachine() (back) once per frame; each call advances holdTimer by one frame's
// share of `duration` and poses the body through the matching curve.
#pragma once

#include "engine/AnimationCurve.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Transform.h"

class WM_Hold : public rw::Behaviour {
public:
    rw::Ref<rw::Transform> m_Body;
    rw::Ref<rw::Transform> defaultPos;
    rw::Ref<rw::Transform> holdPos;
    rw::AnimationCurve holdIn;
    rw::AnimationCurve holdOut;
    float duration = 0.25f;
    float holdTimer = 0.0f;

    void HoldMachine();
    void GrabMachine();

private:
    void Pose(const rw::AnimationCurve& curve);
};
