// The in-game gun switch over the player's five washers: which selector shows for
// one, two or more owned guns, where the owned guns' buttons go and where the circle
// points for them, which washer is active after a switch (and what SpraySwitching
// reports), and the nozzle-button highlight.
#include <cmath>
#include <initializer_list>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/ChangeSprayNozzleUI.h"
#include "game/economy/GunSwitch_InGame.h"
#include "game/economy/GunsInventoryData.h"
#include "game/washing/SpraySwitching.h"
#include "game/washing/WM_Attachment.h"
#include "game/washing/WM_Spray.h"
#include "support/Headless.h"

using rw::GameObject;

namespace {

// Each test calls Build itself, because the owned guns and the saved choice have to be in the
// inventory before the switch runs its first frame. The raw pointers below are handles into the
// scene that Build creates, and they stay null until it has run.
class WasherGunSwitchTest : public rwtest::HeadlessTest {
protected:
    // Owns exactly `owned` (gun 0 always is), selects `selected`, builds the rig and
    // the switch as a scene would and runs their first frame.
    void Build(std::initializer_list<int> owned, int selected = 0) {
        GunsInventoryData& inventory = GunsInventoryData::Instance();
        // The inventory is reached through a shared Instance(), so every Purchased flag is cleared
        // first and then set from the list. Flags left by earlier code therefore cannot change the
        // number of owned guns.
        for (auto& gun : inventory.GunInventory) gun.Purchased = false;
        for (int i : owned) inventory.GunInventory[static_cast<size_t>(i)].Purchased = true;
        inventory.GunIndex = selected;

        // Components are added first and wired afterwards, so the whole scene is built inside one
        // wake batch. EndWakeBatch and the single Step come last, when the lists and references
        // are complete.
        runtime->BeginWakeBatch();
        GameObject* rig = GameObject::Create("WasherRig");
        switching = rig->AddComponent<SpraySwitching>();
        for (int i = 0; i < 5; ++i) {
            GameObject* gun = GameObject::Create("Gun" + std::to_string(i), rig->transform());
            auto* spray = gun->AddComponent<WM_Spray>();
            spray->m_Attachment = gun->AddComponent<WM_Attachment>();
            // The test's list and the SprayGuns list are filled in the same order, so an index
            // from ActiveWashers is also the gun number used by the inventory, Gundata and the
            // nozzle buttons.
            guns.push_back(spray);
            switching->SprayGuns.push_back(spray);
        }

        GameObject* root = GameObject::Create("GunSwitch");
        gunSwitch = root->AddComponent<GunSwitch_InGame>();
        circle = GameObject::Create("CircleSelection", root->transform());
        rect = GameObject::Create("RectangleSelection", root->transform());
        gunSwitch->CircleSelection = circle;
        gunSwitch->RectangleSelection = rect;
        GameObject* pointer = GameObject::Create("RotateCircle", circle->transform());
        gunSwitch->RotateCircle = pointer;
        selectedSprite = GameObject::Create("Selected", pointer->transform());
        gunSwitch->selectedSprite = selectedSprite;
        nozzleUi = root->AddComponent<ChangeSprayNozzleUI>();
        for (int i = 0; i < 5; ++i) {
            GameObject* slot = GameObject::Create("Slot" + std::to_string(i), circle->transform());
            auto* slotRect = slot->AddComponent<rw::RectTransform>();
            // Each slot gets its own anchored position and local x, so a moved button shows which
            // slot it took. Slot 2, for example, has the anchored position (200, 20) and x = 2.
            slotRect->anchoredPosition = {100.0f * i, 10.0f * i};
            slot->transform()->SetLocalPosition({1.0f * i, 0, 0});
            gunSwitch->GunbtnPosRotion.push_back(slot->transform());

            GameObject* b = GameObject::Create("GunBtn" + std::to_string(i), circle->transform());
            b->AddComponent<rw::Image>();
            auto* button = b->AddComponent<rw::Button>();
            buttons.push_back(button);
            GunsData data;
            data.GunButton = button;
            data.GunPng = rw::Sprite{std::make_shared<rw::Texture2D>("Icon" + std::to_string(i), 4, 4), {}};
            gunSwitch->Gundata.push_back(data);
            // The index is captured by value, so each button keeps its own gun number after the
            // loop ends. Invoking onClick in a test then takes the same path as a click, through
            // SwitchCricleGun.
            button->onClick.AddListener([this, i] { gunSwitch->SwitchCricleGun(i); });

            GameObject* highlight = GameObject::Create("Highlight", b->transform());
            // Highlights start inactive, so one that is active later must have been switched on by
            // ChangeSprayNozzleUI or the gun switch.
            highlight->SetActive(false);
            nozzleUi->nozzleBtns.push_back({button, highlight});
        }
        GameObject* b1 = GameObject::Create("Gun1btn", rect->transform());
        gunSwitch->Gun1btn = b1->AddComponent<rw::Button>();
        GameObject* b2 = GameObject::Create("Gun2btn", rect->transform());
        gunSwitch->Gun2btn = b2->AddComponent<rw::Button>();
        gun2Icon = GameObject::Create("Icon", b2->transform())->AddComponent<rw::Image>();
        gunSwitch->Gun1btn->onClick.AddListener([this] { gunSwitch->SwitchRectGun(0); });
        // The argument is the position in the two-button selector, not a gun number. With guns 0
        // and 3 owned, SwitchRectGun(1) activates washer 3, the number held in Rect2ndGun.
        gunSwitch->Gun2btn->onClick.AddListener([this] { gunSwitch->SwitchRectGun(1); });
        runtime->EndWakeBatch();
        Step();
    }

