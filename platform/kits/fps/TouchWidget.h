// TouchWidget: what the on-screen controls (FixedJoystick, TouchPad, TouchButton)
// share: touch presses through the event system, input from desktop bindings on the
// same widget, and a release that ends everything at once.
//
// Usage:
//   pad->OnPointerUp(nullptr);             // a release with no event data: look input ends now
//   joystick->Release();                   // the same, by name
//   if (button->IsReachable()) ...         // could a touch press it right now?
//
// Contract:
// - Frame rule: an input that arrives in frame N, by touch (dispatched after that
//   frame's updates) or by a binding (whenever in the frame it runs), is what readers
//   see in frame N+1. Level outputs (joystick direction, held) then stay until they
//   change; edge and per-frame outputs (went-down, swipe) show in frame N+1 only. So
//   no reader depends on the order components run in.
// - Release() (and OnPointerUp(nullptr)) ends touch and bound input at once: outputs
//   read zero / not held from that moment, also in the frame it is called. The
//   finger that was holding the widget is then ignored until it lifts, and a bound
//   input counts again only after it has let go (one frame of no input).
// - Disabling the widget or deactivating its object releases it.
// - IsReachable(): active and enabled, and, when it sits on a canvas, every canvas
//   above it enabled, the root canvas's GraphicRaycaster active and enabled, and the
//   canvas groups above it interactable and blocking raycasts. A widget on no canvas
//   counts as reachable. DesktopBindings drive only reachable widgets, so keys and pads
//   stop exactly where touches would (hidden controls, paused game, panels open).
// - A faded widget (FadedOut) stays reachable; fingers press it as ever.
#pragma once

#include <cstddef>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/ui/PointerEvents.h"

namespace rw::fps {

inline constexpr int kNoPointer = -1000;  // not a pointer id (-1 is the mouse)

class TouchWidget : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    // Ends touch and bound input at once (see the contract).
    virtual void Release() = 0;

    void OnPointerDown(const PointerEventData& e) final { PointerDown(e); }
    void OnPointerUp(const PointerEventData& e) final { PointerUp(e); }
    // A release with no event data (null): Release(). With data: as the reference form.
    void OnPointerUp(const PointerEventData* e) {
        if (e) PointerUp(*e);
        else Release();
    }

    bool IsReachable() const;
    // Faded out (canvas groups' alpha 0, as DesktopBindings does in Desktop mode): still
    // reachable, but the mouse presses through it (buttons and joystick ignore it).
    bool FadedOut() const;

    void OnDisable() override { Release(); }

protected:
    TouchWidget() = default;

    virtual void PointerDown(const PointerEventData& e) = 0;
    virtual void PointerUp(const PointerEventData& e) = 0;

    // For bindings: whether bound input that is `active` now may count. After a
    // release it may not until a call with active == false.
    bool AcceptBound(bool active) {
        if (!active) m_boundBlocked = false;
        return !m_boundBlocked;
    }
    void BlockBound() { m_boundBlocked = true; }

    static int Frame();

private:
    bool m_boundBlocked = false;
};

// A value that a write in frame N makes visible from frame N+1 on.
template <class T> class FrameStaged {
public:
    T Read(int frame) const { return m_setFrame < frame ? m_next : m_current; }
    void Set(const T& value, int frame) {
        if (m_setFrame != frame) {
            m_current = Read(frame);
            m_setFrame = frame;
        }
        m_next = value;
    }
    // Both now and later (a release).
    void Reset(const T& value = T{}) {
        m_current = m_next = value;
        m_setFrame = kNever;
    }

private:
    static constexpr int kNever = -2147483647;
    T m_current{};
    T m_next{};
    int m_setFrame = kNever;
};

// Motion added during frame N, read as one sum in frame N+1 only.
class FrameSum {
public:
    void Add(glm::vec2 delta, int frame) {
        if (m_buildFrame != frame) {
            m_done = m_build;
            m_doneFrame = m_buildFrame;
            m_build = glm::vec2(0.0f);
            m_buildFrame = frame;
        }
        m_build += delta;
    }
    glm::vec2 Read(int frame) const {
        if (m_buildFrame == frame - 1) return m_build;
        if (m_doneFrame == frame - 1) return m_done;
        return glm::vec2(0.0f);
    }
    void Reset() { *this = FrameSum{}; }

private:
    static constexpr int kNever = -2147483647;
    glm::vec2 m_build{0.0f}, m_done{0.0f};
    int m_buildFrame = kNever, m_doneFrame = kNever;
};

} // namespace rw::fps
