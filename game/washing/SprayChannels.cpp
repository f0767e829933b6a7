// SprayChannels: the per-level channel table.
#include "game/washing/SprayChannels.h"

// Scans the table in order, so the earlier of two entries for one gun wins; the returned pointer
// is valid only while Channels is not modified.
const RGBChannels* SprayChannels::RetrieveChannel(InventoryType type) const {
    for (const RGBChannels& c : Channels)
        if (c.Type == type) return &c;
    return nullptr;
}

std::vector<RGBChannels> SprayChannels::Defaults() {
    std::vector<RGBChannels> out;
    out.reserve(kInventoryTypeCount);
    for (int32_t i = 0; i < kInventoryTypeCount; ++i) out.emplace_back(static_cast<InventoryType>(i));
    return out;
}
