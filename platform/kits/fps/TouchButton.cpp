// TouchButton: holders, the staged held state and the went-down / went-up edges.
#include "kits/fps/TouchButton.h"

#include <algorithm>

namespace rw::fps {

void TouchButton::Awake() { m_pointers.reserve(4); }

void TouchButton::Changed() {
    const bool level = !m_pointers.empty() || m_bound;
    if (level == m_level) return;
    m_level = level;
    const int frame = Frame();
    if (level) m_downFrame = frame;
    else m_upFrame = frame;
    m_held.Set(level, frame);
}

void TouchButton::PointerDown(const PointerEventData& e) {
    if (e.pointerId == -1 && FadedOut()) return;  // the mouse: an unseen button is not there
    if (std::find(m_pointers.begin(), m_pointers.end(), e.pointerId) == m_pointers.end())
        m_pointers.push_back(e.pointerId);
    Changed();
}

void TouchButton::PointerUp(const PointerEventData& e) {
    // A finger let go by Release() is no longer listed: its late up changes nothing.
    std::erase(m_pointers, e.pointerId);
    Changed();
}

void TouchButton::SetBoundHeld(bool held) {
    if (!AcceptBound(held)) held = false;
    if (held == m_bound) return;
    m_bound = held;
    Changed();
}

void TouchButton::Release() {
    m_pointers.clear();
    m_bound = false;
    m_level = false;
    BlockBound();
    m_held.Reset(false);
    m_downFrame = m_upFrame = kNever;
}

} // namespace rw::fps
