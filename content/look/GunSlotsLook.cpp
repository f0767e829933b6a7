// GunSlotsLook: state colours of the gun selector's slots.
#include "content/look/GunSlotsLook.h"

#include "content/look/Style.h"

namespace content::look {

// Colours the gun selector from the current state of its buttons. Refresh reads each visible
// button through StateOf, turns the result into a colour with FaceColor and shows the frame only
// on a selected gun. It then marks the slots as locked or free from the switch's purchase count.
glm::vec4 GunSlotsLook::FaceColor(SlotState state) {
    switch (state) {
    case SlotState::Normal: return kSurfaceRaised;
    case SlotState::Pressed: return glm::vec4(glm::vec3(kSurfaceRaised) * 0.7f, kSurfaceRaised.a);
    case SlotState::Selected: return Selected(kSurfaceRaised);
    case SlotState::Locked: return Disabled(kSurfaceRaised);
    }
    return kSurfaceRaised;
}

GunSlotsLook::SlotState GunSlotsLook::StateOf(const rw::Button* button) {
    if (!button) return SlotState::Locked;
    if (!button->interactable()) return SlotState::Selected;  // the switch locks the chosen gun
    if (button->isPressed()) return SlotState::Pressed;
    return SlotState::Normal;
}

void GunSlotsLook::Refresh() {
    for (const Gun& g : guns) {
        const rw::Button* b = g.button.Get();
        if (!b || !b->gameObject()->activeInHierarchy()) continue;
        const SlotState state = StateOf(b);
        if (rw::Image* face = g.face.Get()) face->color = FaceColor(state);
        if (rw::GameObject* frame = g.frame.Get(); frame && frame->activeSelf() != (state == SlotState::Selected))
            frame->SetActive(state == SlotState::Selected);
    }
    const int owned = gunSwitch ? gunSwitch->PurchasedCheck : 0;
    for (size_t k = 0; k < slots.size(); ++k) {
        // Owned guns fill the slots in order, so the index alone decides. With PurchasedCheck at
        // 2, slots 0 and 1 go clear, while slots 2 to 4 take the locked colour and show their
        // lock.
        const bool locked = static_cast<int>(k) >= owned;
        if (rw::Image* face = slots[k].face.Get()) face->color = locked ? FaceColor(SlotState::Locked) : kClear;
        if (rw::GameObject* lock = slots[k].lock.Get(); lock && lock->activeSelf() != locked) lock->SetActive(locked);
    }
}

} // namespace content::look
