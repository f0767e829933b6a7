// One skin of a washer gun: its price, whether it is owned, and its texture (attached
// at start-up, never stored).
//
// Contract: stored members are "Price" then "Purchased". ReadJson overwrites only
// members present with the right type (an integral float counts as an integer).
#pragma once

#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/Texture2D.h"
#include "game/core/StoredJson.h"

class InventorySkins {
public:
    InventorySkins() = default;
    explicit InventorySkins(bool purchased) : Purchased(purchased) {}

    int32_t Price = 0;
    bool Purchased = false;

    const std::shared_ptr<rw::Texture2D>& GetSkin() const { return Tex; }
    void SetSkin(std::shared_ptr<rw::Texture2D> tex) { Tex = std::move(tex); }

    nlohmann::ordered_json ToJson() const;
    void ReadJson(const nlohmann::ordered_json& json);
    void ReadJson(const StoredJsonReader& in);

private:
    std::shared_ptr<rw::Texture2D> Tex;
};
