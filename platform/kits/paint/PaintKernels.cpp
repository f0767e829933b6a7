// Counting and reduction kernels: scalar references, SSE2 and AVX2 versions, and the
// run-time choice between them. The AVX2 code is compiled per function with a target
// attribute so the rest of the project keeps the baseline flags.
#include "kits/paint/PaintKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define RW_PAINT_X86 1
#include <immintrin.h>
#else
#define RW_PAINT_X86 0
#endif

namespace rw::paint::kernels {

// =============================================================================
// Choice of instruction set
// =============================================================================

namespace {

Isa DetectBest() {
#if RW_PAINT_X86
    // Fills in the CPU data that the next line reads. It is needed because this can run during
    // static initialisation, before the runtime's own constructor has done so.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Isa::Avx2;
    return Isa::Sse2;
#else
    return Isa::Scalar;
#endif
}

// Keeps the current choice in a function-local static, so it is set up on first use whatever the
// order of static initialisation. The reference lets ForceIsa write to it. Reads and writes take
// no lock, so a ForceIsa call belongs where no other thread is running kernels.
Isa& Active() {
    static Isa active = BestIsa();
    return active;
}

} // namespace

const char* ToString(Isa isa) {
    switch (isa) {
        case Isa::Scalar: return "scalar";
        case Isa::Sse2: return "sse2";
        case Isa::Avx2: return "avx2";
    }
    return "?";
}

Isa BestIsa() {
    static const Isa best = DetectBest();
    return best;
}

// Compares by enum value, so the Isa values have to rise from weakest to strongest, and a CPU with
// one level must also have the levels below it.
bool Supported(Isa isa) { return static_cast<int>(isa) <= static_cast<int>(BestIsa()); }

Isa ActiveIsa() { return Active(); }

// An unsupported request selects the best level, not the nearest lower one, so callers that need
// to know what they got should read ActiveIsa afterwards.
void ForceIsa(Isa isa) { Active() = Supported(isa) ? isa : BestIsa(); }

// Turns a fractional threshold into the smallest byte that reaches it. Bytes are whole numbers, so
// b >= t is the same test as b >= ceil(t): 127.5 gives 128, 0.2 gives 1, 255.0 gives 255, and
// 255.1 gives kNoByte because no byte can reach it.
int ThresholdByte(float threshold255) {
    if (!(threshold255 > 0.0f)) return 0;  // also NaN: everything counts
    if (threshold255 > 255.0f) return kNoByte;
    return static_cast<int>(std::ceil(threshold255));
}

// =============================================================================
// Counting
// =============================================================================

namespace {

// Also finishes the last few pixels for the vector versions, so its test must agree with theirs.
// The channel tests are ORed, which counts a pixel once however many channels pass: with R and A
// selected and m = 128, the pixel (200, 255, 0, 130) adds 1, not 2.
size_t CountScalar(const Color32* px, size_t n, uint8_t channels, uint8_t m) {
    // Branch-free per pixel: each selected channel contributes a 0/1 test.
    const bool r = channels & ChannelR, g = channels & ChannelG, b = channels & ChannelB, a = channels & ChannelA;
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        const Color32 p = px[i];
        const unsigned hit = (r & (p.r >= m)) | (g & (p.g >= m)) | (b & (p.b >= m)) | (a & (p.a >= m));
        count += hit;
    }
    return count;
}

// Builds a mask with 0xFF in the byte of each selected channel, as the pixel looks when loaded as
// a little-endian 32-bit word with r first in memory. R and A together give 0xFF0000FF.
uint32_t ChannelWord(uint8_t channels) {
    uint32_t w = 0;
    if (channels & ChannelR) w |= 0x000000FFu;
    if (channels & ChannelG) w |= 0x0000FF00u;
    if (channels & ChannelB) w |= 0x00FF0000u;
    if (channels & ChannelA) w |= 0xFF000000u;
    return w;
}

#if RW_PAINT_X86
size_t CountSse2(const Color32* px, size_t n, uint8_t channels, uint8_t m) {
    const __m128i minimum = _mm_set1_epi8(static_cast<char>(m));
    const __m128i select = _mm_set1_epi32(static_cast<int>(ChannelWord(channels)));
    const __m128i zero = _mm_setzero_si128();
    // Each accumulator lane adds -1 for every pixel with no selected channel at the
    // minimum; the count is the pixels seen minus those.
    __m128i none0 = zero, none1 = zero, none2 = zero, none3 = zero;
    const auto* p = reinterpret_cast<const __m128i*>(px);
    size_t i = 0;
    auto test = [&](__m128i v) {
        // SSE2 has no unsigned byte >= compare, so this asks whether max(v, minimum) is still v.
        // With a minimum of 128, a byte of 200 stays 200 and gives 0xFF; a byte of 100 becomes
        // 128, differs, and gives 0.
        const __m128i ge = _mm_cmpeq_epi8(_mm_max_epu8(v, minimum), v);
        // Comparing whole 32-bit lanes with zero makes a lane all ones, which is -1 as an integer,
        // exactly when no selected byte of that pixel passed.
        return _mm_cmpeq_epi32(_mm_and_si128(ge, select), zero);
    };
    // Four separate accumulators let the additions overlap instead of each waiting for the one
    // before. The loads are unaligned, so the pixels may start at any address.
    for (; i + 16 <= n; i += 16, p += 4) {
        none0 = _mm_add_epi32(none0, test(_mm_loadu_si128(p + 0)));
        none1 = _mm_add_epi32(none1, test(_mm_loadu_si128(p + 1)));
        none2 = _mm_add_epi32(none2, test(_mm_loadu_si128(p + 2)));
        none3 = _mm_add_epi32(none3, test(_mm_loadu_si128(p + 3)));
    }
    for (; i + 4 <= n; i += 4, ++p) none0 = _mm_add_epi32(none0, test(_mm_loadu_si128(p)));
    __m128i sum = _mm_add_epi32(_mm_add_epi32(none0, none1), _mm_add_epi32(none2, none3));
    // Folds four lanes into one: first the two halves are added crosswise, then the neighbouring
    // lanes, after which every lane holds the total and the lowest is read out.
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    // The folded sum is a negative signed 32-bit number, which is exact for up to 2^31 pixels in
    // one call; negating after widening keeps that limit case right.
    const int64_t noneCount = -static_cast<int64_t>(_mm_cvtsi128_si32(sum));
    // Here i is the number of pixels the vector loops covered. For n = 10 that is 8; if 3 of them
    // had no hit, 5 are counted and the scalar code tests the last 2.
    return static_cast<size_t>(static_cast<int64_t>(i) - noneCount) + CountScalar(px + i, n - i, channels, m);
}

// Works as CountSse2 does, with eight pixels to a register. It may only be reached after a
// Supported check, since a CPU without AVX2 faults on these instructions.
__attribute__((target("avx2"))) size_t CountAvx2(const Color32* px, size_t n, uint8_t channels, uint8_t m) {
    const __m256i minimum = _mm256_set1_epi8(static_cast<char>(m));
    const __m256i select = _mm256_set1_epi32(static_cast<int>(ChannelWord(channels)));
    const __m256i zero = _mm256_setzero_si256();
    __m256i none0 = zero, none1 = zero, none2 = zero, none3 = zero;
    const auto* p = reinterpret_cast<const __m256i*>(px);
    size_t i = 0;
    // A lambda's body is a function of its own and does not inherit the target of the enclosing
    // one. Without the attribute here the AVX2 intrinsics could not be inlined into it and the
    // build would fail.
    auto test = [&](__m256i v) __attribute__((target("avx2"))) {
        const __m256i ge = _mm256_cmpeq_epi8(_mm256_max_epu8(v, minimum), v);
        return _mm256_cmpeq_epi32(_mm256_and_si256(ge, select), zero);
    };
    for (; i + 32 <= n; i += 32, p += 4) {
        none0 = _mm256_add_epi32(none0, test(_mm256_loadu_si256(p + 0)));
        none1 = _mm256_add_epi32(none1, test(_mm256_loadu_si256(p + 1)));
        none2 = _mm256_add_epi32(none2, test(_mm256_loadu_si256(p + 2)));
        none3 = _mm256_add_epi32(none3, test(_mm256_loadu_si256(p + 3)));
    }
    for (; i + 8 <= n; i += 8, ++p) none0 = _mm256_add_epi32(none0, test(_mm256_loadu_si256(p)));
    const __m256i sum8 = _mm256_add_epi32(_mm256_add_epi32(none0, none1), _mm256_add_epi32(none2, none3));
    // Adds the upper 128 bits onto the lower ones, so the rest of the fold is the same as in the
    // SSE2 version.
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(sum8), _mm256_extracti128_si256(sum8, 1));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    const int64_t noneCount = -static_cast<int64_t>(_mm_cvtsi128_si32(sum));
    // At most 7 pixels are left. CountSse2 takes four of them at once if it can and passes the
    // final 0 to 3 on to the scalar loop.
    return static_cast<size_t>(static_cast<int64_t>(i) - noneCount) + CountSse2(px + i, n - i, channels, m);
}
#endif

} // namespace

