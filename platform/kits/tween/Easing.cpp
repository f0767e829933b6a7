// Easing presets (see Easing.h). The quadratic ones are single Hermite segments: a
// zero slope on the slow side and a slope of 2 on the other give exactly t^2 and
// 1 - (1 - t)^2.
#include "kits/tween/Easing.h"

namespace rw::tween::Easing {

AnimationCurve Linear() { return AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f); }

AnimationCurve EaseInOut() { return AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f); }

AnimationCurve EaseIn() { return AnimationCurve{{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 2.0f, 0.0f}}; }

AnimationCurve EaseOut() { return AnimationCurve{{0.0f, 0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 0.0f, 0.0f}}; }

} // namespace rw::tween::Easing
