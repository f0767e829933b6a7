// InventorySkins' stored form.
#include "game/economy/InventorySkins.h"

#include "game/core/ExtensionMethods.h"

nlohmann::ordered_json InventorySkins::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["Price"] = Price;
    j["Purchased"] = Purchased;
    return j;
}

void InventorySkins::ReadJson(const nlohmann::ordered_json& json) {
    if (auto v = ExtensionMethods::ReadInt32(json, "Price")) Price = *v;
    if (auto v = ExtensionMethods::ReadBool(json, "Purchased")) Purchased = *v;
}
