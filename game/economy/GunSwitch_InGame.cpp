// GunSwitch_InGame: gun set-up from the inventory, the two selectors and the
// circle's turn.
#include "game/economy/GunSwitch_InGame.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/RuntimeScope.h"
#include "game/economy/GunsInventoryData.h"
#include "game/washing/SpraySwitching.h"
#include "game/washing/WM_Animation.h"
#include "game/washing/WM_Spray.h"

namespace {
// Lets the player change guns during a level by switching washer objects on and off. SetupGuns
// reads ownership from the inventory, places the owned guns' buttons, gives each an angle and
// activates the starting washer; ShowCircleOrRect then picks the selector by the number owned.
// Clicks enter through SwitchRectGun or SwitchCricleGun, which hide the washer of selectedGun,
// show the new one and update selectedGun. One index addresses Gundata, the inventory and
// SprayGuns, so the three lists must keep the same order.
RuntimeInstance<GunSwitch_InGame> s_instance;

glm::quat AboutScreenAxis(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)); }
} // namespace

GunSwitch_InGame* GunSwitch_InGame::Instance() { return s_instance.Get(); }

void GunSwitch_InGame::Awake() {
    // A later instance leaves the registered one in place while that one is live.
    if (!s_instance.Claim(this)) return;
}

void GunSwitch_InGame::Start() { SetupGuns(); }

void GunSwitch_InGame::SetWasherActive(int index, bool active) {
    SpraySwitching* guns = SpraySwitching::Instance();
    // Without a live SpraySwitching, or with an index past its guns, nothing changes, so callers
    // need no checks of their own.
    if (!guns || index < 0 || index >= static_cast<int>(guns->SprayGuns.size())) return;
    if (WM_Spray* gun = guns->SprayGuns[static_cast<size_t>(index)].Get()) gun->gameObject()->SetActive(active);
}

void GunSwitch_InGame::SetButtonInteractable(int index, bool interactable) {
    if (index < 0 || index >= static_cast<int>(Gundata.size())) return;
    if (rw::Button* button = Gundata[static_cast<size_t>(index)].GunButton.Get()) button->SetInteractable(interactable);
}

void GunSwitch_InGame::SetupGuns() {
    if (RotateCircle) RotateCircle->transform()->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // SetupGuns can run again after a gun is granted, so the count and the angles start over
    // rather than add up.
    PurchasedCheck = 0;
    float angle = 0.0f;
    GunsInventoryData& inventory = GunsInventoryData::Instance();

    for (size_t i = 0; i < Gundata.size(); ++i) {
        rw::Button* button = Gundata[i].GunButton.Get();
        if (button) button->SetInteractable(true);
        SetWasherActive(static_cast<int>(i), false);
        // A gun that has a button but no inventory entry counts as not owned.
        const bool owned = i < inventory.GunInventory.size() && inventory.GunInventory[i].Purchased;
        if (!owned) {
            if (button) button->gameObject()->SetActive(false);
            continue;
        }
        if (button) {
            button->gameObject()->SetActive(true);
            // PurchasedCheck is still the number of owned guns before this one, which makes it the
            // slot number. With guns 0, 2 and 3 owned, gun 3 takes slot 2. An owned gun beyond the
            // last slot keeps its place.
            if (PurchasedCheck < static_cast<int>(GunbtnPosRotion.size())) {
                if (rw::Transform* slot = GunbtnPosRotion[static_cast<size_t>(PurchasedCheck)].Get()) {
                    rw::Transform* t = button->transform();
                    t->SetPosition(slot->position());
                    t->SetLocalRotation(slot->localRotation());
                    // The user interface lays out by rects, so the slot's rect is what shows.
                    auto* from = slot->GetComponent<rw::RectTransform>();
                    auto* to = button->GetComponent<rw::RectTransform>();
                    if (from && to) {
                        to->anchorMin = from->anchorMin;
                        to->anchorMax = from->anchorMax;
                        to->anchoredPosition = from->anchoredPosition;
                    }
                }
            }
        }
        // The count is not yet raised, so 1 means this is the second owned gun.
        if (PurchasedCheck == 1) Rect2ndGun = static_cast<int>(i);
        ++PurchasedCheck;
        // Gun 0 stays at 0 degrees and each later owned gun adds 45: owning guns 0, 2 and 3 gives
        // 0, 45 and 90.
        if (i != 0) angle += 45.0f;
        Gundata[i].RotationVlaue = angle;
    }

    // The player always holds a gun: a selection outside the inventory (the inventory
    // repairs what it loads, but callers may set GunIndex) falls back to the first owned.
    int gun = inventory.GunIndex;
    if (gun < 0 || gun >= static_cast<int>(inventory.GunInventory.size())) {
        gun = 0;
        for (size_t i = 0; i < inventory.GunInventory.size(); ++i)
            if (inventory.GunInventory[i].Purchased) {
                gun = static_cast<int>(i);
                break;
            }
    }
    // With a single gun neither selector runs, so this call is what makes its washer appear.
    SetWasherActive(gun, true);
    selectedGun = gun;
    ShowCircleOrRect();
}

