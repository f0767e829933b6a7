// TouchPad: an on-screen area for looking around. A finger dragged across it reports
// its swipe, the motion of the last frame as x and y; desktop bindings (mouse motion
// while captured, the right stick) add to the same swipe.
//
// Usage:
//   GameObject* field = GameObject::Create("TouchField", controls->transform());
//   field->AddComponent<rw::Image>()->color = {0, 0, 0, 0};   // clear, still takes presses
//   auto* pad = field->AddComponent<rw::fps::TouchPad>();
//   glm::vec2 look = pad->Swipe();                            // pixels, y up
//
// Contract (see TouchWidget.h for the frame rule and releases):
// - Swipe() is the sum of the controlling finger's drag deltas (screen pixels, y up)
//   dispatched in the previous frame, plus the bound motion added in that frame. It
//   is zero in every frame after one without motion.
// - One finger (or the mouse) controls it at a time: the first to press it.
// - AddBoundSwipe(delta) adds bound motion (pixels) for this frame; bindings call it
//   only in frames with motion. A release blocks bound motion until a frame passes
//   without any (the mouse or stick has stopped).
#pragma once

#include <glm/glm.hpp>

#include "kits/fps/TouchWidget.h"

namespace rw::fps {

class TouchPad final : public TouchWidget, public IDragHandler {
public:
    glm::vec2 Swipe() const { return m_swipe.Read(Frame()); }
    bool IsTouched() const { return m_pointer != kNoPointer; }

    void AddBoundSwipe(glm::vec2 delta);

    void Release() override;
    void OnDrag(const PointerEventData& e) override;

protected:
    void PointerDown(const PointerEventData& e) override;
    void PointerUp(const PointerEventData& e) override;

private:
    FrameSum m_swipe;
    int m_pointer = kNoPointer;
    int m_boundFrame = -2147483647;    // last frame with bound motion
    int m_releaseFrame = -2147483647;
};

} // namespace rw::fps
