// The chart painter: every finish is a small pattern in metres over two precomputed
// noise tiles (a fine one for grain, flake and blades, a coarse one for mottle and
// stains), so a whole atlas paints in a few milliseconds. TilingTexture paints the
// same patterns with every period snapped to divide the texture's size in metres.
#include "content/modelling/Surface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "content/ProceduralTextures.h"

namespace content::modelling {

namespace {

// ---- noise tiles --------------------------------------------------------------------

constexpr int kFineSize = 256;     // texels, covering kFineMetres
// With 256 texels over 2 m the fine tile holds 128 texels per metre, so one texel is just under 8
// mm.
constexpr float kFineMetres = 2.0f;
// Both tile sizes must stay powers of two, because Sampler wraps its indices with size - 1 as a
// bit mask.
constexpr int kCoarseSize = 512;  // upsampled from 128 lattice texels: read nearest, it is smooth
constexpr float kCoarseMetres = 8.0f;

struct NoiseTiles {
    std::vector<float> fine;    // centred, about -1..1
    std::vector<float> coarse;  // centred, about -1..1
};

// Fractal value noise sits mostly within 0.5 +- 0.2: spread it to about -1..1.
float Centre(float n) { return std::clamp((n - 0.5f) * 3.2f, -1.0f, 1.0f); }

// Builds both tiles on the first call and hands out the same object afterwards. A function-local
// static is initialised once even when threads race to it, and it outlives the Ctx and Sampler
// objects that keep raw pointers into it.
const NoiseTiles& Tiles() {
    static const NoiseTiles tiles = [] {
        NoiseTiles t;
        t.fine.resize(kFineSize * kFineSize);
        t.coarse.resize(kCoarseSize * kCoarseSize);
        for (int y = 0; y < kFineSize; ++y)
            for (int x = 0; x < kFineSize; ++x)
                t.fine[y * kFineSize + x] = Centre(ProceduralTextures::TilingNoise(
                    (x + 0.5f) / kFineSize, (y + 0.5f) / kFineSize, 32, 9101u, 3));
        // kUp is 512 / 128 = 4, so each lattice texel spreads over 4 x 4 texels of the coarse
        // tile.
        constexpr int kBase = 128, kUp = kCoarseSize / kBase;
        std::vector<float> base(kBase * kBase);
        for (int y = 0; y < kBase; ++y)
            for (int x = 0; x < kBase; ++x)
                base[y * kBase + x] =
                    Centre(ProceduralTextures::TilingNoise((x + 0.5f) / kBase, (y + 0.5f) / kBase, 8, 5303u, 3));
        for (int y = 0; y < kCoarseSize; ++y)
            for (int x = 0; x < kCoarseSize; ++x) {
                // Maps a texel centre back to lattice coordinates. For x = 0 this is 0.5 / 4 - 0.5
                // = -0.375, so x0 is -1 and tx is 0.625. The floor matters here: a plain cast
                // would give x0 = 0 and a negative weight.
                const float fx = (x + 0.5f) / kUp - 0.5f, fy = (y + 0.5f) / kUp - 0.5f;
                const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
                const float tx = fx - x0, ty = fy - y0;
                // Wraps the lattice at both ends, index -1 to 127 and 128 to 0, so the
                // interpolated tile still joins itself without a seam.
                auto at = [&](int i, int j) { return base[((j + kBase) % kBase) * kBase + (i + kBase) % kBase]; };
                const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
                const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
                t.coarse[y * kCoarseSize + x] = a + (b - a) * ty;
            }
        return t;
    }();
    return tiles;
}

// Mixes two cell indices and a seed into 32 bits. Unsigned arithmetic wraps, so overflow is well
// defined and negative indices cast to uint32_t work too. The last shift folds the high bits into
// the low ones, which Unit and the offset masks read.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t seed) {
    uint32_t h = a * 374761393u + b * 668265263u + seed * 2246822519u + 0x9E3779B9u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return h;
}
// 0..1 from a hash.
float Unit(uint32_t h) { return static_cast<float>(h & 0xFFFFu) * (1.0f / 65535.0f); }
// A cast rounds towards zero, so the comparison takes one off when that went up: -0.3 casts to 0
// and becomes -1, while -2.0 stays -2. The value must fit in an int.
[[gnu::always_inline]] inline int FloorInt(float v) {
    int i = static_cast<int>(v);
    return i - (static_cast<float>(i) > v);
}
// The second modulo is needed because % keeps the sign of its left operand: Wrap(-1, 8) is (-1 +
// 8) % 8 = 7. A count of 0 means a free pattern, and the index passes through unchanged.
int Wrap(int i, int n) { return n > 0 ? ((i % n) + n) % n : i; }

// A noise tile sampled in metres: `sx`, `sy` are tile texels per metre.
struct Sampler {
    // Borrowed from the static tiles; the sampler doesn't own it.
    const float* tile = nullptr;
    int size = 1;
    float sx = 1.0f, sy = 1.0f;
    float ox = 0.0f, oy = 0.0f;  // offset in tile texels (the seed)