void GunSwitch_InGame::ShowCircleOrRect() {
    if (PurchasedCheck <= 1) {
        if (CircleSelection) CircleSelection->SetActive(false);
        if (RectangleSelection) RectangleSelection->SetActive(false);
    } else if (PurchasedCheck == 2) {
        if (CircleSelection) CircleSelection->SetActive(false);
        if (RectangleSelection) RectangleSelection->SetActive(true);
        // The second button is shared by whichever gun is owned second, so its first child's image
        // takes that gun's icon.
        if (Gun2btn && Gun2btn->transform()->childCount() > 0 && Rect2ndGun < static_cast<int>(Gundata.size()))
            if (auto* icon = Gun2btn->transform()->GetChild(0)->GetComponent<rw::Image>())
                icon->sprite = Gundata[static_cast<size_t>(Rect2ndGun)].GunPng;
        SwitchRectGun(selectedGun);
    } else {
        if (CircleSelection) CircleSelection->SetActive(true);
        if (RectangleSelection) RectangleSelection->SetActive(false);
        SwitchCricleGun(selectedGun);
    }
}

void GunSwitch_InGame::SwitchRectGun(int GunNo) {
    // Any nonzero number means the second button. If gun 3 is the second owned, both 1 and 3
    // select gun 3.
    const int chosen = GunNo != 0 ? Rect2ndGun : 0;
    if (Gun1btn) Gun1btn->SetInteractable(GunNo != 0);
    if (Gun2btn) Gun2btn->SetInteractable(GunNo == 0);
    // Hiding comes before showing, so choosing the gun already held leaves its washer active.
    SetWasherActive(selectedGun, false);
    SetWasherActive(chosen, true);
    selectedGun = chosen;
}

void GunSwitch_InGame::SwitchCricleGun(int GunNo) {
    if (GunNo < 0 || GunNo >= static_cast<int>(Gundata.size())) return;
    StartCoroutine(LerpFunction(AboutScreenAxis(Gundata[static_cast<size_t>(GunNo)].RotationVlaue), kCircleTurnSeconds));
    SetWasherActive(selectedGun, false);
    // The old button is enabled before the new one is disabled; in the other order, choosing the
    // same gun again would leave its button clickable.
    SetButtonInteractable(selectedGun, true);
    SetWasherActive(GunNo, true);
    SetButtonInteractable(GunNo, false);
    if (selectedSprite) selectedSprite->SetActive(false);
    selectedGun = GunNo;
}

rw::Routine GunSwitch_InGame::LerpFunction(glm::quat endValue, float duration) {
    rw::GameObject* circle = RotateCircle.Get();
    if (!circle) co_return;
    // The circle can be destroyed between frames, so the weak handle is tested on each pass.
    const rw::Ref<rw::Transform> pointer = circle->transform();
    const glm::quat start = pointer->rotation();
    float t = 0.0f;
    while (true) {
        if (!pointer) co_return;
        if (t >= duration) {
            // The last step sets the exact end rotation, because frame times rarely add up to the
            // duration. With 0.1 s frames and 0.25 s, t runs 0, 0.1, 0.2 and then 0.3 lands here.
            pointer->SetRotation(endValue);
            if (selectedSprite) selectedSprite->SetActive(true);
            co_return;
        }
        pointer->SetRotation(WM_Animation::NlerpUnclamped(start, endValue, t / duration));
        t += rw::Time::deltaTime();
        co_await rw::NextFrame{};
    }
}
