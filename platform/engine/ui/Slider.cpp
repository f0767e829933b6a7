// Slider: value rules, visuals and pointer dragging.
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Mathf.h"

namespace rw {

// Value changes from setters, range changes and the pointer all pass through Set, which constrains
// the number, stores it, moves the fill and handle anchors and then notifies listeners. Pointer
// presses and drags become a 0..1 fraction of the slide area, which SetNormalizedValue maps back
// to the value range. The visuals are derived from the stored value, never the reverse.
float Slider::Constrain(float v) const {
    if (!std::isfinite(v)) v = m_min;
    v = std::clamp(v, std::min(m_min, m_max), std::max(m_min, m_max));
    return m_wholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    v = Constrain(v);
    // The visuals are refreshed even for an equal value because the range may have moved: value 5
    // in 0..10 sits at 0.5, and at 0.25 once the maximum is 20.
    if (v == m_value) {
        UpdateVisuals();
        return;
    }
    m_value = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(m_value);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }
void Slider::SetDirection(Direction d) {
    m_direction = d;
    UpdateVisuals();
}
void Slider::SetMinValue(float v) {
    m_min = v;
    Set(m_value, true);
}
void Slider::SetMaxValue(float v) {
    m_max = v;
    Set(m_value, true);
}
void Slider::SetWholeNumbers(bool whole) {
    m_wholeNumbers = whole;
    Set(m_value, true);
}

float Slider::normalizedValue() const { return Mathf::InverseLerp(m_min, m_max, m_value); }
void Slider::SetNormalizedValue(float t) { SetValue(Mathf::Lerp(m_min, m_max, t)); }

void Slider::UpdateVisuals() {
    const int a = Axis();
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        glm::vec2 mn = fill->anchorMin, mx = fill->anchorMax;
        // With t = 0.3 a reversed fill spans 0.7..1 and the handle sits at 0.7; anchors on the
        // other axis are kept.
        if (Reversed()) {
            mn[a] = 1.0f - t;
            mx[a] = 1.0f;
        } else {
            mn[a] = 0.0f;
            mx[a] = t;
        }
        fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = handleRect.Get()) {
        glm::vec2 mn = handle->anchorMin, mx = handle->anchorMax;
        mn[a] = mx[a] = Reversed() ? 1.0f - t : t;
        handle->SetAnchors(mn, mx);
    }
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    m_grabOffset = glm::vec2(0.0f);
    if (RectTransform* handle = handleRect.Get()) {
        UIRect r = handle->pixelRect();
        // FollowPointer subtracts this offset, so pressing 4 pixels right of the handle's centre
        // still aims at the centre.
        if (r.Contains(e.position)) m_grabOffset = e.position - r.center();
    }
    FollowPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) FollowPointer(e.position);
}

void Slider::FollowPointer(glm::vec2 pixel) {
    const RectTransform* area = nullptr;
    auto parentRect = [](const RectTransform* rt) -> const RectTransform* {
        Transform* p = rt ? rt->transform()->parent() : nullptr;
        return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
    };
    if (handleRect) area = parentRect(handleRect.Get());
    if (!area && fillRect) area = parentRect(fillRect.Get());
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    const UIRect r = area->pixelRect();
    const int a = Axis();
    // An area with no extent along the axis would mean dividing by zero below.
    if (r.size()[a] <= 0.0f) return;
    // For an area starting at pixel 100 and 200 wide, a pointer at 150 with no grab offset gives
    // 0.25, or 0.75 when reversed.
    float t = Mathf::Clamp01((pixel[a] - m_grabOffset[a] - r.min()[a]) / r.size()[a]);
    SetNormalizedValue(Reversed() ? 1.0f - t : t);
}

} // namespace rw