    // Tile coordinates are kept positive by a whole number of tiles (kLift), so a
    // truncation is the floor.
    static constexpr float kLift = 1 << 20;
    // kLift is a multiple of both tile sizes, so the mask removes it again. With 128 texels per
    // metre and no offset, x = -0.01 is texel -1.28, whose floor is -2, and the result is index
    // 254. Coordinates must stay above -kLift texels for the truncation to act as a floor.
    float Nearest(float x, float y) const {
        const int mask = size - 1;
        const int ix = static_cast<int>(x * sx + (ox + kLift)) & mask;
        const int iy = static_cast<int>(y * sy + (oy + kLift)) & mask;
        return tile[iy * size + ix];
    }
    // Uses FloorInt in place of the lift, since a float near 2^20 has steps of about an eighth of
    // a texel, too coarse for the blend weights. The half-texel shift makes a sample at a texel
    // centre return that texel's own value.
    float Bilinear(float x, float y) const {
        const int mask = size - 1;
        float fx = x * sx + ox - 0.5f, fy = y * sy + oy - 0.5f;
        int x0 = FloorInt(fx), y0 = FloorInt(fy);
        float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
        int x1 = (x0 + 1) & mask, y1 = (y0 + 1) & mask;
        // Mask after the weights are taken, because tx and ty need the unwrapped index: fx = -0.25
        // gives x0 = -1 and tx = 0.75, and then x0 becomes the last column.
        x0 &= mask;
        y0 &= mask;
        const float* r0 = tile + y0 * size;
        const float* r1 = tile + y1 * size;
        float a = r0[x0] + (r0[x1] - r0[x0]) * tx;
        float b = r1[x0] + (r1[x1] - r1[x0]) * tx;
        return a + (b - a) * ty;
    }
};

// The painting context: colours, the finish's cell sizes and the noise samplers, with
// every period snapped to `period` metres when painting a tiling texture.
struct Ctx {
    // Colours stay on the 0..255 scale as floats, since neither Vec nor Out rescales them.
    glm::vec3 base, alt;
    float cell = 0.0f;
    // Feeds both the noise offsets and the per-cell hashes, so a new seed moves the noise and
    // reshuffles the cell tones without changing the cell layout.
    uint32_t seed = 0;
    float period = 0.0f;  // 0: free (charts); else the pattern repeats every `period` metres
    uint8_t shine = 128;
    const NoiseTiles* tiles = nullptr;

