// The project's named layer table (32 layers), used by ray-cast masks and rendering.
//
// Usage: int env = rw::LayerMask::NameToLayer("Environment");
//        uint32_t mask = rw::LayerMask::GetMask({"Washable"});
//
// Contract: NameToLayer returns -1 for a name not in the table. The table is the
// project's: the built-in layers plus "Environment" (8), "Washable" (9) and
// "Player" (10). SetLayerName changes it (tools and tests).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rw {

constexpr int kLayerCount = 32;

namespace LayerMask {
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
uint32_t GetMask(std::initializer_list<std::string_view> names);
void SetLayerName(int layer, std::string_view name);
} // namespace LayerMask

} // namespace rw
