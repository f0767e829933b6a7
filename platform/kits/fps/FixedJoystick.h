// FixedJoystick: the on-screen stick for walking. Its base stays where the layout put
// it; a finger pressed on it and dragged gives a direction, and desktop bindings (keys,
// the left stick) can drive the same output.
//
// Usage:
//   GameObject* stick = GameObject::Create("JoyStick", controls->transform());
//   stick->AddComponent<rw::Image>();                 // the base: takes the press
//   auto* joy = stick->AddComponent<rw::fps::FixedJoystick>();
//   joy->handle = knobImage->rectTransform();         // optional, moved to show the input
//   glm::vec2 move = joy->Direction();                // x right, y forward, length <= 1
//
// Contract (see TouchWidget.h for the frame rule and releases):
// - The base is `background` (default: the joystick's own RectTransform). Its radius
//   is half the smaller side of its rectangle on screen, times handleRange. The output
//   is (pointer - base centre) / radius, shortened to length 1 when longer; below
//   deadZone (a length, 0..1) it is zero.
// - One finger (or the mouse) controls it at a time: the first to press it. Others are
//   ignored until it lifts. A press sets the output at once from the press point;
//   each drag updates it; the release zeroes it.
// - Bound input (SetBoundInput, called every frame by a binding) is used while no
//   finger holds the stick; it is shortened to length 1 too.
// - handle, when set, is placed at output * radius from the base centre (canvas units
//   of the base; make it a child of the base anchored at its centre).
#pragma once

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"
#include "kits/fps/TouchWidget.h"

namespace rw::fps {

class FixedJoystick final : public TouchWidget, public IDragHandler {
public:
    float handleRange = 1.0f;
    float deadZone = 0.0f;
    Ref<RectTransform> background;
    Ref<RectTransform> handle;

    glm::vec2 Direction() const { return m_output.Read(Frame()); }
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    // A finger (or the mouse) holds the stick.
    bool IsTouched() const { return m_pointer != kNoPointer; }

    void SetBoundInput(glm::vec2 input);

    void Release() override;
    void OnDrag(const PointerEventData& e) override;

protected:
    void PointerDown(const PointerEventData& e) override;
    void PointerUp(const PointerEventData& e) override;

private:
    glm::vec2 FromScreen(glm::vec2 pixel) const;
    void Publish();
    RectTransform* Base() const;

    FrameStaged<glm::vec2> m_output;
    int m_pointer = kNoPointer;
    glm::vec2 m_touch{0.0f};
    glm::vec2 m_bound{0.0f};
};

} // namespace rw::fps