size_t CountAtLeast(Isa isa, const Color32* pixels, size_t count, uint8_t channels, int minimum) {
    channels &= ChannelsRGBA;
    // The order of these tests decides the corner cases: with no channel selected the answer is 0
    // even when the minimum is 0, which would otherwise count every pixel. Both ends of the range
    // are answered before the cast to a byte, because the cast would wrap a value that does not
    // fit.
    if (!pixels || count == 0 || channels == 0 || minimum >= kNoByte) return 0;
    if (minimum <= 0) return count;
    const uint8_t m = static_cast<uint8_t>(minimum);
    if (!Supported(isa)) isa = BestIsa();
#if RW_PAINT_X86
    if (isa == Isa::Avx2) return CountAvx2(pixels, count, channels, m);
    if (isa == Isa::Sse2) return CountSse2(pixels, count, channels, m);
#endif
    return CountScalar(pixels, count, channels, m);
}

size_t CountAtLeast(const Color32* pixels, size_t count, uint8_t channels, int minimum) {
    return CountAtLeast(ActiveIsa(), pixels, count, channels, minimum);
}

// =============================================================================
// Reduction
// =============================================================================

Extent HalvedExtent(Extent e) {
    // Rounds up, so an odd side keeps its last pixel, and leaves sides below 3 alone. A side of 5
    // goes 5, 3, 2 and then stays; a side of 1 stays 1.
    return {e.width >= 3 ? (e.width + 1) / 2 : e.width, e.height >= 3 ? (e.height + 1) / 2 : e.height};
}

