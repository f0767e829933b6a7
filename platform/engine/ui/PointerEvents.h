// Pointer events: what the event system sends to user-interface objects, and the
// handler interfaces a component implements to receive them.
//
// Usage (a touch pad that turns the camera):
//   class LookPad : public rw::Behaviour, public rw::IPointerDownHandler,
//                   public rw::IDragHandler, public rw::IPointerUpHandler {
//   public:
//       void OnPointerDown(const rw::PointerEventData& e) override { m_finger = e.pointerId; }
//       void OnDrag(const rw::PointerEventData& e) override { m_look += e.delta; }
//       void OnPointerUp(const rw::PointerEventData& e) override { m_finger = kNone; }
//   };
//   // put it on an object with a raycast-target graphic (an Image, even a clear one)
//
// Contract (see EventSystem.h for when events are sent): a press goes to the nearest
// object, from the hit graphic's object up through its parents, with an enabled
// component implementing the interface; every enabled implementing component on
// that object receives it, in attachment order. Drag, up and click events go to the
// objects found at the press, even when the pointer has left them.
#pragma once

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace rw {

class GameObject;

struct PointerEventData {
    int pointerId = -1;               // -1: the mouse; otherwise a touch's fingerId
    glm::vec2 position{0.0f};         // pixels, origin bottom-left
    glm::vec2 delta{0.0f};            // since this pointer's previous event
    glm::vec2 pressPosition{0.0f};
    Ref<GameObject> pointerPress;     // what received the press (down or click handler)
    bool dragging = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};

} // namespace rw
