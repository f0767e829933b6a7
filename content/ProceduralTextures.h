// Textures made in code for content: checkers for floors, blotchy dirt masks and a
// grime texture for the dirt layer. Deterministic for a given seed.
//
// Usage:
//   auto floor = content::ProceduralTextures::Checker("Floor", 256, 8, light, dark);
//   auto mask  = content::ProceduralTextures::DirtMask("VanDirt", 256, /*seed*/ 7, 0.55f);
//   material->SetTexture("_DecalMask", mask);
//
// Contract: every texture is RGBA8, square, Apply()'d and ready to draw. DirtMask's
// alpha is the dirt amount (1 dirty, 0 clean) with soft edges; `coverage` (0..1) is
// roughly the dirty share of the texels. Grime is opaque.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Texture2D.h"

namespace content::ProceduralTextures {

std::shared_ptr<rw::Texture2D> Checker(std::string name, int size, int cells, rw::Color32 a, rw::Color32 b);
std::shared_ptr<rw::Texture2D> DirtMask(std::string name, int size, uint32_t seed, float coverage);
std::shared_ptr<rw::Texture2D> Grime(std::string name, int size, uint32_t seed);
// Fractal value noise in 0..1, tiling with period `period` cells (used by the above).
float TilingNoise(float x, float y, int period, uint32_t seed, int octaves);

} // namespace content::ProceduralTextures