Extent ReducedExtent(int width, int height, int steps) {
    Extent e{std::max(width, 0), std::max(height, 0)};
    for (int i = 0; i < steps; ++i) {
        const Extent next = HalvedExtent(e);
        // Once neither side shrinks no later step can change anything, so a large step count ends
        // early. For example 20 x 5 goes to 10 x 3, 5 x 2, 3 x 2 and 2 x 2, and a fifth step stops
        // here.
        if (next == e) break;
        e = next;
    }
    return e;
}

namespace {

// Halves a pair of rows horizontally into `ow` pixels of a source row `sw` wide:
// dst[i] = (a[2i] + a[2i+1] + b[2i] + b[2i+1] + 2) >> 2, the last source pixel repeated
// when sw is odd. With a == b this is the horizontal-only pair average.
using HalveRowsFn = void (*)(const Color32* a, const Color32* b, Color32* dst, int ow, int sw);

inline void HalvePixel(const Color32* a, const Color32* b, Color32* d, int i, int sw) {
    // With sw = 5 and i = 2, x0 is 4 and x1 is clamped from 5 to 4, so the last column is weighted
    // twice and nothing past the row is read. The channel sums are done in int and cannot overflow
    // a byte.
    const int x0 = 2 * i, x1 = std::min(2 * i + 1, sw - 1);
    const Color32 p = a[x0], q = a[x1], r = b[x0], s = b[x1];
    *d = {static_cast<uint8_t>((p.r + q.r + r.r + s.r + 2) >> 2), static_cast<uint8_t>((p.g + q.g + r.g + s.g + 2) >> 2),
          static_cast<uint8_t>((p.b + q.b + r.b + s.b + 2) >> 2), static_cast<uint8_t>((p.a + q.a + r.a + s.a + 2) >> 2)};
}

void HalveRowsScalar(const Color32* a, const Color32* b, Color32* dst, int ow, int sw) {
    for (int i = 0; i < ow; ++i) HalvePixel(a, b, dst + i, i, sw);
}

#if RW_PAINT_X86
void HalveRowsSse2(const Color32* a, const Color32* b, Color32* dst, int ow, int sw) {
    // Bounds the vector loop, which reads eight source pixels per pass and would otherwise run
    // past an odd row. With sw = 13 and ow = 7, full is 6: one pass makes outputs 0 to 3, and
    // HalvePixel makes 4, 5 and 6, the last of them by repeating column 12.
    const int full = std::min(ow, sw / 2);  // output pixels with two real source columns
    const __m128i z = _mm_setzero_si128();
    const __m128i two = _mm_set1_epi16(2);
    int i = 0;
    for (; i + 4 <= full; i += 4) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * i));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * i + 4));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * i));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * i + 4));
        // Column sums of the two rows, 16 bits per channel, two source pixels each.
        const __m128i s01 = _mm_add_epi16(_mm_unpacklo_epi8(a0, z), _mm_unpacklo_epi8(b0, z));
        const __m128i s23 = _mm_add_epi16(_mm_unpackhi_epi8(a0, z), _mm_unpackhi_epi8(b0, z));
        const __m128i s45 = _mm_add_epi16(_mm_unpacklo_epi8(a1, z), _mm_unpacklo_epi8(b1, z));
        const __m128i s67 = _mm_add_epi16(_mm_unpackhi_epi8(a1, z), _mm_unpackhi_epi8(b1, z));
        // Neighbouring columns: [p0 + p1, p2 + p3] and [p4 + p5, p6 + p7].
        __m128i o01 = _mm_add_epi16(_mm_unpacklo_epi64(s01, s23), _mm_unpackhi_epi64(s01, s23));
        __m128i o23 = _mm_add_epi16(_mm_unpacklo_epi64(s45, s67), _mm_unpackhi_epi64(s45, s67));
        // The largest sum is 4 * 255 + 2 = 1022, which fits 16 bits, and 1022 >> 2 is 255, so the
        // pack to bytes below never has to saturate.
        o01 = _mm_srli_epi16(_mm_add_epi16(o01, two), 2);
        o23 = _mm_srli_epi16(_mm_add_epi16(o23, two), 2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(o01, o23));
    }
    for (; i < ow; ++i) HalvePixel(a, b, dst + i, i, sw);
}