    // Returns the indices of all active washers rather than the first one, so comparing with {4}
    // proves both that washer 4 is on and that the other four are off.
    std::vector<int> ActiveWashers() const {
        std::vector<int> out;
        for (size_t i = 0; i < guns.size(); ++i)
            if (guns[i]->gameObject()->activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
    // The pointer turns about z, which glm::roll returns in radians. The result lies between -180
    // and 180 degrees, enough for the 0 to 90 degrees checked here. It is a world rotation, equal
    // to the local one because the parents are not rotated.
    float CircleDegrees() const {
        const glm::quat q = gunSwitch->RotateCircle->transform()->rotation();
        return glm::degrees(glm::roll(q));
    }

    SpraySwitching* switching = nullptr;
    GunSwitch_InGame* gunSwitch = nullptr;
    ChangeSprayNozzleUI* nozzleUi = nullptr;
    std::vector<WM_Spray*> guns;
    std::vector<rw::Button*> buttons;
    GameObject *circle = nullptr, *rect = nullptr, *selectedSprite = nullptr;
    rw::Image* gun2Icon = nullptr;
};

TEST_F(WasherGunSwitchTest, ThreeOwnedGunsTakeTheFirstSlotsOnTheCircle) {
    Build({0, 2, 4});
    EXPECT_TRUE(circle->activeSelf());
    EXPECT_FALSE(rect->activeSelf());
    EXPECT_EQ(gunSwitch->PurchasedCheck, 3);
    const bool shown[] = {true, false, true, false, true};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(buttons[i]->gameObject()->activeSelf(), shown[i]) << i;
    // gun 0 -> slot 0 at 0 degrees, gun 2 -> slot 1 at 45, gun 4 -> slot 2 at 90
    const struct {
        int gun, slot;
        float degrees;
    } placed[] = {{0, 0, 0.0f}, {2, 1, 45.0f}, {4, 2, 90.0f}};
    for (const auto& p : placed) {
        // Exact comparison works here because 0, 45 and 90 have exact float values. The position
        // below went through transform arithmetic, so it gets a tolerance.
        EXPECT_EQ(gunSwitch->Gundata[p.gun].RotationVlaue, p.degrees) << p.gun;
        EXPECT_NEAR(buttons[p.gun]->transform()->position().x, 1.0f * p.slot, 1e-5f) << p.gun;
        EXPECT_EQ(buttons[p.gun]->GetComponent<rw::RectTransform>()->anchoredPosition,
                  glm::vec2(100.0f * p.slot, 10.0f * p.slot))
            << p.gun;
    }
    EXPECT_EQ(ActiveWashers(), std::vector<int>{0});
    EXPECT_EQ(switching->SelectedGun(), guns[0]);
    EXPECT_FALSE(buttons[0]->interactable()) << "the gun in use cannot be chosen again";
}

TEST_F(WasherGunSwitchTest, ChoosingOnTheCircleActivatesThatWasherAndTurnsThePointer) {
    Build({0, 2, 4});
    // Twenty frames of 1/60 s are about 0.33 s, longer than one 0.25 s turn, so the pointer is at
    // rest before the choice under test.
    Step(20);
    buttons[4]->onClick.Invoke();
    EXPECT_EQ(ActiveWashers(), std::vector<int>{4});
    EXPECT_EQ(gunSwitch->selectedGun, 4);
    EXPECT_EQ(switching->SelectedGun(), guns[4]);
    EXPECT_TRUE(buttons[0]->interactable());
    EXPECT_FALSE(buttons[4]->interactable());
    EXPECT_FALSE(selectedSprite->activeSelf()) << "the highlight waits for the pointer";
    EXPECT_TRUE(nozzleUi->nozzleBtns[4].selectedBtn->activeSelf());
    EXPECT_EQ(nozzleUi->prevIndex, 4);

    // Eight frames are about 0.13 s. The wide bounds of 10 and 80 degrees show that the pointer is
    // under way without fixing the shape of its easing.
    Step(8);  // half of the 0.25 s turn
    EXPECT_GT(CircleDegrees(), 10.0f);
    EXPECT_LT(CircleDegrees(), 80.0f);
    // With the earlier eight this makes 18 frames, or 0.3 s, so the 0.25 s turn has ended and the
    // highlight may show.
    Step(10);
    EXPECT_NEAR(CircleDegrees(), 90.0f, 1e-3f);
    EXPECT_TRUE(selectedSprite->activeSelf());

    buttons[2]->onClick.Invoke();
    EXPECT_EQ(ActiveWashers(), std::vector<int>{2});
    EXPECT_FALSE(nozzleUi->nozzleBtns[4].selectedBtn->activeSelf()) << "the previous highlight goes";
    EXPECT_TRUE(nozzleUi->nozzleBtns[2].selectedBtn->activeSelf());
    EXPECT_EQ(GunsInventoryData::Instance().GunIndex, 0) << "the in-game switch never changes the saved choice";
}

TEST_F(WasherGunSwitchTest, TwoOwnedGunsUseTheTwoButtonSelector) {
    Build({0, 3});
    EXPECT_FALSE(circle->activeSelf());
    EXPECT_TRUE(rect->activeSelf());
    EXPECT_EQ(gunSwitch->Rect2ndGun, 3);
    // Each gun's icon has its own texture object, so equal textures prove that the second button
    // took the icon of gun 3 and not that of gun 1.
    EXPECT_EQ(gun2Icon->sprite.texture, gunSwitch->Gundata[3].GunPng.texture);
    EXPECT_EQ(ActiveWashers(), std::vector<int>{0});
    EXPECT_FALSE(gunSwitch->Gun1btn->interactable());
    EXPECT_TRUE(gunSwitch->Gun2btn->interactable());

    gunSwitch->Gun2btn->onClick.Invoke();
    EXPECT_EQ(ActiveWashers(), std::vector<int>{3});
    EXPECT_EQ(switching->SelectedGun(), guns[3]);
    EXPECT_TRUE(gunSwitch->Gun1btn->interactable());
    EXPECT_FALSE(gunSwitch->Gun2btn->interactable());
    gunSwitch->Gun1btn->onClick.Invoke();
    EXPECT_EQ(ActiveWashers(), std::vector<int>{0});
}

TEST_F(WasherGunSwitchTest, OneOwnedGunShowsNoSelectorAndAGrantedGunIsOfferedAfterSetup) {
    Build({0});
    EXPECT_FALSE(circle->activeSelf());
    EXPECT_FALSE(rect->activeSelf());
    EXPECT_EQ(ActiveWashers(), std::vector<int>{0});

    GunsInventoryData::Instance().GunInventory[1].Purchased = true;  // the shop grants gun 1
    // SetupGuns counts the owned guns again. The count goes from one to two, which brings up the
    // two-button selector while washer 0 stays active.
    gunSwitch->SetupGuns();
    EXPECT_TRUE(rect->activeSelf());
    EXPECT_EQ(gunSwitch->Rect2ndGun, 1);
    EXPECT_EQ(ActiveWashers(), std::vector<int>{0});
}

TEST_F(WasherGunSwitchTest, StartsOnTheSavedGunAndTurnOffAllGunsStopsOnlyItsWater) {
    Build({0, 1, 2, 3, 4}, 3);
    EXPECT_EQ(ActiveWashers(), std::vector<int>{3});
    WM_Spray* gun = switching->SelectedGun();
    ASSERT_EQ(gun, guns[3]);
    // ForceToSpray sets both isSpraying and isAutoSpraying, so the checks after TurnOffAllGuns can
    // tell a stop that clears just the water from one that clears auto mode too.
    gun->ForceToSpray();
    switching->TurnOffAllGuns();
    EXPECT_FALSE(gun->isSpraying);
    EXPECT_TRUE(gun->isAutoSpraying) << "a normal stop: auto mode brings water back";

    // SelectedGun depends on the gun switch being present, so it is asked again once the switch
    // has been destroyed and a frame has passed. It must then give null even though the washers
    // still exist.
    rw::Object::Destroy(gunSwitch->gameObject());
    Step();
    EXPECT_EQ(switching->SelectedGun(), nullptr) << "no gun switch: no selected gun";
    switching->TurnOffAllGuns();  // and nothing to stop
}

} // namespace
