// FixedJoystick: from a pointer on the base (or bound input) to a clamped direction.
#include "kits/fps/FixedJoystick.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace rw::fps {

namespace {

glm::vec2 ClampLength(glm::vec2 v) {
    const float len = glm::length(v);
    if (!(len <= 1.0f)) return len > 1.0f ? v / len : glm::vec2(0.0f);  // NaN reads zero
    return v;
}

} // namespace

RectTransform* FixedJoystick::Base() const {
    if (RectTransform* b = background.Get()) return b;
    return GetComponent<RectTransform>();
}

glm::vec2 FixedJoystick::FromScreen(glm::vec2 pixel) const {
    RectTransform* base = Base();
    if (!base) return glm::vec2(0.0f);
    const UIRect r = base->pixelRect();
    // On a 200 by 160 pixel base with handleRange 1 the radius is 80, so a pointer 40 pixels right
    // of the centre gives (0.5, 0).
    const float radius = 0.5f * std::min(r.width, r.height) * handleRange;
    if (!(radius > 0.0f)) return glm::vec2(0.0f);
    glm::vec2 v = ClampLength((pixel - r.center()) / radius);
    // The dead zone cuts without rescaling: at 0.2, a length of 0.19 gives zero and 0.21 stays
    // 0.21.
    if (glm::length(v) < deadZone) v = glm::vec2(0.0f);
    return v;
}

void FixedJoystick::Publish() {
    // Bound input that changes under a finger is still kept in m_bound, so when the finger lifts
    // the output falls back to it instead of zero.
    const glm::vec2 out = m_pointer != kNoPointer ? m_touch : m_bound;
    m_output.Set(out, Frame());
    if (RectTransform* knob = handle.Get()) {
        RectTransform* base = Base();
        const UIRect r = base ? base->rect() : UIRect{};
        knob->anchoredPosition = out * (0.5f * std::min(r.width, r.height) * handleRange);
    }
}

void FixedJoystick::PointerDown(const PointerEventData& e) {
    if (m_pointer != kNoPointer) return;  // another finger has it
    if (e.pointerId == -1 && FadedOut()) return;  // the mouse: an unseen stick is not there
    m_pointer = e.pointerId;
    m_touch = FromScreen(e.position);
    Publish();
}

void FixedJoystick::OnDrag(const PointerEventData& e) {
    if (e.pointerId != m_pointer) return;  // released, or not the controlling finger
    m_touch = FromScreen(e.position);
    Publish();
}

void FixedJoystick::PointerUp(const PointerEventData& e) {
    if (e.pointerId != m_pointer) return;
    m_pointer = kNoPointer;
    m_touch = glm::vec2(0.0f);
    Publish();
}

void FixedJoystick::SetBoundInput(glm::vec2 input) {
    input = ClampLength(input);
    // Blocked input is treated as zero, while a real zero passes false to AcceptBound and lifts
    // the block, so this must run before the early return for unchanged input.
    if (!AcceptBound(input != glm::vec2(0.0f))) input = glm::vec2(0.0f);
    if (input == m_bound) return;
    m_bound = input;
    Publish();
}

void FixedJoystick::Release() {
    // With no pointer id stored, drags from a finger still down fail the id check until it presses
    // again.
    m_pointer = kNoPointer;
    m_touch = m_bound = glm::vec2(0.0f);
    BlockBound();
    m_output.Reset();
    if (RectTransform* knob = handle.Get()) knob->anchoredPosition = glm::vec2(0.0f);
}

} // namespace rw::fps