    // Scale (texels per metre) of a tile of `size` texels, snapped so the tile repeats a
    // whole number of times in the period.
    float Snap(float scale, int size) const {
        if (period <= 0.0f) return scale;
        // k is the whole number of tiles in the period. For 128 texels per metre over 3 m it is
        // 1.5, rounded to 2, which gives 2 * 256 / 3, about 171 texels per metre. The lower limit
        // of 1 keeps a strongly stretched tile from spanning more than the period, which would
        // show a seam.
        float k = std::max(1.0f, std::round(period * scale / static_cast<float>(size)));
        return k * static_cast<float>(size) / period;
    }
    // A cell length snapped to divide the period (a multiple of `multiple` cells in it).
    float SnapCell(float length, int multiple = 1) const {
        if (period <= 0.0f) return length;
        // Counts in groups of `multiple`, with at least one group. A length of 0.035 with multiple
        // 2 over 2 m gives 28.57 pairs, rounded to 29, so 58 cells of about 0.0345 m. The length
        // must be above 0, which callers check before passing `cell`.
        int n = std::max(multiple, static_cast<int>(std::lround(period / length / multiple)) * multiple);
        return period / static_cast<float>(n);
    }
    // Cells of `length` in one period (0 when free): wraps cell indices for hashing.
    int CellsPerPeriod(float length) const {
        // Expects a length already passed through SnapCell, so the rounding removes float error
        // and not a part of a cell.
        return period > 0.0f ? static_cast<int>(std::lround(period / length)) : 0;
    }
    // A stretch below 1 lengthens the noise along that axis: 0.08 leaves 128 * 0.08 = 10.24 texels
    // per metre, so a texel is nearly 10 cm long. The offsets are whole texels from 0 to 255,
    // hashed separately for x and y.
    Sampler Fine(float stretchX = 1.0f, float stretchY = 1.0f) const {
        const float s = static_cast<float>(kFineSize) / kFineMetres;
        return {tiles->fine.data(), kFineSize, Snap(s * stretchX, kFineSize), Snap(s * stretchY, kFineSize),
                static_cast<float>(Hash(seed, 1, 77) & 255u), static_cast<float>(Hash(seed, 2, 77) & 255u)};
    }
    // One stretch serves both axes, so the mottle has no direction and callers may swap x and y
    // without breaking a tiling period. The offsets run over the tile's full 512 texels.
    Sampler Coarse(float stretch = 1.0f) const {
        const float s = static_cast<float>(kCoarseSize) / kCoarseMetres * stretch;
        return {tiles->coarse.data(), kCoarseSize, Snap(s, kCoarseSize), Snap(s, kCoarseSize),
                static_cast<float>(Hash(seed, 3, 77) & 511u), static_cast<float>(Hash(seed, 4, 77) & 511u)};
    }
};

[[gnu::always_inline]] inline uint8_t Byte(float v) {
    // Adding a half before the cast rounds to the nearest step, and the clamp catches bright
    // colours lifted by the noise: 250 * 1.05 is 262.5 and comes out as 255.
    const int i = static_cast<int>(v + 0.5f);
    return static_cast<uint8_t>(i < 0 ? 0 : i > 255 ? 255 : i);
}
// Only the colour passes through Byte; alpha is written as given, so the noise factors leave the
// shine mask alone.
[[gnu::always_inline]] inline rw::Color32 Out(glm::vec3 c, uint8_t a) { return {Byte(c.r), Byte(c.g), Byte(c.b), a}; }
glm::vec3 Vec(rw::Color32 c) { return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)}; }
// t isn't clamped here. The finishes below pass values within 0..1.
glm::vec3 Mix(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }
float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Distance (metres) from `v` to the nearest multiple of `period`.
[[gnu::always_inline]] inline float EdgeDistance(float v, float period) {
    const float q = v / period;
    // The fraction is taken with a floor, so negative coordinates work as well. With a period of
    // 0.6, v = 0.58 gives f = 0.967 and a distance of 0.033 * 0.6 = 0.02.
    float f = q - static_cast<float>(FloorInt(q));
    return std::min(f, 1.0f - f) * period;
}

