// InventorySkins' stored form.
#include "game/economy/InventorySkins.h"

#include "game/core/StoredJson.h"

// Writes a skin's price and ownership to JSON and merges them back, keeping the current value
// where a member is absent or mistyped; the texture takes no part.
nlohmann::ordered_json InventorySkins::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["Price"] = Price;
    j["Purchased"] = Purchased;
    return j;
}

void InventorySkins::ReadJson(const nlohmann::ordered_json& json) { ReadJson(StoredJsonReader(json)); }

void InventorySkins::ReadJson(const StoredJsonReader& in) {
    if (auto v = in.Int32("Price")) Price = *v;
    if (auto v = in.Bool("Purchased")) Purchased = *v;
}
