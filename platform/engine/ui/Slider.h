// Slider: a value between a minimum and a maximum, shown by a fill and a handle and
// set by pressing or dragging along it.
//
// Usage:
//   auto* slider = go->AddComponent<rw::Slider>();
//   slider->fillRect = fillObject->GetComponent<rw::RectTransform>();
//   slider->handleRect = handleObject->GetComponent<rw::RectTransform>();
//   slider->SetMinValue(0); slider->SetMaxValue(10); slider->SetWholeNumbers(true);
//   slider->onValueChanged.AddListener([](float v) { SetVolume(v); });
//   slider->SetValue(3);
//
// Contract:
// - value is kept within [min, max] (either order) and rounded when wholeNumbers;
//   SetValue invokes onValueChanged once when the stored value changes;
//   SetValueWithoutNotify never does. Changing min, max or wholeNumbers re-clamps.
// - Visuals: along the direction's axis the fill's anchors span 0..normalizedValue
//   (reversed for RightToLeft / TopToBottom) and the handle's anchors sit at it.
// - Dragging (while IsInteractable): the value follows the pointer across the slide
//   area: the handle's parent rect, else the fill's parent rect, else the slider's own.
//   Pressing on the handle keeps the grab offset, so the handle does not jump.
#pragma once

#include "engine/Callback.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace rw {

class Slider : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Callback<float> onValueChanged;

    Direction direction() const { return m_direction; }
    void SetDirection(Direction d);
    float minValue() const { return m_min; }
    void SetMinValue(float v);
    float maxValue() const { return m_max; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return m_wholeNumbers; }
    void SetWholeNumbers(bool whole);
    float value() const { return m_value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void UpdateVisuals();

    void OnEnable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

private:
    float Constrain(float v) const;
    void Set(float v, bool notify);
    void FollowPointer(glm::vec2 pixel);
    int Axis() const { return m_direction == Direction::LeftToRight || m_direction == Direction::RightToLeft ? 0 : 1; }
    bool Reversed() const { return m_direction == Direction::RightToLeft || m_direction == Direction::TopToBottom; }

    Direction m_direction = Direction::LeftToRight;
    float m_min = 0.0f, m_max = 1.0f;
    bool m_wholeNumbers = false;
    float m_value = 0.0f;
    glm::vec2 m_grabOffset{0.0f};
};

} // namespace rw
