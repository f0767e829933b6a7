// Procedural starting dirt: value noise and fractal sums over surface points.
#include "kits/paint/GrimeGenerator.h"

#include <algorithm>
#include <cmath>

#include "kits/paint/RowWorkers.h"

namespace rw::paint {

namespace {

// A small integer hash (lowbias32): well mixed, identical everywhere.
inline uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

inline float Lattice(int x, int y, int z, uint32_t seed) {
    const uint32_t h = Hash(static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                            static_cast<uint32_t>(z) * 0xcb1ab31fu ^ seed);
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

inline float Fade(float t) { return t * t * (3.0f - 2.0f * t); }

// The eight lattice values of the cell a point last fell in. Neighbouring texels
// mostly fall in the same cell, and the lattice is a pure function of the cell, so
// reusing the values changes nothing but the time.
struct Cell {
    int x = 0, y = 0, z = 0;
    bool valid = false;
    float c[8] = {};
};

// floor() for the lattice: exactly std::floor's value wherever it fits an int (which
// the cast below needs anyway), without a library call on the baseline instruction set.
inline int FloorInt(float v) {
    const int i = static_cast<int>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}

// Value noise in 0..1.
[[gnu::always_inline]] inline float Noise(glm::vec3 p, uint32_t seed, Cell& cell) {
    const int x = FloorInt(p.x), y = FloorInt(p.y), z = FloorInt(p.z);
    const glm::vec3 f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    if (!cell.valid || cell.x != x || cell.y != y || cell.z != z) {
        cell = {x, y, z, true,
                {Lattice(x, y, z, seed), Lattice(x + 1, y, z, seed), Lattice(x, y + 1, z, seed),
                 Lattice(x + 1, y + 1, z, seed), Lattice(x, y, z + 1, seed), Lattice(x + 1, y, z + 1, seed),
                 Lattice(x, y + 1, z + 1, seed), Lattice(x + 1, y + 1, z + 1, seed)}};
    }
    const float u = Fade(p.x - f.x), v = Fade(p.y - f.y), w = Fade(p.z - f.z);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const float* c = cell.c;
    const float x00 = lerp(c[0], c[1], u);
    const float x10 = lerp(c[2], c[3], u);
    const float x01 = lerp(c[4], c[5], u);
    const float x11 = lerp(c[6], c[7], u);
    return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

// Fractal sum normalised to about 0..1 (mean 0.5); `cells` holds one cell per octave.
[[gnu::always_inline]] inline float Fbm(glm::vec3 p, int octaves, uint32_t seed, Cell* cells) {
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise(p, seed + static_cast<uint32_t>(i) * 101u, cells[i]);
        norm += amp;
        amp *= 0.5f;
        p = p * 2.03f + glm::vec3(17.1f, 5.3f, 9.7f);
    }
    return sum / norm;
}

// std::lround for the mask's range (|v| well inside 2^23) without the library call: the
// fraction v - trunc(v) is exact there.
inline long RoundHalfAway(float v) {
    if (!(std::abs(v) < 8388608.0f)) return std::lround(v);
    const long i = static_cast<long>(v);
    const float f = v - static_cast<float>(i);
    return f >= 0.5f ? i + 1 : (f <= -0.5f ? i - 1 : i);
}

inline float Smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A deterministic stream of floats in 0..1.
struct Stream {
    uint32_t state;
    float Next() {
        state = Hash(state + 0x9e3779b9u);
        return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
    }
};

struct Splash {
    glm::vec3 center;
    float radius;
    float reach2;  // (1.5 radius)^2
};

// One worker's memo of lattice cells: per fractal, per octave.
struct Cells {
    Cell base[4], streak[2], detail[2];
};

} // namespace

void GenerateGrime(const SurfaceMap& map, const std::vector<glm::vec3>& normals, const GrimeSettings& s,
                   Texture2D& mask) {
    std::vector<Color32>& px = mask.MutablePixels();
    const int w = map.width(), h = map.height();
    if (map.empty() || mask.width() != w || mask.height() != h) {
        std::fill(px.begin(), px.end(), Color32{0, 0, 0, 0});
        mask.MarkDirty({0, 0, mask.width(), mask.height()});
        mask.Apply();
        return;
    }
    GenerateGrimePixels(map, normals, s, px);
    mask.MarkDirty({0, 0, w, h});
    mask.Apply();
}

void GenerateGrimePixels(const SurfaceMap& map, const std::vector<glm::vec3>& normals, const GrimeSettings& s,
                         std::vector<Color32>& px) {
    const int w = map.width(), h = map.height();
    px.assign(static_cast<size_t>(w) * h, Color32{0, 0, 0, 0});
    if (map.empty()) return;
    const bool haveNormals = normals.size() == static_cast<size_t>(w) * h;

    // Bounds of the points, for the height rules and splash placement. A point is the
    // origin plus its grid coordinates times the step, rising with each coordinate, so
    // the tiles' grid bounds give exactly the bounds of their texels' points.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (int t = 0; t < map.tilesX() * map.tilesY(); ++t) {
        const SurfaceMap::Tile& tile = map.tile(t);
        if (tile.covered == 0) continue;
        lo = glm::min(lo, map.origin() + tile.lo * map.step());
        hi = glm::max(hi, map.origin() + tile.hi * map.step());
    }
    const glm::vec3 size = glm::max(hi - lo, glm::vec3(1e-4f));

