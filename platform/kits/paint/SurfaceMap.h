// SurfaceMap: for every texel of a paintable texture, the point of the object's surface
// it shows. Brushes test those points against their shape in 3D, so painting is
// continuous across texture seams and independent of how the mesh is unwrapped.
//
// Usage:
//   rw::paint::SurfaceMap map;
//   map.Build(*mesh, 1024, 1024);                 // rasterises every triangle in UV space
//   if (map.Covered(x, y)) glm::vec3 p = map.Position(x, y);   // object space
//   map.TilesNear(query, tiles);                  // tiles whose points may meet a shape
//
// Contract:
// - Positions are in the mesh's object space, so the object may move after the build.
//   Texel (x, y) has its centre at UV ((x + 0.5) / width, (y + 0.5) / height), row 0 at
//   v = 0 (the engine's texture convention).
// - A texel is covered when its centre lies in a triangle's UV image; it gets the
//   point of that triangle (the first triangle that claims it, when UVs overlap). Texels
//   within `dilation` texels of a triangle but in none get the nearest point of the
//   nearest triangle, so bilinear filtering at UV seams never shows unpainted rims.
//   Every other texel is empty: it holds no point and no brush ever reaches it.
// - Points are stored as 16-bit integers on a grid of step() object units (the largest
//   side of the mesh's bounds / 65535) from origin(); Position() decodes them, and the
//   brushes work on exactly those decoded points.
// - The texture is split into 16 x 16 texel tiles; each knows which of its texels are
//   covered and the box (in grid units) around their points. A bounding volume
//   hierarchy over the non-empty tiles answers TilesNear in about log(tiles) steps.
// - UVs outside 0..1 are clipped (no wrapping). Triangles with no UV area are skipped.
//   Texels two triangles claim at different points are counted in overlapCount(): the
//   mask would show the same dirt in two places (Build logs a warning once per build
//   when more than 0.5 % of the covered texels overlap: give the mesh an atlas layout).
// - Build returns false (logged) for a mesh without triangles or without one UV per
//   vertex, or for a texture side outside 1..8192; the map is then empty.
// - Build works in bands of rows on RowWorkers' threads (joined before it returns),
//   each band meeting the triangles in mesh order: the same map, byte for byte,
//   whatever the thread count. Main thread only; the map copies as a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Mesh.h"

namespace rw::paint {

class SurfaceMap {
public:
    static constexpr int kTile = 16;
    static constexpr int kTileTexels = kTile * kTile;

    struct Tile {
        glm::vec3 lo{0.0f}, hi{0.0f};  // bounds of its covered points, grid units
        uint16_t cover[kTile] = {};    // bit x of row y: texel covered
        int covered = 0;
    };

    // A shape to search for, in grid units: a box, and optionally the sphere inside it
    // (radius >= 0) for a tighter test.
    struct Query {
        glm::vec3 lo{0.0f}, hi{0.0f};
        glm::vec3 center{0.0f};
        float radius = -1.0f;
    };

    // `normals`, when given, receives each texel's interpolated unit normal (zero for
    // empty texels), row-major; the grime generator uses it.
    bool Build(const Mesh& mesh, int width, int height, int dilation = 2, std::vector<glm::vec3>* normals = nullptr);
    void Clear();

    bool empty() const { return m_width == 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int tilesX() const { return m_tilesX; }
    int tilesY() const { return m_tilesY; }
    size_t coveredCount() const { return m_covered; }
    size_t overlapCount() const { return m_overlaps; }

    bool Covered(int x, int y) const {
        const Tile& t = m_tiles[TileIndex(x, y)];
        return (t.cover[y % kTile] >> (x % kTile)) & 1u;
    }
    glm::vec3 Position(int x, int y) const {
        const size_t base = static_cast<size_t>(TileIndex(x, y)) * kTileTexels * 3 + (y % kTile) * kTile + (x % kTile);
        return m_origin + glm::vec3(m_q[base], m_q[base + kTileTexels], m_q[base + 2 * kTileTexels]) * m_step;
    }
    // Grid position of a texel (what Position decodes).
    glm::vec3 GridPosition(int x, int y) const { return (Position(x, y) - m_origin) / m_step; }

    const glm::vec3& origin() const { return m_origin; }
    float step() const { return m_step; }

    int TileIndex(int x, int y) const { return (y / kTile) * m_tilesX + x / kTile; }
    const Tile& tile(int index) const { return m_tiles[static_cast<size_t>(index)]; }
    // The tile's grid coordinates of one axis (0 x, 1 y, 2 z), kTileTexels values,
    // row-major inside the tile.
    const uint16_t* TileAxis(int index, int axis) const {
        return m_q.data() + (static_cast<size_t>(index) * 3 + static_cast<size_t>(axis)) * kTileTexels;
    }

    // Appends to `out` (cleared first) every non-empty tile whose box meets the query.
    void TilesNear(const Query& query, std::vector<int>& out) const;

    size_t MemoryBytes() const;

private:
    struct Node {
        glm::vec3 lo, hi;
        int first = 0;   // leaf: first index into m_order; inner: right child
        int count = 0;   // leaf: number of tiles; inner: 0 (left child follows)
    };
    int BuildNodes(int begin, int end, std::vector<glm::vec3>& centers);

    int m_width = 0, m_height = 0, m_tilesX = 0, m_tilesY = 0;
    glm::vec3 m_origin{0.0f};
    float m_step = 1.0f;
    size_t m_covered = 0, m_overlaps = 0;
    std::vector<Tile> m_tiles;
    std::vector<uint16_t> m_q;      // [tile][axis][texel]
    std::vector<Node> m_nodes;
    std::vector<int> m_order;       // tile indices, grouped by leaf
};

} // namespace rw::paint
