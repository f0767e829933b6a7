// TouchPad: per-frame swipe from the controlling finger and from bindings.
#include "kits/fps/TouchPad.h"

#include <algorithm>
#include <cmath>

namespace rw::fps {

void TouchPad::PointerDown(const PointerEventData& e) {
    if (m_pointer != kNoPointer) return;
    m_pointer = e.pointerId;
}

void TouchPad::OnDrag(const PointerEventData& e) {
    if (e.pointerId != m_pointer) return;  // released, or not the controlling finger
    m_swipe.Add(e.delta, Frame());
}

void TouchPad::PointerUp(const PointerEventData& e) {
    if (e.pointerId == m_pointer) m_pointer = kNoPointer;
}

void TouchPad::AddBoundSwipe(glm::vec2 delta) {
    if (delta == glm::vec2(0.0f) || !std::isfinite(delta.x) || !std::isfinite(delta.y)) return;
    const int frame = Frame();
    // A still frame since the last motion, and not before the release, lets go.
    const int firstStill = std::max(m_boundFrame + 1, m_releaseFrame);
    if (firstStill <= frame - 1) AcceptBound(false);
    m_boundFrame = frame;
    if (AcceptBound(true)) m_swipe.Add(delta, frame);
}

void TouchPad::Release() {
    m_pointer = kNoPointer;
    m_swipe.Reset();
    m_releaseFrame = Frame();
    BlockBound();
}

} // namespace rw::fps
