// TweenAnimation: value at a time and writing it to the target (see TweenAnimation.h).
#include "kits/tween/TweenAnimation.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "kits/tween/Easing.h"

namespace rw::tween {

// Works out a property's value at a point on the time line and writes it to a component. Apply
// first has Resolve find the component, then asks ValueAt, which goes through Blend and LocalTime
// to get the eased share of the way between the end values. Resolve keeps what it found along with
// the target id and property, so later writes skip the search until one of these changes or the
// component is gone. Values travel as vec4 whatever the property, and Apply takes the parts it
// needs.
const char* TweenPropertyName(TweenProperty property) {
    switch (property) {
    case TweenProperty::LocalPosition: return "LocalPosition";
    case TweenProperty::Position: return "Position";
    case TweenProperty::LocalRotation: return "LocalRotation";
    case TweenProperty::Rotation: return "Rotation";
    case TweenProperty::LocalScale: return "LocalScale";
    case TweenProperty::AnchoredPosition: return "AnchoredPosition";
    case TweenProperty::Color: return "Color";
    case TweenProperty::Alpha: return "Alpha";
    case TweenProperty::Fill: return "Fill";
    }
    return "?";
}

TweenAnimation::TweenAnimation() : curve(Easing::Linear()) {}

TweenAnimation::TweenAnimation(Component* target_, TweenProperty property_, glm::vec4 from_, glm::vec4 to_)
    : target(target_), property(property_), from(from_), to(to_), curve(Easing::Linear()) {}

// The unused w is zero at both ends and is dropped again when Apply converts the value to vec3.
TweenAnimation TweenAnimation::LocalPosition(Component* t, glm::vec3 a, glm::vec3 b) {
    return {t, TweenProperty::LocalPosition, glm::vec4(a, 0.0f), glm::vec4(b, 0.0f)};
}
TweenAnimation TweenAnimation::Position(Component* t, glm::vec3 a, glm::vec3 b) {
    return {t, TweenProperty::Position, glm::vec4(a, 0.0f), glm::vec4(b, 0.0f)};
}
TweenAnimation TweenAnimation::LocalRotation(Component* t, glm::vec3 a, glm::vec3 b) {
    return {t, TweenProperty::LocalRotation, glm::vec4(a, 0.0f), glm::vec4(b, 0.0f)};
}
TweenAnimation TweenAnimation::Rotation(Component* t, glm::vec3 a, glm::vec3 b) {
    return {t, TweenProperty::Rotation, glm::vec4(a, 0.0f), glm::vec4(b, 0.0f)};
}
TweenAnimation TweenAnimation::LocalScale(Component* t, glm::vec3 a, glm::vec3 b) {
    return {t, TweenProperty::LocalScale, glm::vec4(a, 0.0f), glm::vec4(b, 0.0f)};
}
TweenAnimation TweenAnimation::AnchoredPosition(Component* t, glm::vec2 a, glm::vec2 b) {
    return {t, TweenProperty::AnchoredPosition, glm::vec4(a, 0.0f, 0.0f), glm::vec4(b, 0.0f, 0.0f)};
}
TweenAnimation TweenAnimation::Color(Component* t, glm::vec4 a, glm::vec4 b) {
    return {t, TweenProperty::Color, a, b};
}
TweenAnimation TweenAnimation::Alpha(Component* t, float a, float b) {
    return {t, TweenProperty::Alpha, glm::vec4(a, 0.0f, 0.0f, 0.0f), glm::vec4(b, 0.0f, 0.0f, 0.0f)};
}
TweenAnimation TweenAnimation::Fill(Component* t, float a, float b) {
    return {t, TweenProperty::Fill, glm::vec4(a, 0.0f, 0.0f, 0.0f), glm::vec4(b, 0.0f, 0.0f, 0.0f)};
}

// Rescales the player's time to this animation's span. With a span of 0.3 to 0.8, time 0.4 gives
// 0.2, while 0.1 clamps to 0 and 0.9 clamps to 1.
float TweenAnimation::LocalTime(float normalizedTime) const {
    const float span = maxNormalizedTime - minNormalizedTime;
    // Keeps the division below from seeing a zero or negative span; written as a negation, it
    // catches NaN too. With both ends at 0.5, time 0.49 gives 0 and 0.5 gives 1.
    if (!(span > 0.0f)) return normalizedTime >= minNormalizedTime ? 1.0f : 0.0f;
    return std::clamp((normalizedTime - minNormalizedTime) / span, 0.0f, 1.0f);
}

// Only the curve's input is clamped, not its output, so an overshooting curve can return a blend
// above 1.
float TweenAnimation::Blend(float normalizedTime) const {
    const float local = LocalTime(normalizedTime);
    return curve.length() == 0 ? local : curve.Evaluate(local);
}

// Blends each component separately: from 10 to 20, a blend of 0.25 gives 12.5 and one of 1.2 gives
// 22.
glm::vec4 TweenAnimation::ValueAt(float normalizedTime) const {
    return from + (to - from) * Blend(normalizedTime);
}

// =============================================================================
// Target resolution
// =============================================================================

namespace {
// Trying the cast first makes the targeted component win over another of the same type on its
// object. c must not be null.
template <class T> T* OnTargetOrObject(Component* c) {
    if (auto* exact = dynamic_cast<T*>(c)) return exact;
    return c->GetComponent<T>();
}
} // namespace

// Returns the kind of component to write to and puts the component itself in out, which stays null
// whenever the result is None.
TweenAnimation::Sink TweenAnimation::Resolve(Component*& out) {
    out = nullptr;
    Component* c = target.Get();
    if (!c) return Sink::None;
    // The cached component is used only if target and property both still match. If it has been
    // destroyed, the inner test fails and the search below runs again.
    if (m_resolvedFor == target.id() && m_resolvedProperty == property && m_sink != Sink::None) {
        if (Component* cached = m_resolved.Get()) {
            out = cached;
            return m_sink;
        }
    }

    Sink sink = Sink::None;
    Component* found = nullptr;
    switch (property) {
    case TweenProperty::LocalPosition:
    case TweenProperty::Position:
    case TweenProperty::LocalRotation:
    case TweenProperty::Rotation:
    case TweenProperty::LocalScale:
        found = c->transform();
        sink = Sink::Transform;
        break;
    case TweenProperty::AnchoredPosition:
        found = OnTargetOrObject<RectTransform>(c);
        sink = Sink::Rect;
        break;
    case TweenProperty::Color:
        found = OnTargetOrObject<Graphic>(c);
        sink = Sink::Graphic;
        break;
    // For example, an Image targeted on an object that also has a CanvasGroup fades alone, while
    // targeting that object's Transform fades the group.
    case TweenProperty::Alpha:
        // The target itself decides first; on its object a group fades everything below.
        if (auto* g = dynamic_cast<CanvasGroup*>(c)) {
            found = g;
            sink = Sink::Group;
        } else if (auto* gr = dynamic_cast<Graphic*>(c)) {
            found = gr;
            sink = Sink::Graphic;
        } else if (auto* og = c->GetComponent<CanvasGroup>()) {
            found = og;
            sink = Sink::Group;
        } else {
            found = c->GetComponent<Graphic>();
            sink = Sink::Graphic;
        }
        break;
    case TweenProperty::Fill:
        found = OnTargetOrObject<Image>(c);
        sink = Sink::Image;
        break;
    }

    if (!found) {
        // Keeps a call on every frame from logging every time. Only the last target warned about
        // is remembered, and the property plays no part, so changing just the property gives no
        // second warning.
        if (m_warnedFor != target.id()) {
            m_warnedFor = target.id();
            const char* needs = property == TweenProperty::AnchoredPosition ? "RectTransform"
                                : property == TweenProperty::Color     ? "Graphic (Image or Text)"
                                : property == TweenProperty::Alpha     ? "CanvasGroup or Graphic"
                                                                       : "Image";
            Log::Warning(std::string("TweenAnimation: the ") + TweenPropertyName(property) + " target '" +
                         c->name() + "' has no " + needs + " on its object; target an object that has one");
        }
        // A failure is not cached: the next Apply searches again and picks up a component added in
        // the meantime.
        m_sink = Sink::None;
        return Sink::None;
    }
    m_resolvedFor = target.id();
    m_resolvedProperty = property;
    m_resolved = found;
    m_sink = sink;
    out = found;
    return sink;
}

// =============================================================================
// Writing the pose
// =============================================================================

void TweenAnimation::Apply(float normalizedTime) {
    // Tested before Resolve, so a disabled animation neither searches nor warns.
    if (!enabled) return;
    Component* c = nullptr;
    const Sink sink = Resolve(c);
    if (sink == Sink::None) return;
    const glm::vec4 v = ValueAt(normalizedTime);
    // The static_casts rely on Resolve having picked the component type for this same property. A
    // new property needs a matching case in both switches.
    switch (property) {
    case TweenProperty::LocalPosition: static_cast<Transform*>(c)->SetLocalPosition(glm::vec3(v)); break;
    case TweenProperty::Position: static_cast<Transform*>(c)->SetPosition(glm::vec3(v)); break;
    case TweenProperty::LocalRotation: static_cast<Transform*>(c)->SetLocalEulerAngles(glm::vec3(v)); break;
    case TweenProperty::Rotation: static_cast<Transform*>(c)->SetEulerAngles(glm::vec3(v)); break;
    case TweenProperty::LocalScale: static_cast<Transform*>(c)->SetLocalScale(glm::vec3(v)); break;
    case TweenProperty::AnchoredPosition: static_cast<RectTransform*>(c)->anchoredPosition = glm::vec2(v); break;
    case TweenProperty::Color: static_cast<Graphic*>(c)->color = v; break;
    case TweenProperty::Alpha:
        // Alpha can resolve to two unrelated types, so the sink has to choose the cast. On a
        // Graphic only the alpha changes and the rgb part is kept.
        if (sink == Sink::Group)
            static_cast<CanvasGroup*>(c)->alpha = std::clamp(v.x, 0.0f, 1.0f);
        else
            static_cast<Graphic*>(c)->color.a = std::clamp(v.x, 0.0f, 1.0f);
        break;
    case TweenProperty::Fill: static_cast<Image*>(c)->fillAmount = std::clamp(v.x, 0.0f, 1.0f); break;
    }
}

} // namespace rw::tween