__attribute__((target("avx2"))) void HalveRowsAvx2(const Color32* a, const Color32* b, Color32* dst, int ow,
                                                    int sw) {
    const int full = std::min(ow, sw / 2);
    // Per 128-bit lane: gather each channel of neighbouring pixels side by side, so a
    // multiply-add with ones sums the pair into 16 bits.
    const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,  //
                                           0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    // The multiply-add reads its first operand as unsigned and its second as signed bytes, so the
    // pixels must come first and the ones second. A pair sums to at most 510, far from the 16-bit
    // saturation limit.
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i two = _mm256_set1_epi16(2);
    int i = 0;
    for (; i + 8 <= full; i += 8) {
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 2 * i));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 2 * i + 8));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 2 * i));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 2 * i + 8));
        __m256i s0 = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(a0, pairs), ones),
                                      _mm256_maddubs_epi16(_mm256_shuffle_epi8(b0, pairs), ones));
        __m256i s1 = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(a1, pairs), ones),
                                      _mm256_maddubs_epi16(_mm256_shuffle_epi8(b1, pairs), ones));
        s0 = _mm256_srli_epi16(_mm256_add_epi16(s0, two), 2);
        s1 = _mm256_srli_epi16(_mm256_add_epi16(s1, two), 2);
        // The in-lane pack leaves 64-bit quarters as out 0-1, 4-5 | 2-3, 6-7.
        const __m256i packed = _mm256_packus_epi16(s0, s1);
        // 0xD8 selects quarters 0, 2, 1, 3, which swaps the middle two and puts outputs 0 to 7 in
        // order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    // Source, output and both lengths move on together, so an odd last column is still found. With
    // sw = 21 and ow = 11, one pass makes 8 outputs and the tail gets sw = 5 and ow = 3; its last
    // output repeats its column 4, which is source column 20.
    if (i < ow) HalveRowsSse2(a + 2 * i, b + 2 * i, dst + i, ow - i, sw - 2 * i);
}
#endif

