// What a surface is made of, and how its colour texels are painted: painted metal with
// a slight flake, glass, rubber, chrome, plastic, brick with mortar, wood planks,
// concrete, paving, gravel, grass, water, fabric, tiles. The modelling kit paints each
// chart of a model through PaintChart; scenery that tiles uses the same painter
// through TilingTexture.
//
// Usage:
//   content::modelling::Surface paint{.finish = Finish::PaintedMetal, .base = {200, 40, 30, 255}};
//   content::modelling::Surface wall{.finish = Finish::Brick, .base = {150, 70, 50, 255},
//                                    .alt = {196, 188, 176, 255}};
//   auto tex = content::modelling::TilingTexture("Lawn", {.finish = Finish::Grass}, 2.0f, 256);
//
// Contract:
// - PaintChart fills w x h texels starting at `pixels` (row stride `stride` texels).
//   Texel (x, y)'s centre lies at `origin` + ((x + 0.5), (y + 0.5)) / texelsPerMetre
//   metres in the chart's plane (x along the chart's u, y along its v, which is "up"
//   on vertical faces), so patterns keep their size in metres on every chart and join
//   where charts of one face meet. Deterministic for the same arguments.
// - RGB is the albedo; ALPHA is the finish's shine mask (255 for glass and chrome,
//   about 140 for paint, low for rubber, brick, grass): the lit shader scales the
//   highlight and the sky reflection by it, so one material serves a van's paint,
//   windows and tyres.
// - `alt` is the second colour of patterned finishes (mortar, joints, panel lines,
//   plank gaps, stripes); `cell` overrides the finish's natural pattern size (brick
//   length, plank width, slab size, stripe height) when above 0.
// - TilingTexture is a size x size texture (RGBA8, repeat, Apply()'d) covering
//   `metres` x `metres` that tiles seamlessly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/Texture2D.h"

namespace content::modelling {

enum class Finish {
    Plain,         // the base colour with a faint mottle
    PaintedMetal,  // flake, and panel lines in `alt` every `cell` metres when cell > 0
    Plastic,
    Glass,         // dark, tinted by base; its look comes from the sky reflection
    Rubber,
    Chrome,
    Brick,         // running bond, mortar in alt
    Wood,          // planks `cell` wide along u, gaps in alt
    Concrete,
    Paving,        // slabs of `cell` metres, joints in alt
    Gravel,
    Grass,
    Water,
    Fabric,        // awnings, cushions: stripes of `cell` in base and alt when cell > 0
    Tile,          // roof tiles: courses of `cell` along v
};

struct Surface {
    Finish finish = Finish::Plain;
    rw::Color32 base{200, 200, 200, 255};
    rw::Color32 alt{120, 120, 120, 255};
    float cell = 0.0f;
    uint32_t seed = 0;
};

void PaintChart(const Surface& surface, rw::Color32* pixels, int stride, int w, int h, glm::vec2 origin,
                float texelsPerMetre);

std::shared_ptr<rw::Texture2D> TilingTexture(std::string name, const Surface& surface, float metres, int size);

// The shine mask value PaintChart writes for a finish (alpha), for tests and tools.
uint8_t ShineOf(Finish finish);

} // namespace content::modelling
