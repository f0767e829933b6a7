// EventSystem: reads rw::Input once a frame and turns presses, drags and releases of
// the mouse and of every touch into pointer events for user-interface objects.
//
// Usage:
//   if (rw::Input::GetMouseButtonDown(rw::MouseButton::Left) && !rw::EventSystem::IsPointerOverUI())
//       Shoot();                                    // the press was not on a widget
//   for (int i = 0; i < rw::Input::touchCount(); ++i)
//       if (rw::EventSystem::IsPointerPressedOnUI(rw::Input::GetTouch(i).fingerId)) continue;
//   // receiving events: implement the interfaces of PointerEvents.h
//
// Contract:
// - It runs as an engine late system (after LateUpdate, before rendering), installed
//   in the current runtime by the first canvas enabled there; each frame it first
//   brings canvas producers in line, then dispatches, then updates Selectable tints.
// - Pointers: the mouse's left button is pointer -1 (ignored while the pointer is
//   captured); each touch is its fingerId. A press (button down / touch Began) is
//   raycast against the canvases that have an enabled GraphicRaycaster, the top-most
//   canvas first (highest sortOrder; ties: the one drawn later); the top-most
//   raycast-target graphic hit there takes the press and blocks everything beneath.
// - The press goes to the nearest handler above the hit graphic (PointerEvents.h),
//   unless a CanvasGroup above that handler is not interactable: then nobody gets it
//   (it is still blocked). Selectables check their own interactable flag too.
// - Moving while pressed sends OnBeginDrag once, then OnDrag on every frame the
//   pointer moved (no threshold), to the drag handler found at the press. Releasing
//   sends OnPointerUp to the up handler found at the press, OnPointerClick when the
//   release is over the same click handler that took the press, then OnEndDrag. A
//   cancelled touch, a lost release (InputFeed::Reset) or capturing the pointer sends
//   up and end-drag but no click. A touch that begins and ends in one frame clicks.
// - The mouse also sends enter and exit to the nearest enter handler under it.
// - IsPointerOverUI raycasts now, so it answers correctly from Update in the same
//   frame as the press.
#pragma once

#include <glm/glm.hpp>

#include "engine/ui/Canvas.h"

namespace rw {

class GameObject;

class EventSystem {
public:
    // Installs the UI late system in the current runtime (canvases call it).
    static void EnsureRunning();

    // A raycast-target graphic of a canvas with an enabled raycaster lies under the
    // pointer: -1 the mouse (false while captured), else a touch's fingerId.
    static bool IsPointerOverUI(int pointerId = -1);
    static bool IsPointerOverUI(glm::vec2 pixel);
    // A press that began on the UI is still held by this pointer.
    static bool IsPointerPressedOnUI(int pointerId);
    // The object of the top-most raycast-target graphic under `pixel`, or null.
    static GameObject* RaycastTop(glm::vec2 pixel, UIRaycastHit* hit = nullptr);

    // Off: no events are dispatched (presses in progress are cancelled).
    static bool enabled();
    static void SetEnabled(bool enabled);

    // One frame of dispatch (the late system calls it; tests may too).
    static void Process();
};

} // namespace rw