// Colours a finish reads as when the caller leaves the default base / alt.
struct Natural {
    rw::Color32 base, alt;
};
// Plain, Plastic and PaintedMetal fall to the default case, whose colours equal Surface's own
// defaults, so MakeCtx leaves those finishes as they were given.
Natural NaturalColours(Finish f) {
    switch (f) {
        case Finish::Brick: return {{156, 72, 52, 255}, {196, 190, 178, 255}};
        case Finish::Wood: return {{150, 104, 66, 255}, {52, 38, 28, 255}};
        case Finish::Concrete: return {{168, 166, 160, 255}, {120, 118, 112, 255}};
        case Finish::Paving: return {{182, 178, 170, 255}, {112, 108, 100, 255}};
        case Finish::Gravel: return {{150, 144, 134, 255}, {104, 98, 90, 255}};
        case Finish::Grass: return {{82, 128, 50, 255}, {118, 148, 62, 255}};
        case Finish::Water: return {{38, 92, 104, 255}, {120, 170, 176, 255}};
        case Finish::Fabric: return {{200, 60, 50, 255}, {236, 232, 220, 255}};
        case Finish::Tile: return {{150, 66, 46, 255}, {70, 36, 28, 255}};
        case Finish::Glass: return {{36, 46, 56, 255}, {20, 22, 24, 255}};
        case Finish::Rubber: return {{30, 30, 32, 255}, {50, 50, 52, 255}};
        case Finish::Chrome: return {{214, 218, 224, 255}, {150, 154, 160, 255}};
        default: return {{200, 200, 200, 255}, {120, 120, 120, 255}};
    }
}

// Runs `shade(x, y) -> Color32` over the rows; the lambda inlines (no per-texel call).
template <class Shade>
void Rows(rw::Color32* pixels, int stride, int w, int h, glm::vec2 origin, float tpm, Shade shade) {
    const float inv = 1.0f / tpm;
    for (int j = 0; j < h; ++j) {
        // The widening cast makes the row offset a ptrdiff_t product, so a tall image with a long
        // stride doesn't overflow int where ptrdiff_t is wider.
        rw::Color32* row = pixels + static_cast<ptrdiff_t>(j) * stride;
        const float y = origin.y + (static_cast<float>(j) + 0.5f) * inv;
        for (int i = 0; i < w; ++i) row[i] = shade(origin.x + (static_cast<float>(i) + 0.5f) * inv, y);
    }
}