// Resolves the level to a function once per image, so the row loops carry no further checks. The
// support test comes first, so the AVX2 function is handed out only where it can run.
HalveRowsFn RowsFor(Isa isa) {
    if (!Supported(isa)) isa = BestIsa();
#if RW_PAINT_X86
    if (isa == Isa::Avx2) return HalveRowsAvx2;
    if (isa == Isa::Sse2) return HalveRowsSse2;
#endif
    return HalveRowsScalar;
}

// One halving step of a whole image (any sizes).
void HalveStage(HalveRowsFn rows, const Color32* src, Extent s, Color32* dst, Extent d) {
    // Which sides to halve is read from the two sizes, so d must be s itself or its HalvedExtent.
    const bool halveX = d.width != s.width, halveY = d.height != s.height;
    for (int y = 0; y < d.height; ++y) {
        const Color32* a = src + static_cast<size_t>(halveY ? std::min(2 * y, s.height - 1) : y) * s.width;
        // An odd height repeats its last row: with 5 rows, output row 2 uses source row 4 twice.
        // When the height stays, b is the same row as a and the row function averages horizontally
        // only.
        const Color32* b = halveY ? src + static_cast<size_t>(std::min(2 * y + 1, s.height - 1)) * s.width : a;
        Color32* out = dst + static_cast<size_t>(y) * d.width;
        if (halveX) {
            rows(a, b, out, d.width, s.width);
        } else {
            // Only the height halves here, so two pixels are averaged, with a half rounded up: 10
            // and 11 give (21 + 1) >> 1 = 11.
            for (int x = 0; x < d.width; ++x) {
                const Color32 p = a[x], q = b[x];
                out[x] = {static_cast<uint8_t>((p.r + q.r + 1) >> 1), static_cast<uint8_t>((p.g + q.g + 1) >> 1),
                          static_cast<uint8_t>((p.b + q.b + 1) >> 1), static_cast<uint8_t>((p.a + q.a + 1) >> 1)};
            }
        }
    }
}

// The common case, every step halving both even sides: each output row is made from
// 2^steps source rows through per-level row buffers that stay in the first-level cache,
// so the source is read once and nothing but the result is written to memory.
struct Fused {
    HalveRowsFn rows;
    const Color32* src;
    // Length of a source row, with rows lying back to back. A row at a given level has width >>
    // level pixels, which is exact because CanFuse requires the width to divide evenly.
    int width;
    std::vector<Color32>* buffers;  // [level]: two rows of that level, for levels 1..steps-1

    // Produces one row of a level by first asking for its two parent rows, depth first. Row(3, 0)
    // asks for level 2 rows 0 and 1, which ask for level 1 rows 0 to 3, which read source rows 0
    // to 7. Level 0 returns a pointer into the source and ignores out; the other levels fill out
    // and return it.
    const Color32* Row(int level, int row, Color32* out) const {
        if (level == 0) return src + static_cast<size_t>(row) * width;
        const Color32* ra;
        const Color32* rb;
        // The parents of level 1 are source rows and need no buffer. Keeping this case apart
        // matters because buffers[0] is never given a size.
        if (level == 1) {
            ra = Row(0, 2 * row, nullptr);
            rb = Row(0, 2 * row + 1, nullptr);
        } else {
            // The two parents go into separate halves of this level's buffer. Making the second
            // one overwrites only buffers of lower levels, so the first is still intact when both
            // are combined.
            Color32* a = buffers[level - 1].data();
            ra = Row(level - 1, 2 * row, a);
            rb = Row(level - 1, 2 * row + 1, a + (width >> (level - 1)));
        }
        rows(ra, rb, out, width >> level, width >> (level - 1));
        return out;
    }
};

bool CanFuse(int w, int h, int steps) {
    // The upper limit matches the 16 buffers in Reduce, of which levels 1 to 15 can be used, and
    // also keeps the shift below within an int.
    if (steps < 1 || steps > 16) return false;
    const int block = 1 << steps;
    // 64 x 32 with 4 steps passes: 16 divides both sides, and the height before the last step is
    // 32 >> 3 = 4. With 5 steps 32 still divides both, but that height is 2, which would not halve
    // again, so the general path takes over.
    if (w % block || h % block) return false;
    // The last step must still halve: the sides before it are at least 3 (so 4).
    return (w >> (steps - 1)) >= 3 && (h >> (steps - 1)) >= 3;
}

} // namespace

