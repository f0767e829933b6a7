// GrimeGenerator: the dirt an object starts with, made in code. The grime is a field
// over the object's surface (not over its texture), so it runs on unbroken across UV
// seams: blotchy fractal noise that thickens towards the bottom, vertical run-off
// streaks, mud splashes low down, and dust on upward faces.
//
// Usage:
//   rw::paint::GrimeSettings grime;
//   grime.seed = 7;
//   rw::paint::GenerateGrime(map, normals, grime, mask);   // mask: width x height RGBA8
//
// Contract:
// - Every covered texel of the map gets a dirt amount d in 0..255 written to all four
//   channels (R = G = B = A = d); empty texels get 0 (clean), so a mask can always be
//   washed to nothing. 255 is fully dirty, as the renderer's "DECAL" mask reads it.
// - The same map, normals, settings and seed give the same bytes on every machine.
// - With cleanUndersides, texels whose normal points down (y < -0.6, object space) get
//   no dirt: nobody can reach under a van to wash it.
// - `coverage` is roughly the share of the reachable surface that starts dirty (at or
//   above half strength); dirty areas hold between minDirt and 1.
// - The rows are made on RowWorkers' threads (the caller's included), joined before
//   it returns; the bytes are those of a serial run whatever the thread count.
// - Main thread only (it uses the row workers).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Texture2D.h"
#include "kits/paint/SurfaceMap.h"

namespace rw::paint {

struct GrimeSettings {
    uint32_t seed = 1;
    float coverage = 0.85f;      // share of the surface that starts dirty
    float featureSize = 0.6f;    // object units across one blotch
    float bottomBias = 0.35f;    // extra dirt towards the bottom of the object
    float streaks = 0.7f;        // strength of vertical run-off streaks, 0..1
    int splashes = 10;           // mud splashes on the lower third
    float topDust = 0.25f;       // extra dirt on upward faces
    float minDirt = 0.62f;       // weakest dirt inside a dirty area, 0..1
    bool cleanUndersides = true;
};

// `normals` as SurfaceMap::Build gives them (may be empty: no underside or dust
// rules). `mask` must be map.width() x map.height(); it is overwritten entirely.
void GenerateGrime(const SurfaceMap& map, const std::vector<glm::vec3>& normals, const GrimeSettings& settings,
                   Texture2D& mask);

// The same grime as plain pixels: `pixels` becomes map.width() x map.height() (empty
// for an empty map), row-major.
void GenerateGrimePixels(const SurfaceMap& map, const std::vector<glm::vec3>& normals, const GrimeSettings& settings,
                         std::vector<Color32>& pixels);

} // namespace rw::paint
