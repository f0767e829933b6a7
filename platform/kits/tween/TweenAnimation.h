// TweenAnimation: one animated property of a tween player — what it moves, from where
// to where, over which part of the player's normalized time line, with which easing.
//
// Usage:
//   using namespace rw::tween;
//   TweenAnimation slide = TweenAnimation::AnchoredPosition(panelRect, {-600, 0}, {0, 0});
//   slide.Span(0.0f, 0.6f).Ease(Easing::EaseOut());
//   TweenAnimation fade = TweenAnimation::Alpha(panelGroup, 0.0f, 1.0f).Span(0.3f, 1.0f);
//   fade.m_AudioClip = whoosh;                // played by the game's tween audio
//   player->animations.push_back(slide);
//
// Contract:
// - Values. from and to are vec4s read by property: positions, anchored positions
//   (x, y), Euler rotations (degrees) and scales use xyz; Color uses rgba; Alpha and
//   Fill use x. The value at blend b is from + (to - from) * b, so rotations are
//   interpolated in Euler degrees (0 -> 360 is a full turn) and an overshooting curve
//   carries the target past `to`. Alpha and Fill are clamped to 0..1 when written.
// - Span. On the player's normalized time T the animation runs from
//   minNormalizedTime to maxNormalizedTime: its local time is
//   clamp((T - min) / (max - min), 0, 1), so before its start it holds `from` and after
//   its end `to`. A span of zero length (max <= min) jumps to `to` once T >= min.
// - Easing. blend = curve.Evaluate(local time); an empty curve counts as linear.
// - Targets. `target` is a weak reference to a component; the property decides what
//   is written:
//     LocalPosition/Position, LocalRotation/Rotation, LocalScale: the target's object's
//       Transform (local values, or world values solved through the parents);
//     AnchoredPosition: the RectTransform of the target's object;
//     Color: a Graphic (the target, else the first on its object), its whole colour;
//     Alpha: a CanvasGroup's alpha, else a Graphic's colour alpha (the target first,
//       then its object: group before graphic);
//     Fill: an Image's fillAmount.
//   A target that is none (never set, or destroyed) is skipped quietly; a target whose
//   object lacks the needed component logs one warning per target and is skipped.
// - enabled false: the animation is never written; the player leaves its target alone.
// - m_AudioClip is carried for the game's tween audio: the player never plays it.
#pragma once

#include <memory>
#include <utility>

#include <glm/glm.hpp>

#include "engine/AnimationCurve.h"
#include "engine/AudioClip.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace rw::tween {

enum class TweenProperty {
    LocalPosition,
    Position,          // world
    LocalRotation,     // Euler degrees
    Rotation,          // world, Euler degrees
    LocalScale,
    AnchoredPosition,  // a RectTransform's, canvas units
    Color,
    Alpha,
    Fill,
};

const char* TweenPropertyName(TweenProperty property);

class TweenAnimation {
public:
    Ref<Component> target;
    TweenProperty property = TweenProperty::LocalPosition;
    glm::vec4 from{0.0f};
    glm::vec4 to{0.0f};
    float minNormalizedTime = 0.0f;  // where on the player's time line it starts
    float maxNormalizedTime = 1.0f;  // and ends
    AnimationCurve curve;            // linear by default
    bool enabled = true;
    std::shared_ptr<AudioClip> m_AudioClip;

    TweenAnimation();
    TweenAnimation(Component* target, TweenProperty property, glm::vec4 from, glm::vec4 to);

    static TweenAnimation LocalPosition(Component* target, glm::vec3 from, glm::vec3 to);
    static TweenAnimation Position(Component* target, glm::vec3 from, glm::vec3 to);
    static TweenAnimation LocalRotation(Component* target, glm::vec3 fromDegrees, glm::vec3 toDegrees);
    static TweenAnimation Rotation(Component* target, glm::vec3 fromDegrees, glm::vec3 toDegrees);
    static TweenAnimation LocalScale(Component* target, glm::vec3 from, glm::vec3 to);
    static TweenAnimation AnchoredPosition(Component* target, glm::vec2 from, glm::vec2 to);
    static TweenAnimation Color(Component* target, glm::vec4 from, glm::vec4 to);
    static TweenAnimation Alpha(Component* target, float from, float to);
    static TweenAnimation Fill(Component* target, float from, float to);

    // Chainable setters for builders.
    TweenAnimation& Span(float start, float end) {
        minNormalizedTime = start;
        maxNormalizedTime = end;
        return *this;
    }
    TweenAnimation& Ease(AnimationCurve easing) {
        curve = std::move(easing);
        return *this;
    }
    TweenAnimation& Clip(std::shared_ptr<AudioClip> clip) {
        m_AudioClip = std::move(clip);
        return *this;
    }

    // Local time (0..1) at the player's normalized time.
    float LocalTime(float normalizedTime) const;
    // from..to blend at the player's normalized time (the eased local time).
    float Blend(float normalizedTime) const;
    glm::vec4 ValueAt(float normalizedTime) const;

    // Writes the value at `normalizedTime` to the target (unless disabled). Allocates
    // nothing once the target has been resolved.
    void Apply(float normalizedTime);

private:
    enum class Sink : unsigned char { None, Transform, Rect, Graphic, Group, Image };
    Sink Resolve(Component*& out);

    // The component the property writes to, found once per (target, property).
    ObjectId m_resolvedFor{};
    TweenProperty m_resolvedProperty = TweenProperty::LocalPosition;
    Sink m_sink = Sink::None;
    Ref<Component> m_resolved;
    ObjectId m_warnedFor{};
};

} // namespace rw::tween