void Reduce(Isa isa, const Color32* src, int width, int height, int steps, Color32* dst) {
    if (!src || !dst || width <= 0 || height <= 0) return;
    const HalveRowsFn rows = RowsFor(isa);
    const Extent full{width, height};
    // The caller's dst must hold this many pixels, packed without gaps, and must not overlap src,
    // which is still being read while dst is written.
    const Extent target = ReducedExtent(width, height, steps);
    if (target == full) {
        std::memcpy(dst, src, full.Area() * sizeof(Color32));
        return;
    }
    int realSteps = 0;
    // Counts the steps that really change the size, which can be fewer than asked for: 8 x 8 with
    // steps = 10 ends at 2 x 2 after 2. The loop ends because target was reached along the same
    // chain.
    for (Extent e = full; !(e == target); e = HalvedExtent(e)) ++realSteps;

    if (CanFuse(width, height, realSteps)) {
        // Kept per thread, so concurrent calls don't share rows and repeated calls don't allocate
        // again. The buffers only grow, and leftover contents don't matter because a row is
        // written before it is read.
        thread_local std::vector<Color32> buffers[16];
        for (int level = 1; level < realSteps; ++level) {
            const size_t need = 2 * static_cast<size_t>(width >> level);
            if (buffers[level].size() < need) buffers[level].resize(need);
        }
        Fused f{rows, src, width, buffers};
        for (int y = 0; y < target.height; ++y) f.Row(realSteps, y, dst + static_cast<size_t>(y) * target.width);
        return;
    }

    // General sizes: whole steps through two scratch images.
    thread_local std::vector<Color32> scratch[2];
    const Color32* from = src;
    Extent e = full;
    for (int i = 0; i < realSteps; ++i) {
        const Extent next = HalvedExtent(e);
        Color32* to = dst;
        // Only the last step writes to dst. Earlier ones alternate between the two scratch images,
        // so a step never writes to the image it is reading from.
        if (i + 1 < realSteps) {
            std::vector<Color32>& buf = scratch[i & 1];
            if (buf.size() < next.Area()) buf.resize(next.Area());
            to = buf.data();
        }
        HalveStage(rows, from, e, to, next);
        from = to;
        e = next;
    }
}

void Reduce(const Color32* src, int width, int height, int steps, Color32* dst) {
    Reduce(ActiveIsa(), src, width, height, steps, dst);
}

// Follows the same chain as ReducedExtent but counts each side on its own: 64 x 8 with 4 steps
// halves the width 4 times and the height twice.
Halvings HalvingsOf(int width, int height, int steps) {
    Halvings h;
    Extent e{std::max(width, 0), std::max(height, 0)};
    for (int i = 0; i < steps; ++i) {
        const Extent next = HalvedExtent(e);
        if (next == e) break;
        h.x += next.width != e.width;
        h.y += next.height != e.height;
        e = next;
    }
    return h;
}

