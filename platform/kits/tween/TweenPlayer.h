// TweenPlayer: plays a list of tween animations along one normalized time line
// (0..1) over `duration` seconds, forward or backward, while it is enabled. Menus
// open and close panels with it, cards pop, locks shake.
//
// Usage:
//   using namespace rw::tween;
//   auto* tween = panel->AddComponent<TweenPlayer>();
//   tween->duration = 0.4f;
//   tween->useUnscaledTime = true;                      // animates while the game is paused
//   tween->animations.push_back(TweenAnimation::LocalScale(panel->transform(), {0, 0, 0}, {1, 1, 1}));
//   tween->animations.push_back(TweenAnimation::Alpha(group, 0, 1).Span(0.5f, 1.0f));
//   tween->onFinished.AddListener([](TweenDirection ended) { ... });
//   ...
//   tween->SetNormalizedTime(tween->normalizedTime() * 0.5f);   // close from half way
//   tween->Reverse();
//
// Contract:
// - Plays while enabled: every Update the normalized time moves by
//   deltaTime / duration in the play direction (unscaledDeltaTime when useUnscaledTime
//   is set) and every enabled animation is written at the new time. A disabled player, or one on an inactive object, keeps
//   its time and leaves its targets alone.
// - Ends (wrapMode Once, the default): the time is clamped to exactly 0 or 1 and stays
//   there, the player stays enabled (reverse it to play back) unless
//   disableWhenFinished is set. Loop wraps round to the start of its direction; PingPong
//   turns round at each end (the direction flips).
// - onFinished(direction that ended) fires once per arrival at an end while playing:
//   Once fires when the time reaches the end of the play direction (also when it was
//   set there and the player then plays on towards it), and not again until the time has
//   left that end; Loop and PingPong fire at each wrap or turn (at most once a frame).
//   A duration <= 0 means instant: the time goes straight to the end of its direction
//   (Loop and PingPong then act as Once).
// - SetNormalizedTime clamps to 0..1 and writes the pose at once, whether the player
//   is enabled or not; it does not change the direction. Reverse flips the direction;
//   PlayForward / PlayBackward set it. None of them rewind or enable the player.
// - Enabling the player writes the pose of its current time in its next Update, even
//   when the time does not move; otherwise the pose is written only when the time
//   changes, so a player resting at an end does not fight other code over its targets.
// - animations may be edited between frames (not from inside onFinished).
//   Update allocates nothing.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Callback.h"
#include "kits/tween/TweenAnimation.h"

namespace rw::tween {

enum class TweenDirection { Forward, Backward };
enum class TweenWrapMode { Once, Loop, PingPong };

class TweenPlayer : public Behaviour {
public:
    std::vector<TweenAnimation> animations;
    float duration = 1.0f;  // seconds for the whole time line 0..1
    bool useUnscaledTime = false;
    TweenWrapMode wrapMode = TweenWrapMode::Once;
    bool disableWhenFinished = false;  // Once only: disable the player when it arrives at an end
    Callback<TweenDirection> onFinished;

    float normalizedTime() const { return m_time; }
    void SetNormalizedTime(float t);

    TweenDirection direction() const { return m_direction; }
    bool isPlayingForward() const { return m_direction == TweenDirection::Forward; }
    void SetDirection(TweenDirection direction) { m_direction = direction; }
    void Reverse();
    void PlayForward() { m_direction = TweenDirection::Forward; }
    void PlayBackward() { m_direction = TweenDirection::Backward; }

    int animationCount() const { return static_cast<int>(animations.size()); }
    // Null (and a warning) for an index out of range.
    TweenAnimation* GetAnimation(int index);
    TweenAnimation& AddAnimation(TweenAnimation animation);

    // Writes every enabled animation at the current time now.
    void ApplyPose();

    void OnEnable() override;
    void Update() override;

private:
    void Advance(float seconds);

    float m_time = 0.0f;
    TweenDirection m_direction = TweenDirection::Forward;
    bool m_poseDirty = false;
    // Once mode: the end whose arrival has been reported (-1 none, 0 start, 1 end).
    int m_reportedEnd = -1;
};

} // namespace rw::tween
