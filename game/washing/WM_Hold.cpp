// WM_Hold: one step of the hold pose per call.
#include "game/washing/WM_Hold.h"

#include <algorithm>

#include "engine/Time.h"
#include "game/washing/WM_Animation.h"

// Both step methods move one shared progress value, holdTimer (0 idle, 1 held), so reversing
// halfway continues from the current point. With duration 0.25 a 0.05 s frame adds 0.2; duration
// must not be zero. Pose then blends position and rotation by the chosen curve's value.
void WM_Hold::HoldMachine() {
    if (holdTimer >= 1.0f) return;
    holdTimer = std::clamp(holdTimer + rw::Time::deltaTime() / duration, 0.0f, 1.0f);
    Pose(holdIn);
}

void WM_Hold::GrabMachine() {
    if (holdTimer <= 0.0f) return;
    holdTimer = std::clamp(holdTimer - rw::Time::deltaTime() / duration, 0.0f, 1.0f);
    Pose(holdOut);
}

void WM_Hold::Pose(const rw::AnimationCurve& curve) {
    rw::Transform* body = m_Body.Get();
    if (!body || !defaultPos || !holdPos) return;
    const float k = curve.Evaluate(holdTimer);
    const glm::vec3 from = defaultPos->localPosition();
    // k is not clamped here, so a curve that rises above 1 carries the body past holdPos.
    body->SetLocalPosition(from + (holdPos->localPosition() - from) * k);
    body->SetLocalRotation(WM_Animation::NlerpUnclamped(defaultPos->localRotation(), holdPos->localRotation(), k));
}
