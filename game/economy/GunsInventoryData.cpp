// The gun inventory: defaults, the data asset, and the saved ownership and selection.
#include "game/economy/GunsInventoryData.h"

#include "game/core/RuntimeScope.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/core/ExtensionMethods.h"

namespace {

std::unique_ptr<GunsInventoryData>& Held() {
    static std::unique_ptr<GunsInventoryData> held;
    return held;
}

} // namespace

GunsInventoryData::GunsInventoryData()
    : GunInventory{
          InventoryData("Short Pressure Washer", true, 0,
                        {InventorySkins(true), InventorySkins(), InventorySkins()}),
          InventoryData("High Pressure Washer", false, 1),
          InventoryData("Deluxe Pressure Washer", false, 2),
          InventoryData("Canon Pressure Washer", false, 3),
          InventoryData("Canon Lance Pressure Washer", false, 4),
      } {}

GunsInventoryData& GunsInventoryData::Instance() {
    auto& held = Held();
    if (!held) {
        held = std::make_unique<GunsInventoryData>();
        ForgetWithRuntime(&GunsInventoryData::ResetInstance);
        auto asset = rw::Resources::Load<rw::JsonAsset>(AssetPath);
        if (asset && asset->json().is_object())
            held->ReadJson(asset->json());
        else
            rw::Log::Error("No GameData Found in Resources Folder!");
        held->Load();
    }
    return *held;
}

void GunsInventoryData::ResetInstance() { Held().reset(); }

void GunsInventoryData::Load() {
    using E = ExtensionMethods;
    const std::string text = rw::PlayerPrefs::GetString(key);
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!text.empty() && (json.is_discarded() || !json.is_object()))
        rw::Log::Warning("InventoryData: the stored text under \"" + key +
                         "\" is not a record; ownership is left as it is");
    rw::Log::Info("Loaded InventoryData: \n\n" + text);
    if (!json.is_object()) return;

    if (auto v = E::ReadInt32(json, "GunIndex")) GunIndex = *v;
    const auto* guns = E::ReadObjectArray(json, "GunInventory");
    if (!guns) return;
    // Copy by index, but only what both sides hold: an older or shorter record must
    // not read past its end, and the guns and skins it lacks keep the asset's values.
    const std::size_t gunCount = std::min(GunInventory.size(), guns->size());
    for (std::size_t i = 0; i < gunCount; ++i) {
        const auto& stored = (*guns)[i];
        InventoryData& gun = GunInventory[i];
        if (auto v = E::ReadBool(stored, "Purchased")) gun.Purchased = *v;
        if (auto v = E::ReadInt32(stored, "SkinIndex")) gun.SkinIndex = *v;
        const auto* skins = E::ReadObjectArray(stored, "Skins");
        if (!skins) continue;
        const std::size_t skinCount = std::min(gun.Skins.size(), skins->size());
        for (std::size_t j = 0; j < skinCount; ++j)
            if (auto v = E::ReadBool((*skins)[j], "Purchased")) gun.Skins[j].Purchased = *v;
    }
}

void GunsInventoryData::Save() {
    const std::string text = ToJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    rw::PlayerPrefs::SetString(key, text);
    rw::PlayerPrefs::Save();
    rw::Log::Info("Saved InventoryData: \n\n" + text);
    Load();
}

InventoryData* GunsInventoryData::GetGun(InventoryType type) {
    for (auto& gun : GunInventory)
        if (gun.GunType == type) return &gun;
    return nullptr;
}

nlohmann::ordered_json GunsInventoryData::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["GunIndex"] = GunIndex;
    nlohmann::ordered_json guns = nlohmann::ordered_json::array();
    for (const auto& gun : GunInventory) guns.push_back(gun.ToJson());
    j["GunInventory"] = std::move(guns);
    return j;
}

void GunsInventoryData::ReadJson(const nlohmann::ordered_json& json) {
    if (auto v = ExtensionMethods::ReadInt32(json, "GunIndex")) GunIndex = *v;
    const auto* guns = ExtensionMethods::ReadObjectArray(json, "GunInventory");
    if (!guns) return;
    if (GunInventory.size() < guns->size()) {
        // Growing moves the guns: keep SelectedGun and PreviewGun on the same entries.
        const auto indexOf = [this](const InventoryData* gun) { return gun ? gun - GunInventory.data() : -1; };
        const auto selected = indexOf(SelectedGun), preview = indexOf(PreviewGun);
        GunInventory.resize(guns->size());
        SelectedGun = selected < 0 ? nullptr : &GunInventory[selected];
        PreviewGun = preview < 0 ? nullptr : &GunInventory[preview];
    }
    for (std::size_t i = 0; i < guns->size(); ++i) GunInventory[i].ReadJson((*guns)[i]);
}
