// The gun in the player's hands when the stored selection points outside the
// inventory: the load repairs it and the in-game switch shows that washer.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "game/economy/GunSwitch_InGame.h"
#include "game/economy/GunsInventoryData.h"
#include "game/washing/SpraySwitching.h"
#include "game/washing/WM_Attachment.h"
#include "game/washing/WM_Spray.h"
#include "support/Headless.h"

using rw::GameObject;

namespace {

// Builds a headless rig of five washers and an in-game switch, then checks which gun object stays
// active when the chosen index is out of range. The inventory singleton is the state shared by
// both tests. One seeds the stored record before the rig wakes, so the load has to repair the
// index; the other changes the live inventory afterwards and calls SetupGuns, so the switch has to
// cope by itself. Both expect the active washer and selectedGun to agree.
class GunSelectionTest : public rwtest::HeadlessTest {
protected:
    // Five washers and a switch with one button per gun, awake and through a frame.
    void BuildRig() {
        // Waking is held back until the guns, attachments and buttons are wired, so the switch
        // does not wake with half-filled lists.
        runtime->BeginWakeBatch();
        GameObject* rig = GameObject::Create("WasherRig");
        auto* switching = rig->AddComponent<SpraySwitching>();
        GameObject* root = GameObject::Create("GunSwitch");
        gunSwitch = root->AddComponent<GunSwitch_InGame>();
        for (int i = 0; i < 5; ++i) {
            GameObject* gun = GameObject::Create("Gun" + std::to_string(i), rig->transform());
            auto* spray = gun->AddComponent<WM_Spray>();
            spray->m_Attachment = gun->AddComponent<WM_Attachment>();
            guns.push_back(spray);
            switching->SprayGuns.push_back(spray);
            GunsData data;
            data.GunButton = GameObject::Create("GunBtn" + std::to_string(i), root->transform())->AddComponent<rw::Button>();
            gunSwitch->Gundata.push_back(data);
        }
        runtime->EndWakeBatch();
        Step();
    }
    // Returns a list rather than one index, so comparing it with {2} fails both when no washer is
    // active and when two are.
    std::vector<int> ActiveWashers() const {
        std::vector<int> out;
        for (size_t i = 0; i < guns.size(); ++i)
            if (guns[i]->gameObject()->activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }

    GunSwitch_InGame* gunSwitch = nullptr;
    std::vector<WM_Spray*> guns;
};

TEST_F(GunSelectionTest, StoredSelectionOutsideTheInventoryStillArmsThePlayer) {
    nlohmann::ordered_json j = GunsInventoryData().ToJson();
    j["GunIndex"] = 7;
    j["GunInventory"][0]["Purchased"] = false;
    j["GunInventory"][2]["Purchased"] = true;
    j["GunInventory"][3]["Purchased"] = true;
    j["GunInventory"][4]["Purchased"] = true;
    // The record has to be stored before BuildRig, because waking the rig is what brings the
    // inventory into use.
    rw::PlayerPrefs::SetString("InventoryData_PrefsKey", j.dump());

    BuildRig();
    EXPECT_EQ(GunsInventoryData::Instance().GunIndex, 2);
    EXPECT_EQ(ActiveWashers(), std::vector<int>{2});
    EXPECT_EQ(gunSwitch->selectedGun, 2);
}

TEST_F(GunSelectionTest, SelectionSetOutsideTheInventoryFallsBackToTheFirstOwnedGun) {
    BuildRig();
    GunsInventoryData& inventory = GunsInventoryData::Instance();
    inventory.GunInventory[0].Purchased = false;
    inventory.GunInventory[2].Purchased = true;
    // Below the range, one past the last gun, and far beyond it. Guns 0 and 1 are not owned here,
    // so the search has to pass both to reach 2.
    for (int bad : {-1, 5, 1 << 30}) {
        SCOPED_TRACE(bad);
        inventory.GunIndex = bad;
        gunSwitch->SetupGuns();
        EXPECT_EQ(ActiveWashers(), std::vector<int>{2});
        EXPECT_EQ(gunSwitch->selectedGun, 2);
    }
}

} // namespace
