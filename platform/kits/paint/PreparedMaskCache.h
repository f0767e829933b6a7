// PreparedMaskCache: a process-wide store of prepared dirt masks — the generated grime
// and the surface map it was made over — so loading a scene again (Restart, Next onto
// a scene with the same object) copies them instead of making them anew.
//
// Usage (what PaintableTexture does when it prepares):
//   const auto key = rw::paint::PreparedMaskCache::KeyFor(*mesh, 1024, 1024, 2, grime);
//   if (!rw::paint::PreparedMaskCache::Find(key, pixels, &map)) {
//       ... build the map, generate the grime ...
//       rw::paint::PreparedMaskCache::Store(key, pixels, map);
//   }
//
// Contract:
// - The key holds every input of the preparation: the mesh's content (a 64-bit hash of
//   its vertices, normals, UVs and triangles, with their counts), the mask size, the
//   dilation and every grime setting. Equal keys give the same bytes, so a hit is what
//   making it anew would give. (Different meshes sharing a 64-bit content hash and
//   counts are treated as one; the odds are negligible.)
// - Find and Store copy: what the cache holds is never shared with a caller, so
//   painting a mask never changes the cached one, and a stored copy never changes when
//   the caller's does.
// - Grey masks (every texel's four channels equal, as generated grime is) are held in
//   one byte a texel, others in four; Find gives back exactly what was stored.
// - Bounded: the bytes held (pixels as held, and map) stay at or under capacityBytes()
//   (SetCapacityBytes; by default 192 MiB, about a gameplay scene's fifteen
//   1024 x 1024 masks). Storing evicts the least recently used entries until the new
//   one fits; an entry larger than the whole capacity is not kept. Storing a key
//   already held replaces it.
// - Main thread only, like the components that use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Mesh.h"
#include "engine/Texture2D.h"
#include "kits/paint/GrimeGenerator.h"
#include "kits/paint/SurfaceMap.h"

namespace rw::paint {

struct PreparedMaskKey {
    uint64_t meshHash = 0;
    size_t vertices = 0, triangles = 0;
    int width = 0, height = 0, dilation = 0;
    GrimeSettings grime;

    bool operator==(const PreparedMaskKey& o) const;
};

class PreparedMaskCache {
public:
    static constexpr size_t kDefaultCapacityBytes = size_t{192} << 20;

    static PreparedMaskKey KeyFor(const Mesh& mesh, int width, int height, int dilation, const GrimeSettings& grime);

    // Copies the entry into `pixels` (and `map` when given); false (nothing written)
    // when the key is not held.
    static bool Find(const PreparedMaskKey& key, std::vector<Color32>& pixels, SurfaceMap* map);
    static void Store(const PreparedMaskKey& key, const std::vector<Color32>& pixels, const SurfaceMap& map);

    static void Clear();
    static void SetCapacityBytes(size_t bytes);  // evicts at once down to the new bound
    static size_t capacityBytes();
    static size_t bytes();    // held now
    static size_t entries();
    static uint64_t hits();
    static uint64_t misses();
};

} // namespace rw::paint
