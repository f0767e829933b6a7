// TouchButton: an on-screen button read as a state, not a click: it went down (true
// in the frame after the press) and it is held (while pressed). The spray, rotate-
// nozzle and preview buttons are touch buttons; desktop bindings hold the same ones.
//
// Usage:
//   GameObject* go = GameObject::Create("SprayBtn", controls->transform());
//   go->AddComponent<rw::Image>()->sprite = spraySprite;
//   auto* spray = go->AddComponent<rw::fps::TouchButton>();
//   // in some Update:
//   if (spray->WentDown()) ToggleSpray();
//   bool firing = spray->Held();
//
// Contract (see TouchWidget.h for the frame rule and releases):
// - The button is held while any finger or the mouse that pressed it is still down,
//   or its bound input is held. It goes down when it turns from not held to held.
// - WentDown() is true for exactly the frame after the one in which it went down
//   (a touch dispatched in frame N, or a key bound in frame N, reads true throughout
//   frame N+1 and false in N+2). A press and release within one frame still goes down.
// - Held() shows the state at the end of the previous frame; WentUp() mirrors
//   WentDown() for the turn back to not held.
// - Release() lets go of every holder at once: Held() and a pending or showing
//   WentDown() read false from then on, and WentUp() does not fire.
#pragma once

#include <vector>

#include "kits/fps/TouchWidget.h"

namespace rw::fps {

class TouchButton final : public TouchWidget {
public:
    bool WentDown() const { return m_downFrame == Frame() - 1; }
    bool WentUp() const { return m_upFrame == Frame() - 1; }
    bool Held() const { return m_held.Read(Frame()); }

    // Bound input (a binding calls it every frame with its keys' state).
    void SetBoundHeld(bool held);

    void Release() override;
    void Awake() override;

protected:
    void PointerDown(const PointerEventData& e) override;
    void PointerUp(const PointerEventData& e) override;

private:
    void Changed();

    static constexpr int kNever = -2147483647;
    std::vector<int> m_pointers;  // fingers (or the mouse) holding it
    bool m_bound = false;
    bool m_level = false;         // held now, as of the latest event
    FrameStaged<bool> m_held;
    int m_downFrame = kNever;
    int m_upFrame = kNever;
};

} // namespace rw::fps
