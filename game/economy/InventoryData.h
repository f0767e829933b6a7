// One washer gun of the inventory: display name, skin in use, type, price, ownership
// and its skins.
//
// Contract: stored members, in order: "SkinIndex", "GunType", "Price", "Purchased",
// "Skins" (array of skin objects). Name is never stored: it is always the one given
// when the record was built. ReadJson overwrites only members present with the right
// type; a stored Skins array overwrites the skins at matching indices and adds any
// beyond them (it is ignored unless every element is an object).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/economy/InventorySkins.h"
#include "game/economy/InventoryType.h"

class InventoryData {
public:
    static constexpr int32_t SkinsPerGun = 3;

    // A nameless gun with SkinsPerGun unowned skins.
    InventoryData();
    // `unlocked` sets Purchased, `i` sets GunType; SkinsPerGun unowned skins.
    InventoryData(std::string name, bool unlocked, int32_t i);
    InventoryData(std::string name, bool unlocked, int32_t i, std::vector<InventorySkins> skins);

    std::string Name;
    int32_t SkinIndex = 0;
    InventoryType GunType = InventoryType::WideAngle_Gun1;
    int32_t Price = 0;
    bool Purchased = false;
    std::vector<InventorySkins> Skins;

    nlohmann::ordered_json ToJson() const;
    void ReadJson(const nlohmann::ordered_json& json);
    void ReadJson(const StoredJsonReader& in);
};
