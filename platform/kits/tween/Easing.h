// Easing presets for tween animations: ready-made rw::AnimationCurves over 0..1 that
// map an animation's local time to its blend between the from and to values.
//
// Usage:
//   anim.curve = rw::tween::Easing::EaseInOut();
//   anim.curve = rw::tween::Easing::EaseOut();      // fast start, gentle stop
//
// Contract: every preset passes through (0, 0) and (1, 1) and is a plain curve value:
// scenes may build their own (an overshoot is fine, values above 1 carry the target
// past its to value).
#pragma once

#include "engine/AnimationCurve.h"

namespace rw::tween::Easing {

AnimationCurve Linear();     // t
AnimationCurve EaseInOut();  // smoothstep: flat at both ends
AnimationCurve EaseIn();     // t^2: slow start
AnimationCurve EaseOut();    // 1 - (1 - t)^2: slow finish

} // namespace rw::tween::Easing