// Expects a valid pixel block and tpm above 0, which the two public functions ensure. Each case
// snaps its sizes once, then gives Rows a lambda holding copies of what it needs. A finish value
// outside the enum matches no case and leaves the texels untouched.
void Paint(const Ctx& c, Finish finish, rw::Color32* px, int stride, int w, int h, glm::vec2 o, float tpm) {
    const Sampler fine = c.Fine();
    const Sampler coarse = c.Coarse();
    const uint8_t shine = c.shine;
    switch (finish) {
        case Finish::Plain:
        case Finish::Plastic:
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                float m = 1.0f + 0.035f * coarse.Nearest(x, y) + 0.012f * fine.Nearest(x, y);
                return Out(c.base * m, shine);
            });
            break;
        case Finish::PaintedMetal: {
            // Twice the fine tile's density, about 4 mm per flake texel, at the same seed offset.
            const Sampler flake{c.tiles->fine.data(), kFineSize, c.Snap(256.0f, kFineSize), c.Snap(256.0f, kFineSize),
                                fine.ox, fine.oy};
            const float panel = c.cell > 0.0f ? c.SnapCell(c.cell) : 0.0f;
            const float line = 0.004f;
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                float m = 1.0f + 0.025f * coarse.Nearest(x, y) + 0.03f * flake.Nearest(x, y);
                // The panel test must come first, since EdgeDistance divides by its period. The
                // distance counts on both sides of a multiple, so a line is 8 mm wide in total.
                if (panel > 0.0f && std::min(EdgeDistance(x, panel), EdgeDistance(y, panel)) < line)
                    return Out(c.alt, static_cast<uint8_t>(shine / 2));
                return Out(c.base * m, shine);
            });
            break;
        }
        case Finish::Glass:
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                return Out(c.base * (1.0f + 0.03f * coarse.Nearest(x, y)), shine);
            });
            break;
        case Finish::Rubber:
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                return Out(c.base * (1.0f + 0.08f * fine.Nearest(x, y)), shine);
            });
            break;
        case Finish::Chrome: {
            // Stretched to 6.4 texels per metre along x against 128 along y, so a streak is about
            // 16 cm long and 8 mm high.
            const Sampler brushed = c.Fine(0.05f, 1.0f);
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                // Brushed: a faint streak along u.
                float s = brushed.Nearest(x, y);
                return Out(c.base * (1.0f + 0.03f * s), shine);
            });
            break;
        }
        case Finish::Brick: {
            // Running bond: bricks `cell` long (mortar included), courses a third of that.
            const float length = c.SnapCell(c.cell > 0.0f ? c.cell : 0.225f);
            // Odd courses shift by half a brick. An odd number of courses would put two rows of
            // the same parity together at the tiling edge and break the bond there.
            const float course = c.SnapCell(length / 3.0f, 2);  // even: the bond repeats
            const int perRow = c.CellsPerPeriod(length), rows = c.CellsPerPeriod(course);
            // Taken off both sides of a brick, so the mortar is twice this, 1 cm at the default
            // size. The 12% cap keeps thin courses from turning mostly into mortar.
            const float joint = std::min(0.005f, course * 0.12f);
            const float invLength = 1.0f / length, invCourse = 1.0f / course;
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                int row = FloorInt(y * invCourse);
                // bx counts in bricks. At free default sizes, x = 0.30 and y = 0.10 lie in row 1,
                // so bx = 1.333 + 0.5 = 1.833: brick 1, 0.1875 m from its left end. The parity
                // test also holds for negative rows.
                float bx = x * invLength + ((row & 1) ? 0.5f : 0.0f);
                int col = FloorInt(bx);
                float fx = (bx - static_cast<float>(col)) * length, fy = y - static_cast<float>(row) * course;
                float n = fine.Nearest(x, y);
                if (fx < joint || fx > length - joint || fy < joint || fy > course - joint)
                    return Out(c.alt * (1.0f + 0.06f * n), static_cast<uint8_t>(shine * 2 / 3));
                // Wrapped indices give a brick cut by the tiling edge one tone on both sides: with
                // 9 bricks per row, column 9 at the right edge hashes as column 0.
                uint32_t hsh = Hash(static_cast<uint32_t>(Wrap(col, perRow)), static_cast<uint32_t>(Wrap(row, rows)),
                                    c.seed + 11u);
                // Tone runs from 0.86 to 1.12 on the low half of the hash. The high half drives
                // warmth, which moves red and blue by up to 6% in opposite directions.
                float tone = 0.86f + 0.26f * Unit(hsh);
                float warm = (Unit(hsh >> 16) - 0.5f) * 0.12f;
                glm::vec3 col3 = c.base * tone * glm::vec3(1.0f + warm, 1.0f, 1.0f - warm);
                return Out(col3 * (1.0f + 0.07f * n + 0.04f * coarse.Nearest(x, y)), shine);
            });
            break;
        }
        case Finish::Wood: {
            const float plank = c.SnapCell(c.cell > 0.0f ? c.cell : 0.14f);
            const int planks = c.CellsPerPeriod(plank);
            // A tiling texture changes this length: over 2 m the run snaps to one plank of 2 m.
            const float run = c.SnapCell(2.4f);  // plank length along v
            const float gap = std::min(0.004f, plank * 0.1f);
            const Sampler grain = c.Fine(1.0f, 0.08f);
            const float invPlank = 1.0f / plank, invRun = 1.0f / run;
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                int p = FloorInt(x * invPlank);
                float fx = x - static_cast<float>(p) * plank;
                // The hash depends on the column of planks alone, so boards laid end to end in one
                // column share their tone, stagger and grain shift.
                uint32_t hp = Hash(static_cast<uint32_t>(Wrap(p, planks)), 0u, c.seed + 23u);
                float yy = y + Unit(hp) * run;  // ends staggered from plank to plank
                float fy = yy - static_cast<float>(FloorInt(yy * invRun)) * run;
                // The gap is cut from the low side of the plank and the low end of the board, so
                // neighbours are one gap apart.
                if (fx < gap || fy < gap) return Out(c.alt, static_cast<uint8_t>(shine / 3));
                // Shifting the lookup by up to half a metre for each column stops the grain
                // running straight on from plank to plank.
                float g = grain.Nearest(x + Unit(hp >> 8) * 0.5f, y);
                // Rings: a smoothed triangle wave across the grain (no per-texel sine).
                float ph = g * 2.0f + fx * 20.0f;
                // About 20 rings per metre, bent by the grain. The wave is 1 at whole values of ph
                // and 0 halfway between; the next line rounds its corners, so ph = 0.25 gives tri
                // = 0.5 and rings = 0.5.
                float tri = std::abs(2.0f * (ph - static_cast<float>(FloorInt(ph))) - 1.0f);
                float rings = tri * tri * (3.0f - 2.0f * tri);
                float tone = 0.88f + 0.2f * Unit(hp >> 16);
                return Out(c.base * tone * (0.9f + 0.14f * rings + 0.04f * fine.Nearest(x, y)), shine);
            });
            break;
        }
        case Finish::Concrete: {
            const Sampler stains = c.Coarse(1.7f);
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                float m = coarse.Nearest(x, y);
                // Swapped axes and a 3.1 m shift keep the stains from following the mottle. Noise
                // up to 0.45 leaves no stain and about 0.78 a full one; 0.6 gives 0.45, which
                // mixes in roughly a quarter of alt.
                float stain = Saturate((stains.Nearest(y + 3.1f, x) - 0.45f) * 3.0f);
                glm::vec3 col = c.base * (1.0f + 0.06f * m + 0.05f * fine.Nearest(x, y));
                return Out(Mix(col, c.alt, stain * 0.55f), shine);
            });
            break;
        }
        case Finish::Paving: {
            const float slab = c.SnapCell(c.cell > 0.0f ? c.cell : 0.6f);
            const int slabs = c.CellsPerPeriod(slab);
            // Measured on each side of a slab line, so the default joint is 12 mm wide; the cap
            // takes over for slabs under 12 cm.
            const float joint = std::min(0.006f, slab * 0.05f);
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                float n = fine.Nearest(x, y);
                if (EdgeDistance(x, slab) < joint || EdgeDistance(y, slab) < joint)
                    return Out(c.alt * (1.0f + 0.08f * n), static_cast<uint8_t>(shine / 2));
                uint32_t hs = Hash(static_cast<uint32_t>(Wrap(FloorInt(x / slab), slabs)),
                                   static_cast<uint32_t>(Wrap(FloorInt(y / slab), slabs)), c.seed + 31u);
                float tone = 0.92f + 0.14f * Unit(hs);
                return Out(c.base * tone * (1.0f + 0.05f * n + 0.04f * coarse.Nearest(x, y)), shine);
            });
            break;
        }
        case Finish::Gravel: {
            // Stones about 2 cm: each cell one stone tone between base and alt, rounded
            // by a darker rim, with grain on top.
            const float stone = c.SnapCell(0.035f, 2);
            const int stones = c.CellsPerPeriod(stone);
            const float invStone = 1.0f / stone;
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                // Rows of stones offset by half a stone, each jittered in size by the grain.
                float sy = y * invStone;
                int iy = FloorInt(sy);
                float sx = x * invStone + ((iy & 1) ? 0.5f : 0.0f);
                int ix = FloorInt(sx);
                uint32_t hs = Hash(static_cast<uint32_t>(Wrap(ix, stones)), static_cast<uint32_t>(Wrap(iy, stones)),
                                   c.seed + 41u);
                float fx = sx - static_cast<float>(ix) - 0.5f, fy = sy - static_cast<float>(iy) - 0.5f;
                float n = fine.Nearest(x, y);
                // Squared distance from the cell's centre, scaled by a factor of 2.6 to 3.8 for
                // each stone. Without grain, a factor of 2.6 gives 0 at the centre, 0.65 at the
                // middle of a side and 1.3, clamped to 1, at a corner.
                float rim = Saturate((fx * fx + fy * fy) * (2.6f + 1.2f * Unit(hs >> 8)) + 0.25f * n);
                glm::vec3 col = Mix(c.base, c.alt, Unit(hs)) * (1.0f + 0.2f * (Unit(hs >> 16) - 0.5f));
                // Squaring the rim keeps the darkening near the edge, where it reaches 45%.
                return Out(col * (1.0f - 0.45f * rim * rim + 0.05f * n), shine);
            });
            break;
        }
        case Finish::Grass: {
            // Blades: fine noise stretched a little, mixing the two greens, over patches.
            const Sampler blades{c.tiles->fine.data(), kFineSize, c.Snap(300.0f, kFineSize), c.Snap(180.0f, kFineSize),
                                 fine.ox, fine.oy};
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                float b = blades.Nearest(x, y);
                float patch = coarse.Nearest(x, y);
                // Blade and patch noise push the mix away from an even half; both at 1 would give
                // 1.5, hence the clamp.
                float t = Saturate(0.5f + 0.55f * b + 0.45f * patch);
                return Out(Mix(c.base, c.alt, t) * (0.9f + 0.16f * Saturate(0.5f + b)), shine);
            });
            break;
        }
        case Finish::Water: {
            const Sampler ripples = c.Fine(0.35f, 0.5f);
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                // Interpolated, because the crest below follows the line where the noise crosses
                // zero, and nearest lookups would break that thin line into blocks.
                float r = ripples.Bilinear(x, y);
                // r = 0.02 gives a crest of 0.75, so about 26% of alt is mixed in; from 0.08
                // outwards there is none.
                float crest = Saturate(std::abs(r) < 0.08f ? 1.0f - std::abs(r) / 0.08f : 0.0f);
                glm::vec3 col = c.base * (1.0f + 0.1f * coarse.Nearest(x, y));
                return Out(Mix(col, c.alt, crest * 0.35f), shine);
            });
            break;
        }
        case Finish::Fabric: {
            // An even number of stripes makes base and alt still alternate where the texture
            // repeats. Zero turns stripes off.
            const float stripe = c.cell > 0.0f ? c.SnapCell(c.cell, 2) : 0.0f;
            const Sampler threads = c.Fine(1.0f, 0.2f);
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                // Stripes centred on the cell lines, so a tiling edge falls mid-stripe.
                bool second = stripe > 0.0f && (FloorInt(y / stripe + 0.5f) & 1);
                glm::vec3 col = second ? c.alt : c.base;
                float weave = 0.04f * threads.Nearest(x, y) + 0.02f * fine.Nearest(x, y);
                return Out(col * (1.0f + weave + 0.05f * coarse.Nearest(x, y)), shine);
            });
            break;
        }
        case Finish::Tile: {
            // Courses of `cell` along v; each tile shades darker towards its lower edge,
            // where it overlaps the course below, with a shadow line in alt.
            const float course = c.SnapCell(c.cell > 0.0f ? c.cell : 0.24f, 2);
            // Derived from the snapped course and snapped again, 0.3 m at the free default. The
            // count across may be odd, since the half-tile shift depends on the row.
            const float width = c.SnapCell(course * 1.25f);
            const int rows = c.CellsPerPeriod(course), cols = c.CellsPerPeriod(width);
            Rows(px, stride, w, h, o, tpm, [=](float x, float y) __attribute__((always_inline)) {
                int row = FloorInt(y / course);
                float tx = x / width + ((row & 1) ? 0.5f : 0.0f);
                int col = FloorInt(tx);
                float fy = y / course - static_cast<float>(row);  // 0 at the lower edge
                float fx = tx - static_cast<float>(col);
                uint32_t ht = Hash(static_cast<uint32_t>(Wrap(col, cols)), static_cast<uint32_t>(Wrap(row, rows)),
                                   c.seed + 53u);
                float n = fine.Nearest(x, y);
                // The shadow line is a share of the course, about 14 mm at 0.24 m, while the side
                // gaps are a fixed 4 mm from each edge.
                if (fy < 0.06f || std::min(fx, 1.0f - fx) * width < 0.004f)
                    return Out(c.alt * (1.0f + 0.05f * n), static_cast<uint8_t>(shine / 2));
                // Rises from 0.8 to 1.05 and levels off at fy = 0.625.
                float shade = 0.8f + 0.25f * Saturate(fy * 1.6f);
                float tone = 0.9f + 0.18f * Unit(ht);
                return Out(c.base * tone * shade * (1.0f + 0.05f * n + 0.05f * coarse.Nearest(x, y)), shine);
            });
            break;
        }
    }
}

