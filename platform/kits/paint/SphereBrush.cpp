// The sphere brush: tile culling through the surface map, an AVX2 or SSE2 inner loop
// (the kernels' run-time choice) for whole tiles under a uniformly scaled transform, and
// a scalar loop (same arithmetic, same results) for edge tiles and non-uniform scale.
#include "kits/paint/SphereBrush.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>

#include "kits/paint/Paintable.h"

#if defined(__x86_64__) || defined(__i386__)
// Compiles the SSE2 and AVX2 tile loops in; which one runs is still chosen per stroke from
// kernels::ActiveIsa(). With 0, PaintTileScalar does all the work.
#define RW_PAINT_SSE2 1
#include <immintrin.h>
#else
#define RW_PAINT_SSE2 0
#endif

namespace rw::paint {

namespace {

// Lower bound of the soft falloff. Near the rim the falloff can round to 0 or below although d2 <
// r2 holds; with this floor, k * f stays positive for a weighted channel and its ceil is at least
// 1, so a covered texel inside the sphere still loses one level. A channel with k = 0 still loses
// nothing.
constexpr float kMinFalloff = 1e-6f;
constexpr int kTile = SurfaceMap::kTile;
static_assert(kTile == RenderTarget::kTile, "brushes commit the map's tiles as the snapshot's");

// Everything a texel test needs, in the map's grid units.
struct Setup {
    glm::vec3 c;          // sphere centre
    // Picks the distance formula and the units of r2 and invR, and is a condition for the vector
    // loops, which only know the uniform formula.
    bool uniform;
    float r2;             // uniform: radius^2 in grid units; general: world radius^2
    float invR;           // 1 / the radius in the same units as sqrt(d2)
    glm::mat3 g;          // general: world distance^2 = dq' G dq
    bool hard;
    // 1 / (1 - hardness), the slope of the soft rim. With hardness 0.75 it is 4: a texel at 0.875
    // of the radius gets (1 - 0.875) * 4 = 0.5, and one at half the radius gets 2, clamped to 1.
    float invSoft;
    // Each stays in 0..255 because opacity and weights are clamped first; the vector loops rely on
    // this when they pack the amounts into bytes.
    float k[4];           // 255 * opacity * weight per channel
    int quant;
    uint8_t display;      // view channels, 0 when the view is the texture
};

// Bounding rect and count of the texels changed by one stroke, added up over all its tiles. The
// rect starts inverted so that the first texel sets both corners; it means something only while
// count > 0.
struct Changes {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    size_t count = 0;
    void Add(int x, int y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
        ++count;
    }
    // Texels x.. of row y whose bits are set in `lanes` (bit i: texel x + i) changed.
    void AddLanes(int x, int y, unsigned lanes) {
        // `lanes` must not be 0, since ctz and clz are undefined there; the callers skip groups
        // without a change. With x = 32 and lanes = 0b0110, ctz gives 1 and clz gives 29, so the
        // span is 33..34 and the count grows by 2.
        x0 = std::min(x0, x + __builtin_ctz(lanes));
        x1 = std::max(x1, x + 31 - __builtin_clz(lanes));
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
        count += static_cast<size_t>(__builtin_popcount(lanes));
    }
};

// Largest of the selected channels, the value the view shows. For (10, 200, 30, 255) with R, G and
// B selected it is 200; with no channel selected it is 0.
inline uint8_t DisplayOf(Color32 p, uint8_t channels) {
    uint8_t m = 0;
    if (channels & kernels::ChannelR) m = std::max(m, p.r);
    if (channels & kernels::ChannelG) m = std::max(m, p.g);
    if (channels & kernels::ChannelB) m = std::max(m, p.b);
    if (channels & kernels::ChannelA) m = std::max(m, p.a);
    return m;
}

// The result is in the units of s.r2: squared grid steps when uniform, squared world units
// otherwise. The brackets fix the order of the additions to that of the vector loops, as another
// order could round differently and move a texel across the rim.
inline float Distance2(const Setup& s, float dx, float dy, float dz) {
    if (s.uniform) return (dx * dx + dy * dy) + dz * dz;
    const glm::vec3 d{dx, dy, dz};
    return glm::dot(d, s.g * d);
}

// Rounds the amount up, clamps at 0, then floors to the format's step. For v = 255 and k * f =
// 100.2 the amount is 101, leaving 154; with a step of 17 that becomes 153.
inline uint8_t Erase(uint8_t v, float k, float f, int quant) {
    const int amount = static_cast<int>(std::ceil(k * f));
    int n = static_cast<int>(v) - amount;
    if (n < 0) n = 0;
    return static_cast<uint8_t>(n - n % quant);
}

// Any tile, any transform: one texel at a time.
void PaintTileScalar(const Setup& s, const SurfaceMap& map, int tileIndex, RenderTarget& target, Changes& ch) {
    const SurfaceMap::Tile& tile = map.tile(tileIndex);
    const int tx = tileIndex % map.tilesX(), ty = tileIndex / map.tilesX();
    const uint16_t* qx = map.TileAxis(tileIndex, 0);
    const uint16_t* qy = map.TileAxis(tileIndex, 1);
    const uint16_t* qz = map.TileAxis(tileIndex, 2);
    Color32* px = target.pixels();
    Color32* view = target.viewPixels();
    // Serves as the row stride of the mask and the view as well, because PaintSphere has checked
    // that the map and the target have the same size.
    const int w = map.width();
    for (int ly = 0; ly < kTile; ++ly) {
        const unsigned cover = tile.cover[ly];
        if (!cover) continue;
        const int y = ty * kTile + ly;
        for (int lx = 0; lx < kTile; ++lx) {
            // The cover bits are the only test on a texel's position: nothing here compares x or y
            // with the image size, so in an edge tile the bits beyond the image must be clear.
            if (!((cover >> lx) & 1u)) continue;
            const int i = ly * kTile + lx;
            const float dx = static_cast<float>(qx[i]) - s.c.x;
            const float dy = static_cast<float>(qy[i]) - s.c.y;
            const float dz = static_cast<float>(qz[i]) - s.c.z;
            const float d2 = Distance2(s, dx, dy, dz);
            // Written as a negated less-than so that a NaN distance is skipped too. A texel
            // exactly on the radius is not painted.
            if (!(d2 < s.r2)) continue;
            float f = 1.0f;
            if (!s.hard) {
                const float t = std::sqrt(d2) * s.invR;
                f = std::max(std::min(1.0f, (1.0f - t) * s.invSoft), kMinFalloff);
            }
            const int x = tx * kTile + lx;
            Color32& p = px[static_cast<size_t>(y) * w + x];
            const Color32 n{Erase(p.r, s.k[0], f, s.quant), Erase(p.g, s.k[1], f, s.quant),
                            Erase(p.b, s.k[2], f, s.quant), Erase(p.a, s.k[3], f, s.quant)};
            // A texel that is already clean in the weighted channels is not counted, so a tile
            // full of them is not reported as changed and the next snapshot need not copy it.
            if (n == p) continue;
            p = n;
            if (view) {
                const uint8_t v = DisplayOf(n, s.display);
                view[static_cast<size_t>(y) * w + x] = {v, v, v, v};
            }
            ch.Add(x, y);
        }
    }
}

#if RW_PAINT_SSE2
// ceil(k * f) for k * f in 0..255, as four int32.
inline __m128i Ceil4(__m128 v) {
    // SSE2 has no ceil instruction. Truncation takes 2.3 to 2; as 2 < 2.3, the compare yields -1
    // and subtracting it gives 3. An exact 3.0 compares false and stays 3.
    const __m128i t = _mm_cvttps_epi32(v);
    const __m128 back = _mm_cvtepi32_ps(t);
    return _mm_sub_epi32(t, _mm_castps_si128(_mm_cmplt_ps(back, v)));
}

// Reads just the 8 bytes of four coordinates. Interleaving with zero widens them as unsigned, so
// values above 32767 stay positive, and a float holds any 16-bit value exactly.
inline __m128 LoadGrid4(const uint16_t* q) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, _mm_setzero_si128()));
}

