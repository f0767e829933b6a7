// Layer table storage.
#include "engine/Layers.h"

#include <array>

namespace rw {
namespace {

// Holds the layer names in one shared table, filled on first use, where a layer's number is its
// index. Lookups, masks and renames work on that table, so a rename affects the lookups that
// follow.
std::array<std::string, kLayerCount>& Table() {
    static std::array<std::string, kLayerCount> table = [] {
        std::array<std::string, kLayerCount> t{};
        t[0] = "Default";
        t[1] = "TransparentFX";
        t[2] = "Ignore Raycast";
        t[4] = "Water";
        t[5] = "UI";
        t[8] = "Environment";
        t[9] = "Washable";
        t[10] = "Player";
        return t;
    }();
    return table;
}

} // namespace

namespace LayerMask {

int NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so an empty query would otherwise match slot 3.
    if (name.empty()) return -1;
    const auto& t = Table();
    for (int i = 0; i < kLayerCount; ++i)
        if (t[i] == name) return i;
    return -1;
}

std::string LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Table()[layer];
}

uint32_t GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        // Unknown names add no bit; "Washable" and "Player" together give 0x600.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

void SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kLayerCount) return;
    Table()[layer] = std::string(name);
}

} // namespace LayerMask
} // namespace rw