Ctx MakeCtx(const Surface& s, float period) {
    const Natural nat = NaturalColours(s.finish);
    // These must match the initialisers in Surface. A colour equal to them counts as unset and
    // takes the finish's natural one, so a brick left at its default turns red-brown and not grey.
    const rw::Color32 defaultBase{200, 200, 200, 255}, defaultAlt{120, 120, 120, 255};
    Ctx c;
    c.base = Vec(s.base == defaultBase ? nat.base : s.base);
    c.alt = Vec(s.alt == defaultAlt ? nat.alt : s.alt);
    c.cell = s.cell;
    c.seed = s.seed;
    // Zero for charts, so sizes stay exact; the texture's width in metres for tiling, which turns
    // on the snapping in Ctx.
    c.period = period;
    c.shine = ShineOf(s.finish);
    c.tiles = &Tiles();
    return c;
}

} // namespace

uint8_t ShineOf(Finish finish) {
    switch (finish) {
        case Finish::Plain: return 80;
        case Finish::PaintedMetal: return 140;
        case Finish::Plastic: return 110;
        case Finish::Glass: return 255;
        case Finish::Rubber: return 24;
        case Finish::Chrome: return 255;
        case Finish::Brick: return 30;
        case Finish::Wood: return 50;
        case Finish::Concrete: return 36;
        case Finish::Paving: return 40;
        case Finish::Gravel: return 40;
        case Finish::Grass: return 20;
        case Finish::Water: return 230;
        case Finish::Fabric: return 24;
        case Finish::Tile: return 60;
    }
    // Reached for a value outside the enum. With no default case in the switch, compilers can warn
    // when a new finish has no entry.
    return 80;
}

