// The wet map: strokes wet the blocks they touch, ticks dry them, uploads send only the
// changed rectangle.
#include "kits/paint/WetMap.h"

#include <algorithm>
#include <cmath>

namespace rw::paint {

namespace {
// A side of 1024 gives 256, 4096 is capped at 256, and 2 would divide to 0 but is raised to 1.
int WetSide(int mask) { return std::clamp(mask / 4, 1, WetMap::kMaxSize); }
} // namespace

// The size of m_values is computed from m_width and m_height, so those two must stay declared
// before it in the class. The texture starts with red 0, matching the all-dry values.
WetMap::WetMap(int maskWidth, int maskHeight, std::string name)
    : m_maskWidth(std::max(maskWidth, 1)), m_maskHeight(std::max(maskHeight, 1)), m_width(WetSide(maskWidth)),
      m_height(WetSide(maskHeight)), m_values(static_cast<size_t>(m_width) * m_height, 0) {
    m_texture = std::make_shared<Texture2D>(std::move(name), m_width, m_height, Color32{0, 0, 0, 255});
    m_texture->mipmaps = false;
    m_texture->Apply();
}

// Takes texels that just became wet: they need an upload and they need drying, so both rectangles
// grow. An empty rectangle is replaced rather than joined, so its position cannot stretch the
// result.
void WetMap::Touch(const PixelRect& rect) {
    m_pending = m_pending.Empty() ? rect : m_pending.Union(rect);
    m_wetRect = m_wetRect.Empty() ? rect : m_wetRect.Union(rect);
}

void WetMap::Wet(const SurfaceMap& map, const glm::mat4& localToWorld, const SphereStroke& stroke) {
    // The wet texel is computed from the mask's size, so a map of any other size would wet the
    // wrong places.
    if (map.empty() || map.width() != m_maskWidth || map.height() != m_maskHeight) return;
    // Written as a negated comparison so that a NaN radius is turned away too.
    if (!(stroke.radius > 0.0f)) return;

    // The sphere in the map's grid, as the brush puts it: object = origin + q * step.
    const glm::vec3 local = glm::vec3(glm::inverse(localToWorld) * glm::vec4(stroke.center, 1.0f));
    const glm::vec3 c = (local - map.origin()) / map.step();
    const glm::mat3 m = glm::mat3(localToWorld) * map.step();
    const glm::mat3 g = glm::transpose(m) * m;  // world distance^2 = dq' G dq
    const float r2 = stroke.radius * stroke.radius;
    // In grid units the sphere is an ellipsoid, and its half extent along an axis is radius * sqrt
    // of that diagonal entry of the inverse of G. With unit scale, step 0.01 and radius 0.5, G has
    // 0.0001 on its diagonal, the inverse 10000, and the half extent is 50 grid units.
    const glm::mat3 gi = glm::inverse(g);
    const glm::vec3 half =
        stroke.radius * glm::sqrt(glm::max(glm::vec3(gi[0][0], gi[1][1], gi[2][2]), glm::vec3(0.0f)));
    // A scale of zero on some axis makes G singular, and the box would not be finite.
    if (!std::isfinite(half.x) || !std::isfinite(half.y) || !std::isfinite(half.z)) return;
    SurfaceMap::Query query;
    query.lo = c - half;
    query.hi = c + half;

    // Under a uniform scale (the usual case) the distance is a plain sum of squares in
    // grid units; a tile whose whole box lies inside the sphere needs no texel tests.
    const float mean = (g[0][0] + g[1][1] + g[2][2]) / 3.0f;
    const float tol = 1e-4f * mean;
    // Rotation cancels out in G, so a turned object still counts as uniform; unequal scales or
    // shear show up as unequal diagonal entries or non-zero ones beside them.
    const bool uniform = std::abs(g[0][0] - mean) <= tol && std::abs(g[1][1] - mean) <= tol &&
                         std::abs(g[2][2] - mean) <= tol && std::abs(g[0][1]) <= tol && std::abs(g[0][2]) <= tol &&
                         std::abs(g[1][2]) <= tol;
    const float gridR2 = uniform ? r2 / mean : 0.0f;

    // Keeps its capacity between calls, so repeated strokes need not allocate; TilesNear clears it
    // first.
    thread_local std::vector<int> tiles;
    map.TilesNear(query, tiles);
    constexpr int kTile = SurfaceMap::kTile;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int ti : tiles) {
        const SurfaceMap::Tile& tile = map.tile(ti);
        const int tx = ti % map.tilesX(), ty = ti / map.tilesX();
        const uint16_t* qx = map.TileAxis(ti, 0);
        const uint16_t* qy = map.TileAxis(ti, 1);
        const uint16_t* qz = map.TileAxis(ti, 2);
        int wxs[kTile];  // the wet column of each texel column (no division per texel)
        // With a 1024 mask and 256 wet columns, tile column 3 and lx 5 give 53 * 256 / 1024 = 13.
        for (int lx = 0; lx < kTile; ++lx) wxs[lx] = std::min((tx * kTile + lx) * m_width / m_maskWidth, m_width - 1);
        bool whole = false;
        if (uniform) {
            // The largest distance per axis from the centre to the box gives its farthest corner.
            // If that corner is inside the sphere, so is every point of the tile.
            const glm::vec3 far = glm::max(glm::abs(tile.lo - c), glm::abs(tile.hi - c));
            whole = glm::dot(far, far) < gridR2;
        }
        // Every other texel each way: a quarter-resolution map needs no finer test.
        for (int ly = 0; ly < kTile; ly += 2) {
            // The mask 0x5555 keeps the bits of even columns, so a row covered only at odd ones is
            // skipped at once.
            const unsigned cover = tile.cover[ly] & 0x5555u;
            if (!cover) continue;
            const int y = ty * kTile + ly;
            const int wy = std::min(y * m_height / m_maskHeight, m_height - 1);
            uint8_t* row = m_values.data() + static_cast<size_t>(wy) * m_width;
            for (int lx = 0; lx < kTile; lx += 2) {
                if (!((cover >> lx) & 1u)) continue;
                const int wx = wxs[lx];
                if (row[wx] == 255) continue;  // already wet: the rest of its block needs no test
                if (!whole) {
                    const int i = ly * kTile + lx;
                    const glm::vec3 d{static_cast<float>(qx[i]) - c.x, static_cast<float>(qy[i]) - c.y,
                                      static_cast<float>(qz[i]) - c.z};
                    const bool inside = uniform ? (d.x * d.x + d.y * d.y) + d.z * d.z < gridR2 : glm::dot(d, g * d) < r2;
                    if (!inside) continue;
                }
                row[wx] = 255;
                x0 = std::min(x0, wx), x1 = std::max(x1, wx);
                y0 = std::min(y0, wy), y1 = std::max(y1, wy);
            }
        }
    }
    // The bounds hold only texels this stroke raised to 255, so going over a fully wet patch
    // queues no upload. Both ends are inclusive, hence the + 1.
    if (x1 >= 0) Touch({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
}

void WetMap::Dry(float seconds) {
    if (!wet() || !(seconds > 0.0f)) return;
    // A tick of 1/15 s is worth 4.25 steps: 4 are taken off and 0.25 is carried, so about every
    // fourth tick takes 5. Without the carry, short ticks would dry too slowly or not at all.
    m_carry += seconds / kDrySeconds * 255.0f;
    // Capped before the cast so that a huge time step cannot overflow the int; 255 already dries
    // any texel.
    const int step = static_cast<int>(std::min(m_carry, 255.0f));
    if (step <= 0) return;
    m_carry -= static_cast<float>(step);
    const PixelRect was = m_wetRect;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int y = was.y; y < was.y + was.height; ++y) {
        uint8_t* row = m_values.data() + static_cast<size_t>(y) * m_width;
        for (int x = was.x; x < was.x + was.width; ++x) {
            const int v = row[x];
            if (v == 0) continue;
            const int n = std::max(v - step, 0);
            row[x] = static_cast<uint8_t>(n);
            if (n > 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    }
    // The whole former rectangle goes up, not the shrunken one, because texels that just reached 0
    // must be cleared in the texture too.
    m_pending = m_pending.Empty() ? was : m_pending.Union(was);
    m_wetRect = x1 >= 0 ? PixelRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1} : PixelRect{};
    // A leftover fraction would make the next stroke start drying early.
    if (!wet()) m_carry = 0.0f;
}

// Touch and Dry join their rectangles in m_pending, so several strokes and ticks between two
// uploads cost one pass over their common bounds.
void WetMap::Upload() {
    if (m_pending.Empty()) return;
    std::vector<Color32>& px = m_texture->MutablePixels();
    const PixelRect r = m_pending;
    for (int y = r.y; y < r.y + r.height; ++y) {
        const size_t at = static_cast<size_t>(y) * m_width;
        for (int x = r.x; x < r.x + r.width; ++x) px[at + x] = {m_values[at + x], 0, 0, 255};
    }
    m_texture->MarkDirty(r);
    m_texture->Apply();
    m_pending = {};
}

} // namespace rw::paint