    Stream rng{s.seed * 2654435761u + 12345u};
    std::vector<Splash> splashes;
    for (int i = 0; i < std::max(0, s.splashes); ++i) {
        const glm::vec3 c{lo.x + size.x * rng.Next(), lo.y + size.y * 0.33f * rng.Next() * rng.Next(),
                          lo.z + size.z * rng.Next()};
        const float r = std::max(0.05f, s.featureSize * (0.35f + 0.8f * rng.Next()));
        splashes.push_back({c, r, (1.5f * r) * (1.5f * r)});
    }

    const float scale = 1.0f / std::max(s.featureSize, 1e-3f);
    const uint32_t seedBase = Hash(s.seed), seedStreak = Hash(s.seed + 1), seedDetail = Hash(s.seed + 2);
    // Blotch threshold so that about `coverage` of the fractal's values lie above it
    // (the sum concentrates around 0.5 with a spread of about 0.12).
    const float cut = 0.5f + (0.5f - std::clamp(s.coverage, 0.0f, 1.0f)) * 0.5f;

    // Every texel depends only on its own point and normal and the values above, so
    // the rows can be made in any order on any thread.
    std::vector<Cells> memo(static_cast<size_t>(RowWorkers::Threads()));
    RowWorkers::Run(h, [&](int y0, int y1, int worker) {
        Cells& cells = memo[static_cast<size_t>(worker)];
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < w; ++x) {
                // A tile row with nothing covered is skipped whole.
                if ((x % SurfaceMap::kTile) == 0 &&
                    map.tile(map.TileIndex(x, y)).cover[y % SurfaceMap::kTile] == 0) {
                    x += SurfaceMap::kTile - 1;
                    continue;
                }
                if (!map.Covered(x, y)) continue;
                const glm::vec3 p = map.Position(x, y);
                const glm::vec3 n = haveNormals ? normals[static_cast<size_t>(y) * w + x] : glm::vec3(0.0f);
                if (s.cleanUndersides && n.y < -0.6f) continue;

                const float height = (p.y - lo.y) / size.y;  // 0 bottom .. 1 top
                const float base = Fbm(p * scale, 4, seedBase, cells.base);
                float dirt = Smoothstep(cut - 0.06f, cut + 0.06f, base + s.bottomBias * (0.5f - height));

                // Full dirt stays full: the run-off (at most `streaks`) and the splashes
                // (at most 1) could only lose the max below, so they are not made.
                const bool full = dirt >= 1.0f;
                // Run-off: noise stretched along the vertical, strongest below the top.
                if (!(full && s.streaks <= 1.0f)) {
                    const float streak = Fbm(glm::vec3(p.x * scale * 5.0f, p.y * scale * 0.35f, p.z * scale * 5.0f),
                                             2, seedStreak, cells.streak);
                    dirt = std::max(dirt,
                                    Smoothstep(0.58f, 0.66f, streak) * s.streaks * Smoothstep(1.0f, 0.7f, height));
                }

                for (size_t k = 0; !full && k < splashes.size(); ++k) {
                    const Splash& sp = splashes[k];
                    // base is within 0..1, so d < 1 needs the point within 1.45 radii:
                    // farther ones are skipped before the square root (a margin to 1.5
                    // keeps rounding from ever deciding it).
                    const glm::vec3 off = p - sp.center;
                    if (glm::dot(off, off) > sp.reach2) continue;
                    const float d = glm::length(off) / sp.radius + (base - 0.5f) * 0.9f;
                    if (d < 1.0f) dirt = std::max(dirt, Smoothstep(1.0f, 0.75f, d));
                }
                if (n.y > 0.6f) dirt = std::min(1.0f, dirt + s.topDust * n.y);

                if (dirt <= 0.0f) continue;
                // Thick and thin patches inside the dirt, never below minDirt at full cover.
                const float detail = Fbm(p * scale * 4.0f, 2, seedDetail, cells.detail);
                const float amount =
                    dirt * (s.minDirt + (1.0f - s.minDirt) * std::clamp(detail * 1.6f - 0.3f, 0.0f, 1.0f));
                const auto v = static_cast<uint8_t>(std::clamp(RoundHalfAway(amount * 255.0f), 0L, 255L));
                px[static_cast<size_t>(y) * w + x] = {v, v, v, v};
            }
        }
    });
}

} // namespace rw::paint