void PaintChart(const Surface& surface, rw::Color32* pixels, int stride, int w, int h, glm::vec2 origin,
                float texelsPerMetre) {
    // Writing the test as !(x > 0) also rejects NaN. Bad input returns without touching a texel.
    if (!pixels || w <= 0 || h <= 0 || !(texelsPerMetre > 0.0f)) return;
    Paint(MakeCtx(surface, 0.0f), surface.finish, pixels, stride, w, h, origin, texelsPerMetre);
}

std::shared_ptr<rw::Texture2D> TilingTexture(std::string name, const Surface& surface, float metres, int size) {
    size = std::max(size, 1);
    // Zero, negative and NaN sizes all become 1 m, so neither the texel density nor the period can
    // divide by zero.
    if (!(metres > 0.0f)) metres = 1.0f;
    auto t = std::make_shared<rw::Texture2D>(std::move(name), size, size);
    const float tpm = static_cast<float>(size) / metres;
    // The same length sets both the density and the period: 256 texels over 2 m are 128 per metre,
    // and the patterns repeat exactly at the right and top edges.
    Paint(MakeCtx(surface, metres), surface.finish, t->MutablePixels().data(), size, size, size, {0.0f, 0.0f}, tpm);
    // The texels were written directly through the pointer, so the whole square is marked before
    // Apply.
    t->MarkDirty({0, 0, size, size});
    t->Apply();
    return t;
}

} // namespace content::modelling