// A whole tile inside the texture under a uniform scale: four texels at a time.
void PaintTileSse2(const Setup& s, const SurfaceMap& map, int tileIndex, RenderTarget& target, Changes& ch) {
    const SurfaceMap::Tile& tile = map.tile(tileIndex);
    const int tx = tileIndex % map.tilesX(), ty = tileIndex / map.tilesX();
    const uint16_t* qx = map.TileAxis(tileIndex, 0);
    const uint16_t* qy = map.TileAxis(tileIndex, 1);
    const uint16_t* qz = map.TileAxis(tileIndex, 2);
    Color32* px = target.pixels();
    Color32* view = target.viewPixels();
    const int w = map.width();

    // Turns four cover bits into four full-width lane masks: bits = 5 selects lanes 0 and 2.
    static const __m128i kLaneMask[16] = {
#define RW_M(b) _mm_setr_epi32((b) & 1 ? -1 : 0, (b) & 2 ? -1 : 0, (b) & 4 ? -1 : 0, (b) & 8 ? -1 : 0)
        RW_M(0), RW_M(1), RW_M(2),  RW_M(3),  RW_M(4),  RW_M(5),  RW_M(6),  RW_M(7),
        RW_M(8), RW_M(9), RW_M(10), RW_M(11), RW_M(12), RW_M(13), RW_M(14), RW_M(15),
#undef RW_M
    };
    const __m128 cx = _mm_set1_ps(s.c.x), cy = _mm_set1_ps(s.c.y), cz = _mm_set1_ps(s.c.z);
    const __m128 r2 = _mm_set1_ps(s.r2), invR = _mm_set1_ps(s.invR), invSoft = _mm_set1_ps(s.invSoft);
    const __m128 one = _mm_set1_ps(1.0f), minF = _mm_set1_ps(kMinFalloff);
    const __m128 kr = _mm_set1_ps(s.k[0]), kg = _mm_set1_ps(s.k[1]), kb = _mm_set1_ps(s.k[2]), ka = _mm_set1_ps(s.k[3]);
    // Hard brushes remove the same bytes from every texel.
    const __m128i hardAmount =
        _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(std::ceil(s.k[0])) | static_cast<uint32_t>(std::ceil(s.k[1])) << 8 |
                                        static_cast<uint32_t>(std::ceil(s.k[2])) << 16 | static_cast<uint32_t>(std::ceil(s.k[3])) << 24));
    // One 0xFF byte per display channel, with R in the lowest byte, as the texel's bytes r, g, b,
    // a read as a little-endian word.
    uint32_t displayWord = 0;
    if (s.display & kernels::ChannelR) displayWord |= 0x000000FFu;
    if (s.display & kernels::ChannelG) displayWord |= 0x0000FF00u;
    if (s.display & kernels::ChannelB) displayWord |= 0x00FF0000u;
    if (s.display & kernels::ChannelA) displayWord |= 0xFF000000u;
    const __m128i displaySelect = _mm_set1_epi32(static_cast<int>(displayWord));
    const __m128i lowByte = _mm_set1_epi32(0xFF);

    for (int ly = 0; ly < kTile; ++ly) {
        const unsigned cover = tile.cover[ly];
        if (!cover) continue;
        const int y = ty * kTile + ly;
        Color32* row = px + static_cast<size_t>(y) * w + tx * kTile;
        for (int g = 0; g < 4; ++g) {
            const unsigned bits = (cover >> (4 * g)) & 15u;
            if (!bits) continue;
            const int i = ly * kTile + 4 * g;
            const __m128 dx = _mm_sub_ps(LoadGrid4(qx + i), cx);
            const __m128 dy = _mm_sub_ps(LoadGrid4(qy + i), cy);
            const __m128 dz = _mm_sub_ps(LoadGrid4(qz + i), cz);
            const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
            // Joins the sphere test with the cover bits, so texels without cover can pass the
            // distance test and still remain untouched.
            const __m128i inside = _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(d2, r2)), kLaneMask[bits]);
            if (_mm_movemask_ps(_mm_castsi128_ps(inside)) == 0) continue;

            __m128i amount;
            if (s.hard) {
                amount = hardAmount;
            } else {
                const __m128 t = _mm_mul_ps(_mm_sqrt_ps(d2), invR);
                const __m128 f = _mm_max_ps(_mm_min_ps(one, _mm_mul_ps(_mm_sub_ps(one, t), invSoft)), minF);
                // The packs saturate, but the amounts are within 0..255, so nothing is cut off on
                // the way from 32 to 16 to 8 bits.
                const __m128i rg = _mm_packs_epi32(Ceil4(_mm_mul_ps(kr, f)), Ceil4(_mm_mul_ps(kg, f)));
                const __m128i ba = _mm_packs_epi32(Ceil4(_mm_mul_ps(kb, f)), Ceil4(_mm_mul_ps(ka, f)));
                // Planar r0..r3 g0..g3 b0..b3 a0..a3 -> interleaved r0 g0 b0 a0 ...
                const __m128i planar = _mm_packus_epi16(rg, ba);
                // Unpacking against the upper half first gives r0 b0 r1 b1 .. in the low half and
                // g0 a0 g1 a1 .. in the high half; doing it once more gives r0 g0 b0 a0, the byte
                // order of a texel.
                const __m128i t1 = _mm_unpacklo_epi8(planar, _mm_srli_si128(planar, 8));
                amount = _mm_unpacklo_epi8(t1, _mm_srli_si128(t1, 8));
            }
            // Lanes outside get an amount of 0, which lets the whole group be subtracted, compared
            // and stored without branching per texel.
            amount = _mm_and_si128(amount, inside);

            __m128i* cell = reinterpret_cast<__m128i*>(row + 4 * g);
            const __m128i old = _mm_loadu_si128(cell);
            // The unsigned saturating subtraction stops at 0, matching the clamp in Erase.
            __m128i now = _mm_subs_epu8(old, amount);
            if (s.quant > 1) {
                alignas(16) uint8_t b[16];
                _mm_store_si128(reinterpret_cast<__m128i*>(b), now);
                // Floors all 16 bytes, those of unselected lanes included. These come out
                // unchanged because the mask already holds multiples of the step; a writer that
                // stored other values would see neighbours outside the sphere change here.
                for (uint8_t& v : b) v = static_cast<uint8_t>(v - v % s.quant);
                now = _mm_load_si128(reinterpret_cast<const __m128i*>(b));
            }
            const unsigned same = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(now, old))));
            const unsigned changed = ~same & 15u;
            if (!changed) continue;
            _mm_storeu_si128(cell, now);
            if (view) {
                // Every lane: unchanged lanes already show their value.
                const __m128i sel = _mm_and_si128(now, displaySelect);
                // Folds the largest byte down to the low byte in two steps, then copies it to all
                // four. With R, G and B selected, (10, 200, 30) becomes 200 in each channel, the
                // same as DisplayOf.
                __m128i m = _mm_max_epu8(sel, _mm_srli_epi32(sel, 8));
                m = _mm_and_si128(_mm_max_epu8(m, _mm_srli_epi32(m, 16)), lowByte);
                m = _mm_or_si128(m, _mm_slli_epi32(m, 8));
                m = _mm_or_si128(m, _mm_slli_epi32(m, 16));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(view + static_cast<size_t>(y) * w + tx * kTile + 4 * g), m);
            }
            ch.AddLanes(tx * kTile + 4 * g, y, changed);
        }
    }
}

