// WM_Animation: pose transitions and the spray shake.
#include "game/washing/WM_Animation.h"

#include <algorithm>

#include "engine/Random.h"
#include "engine/Time.h"

// Moves the gun model between poses on one timer that runs from 0 to 1. SetState stores the body's
// current pose and restarts the timer; Update advances it, passes it through the state's curve and
// blends position and rotation by the result. NlerpUnclamped does the rotation part and accepts
// curve values outside 0..1.
glm::quat WM_Animation::NlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
    glm::quat to = b;
    // A quaternion and its negative are the same rotation; flipping the sign when the dot product
    // is negative takes the shorter arc.
    if (glm::dot(a, b) < 0.0f) to = -b;
    const glm::quat q = a * (1.0f - t) + to * t;
    const float len = glm::length(q);
    // Written as a negation so that a NaN length also ends here instead of reaching the division.
    if (!(len > 1e-6f)) return b;
    return q / len;
}

void WM_Animation::Awake() {
    if (rw::Transform* body = m_Body.Get()) {
        lastPos = body->localPosition();
        lastRot = body->localRotation();
    }
}

void WM_Animation::SetState(AnimState state) {
    // Callers may repeat the same state every frame; without this return the timer would restart
    // each time and the glide would never advance.
    if (state == animState) return;
    animTimer = 0.0f;
    if (rw::Transform* body = m_Body.Get()) {
        lastPos = body->localPosition();
        lastRot = body->localRotation();
    }
    lastState = animState;
    animState = state;
}

glm::vec3 WM_Animation::ShakingBody() {
    const glm::vec3 r = rw::Random::insideUnitSphere();
    // The shake grows with the timer: a shakeAmount of 50 allows up to 0.05 at half time and 0.1
    // at the end.
    shakeRandomness = glm::vec3(r.x, r.y, 0.0f) * animTimer * shakeAmount / 500.0f;
    return shakeRandomness;
}

void WM_Animation::Update() {
    rw::Transform* body = m_Body.Get();
    if (!body) return;
    const float dt = rw::Time::deltaTime();
    auto advance = [&](float duration) {
        // With a duration of 0.2 and a 0.05 s frame the timer gains 0.25, so the glide takes four
        // frames.
        animTimer = std::clamp(animTimer + dt / duration, 0.0f, 1.0f);
    };

    switch (animState) {
    case AnimState::Default: {
        if (animTimer >= 1.0f || !defaultPos) return;
        const bool fromHold = lastState == AnimState::Hold;
        advance(fromHold ? holdDuration : shakeDuration);
        const float k = (fromHold ? holdOut : shakeOut).Evaluate(animTimer);
        body->SetLocalPosition(lastPos + (defaultPos->localPosition() - lastPos) * k);
        body->SetLocalRotation(NlerpUnclamped(lastRot, defaultPos->localRotation(), k));
        break;
    }
    case AnimState::Shake: {
        if (!shootPos) return;
        // Unlike the other states, this one does not stop at 1, so the jitter goes on. Each frame
        // starts again from lastPos, so offsets never add up.
        advance(shakeDuration);
        const float k = shakeIn.Evaluate(animTimer);
        const glm::vec3 offset = ShakingBody();
        body->SetLocalPosition(lastPos + (shootPos->localPosition() - lastPos) * k + offset);
        body->SetLocalRotation(NlerpUnclamped(lastRot, shootPos->localRotation(), k));
        break;
    }
    case AnimState::Hold: {
        if (animTimer >= 1.0f || !defaultPos || !holdPos) return;
        advance(holdDuration);
        const float k = holdIn.Evaluate(animTimer);
        const glm::vec3 from = defaultPos->localPosition();
        body->SetLocalPosition(from + (holdPos->localPosition() - from) * k);
        body->SetLocalRotation(NlerpUnclamped(defaultPos->localRotation(), holdPos->localRotation(), k));
        break;
    }
    }
}

void WM_Animation::OnDisable() { SetState(AnimState::Default); }
