// InventoryData's construction and stored form.
#include "game/economy/InventoryData.h"

#include "game/core/StoredJson.h"

// Builds gun records and converts them to and from JSON, with each skin handling its own object
// inside the gun's. Reading is a merge: a member that is absent or of the wrong type leaves the
// current value in place. Name takes no part in either direction.
InventoryData::InventoryData() : Skins(SkinsPerGun) {}

InventoryData::InventoryData(std::string name, bool unlocked, int32_t i)
    : InventoryData(std::move(name), unlocked, i, std::vector<InventorySkins>(SkinsPerGun)) {}

InventoryData::InventoryData(std::string name, bool unlocked, int32_t i, std::vector<InventorySkins> skins)
    : Name(std::move(name)), GunType(static_cast<InventoryType>(i)), Purchased(unlocked), Skins(std::move(skins)) {}

nlohmann::ordered_json InventoryData::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["SkinIndex"] = SkinIndex;
    j["GunType"] = static_cast<int32_t>(GunType);
    j["Price"] = Price;
    j["Purchased"] = Purchased;
    nlohmann::ordered_json skins = nlohmann::ordered_json::array();
    for (const auto& s : Skins) skins.push_back(s.ToJson());
    j["Skins"] = std::move(skins);
    return j;
}

void InventoryData::ReadJson(const nlohmann::ordered_json& json) { ReadJson(StoredJsonReader(json)); }

void InventoryData::ReadJson(const StoredJsonReader& in) {
    if (auto v = in.Int32("SkinIndex")) SkinIndex = *v;
    if (auto v = in.Int32("GunType")) GunType = static_cast<InventoryType>(*v);
    if (auto v = in.Int32("Price")) Price = *v;
    if (auto v = in.Bool("Purchased")) Purchased = *v;
    if (const auto* skins = in.ObjectArray("Skins")) {
        // Grows but never shrinks: with 3 skins, a stored array of 2 leaves the third untouched,
        // and one of 5 first adds two default skins. Growth can move the skins, so pointers to
        // them may not survive this call.
        if (Skins.size() < skins->size()) Skins.resize(skins->size());
        for (std::size_t j = 0; j < skins->size(); ++j) Skins[j].ReadJson(in.Element("Skins", j));
    }
}
