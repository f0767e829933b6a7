// The painting kit's pixel kernels: counting the texels that still hold dirt, and the
// 2x2 box reduction a read-back applies before it reaches the main thread. Each kernel
// has a portable scalar reference, an SSE2 version (always present on x86-64) and an
// AVX2 version chosen at run time when the processor has it.
//
// Usage:
//   using namespace rw::paint::kernels;
//   size_t dirt = CountAtLeast(px.data(), px.size(), ChannelsRGB, ThresholdByte(127.5f));
//   Extent e = ReducedExtent(1024, 1024, 3);               // 128 x 128
//   std::vector<rw::Color32> small(e.Area());
//   Reduce(mask.data(), 1024, 1024, 3, small.data());
//
// Contract:
// - CountAtLeast counts the pixels in which at least one selected channel is >= the
//   minimum byte. ThresholdByte turns a threshold on the 0..255 scale (a float, e.g.
//   0.5 * 255 = 127.5) into that minimum: the smallest byte >= the threshold; a
//   threshold above 255 yields kNoByte, for which CountAtLeast returns 0.
// - One halving step maps each side s to (s + 1) / 2 when s >= 3 and leaves it alone
//   otherwise (a side of 1 or 2 pixels is never halved). An odd side repeats its last
//   pixel. A step that halves both sides averages 2x2 pixels per channel as
//   (a + b + c + d + 2) >> 2; a step that halves one side averages pairs as
//   (a + b + 1) >> 1. Reduce applies `steps` such steps in a row and every version
//   gives exactly the bytes of the scalar chain (so within one unit of it, trivially).
// - ReduceRect recomputes only the output pixels in [x0, x1) x [y0, y1) of what Reduce
//   gives, bit for bit, reading just their source footprint: output pixel (x, y) of a
//   reduction that halves the width hx times and the height hy times depends only on
//   the source pixels [x << hx, (x + 1) << hx) x [y << hy, (y + 1) << hy) (cut at the
//   image's edge). Read-backs use it to refresh a kept reduction where the mask changed.
// - All versions give identical results; only speed differs. Pointers need no
//   alignment. Thread-safe (scratch rows are per thread).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Texture2D.h"

namespace rw::paint::kernels {

enum Channel : uint8_t {
    ChannelR = 1,
    ChannelG = 2,
    ChannelB = 4,
    ChannelA = 8,
    ChannelsRGB = 7,
    ChannelsRGBA = 15,
};

enum class Isa { Scalar, Sse2, Avx2 };
const char* ToString(Isa isa);

// The best instruction set this processor runs (decided once).
Isa BestIsa();
bool Supported(Isa isa);
// The set the dispatching entry points use; starts at BestIsa(). Forcing an
// unsupported set falls back to the best supported one below it (benchmarks and
// tests compare versions with it).
Isa ActiveIsa();
void ForceIsa(Isa isa);

inline constexpr int kNoByte = 256;
int ThresholdByte(float threshold255);

size_t CountAtLeast(const Color32* pixels, size_t count, uint8_t channels, int minimum);
size_t CountAtLeast(Isa isa, const Color32* pixels, size_t count, uint8_t channels, int minimum);

struct Extent {
    int width = 0;
    int height = 0;
    size_t Area() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
    bool operator==(const Extent&) const = default;
};
Extent HalvedExtent(Extent e);
Extent ReducedExtent(int width, int height, int steps);

// `dst` holds ReducedExtent(width, height, steps).Area() pixels and may not overlap
// `src`. steps <= 0 copies.
void Reduce(const Color32* src, int width, int height, int steps, Color32* dst);
void Reduce(Isa isa, const Color32* src, int width, int height, int steps, Color32* dst);

// How many of the halvings of ReducedExtent(width, height, steps) halve each side.
struct Halvings {
    int x = 0;
    int y = 0;
};
Halvings HalvingsOf(int width, int height, int steps);

// `dst` is the whole reduced image (ReducedExtent's width is its stride); only the
// rect, cut to that extent, is written. An empty rect writes nothing.
void ReduceRect(const Color32* src, int width, int height, int steps, int x0, int y0, int x1, int y1, Color32* dst);
void ReduceRect(Isa isa, const Color32* src, int width, int height, int steps, int x0, int y0, int x1, int y1,
                Color32* dst);

// The output of ReduceRect for one whole 16 x 16 source block lying inside the image,
// for a reduction whose first `halvings` (1..4) steps all halve both sides: writes
// (16 >> halvings)^2 pixels, rows `dstStride` apart, and nothing else.
// Read-backs use it to refresh a kept reduction tile by tile.
void ReduceTile16(const Color32* src, size_t srcStride, int halvings, Color32* dst, size_t dstStride);
void ReduceTile16(Isa isa, const Color32* src, size_t srcStride, int halvings, Color32* dst, size_t dstStride);

} // namespace rw::paint::kernels