// The rect is half-open and given in pixels of the reduced image, and is clipped to it. Both src
// and dst are whole images; only the rect's pixels in dst are written, the others keep their
// values.
void ReduceRect(Isa isa, const Color32* src, int width, int height, int steps, int x0, int y0, int x1, int y1,
                Color32* dst) {
    if (!src || !dst || width <= 0 || height <= 0) return;
    const Extent target = ReducedExtent(width, height, steps);
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, target.width), y1 = std::min(y1, target.height);
    if (x0 >= x1 || y0 >= y1) return;
    // The halvings of each side come first in the chain: once a side stops halving it
    // never halves again. So the rect's footprint stays aligned to the halvings still
    // to come at every level, and sub-image clamping at its edges matches the whole
    // image's (an inner edge is even; an outer one is the image's own).
    const Halvings hv = HalvingsOf(width, height, steps);
    const int realSteps = std::max(hv.x, hv.y);
    // Maps an output range back to the source columns or rows it is made from. A width of 9 halved
    // twice gives 3 outputs; the last one covers 8 to 12, cut to 8 to 9 by the real side. The
    // shift is done in 64 bits so it cannot overflow before the cut.
    auto footprint = [](int lo, int hi, int shift, int side, int& a, int& b) {
        a = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(lo) << shift, side));
        b = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(hi) << shift, side));
    };
    int sx0, sx1, sy0, sy1;
    footprint(x0, x1, hv.x, width, sx0, sx1);
    footprint(y0, y1, hv.y, height, sy0, sy1);

    const Color32* from = src + static_cast<size_t>(sy0) * width + sx0;
    size_t fromStride = static_cast<size_t>(width);
    int fw = sx1 - sx0, fh = sy1 - sy0;
    Color32* out = dst + static_cast<size_t>(y0) * target.width + x0;
    // Nothing halves, so the footprint equals the rect and its rows are copied one by one, since
    // both images are wider than the rect may be.
    if (realSteps == 0) {
        for (int y = 0; y < fh; ++y)
            std::memcpy(out + static_cast<size_t>(y) * target.width, from + y * fromStride, static_cast<size_t>(fw) * sizeof(Color32));
        return;
    }
    // A changed region is a few tiles wide: on rows that short, calling into the wide
    // AVX2 code costs more than it saves, so they take the SSE2 rows (same bytes).
    const HalveRowsFn rows = RowsFor(isa == Isa::Avx2 && fw < 512 ? Isa::Sse2 : isa);
    thread_local std::vector<Color32> scratch[2];
    for (int i = 0; i < realSteps; ++i) {
        const bool halveX = i < hv.x, halveY = i < hv.y;
        // HalvedExtent would be wrong here: it stops at 2, but a footprint may shrink further than
        // a whole image. One output pixel after two halvings starts 4 wide and has to go 4, 2, 1.
        const int nw = halveX ? (fw + 1) / 2 : fw, nh = halveY ? (fh + 1) / 2 : fh;
        Color32* to = out;
        size_t toStride = static_cast<size_t>(target.width);
        // Intermediate levels are packed tightly in scratch, while the last goes straight to its
        // place in dst and so steps by the full target width.
        if (i + 1 < realSteps) {
            std::vector<Color32>& buf = scratch[i & 1];
            const size_t need = static_cast<size_t>(nw) * nh;
            if (buf.size() < need) buf.resize(need);
            to = buf.data();
            toStride = static_cast<size_t>(nw);
        }
        for (int y = 0; y < nh; ++y) {
            const Color32* a = from + (halveY ? std::min(2 * y, fh - 1) : y) * fromStride;
            const Color32* b = halveY ? from + std::min(2 * y + 1, fh - 1) * fromStride : a;
            Color32* row = to + y * toStride;
            if (halveX) {
                rows(a, b, row, nw, fw);
            } else {
                for (int x = 0; x < nw; ++x) {
                    const Color32 p = a[x], q = b[x];
                    row[x] = {static_cast<uint8_t>((p.r + q.r + 1) >> 1), static_cast<uint8_t>((p.g + q.g + 1) >> 1),
                              static_cast<uint8_t>((p.b + q.b + 1) >> 1), static_cast<uint8_t>((p.a + q.a + 1) >> 1)};
                }
            }
        }
        from = to;
        fromStride = toStride;
        fw = nw, fh = nh;
    }
}

namespace {
#if RW_PAINT_X86
// Two rows of four pixels halved into two: the low 64 bits hold them.
inline __m128i HalveQuad(__m128i a, __m128i b) {
    const __m128i z = _mm_setzero_si128();
    const __m128i s01 = _mm_add_epi16(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z));
    const __m128i s23 = _mm_add_epi16(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z));
    const __m128i o = _mm_add_epi16(_mm_unpacklo_epi64(s01, s23), _mm_unpackhi_epi64(s01, s23));
    return _mm_srli_epi16(_mm_add_epi16(o, _mm_set1_epi16(2)), 2);  // 16 bits a channel
}
// Two rows of eight pixels (a0 a1, b0 b1) halved into four.
inline __m128i HalveOct(__m128i a0, __m128i a1, __m128i b0, __m128i b1) {
    return _mm_packus_epi16(HalveQuad(a0, b0), HalveQuad(a1, b1));
}
// Packs two 16-bit pixels to bytes and repeats them in the upper half, so only the low 64 bits
// should be stored.
inline __m128i Narrow(__m128i o) { return _mm_packus_epi16(o, o); }

