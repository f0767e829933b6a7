// GunsInventoryData: the five washer guns with names, prices, skins, ownership and
// the selected gun. The single owner of gun ownership and selection.
//
// Usage:
//   GunsInventoryData& inv = GunsInventoryData::Instance();   // asset + saved state
//   InventoryData* gun = inv.GetGun(InventoryType::DirectBeam_Gun4);
//   gun->Purchased = true; gun->Skins[0].Purchased = true;
//   inv.Save();
//
// Contract:
// - Instance(): on first use builds the defaults, applies the data asset
//   "ScriptableObjects/Inventory/InventoryData" over them (its guns and skins
//   overwrite those at the same indices) and then Load()s the saved state. A missing
//   or unusable asset (not an object, or nested deeper than untrusted::kMaxJsonDepth)
//   logs the error "No GameData Found in Resources Folder!" and the defaults (prices
//   0) are used.
// - Load(): starts ownership and selection from the built-in defaults (gun 0 and its
//   skin 0 owned, gun 0 selected, every gun on skin 0), then applies what
//   "InventoryData_PrefsKey" holds: GunIndex, and per gun at the same index its
//   Purchased, SkinIndex and its skins' Purchased. Only ownership and selection come
//   from the store: names, types, prices and textures never do. A stored record with
//   fewer guns or skins copies what it has; the rest keep the defaults. An empty text
//   (first run) is the defaults.
//   Damage never costs the record: a text that is not a JSON object (not JSON, not
//   UTF-8, too deeply nested) is kept under "InventoryData_PrefsKey_Damaged" (then
//   "_Damaged_2", ...) and the defaults are used; a member of the wrong type (an
//   integral float such as 2.0 is an integer) keeps its default, an entry that is not
//   an object keeps that gun's or skin's defaults, and a GunIndex or SkinIndex outside
//   the inventory becomes the first owned gun or skin (or 0 when none is owned); in
//   those cases the stored text is kept aside the same way before any Save() can
//   replace it. Each load logs at most one warning. Always logs
//   "Loaded InventoryData: \n\n" + text.
// - Save(): stores the JSON of this inventory under "InventoryData_PrefsKey", asks the
//   preference store to save, logs "Saved InventoryData: \n\n" + text, then Load()s.
// - SelectedGun and PreviewGun point into GunInventory (null until the menu sets
//   them); they stay valid while the inventory lives (ReadJson re-points them when
//   it grows GunInventory). ResetInstance() drops the single inventory (and with it
//   every such pointer) so a fresh runtime (engine shutdown, tests) builds it again
//   on the next Instance().
// - Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Resources.h"
#include "game/core/StoredJson.h"
#include "game/economy/InventoryData.h"
#include "game/economy/InventoryType.h"

class GunsInventoryData {
public:
    static constexpr const char* AssetPath = "ScriptableObjects/Inventory/InventoryData";

    // The five guns with their names; only gun 0 and its skin 0 owned; prices 0.
    GunsInventoryData();
    GunsInventoryData(const GunsInventoryData&) = delete;
    GunsInventoryData& operator=(const GunsInventoryData&) = delete;

    static GunsInventoryData& Instance();
    static void ResetInstance();

    std::shared_ptr<rw::ShaderVariantCollection> ShaderVariant;
    int32_t GunIndex = 0;
    InventoryData* SelectedGun = nullptr;
    InventoryData* PreviewGun = nullptr;
    std::vector<InventoryData> GunInventory;

    void Load();
    void Save();
    // The first gun of type `type`, or null.
    InventoryData* GetGun(InventoryType type);

    nlohmann::ordered_json ToJson() const;
    // Overwrites every stored member present in `json` (the data asset's form).
    void ReadJson(const nlohmann::ordered_json& json);
    void ReadJson(const StoredJsonReader& in);

private:
    // Load's steps: the stored ownership and selection over the defaults, then indices
    // outside the inventory brought back in (what was changed, for the log).
    void ApplyStored(const StoredJsonReader& in);
    std::vector<std::string> RepairSelection();

    std::string key = "InventoryData_PrefsKey";
};
