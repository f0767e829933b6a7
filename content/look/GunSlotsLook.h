// GunSlotsLook: the gun selector's states, drawn each frame from what the gun switch
// decided: the chosen gun's slot brighter with the accent frame, the others plain,
// a pressed one darker, and the slots no owned gun fills dim with a lock.
//
// Usage:
//   auto* look = switchRoot->AddComponent<content::look::GunSlotsLook>();
//   look->gunSwitch = gunSwitch;
//   look->guns.push_back({button, face, frame});    // every gun button (circle and pair)
//   look->slots.push_back({slotFace, lockIcon});    // the row's places, in order
//
// Contract:
// - A gun button reads Selected while it is active and not interactable (the switch
//   locks the chosen gun's button), Pressed while pressed, else Normal. Its face takes
//   FaceColor(state); its frame is shown only when Selected.
// - Slot k reads Locked when k >= the switch's owned-gun count (PurchasedCheck), else
//   Normal (an owned gun's button covers it); the lock icon shows only when Locked.
// - FaceColor(Selected) is brighter and more saturated than FaceColor(Normal), and
//   FaceColor(Locked) differs from both (dimmer, greyer): the chosen gun never looks
//   disabled.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/economy/GunSwitch_InGame.h"

namespace content::look {

class GunSlotsLook : public rw::Behaviour {
public:
    enum class SlotState { Normal, Pressed, Selected, Locked };
    struct Gun {
        rw::Ref<rw::Button> button;
        rw::Ref<rw::Image> face;
        rw::Ref<rw::GameObject> frame;
    };
    struct Slot {
        rw::Ref<rw::Image> face;
        rw::Ref<rw::GameObject> lock;
    };

    rw::Ref<GunSwitch_InGame> gunSwitch;
    std::vector<Gun> guns;
    std::vector<Slot> slots;

    static glm::vec4 FaceColor(SlotState state);
    static SlotState StateOf(const rw::Button* button);

    void Refresh();
    void LateUpdate() override { Refresh(); }
};

} // namespace content::look