// Expects halvings in 1 to 4, which ReduceTile16 has checked, and writes a square of 16 >>
// halvings pixels a side. A lone 255 in an otherwise zero tile becomes 64, 16, 4 and then 1.
void ReduceTile16Sse2(const Color32* src, size_t srcStride, int halvings, Color32* dst, size_t dstStride) {
    // The whole chain in registers: 16 rows -> 8 x 8 -> 4 x 4 -> 2 x 2 -> 1.
    auto load = [](const Color32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    // One row of the 8 x 8 level needs two registers of four pixels each.
    __m128i l1[8][2];
    for (int y = 0; y < 8; ++y) {
        const Color32* a = src + 2 * y * srcStride;
        const Color32* b = a + srcStride;
        l1[y][0] = HalveOct(load(a), load(a + 4), load(b), load(b + 4));
        l1[y][1] = HalveOct(load(a + 8), load(a + 12), load(b + 8), load(b + 12));
    }
    if (halvings == 1) {
        for (int y = 0; y < 8; ++y) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + y * dstStride), l1[y][0]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + y * dstStride + 4), l1[y][1]);
        }
        return;
    }
    __m128i l2[4];
    for (int y = 0; y < 4; ++y) l2[y] = HalveOct(l1[2 * y][0], l1[2 * y][1], l1[2 * y + 1][0], l1[2 * y + 1][1]);
    if (halvings == 2) {
        for (int y = 0; y < 4; ++y) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + y * dstStride), l2[y]);
        return;
    }
    const __m128i l3a = Narrow(HalveQuad(l2[0], l2[1])), l3b = Narrow(HalveQuad(l2[2], l2[3]));
    if (halvings == 3) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), l3a);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + dstStride), l3b);
        return;
    }
    // Both inputs hold their two pixels twice, so the result is one pixel repeated, and the lowest
    // 32 bits are all that is needed.
    const int p = _mm_cvtsi128_si32(Narrow(HalveQuad(l3a, l3b)));
    std::memcpy(dst, &p, sizeof p);
}
#endif
} // namespace

// Rounds at each level, as the image reductions do, so averaging the block in one go could differ.
// If two of a 4 x 4 block's quarters hold a single 2 and the rest is 0, the first level gives 1,
// 1, 0, 0 and the second (2 + 2) >> 2 = 1, while a direct average rounds 4 / 16 to 0.
void ReduceTile16(Isa isa, const Color32* src, size_t srcStride, int halvings, Color32* dst, size_t dstStride) {
    if (!src || !dst || halvings < 1 || halvings > 4) return;
    if (!Supported(isa)) isa = BestIsa();
#if RW_PAINT_X86
    // AVX2 uses the SSE2 version as well.
    if (isa != Isa::Scalar) {
        ReduceTile16Sse2(src, srcStride, halvings, dst, dstStride);
        return;
    }
#endif
    // Every level is even-sized, so no pixel is repeated: the chain's arithmetic on a
    // block small enough for the stack.
    Color32 buf[2][8 * 8];
    const Color32* from = src;
    size_t fromStride = srcStride;
    int side = 16;
    for (int level = 0; level < halvings; ++level) {
        const int half = side / 2;
        const bool last = level + 1 == halvings;
        // With halvings = 2 the 8 x 8 level goes to buf[0] and the 4 x 4 result to dst. The first
        // level is the largest one stored, so 64 pixels suffice, and alternating keeps input and
        // output apart.
        Color32* to = last ? dst : buf[level & 1];
        const size_t toStride = last ? dstStride : static_cast<size_t>(half);
        for (int y = 0; y < half; ++y)
            HalveRowsScalar(from + 2 * y * fromStride, from + (2 * y + 1) * fromStride, to + y * toStride, half, side);
        from = to;
        fromStride = toStride;
        side = half;
    }
}

void ReduceTile16(const Color32* src, size_t srcStride, int halvings, Color32* dst, size_t dstStride) {
    ReduceTile16(ActiveIsa(), src, srcStride, halvings, dst, dstStride);
}

void ReduceRect(const Color32* src, int width, int height, int steps, int x0, int y0, int x1, int y1, Color32* dst) {
    ReduceRect(ActiveIsa(), src, width, height, steps, x0, y0, x1, y1, dst);
}

} // namespace rw::paint::kernels