// The target attribute allows AVX2 instructions in this function alone, so the rest of the file
// can be built for a plainer processor. Call it only from code with the same target, reached after
// the run-time check.
__attribute__((target("avx2"), always_inline)) inline __m256 LoadGrid8(const uint16_t* q) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))));
}

// ceil(k * f) as eight int32.
__attribute__((target("avx2"), always_inline)) inline __m256i CeilTimes8(__m256 k, __m256 f) {
    return _mm256_cvttps_epi32(_mm256_ceil_ps(_mm256_mul_ps(k, f)));
}

// The same test eight texels at a time (AVX2): a tile row is two steps. Same
// arithmetic in the same order as the scalar loop (no fused multiply-add), so the
// versions agree bit for bit.
__attribute__((target("avx2"))) void PaintTileAvx2(const Setup& s, const SurfaceMap& map, int tileIndex,
                                                    RenderTarget& target, Changes& ch) {
    const SurfaceMap::Tile& tile = map.tile(tileIndex);
    const int tx = tileIndex % map.tilesX(), ty = tileIndex / map.tilesX();
    const uint16_t* qx = map.TileAxis(tileIndex, 0);
    const uint16_t* qy = map.TileAxis(tileIndex, 1);
    const uint16_t* qz = map.TileAxis(tileIndex, 2);
    Color32* px = target.pixels();
    Color32* view = target.viewPixels();
    const int w = map.width();

    const __m256 cx = _mm256_set1_ps(s.c.x), cy = _mm256_set1_ps(s.c.y), cz = _mm256_set1_ps(s.c.z);
    const __m256 r2 = _mm256_set1_ps(s.r2), invR = _mm256_set1_ps(s.invR), invSoft = _mm256_set1_ps(s.invSoft);
    const __m256 one = _mm256_set1_ps(1.0f), minF = _mm256_set1_ps(kMinFalloff);
    const __m256 kr = _mm256_set1_ps(s.k[0]), kg = _mm256_set1_ps(s.k[1]), kb = _mm256_set1_ps(s.k[2]),
                 ka = _mm256_set1_ps(s.k[3]);
    // ceil(k) per channel is what Erase removes at f = 1: opacity 0.5 at full weight gives k =
    // 127.5 and an amount of 128. It fits a byte because k is at most 255.
    const __m256i hardAmount = _mm256_set1_epi32(
        static_cast<int>(static_cast<uint32_t>(std::ceil(s.k[0])) | static_cast<uint32_t>(std::ceil(s.k[1])) << 8 |
                         static_cast<uint32_t>(std::ceil(s.k[2])) << 16 | static_cast<uint32_t>(std::ceil(s.k[3])) << 24));
    uint32_t displayWord = 0;
    if (s.display & kernels::ChannelR) displayWord |= 0x000000FFu;
    if (s.display & kernels::ChannelG) displayWord |= 0x0000FF00u;
    if (s.display & kernels::ChannelB) displayWord |= 0x00FF0000u;
    if (s.display & kernels::ChannelA) displayWord |= 0xFF000000u;
    const __m256i displaySelect = _mm256_set1_epi32(static_cast<int>(displayWord));
    const __m256i lowByte = _mm256_set1_epi32(0xFF);
    const __m256i laneBit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    // Planar r0..r3 g0..g3 b0..b3 a0..a3 per lane -> interleaved r0 g0 b0 a0 ...
    const __m256i interleave = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                                                0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);

    for (int ly = 0; ly < kTile; ++ly) {
        const unsigned cover = tile.cover[ly];
        if (!cover) continue;
        const int y = ty * kTile + ly;
        Color32* row = px + static_cast<size_t>(y) * w + tx * kTile;
        for (int g = 0; g < 2; ++g) {
            const unsigned bits = (cover >> (8 * g)) & 0xFFu;
            if (!bits) continue;
            const int i = ly * kTile + 8 * g;
            const __m256 dx = _mm256_sub_ps(LoadGrid8(qx + i), cx);
            const __m256 dy = _mm256_sub_ps(LoadGrid8(qy + i), cy);
            const __m256 dz = _mm256_sub_ps(LoadGrid8(qz + i), cz);
            const __m256 d2 =
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)), _mm256_mul_ps(dz, dz));
            // Broadcasts the eight cover bits and tests each lane against its own bit, so bits = 5
            // fills lanes 0 and 2 with ones.
            const __m256i coverMask =
                _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits)), laneBit), laneBit);
            // The ordered compare is false for NaN, which matches the scalar test.
            const __m256i inside = _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(d2, r2, _CMP_LT_OQ)), coverMask);
            if (_mm256_testz_si256(inside, inside)) continue;

            __m256i amount;
            if (s.hard) {
                amount = hardAmount;
            } else {
                const __m256 t = _mm256_mul_ps(_mm256_sqrt_ps(d2), invR);
                const __m256 f = _mm256_max_ps(_mm256_min_ps(one, _mm256_mul_ps(_mm256_sub_ps(one, t), invSoft)), minF);
                // AVX2 packs work within each 128-bit half, so texels 0..3 stay in the low half
                // and 4..7 in the high half. That is why a byte shuffle inside each half is enough
                // and no step has to cross between them.
                const __m256i rg = _mm256_packs_epi32(CeilTimes8(kr, f), CeilTimes8(kg, f));
                const __m256i ba = _mm256_packs_epi32(CeilTimes8(kb, f), CeilTimes8(ka, f));
                amount = _mm256_shuffle_epi8(_mm256_packus_epi16(rg, ba), interleave);
            }
            amount = _mm256_and_si256(amount, inside);

            __m256i* cell = reinterpret_cast<__m256i*>(row + 8 * g);
            const __m256i old = _mm256_loadu_si256(cell);
            __m256i now = _mm256_subs_epu8(old, amount);
            if (s.quant > 1) {
                alignas(32) uint8_t b[32];
                _mm256_store_si256(reinterpret_cast<__m256i*>(b), now);
                // As in the SSE2 loop, lanes outside the sphere are floored as well and rely on
                // already holding multiples of the step.
                for (uint8_t& v : b) v = static_cast<uint8_t>(v - v % s.quant);
                now = _mm256_load_si256(reinterpret_cast<const __m256i*>(b));
            }
            const unsigned same =
                static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(now, old))));
            const unsigned changed = ~same & 0xFFu;
            if (!changed) continue;
            _mm256_storeu_si256(cell, now);
            if (view) {
                const __m256i sel = _mm256_and_si256(now, displaySelect);
                __m256i m = _mm256_max_epu8(sel, _mm256_srli_epi32(sel, 8));
                m = _mm256_and_si256(_mm256_max_epu8(m, _mm256_srli_epi32(m, 16)), lowByte);
                m = _mm256_or_si256(m, _mm256_slli_epi32(m, 8));
                m = _mm256_or_si256(m, _mm256_slli_epi32(m, 16));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(view + static_cast<size_t>(y) * w + tx * kTile + 8 * g), m);
            }
            ch.AddLanes(tx * kTile + 8 * g, y, changed);
        }
    }
}
#endif

} // namespace

