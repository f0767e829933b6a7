// TweenPlayer: advancing the time line, its ends and wrap modes, and writing the pose
// (see TweenPlayer.h).
#include "kits/tween/TweenPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Time.h"

namespace rw::tween {

// NaN is refused up front because std::clamp lets it through, and every later comparison against
// m_time would then fail.
void TweenPlayer::SetNormalizedTime(float t) {
    if (std::isnan(t)) {
        Log::Warning("TweenPlayer::SetNormalizedTime: the time is NaN; pass a value in 0..1");
        return;
    }
    m_time = std::clamp(t, 0.0f, 1.0f);
    // Leaving the reported end re-arms it: with end 1 reported, setting 0.5 resets the record so
    // that Once can fire again, while setting 1 again keeps it.
    if (m_reportedEnd >= 0 && m_time != static_cast<float>(m_reportedEnd)) m_reportedEnd = -1;
    ApplyPose();
}

void TweenPlayer::Reverse() {
    m_direction = m_direction == TweenDirection::Forward ? TweenDirection::Backward : TweenDirection::Forward;
}

TweenAnimation* TweenPlayer::GetAnimation(int index) {
    if (index < 0 || index >= animationCount()) {
        Log::Warning("TweenPlayer::GetAnimation: index " + std::to_string(index) + " is out of range on '" +
                     name() + "' (" + std::to_string(animationCount()) + " animations); check animationCount()");
        return nullptr;
    }
    return &animations[static_cast<std::size_t>(index)];
}

// The returned reference points into the vector, so the next addition may invalidate it.
TweenAnimation& TweenPlayer::AddAnimation(TweenAnimation animation) {
    animations.push_back(std::move(animation));
    return animations.back();
}

void TweenPlayer::ApplyPose() {
    for (TweenAnimation& a : animations) a.Apply(m_time);
}

void TweenPlayer::OnEnable() { m_poseDirty = true; }

void TweenPlayer::Update() { Advance(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

// =============================================================================
// The time line
// =============================================================================

void TweenPlayer::Advance(float seconds) {
    const float before = m_time;
    const bool forward = m_direction == TweenDirection::Forward;
    // Written as a negated comparison so that a NaN duration also counts as instant instead of
    // reaching the division below.
    const bool instant = !(duration > 0.0f);
    const float step = instant ? 0.0f : std::max(seconds, 0.0f) / duration;
    bool ended = false;
    TweenDirection endedDirection = m_direction;

    if (instant || wrapMode == TweenWrapMode::Once) {
        // For example, a duration of 0.4 and a frame of 0.1 seconds move the time by 0.25. The
        // clamp lands on exactly 0 or 1, which the equality tests below depend on.
        m_time = instant ? (forward ? 1.0f : 0.0f) : std::clamp(m_time + (forward ? step : -step), 0.0f, 1.0f);
        if (m_reportedEnd >= 0 && m_time != static_cast<float>(m_reportedEnd)) m_reportedEnd = -1;
        const int end = forward ? 1 : 0;
        if (m_time == static_cast<float>(end) && m_reportedEnd != end) {
            m_reportedEnd = end;
            ended = true;
        }
    } else if (wrapMode == TweenWrapMode::Loop) {
        float t = m_time + (forward ? step : -step);
        if (forward && t >= 1.0f) {
            // The overshoot carries into the next round: 1.25 becomes 0.25.
            t -= std::floor(t);
            ended = true;
        } else if (!forward && t <= 0.0f) {
            // Running backward, -0.25 minus its floor of -1 gives 0.75. A whole number gives 0,
            // which is the end just reached, so it becomes 1, the start of this direction.
            t -= std::floor(t);
            if (t == 0.0f) t = 1.0f;
            ended = true;
        }
        m_time = std::clamp(t, 0.0f, 1.0f);
    } else {  // PingPong
        float t = m_time + (forward ? step : -step);
        // A tiny duration can bounce more than once a frame; a few turns are plenty.
        for (int turns = 0; turns < 8; ++turns) {
            if (m_direction == TweenDirection::Forward && t >= 1.0f) {
                // The overshoot is reflected: 1.25 becomes 0.75, now moving backward. Whatever is
                // still outside the range after the last turn is clamped below.
                t = 2.0f - t;
                endedDirection = TweenDirection::Forward;
                m_direction = TweenDirection::Backward;
            } else if (m_direction == TweenDirection::Backward && t <= 0.0f) {
                t = -t;
                endedDirection = TweenDirection::Backward;
                m_direction = TweenDirection::Forward;
            } else {
                break;
            }
            ended = true;
        }
        m_time = std::clamp(t, 0.0f, 1.0f);
    }

    // The pose first, so listeners see the targets at the end they were told about.
    if (m_time != before || m_poseDirty) {
        // Cleared before writing, so the forced pose after enabling happens once and a resting
        // player then leaves its targets alone.
        m_poseDirty = false;
        ApplyPose();
    }
    if (!ended) return;
    // Disabled before the listeners run, so one that plays the player again keeps it on.
    if (disableWhenFinished && (instant || wrapMode == TweenWrapMode::Once)) SetEnabled(false);
    onFinished.Invoke(endedDirection);
}

} // namespace rw::tween