// Moves the sphere into the map's grid, asks the map for nearby tiles, erases texel by texel in
// those, and commits once at the end. Input that cannot paint returns the result as constructed,
// with no commit.
PaintResult PaintSphere(RenderTarget& target, const SurfaceMap& map, const glm::mat4& localToWorld,
                        const SphereStroke& stroke) {
    PaintResult result;
    // The map's tile and texel indices are used directly on the target's pixels, so a size
    // mismatch would address the wrong texels or run past the image.
    if (map.empty() || map.width() != target.width() || map.height() != target.height()) return result;
    // The negated compare rejects a NaN radius along with zero and negative ones.
    if (!(stroke.radius > 0.0f)) return result;
    const float opacity = std::clamp(stroke.opacity, 0.0f, 1.0f);
    Setup s{};
    for (int c = 0; c < 4; ++c) s.k[c] = 255.0f * opacity * std::clamp(stroke.channels[c], 0.0f, 1.0f);
    if (s.k[0] <= 0.0f && s.k[1] <= 0.0f && s.k[2] <= 0.0f && s.k[3] <= 0.0f) return result;

    // Into the map's grid: object = origin + q * step.
    const glm::mat4 worldToLocal = glm::inverse(localToWorld);
    const glm::vec3 local = glm::vec3(worldToLocal * glm::vec4(stroke.center, 1.0f));
    s.c = (local - map.origin()) / map.step();
    const glm::mat3 m = glm::mat3(localToWorld) * map.step();  // grid step -> world vector
    // Holds the dot products of the grid axes' world vectors, so dq' G dq is the squared world
    // length of a grid offset. Rotation cancels out; a uniform scale leaves the same value on the
    // diagonal and zeros elsewhere.
    const glm::mat3 g = glm::transpose(m) * m;
    const float mean = (g[0][0] + g[1][1] + g[2][2]) / 3.0f;
    const float tol = 1e-4f * mean;
    // The tolerance is relative to the mean, so the choice does not depend on how large the object
    // or grid step is. G is symmetric, so three off-diagonal entries cover all six.
    s.uniform = std::abs(g[0][0] - mean) <= tol && std::abs(g[1][1] - mean) <= tol && std::abs(g[2][2] - mean) <= tol &&
                std::abs(g[0][1]) <= tol && std::abs(g[0][2]) <= tol && std::abs(g[1][2]) <= tol;
    // Stops a transform that collapses to zero size, or holds NaN, before the division by
    // sqrt(mean) below.
    if (!(mean > 0.0f)) return result;

    SurfaceMap::Query query;
    query.center = s.c;
    if (s.uniform) {
        // sqrt(mean) is the world length of one grid step. With a step of 0.01 and an object scale
        // of 2 it is 0.02, so a world radius of 0.1 becomes 5 grid units.
        const float r = stroke.radius / std::sqrt(mean);
        s.r2 = r * r;
        s.invR = 1.0f / r;
        query.radius = r;
        query.lo = s.c - glm::vec3(r);
        query.hi = s.c + glm::vec3(r);
    } else {
        s.g = g;
        s.r2 = stroke.radius * stroke.radius;
        s.invR = 1.0f / stroke.radius;
        const glm::mat3 gi = glm::inverse(g);
        // In the grid the sphere is an ellipsoid reaching radius * sqrt(inverse G's diagonal)
        // along each axis. For G = diag(4, 1, 1) and radius 10 the half extents are 5, 10 and 10.
        // The max keeps a slightly negative rounding result out of the square root.
        const glm::vec3 half = stroke.radius * glm::sqrt(glm::max(glm::vec3(gi[0][0], gi[1][1], gi[2][2]), glm::vec3(0.0f)));
        query.lo = s.c - half;
        query.hi = s.c + half;
    }
    s.hard = stroke.hardness >= 1.0f;
    // A hard brush skips the falloff, so 1 is just a filler that avoids dividing by zero; a
    // negative hardness counts as 0.
    s.invSoft = s.hard ? 1.0f : 1.0f / (1.0f - std::max(stroke.hardness, 0.0f));
    s.quant = target.quantStep();
    s.display = target.viewPixels() ? target.displayChannels() : 0;

    // Kept per thread so that its storage can be reused from stroke to stroke.
    thread_local std::vector<int> tiles;
    map.TilesNear(query, tiles);
    // Counts the tiles the query returned, including those in which no texel ends up changing.
    result.tilesVisited = tiles.size();
    // A tile's mask and view rows lie a whole image row apart, so the processor does
    // not see them coming: when they are out of cache (a hit far from the last ones),
    // asking for all of them at once overlaps the misses. (The map's tile data is
    // contiguous and needs no help.)
    {
        Color32* px = target.pixels();
        Color32* view = target.viewPixels();
        const int w = map.width();
        for (int ti : tiles) {
            const SurfaceMap::Tile& tile = map.tile(ti);
            const int tx = ti % map.tilesX(), ty = ti / map.tilesX();
            for (int ly = 0; ly < kTile; ++ly) {
                if (!tile.cover[ly]) continue;
                const size_t at = static_cast<size_t>(ty * kTile + ly) * w + tx * kTile;
                __builtin_prefetch(px + at, 1, 3);
                // A tile row is 64 bytes and may straddle two cache lines, so both its ends are
                // requested. In an edge tile the far end can lie outside the row, which is
                // harmless because a prefetch does not fault.
                __builtin_prefetch(px + at + kTile - 1, 1, 3);
                if (view) {
                    __builtin_prefetch(view + at, 1, 3);
                    __builtin_prefetch(view + at + kTile - 1, 1, 3);
                }
            }
        }
    }
    Changes ch;
    // Number of whole tiles per axis. A width of 1000 gives 62, so the partial tile at tx = 62
    // takes the scalar loop: the vector loops load and store groups of 4 or 8 texels and could
    // reach past the image edge there.
    const int fullX = map.width() / kTile, fullY = map.height() / kTile;
    const kernels::Isa isa = kernels::ActiveIsa();
    // The tiles whose texels changed go to the snapshot one by one: a sphere over a
    // UV seam changes islands far apart, and their bounding rect would make the next
    // read-back copy and reduce everything between them.
    thread_local std::vector<int> changedTiles;
    changedTiles.clear();
    for (int ti : tiles) {
        // The count only grows, so comparing it after the tile tells whether that tile changed,
        // without a flag from the three tile loops.
        const size_t before = ch.count;
#if RW_PAINT_SSE2
        const int tx = ti % map.tilesX(), ty = ti / map.tilesX();
        if (s.uniform && tx < fullX && ty < fullY && isa != kernels::Isa::Scalar) {
            if (isa == kernels::Isa::Avx2)
                PaintTileAvx2(s, map, ti, target, ch);
            else
                PaintTileSse2(s, map, ti, target, ch);
            if (ch.count != before) changedTiles.push_back(ti);
            continue;
        }
#else
        (void)fullX, (void)fullY;
#endif
        PaintTileScalar(s, map, ti, target, ch);
        if (ch.count != before) changedTiles.push_back(ti);
    }
    if (ch.count > 0) {
        // The corners are inclusive, hence the + 1: x0 = 33 and x1 = 34 make a width of 2. Without
        // the count test the inverted starting corners would end up in the rect.
        result.changed = {ch.x0, ch.y0, ch.x1 - ch.x0 + 1, ch.y1 - ch.y0 + 1};
        result.texelsChanged = ch.count;
        target.Commit(result.changed, changedTiles);
    }
    return result;
}

// =============================================================================
// The component
// =============================================================================

SphereStroke SphereBrush::StrokeAt(const glm::vec3& worldPoint) const {
    return {worldPoint, radius, hardness, opacity, blendMode.channels};
}

// Applies one stroke to each enabled paintable and returns the sum of what their PaintSphere calls
// report, or 0 when the brush itself is inactive. The stroke is built once, so all of them get the
// same settings.
int SphereBrush::HandleHitPoint(const glm::vec3& worldPoint) {
    if (!isActiveAndEnabled()) return 0;
    const SphereStroke stroke = StrokeAt(worldPoint);
    int painted = 0;
    // Painting may activate textures but never enables or disables a paintable, so
    // the list is stable while we walk it.
    for (Paintable* p : Paintable::Enabled()) painted += p->PaintSphere(stroke);
    return painted;
}

} // namespace rw::paint
