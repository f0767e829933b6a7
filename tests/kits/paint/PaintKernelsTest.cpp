// The painting kit's kernels: every instruction-set version of the dirt count and the
// reduction gives exactly what a plain per-pixel reference written here gives, on
// sizes that hit the vector bodies, their tails and the sides that stop halving.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "kits/paint/PaintKernels.h"

using namespace rw;
using namespace rw::paint::kernels;

namespace {

// Runs the counting and reduction kernels on pseudo-random images, once per instruction set the
// processor supports, and compares the bytes with expected results computed another way. Two slow
// loops, ReferenceCount and ReferenceHalve, anchor the checks: the full reduction is compared with
// chained ReferenceHalve calls, and the rect and tile tests then take the scalar Reduce as their
// expected image, so look at a failure of the full reduction first. Output buffers are filled with
// a marker colour beforehand, which exposes pixels skipped or written by mistake. Seeds are fixed,
// so a failure repeats. The last test changes the process-wide instruction set and puts it back.
std::vector<Color32> RandomPixels(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Color32> px(n);
    // Values cluster round the threshold so both outcomes are common.
    std::uniform_int_distribution<int> near(110, 145), any(0, 255), pick(0, 3);
    for (auto& p : px) {
        // pick yields 0 to 3, so about three bytes in four come from 110..145 and the rest from
        // the full range.
        auto v = [&] { return static_cast<uint8_t>(pick(rng) ? near(rng) : any(rng)); };
        // Braced initialisers run left to right, so the draws fill r, g, b, a in that order and a
        // seed gives the same image on every run.
        p = {v(), v(), v(), v()};
    }
    return px;
}

// A pixel counts once however many of its selected channels reach the minimum. With no channel
// selected nothing counts, and with minimum 0 and a channel selected all n pixels do. n must not
// exceed px.size().
size_t ReferenceCount(const std::vector<Color32>& px, size_t n, uint8_t channels, int minimum) {
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        const Color32 p = px[i];
        bool dirt = false;
        if (channels & ChannelR) dirt = dirt || p.r >= minimum;
        if (channels & ChannelG) dirt = dirt || p.g >= minimum;
        if (channels & ChannelB) dirt = dirt || p.b >= minimum;
        if (channels & ChannelA) dirt = dirt || p.a >= minimum;
        count += dirt;
    }
    return count;
}

// One halving as the contract states it, written independently of the kit.
std::vector<Color32> ReferenceHalve(const std::vector<Color32>& src, int w, int h, int& ow, int& oh) {
    // A side of 1 or 2 keeps its length; a longer one is halved rounding up, so 5 becomes 3 and 3
    // becomes 2.
    const bool hx = w >= 3, hy = h >= 3;
    ow = hx ? (w + 1) / 2 : w;
    oh = hy ? (h + 1) / 2 : h;
    std::vector<Color32> out(static_cast<size_t>(ow) * oh);
    // Clamping repeats the last column or row when an odd side is halved: with w = 5, output
    // column 2 reads columns 4 and 5, and 5 becomes 4, so that pixel weighs double.
    auto at = [&](int x, int y) { return src[static_cast<size_t>(std::min(y, h - 1)) * w + std::min(x, w - 1)]; };
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            Color32& o = out[static_cast<size_t>(y) * ow + x];
            auto channel = [&](auto get) {
                // Adding 2 before the shift rounds to nearest with halves going up: a sum of 6
                // gives 8 >> 2 = 2. The getters return int, so a sum of up to 1020 fits.
                if (hx && hy)
                    return static_cast<uint8_t>((get(at(2 * x, 2 * y)) + get(at(2 * x + 1, 2 * y)) + get(at(2 * x, 2 * y + 1)) +
                                                 get(at(2 * x + 1, 2 * y + 1)) + 2) >> 2);
                // Only the width shrinks, so y indexes the source row directly and two pixels are
                // averaged, halves up: 1 and 2 give 2.
                if (hx) return static_cast<uint8_t>((get(at(2 * x, y)) + get(at(2 * x + 1, y)) + 1) >> 1);
                if (hy) return static_cast<uint8_t>((get(at(x, 2 * y)) + get(at(x, 2 * y + 1)) + 1) >> 1);
                return static_cast<uint8_t>(get(at(x, y)));
            };
            o = {channel([](Color32 c) { return int(c.r); }), channel([](Color32 c) { return int(c.g); }),
                 channel([](Color32 c) { return int(c.b); }), channel([](Color32 c) { return int(c.a); })};
        }
    }
    return out;
}

// Scalar is listed unconditionally, so loops over this list run at least once. The vector versions
// must be filtered, because executing instructions the processor lacks would end the whole test
// program.
std::vector<Isa> Isas() {
    std::vector<Isa> out{Isa::Scalar};
    if (Supported(Isa::Sse2)) out.push_back(Isa::Sse2);
    if (Supported(Isa::Avx2)) out.push_back(Isa::Avx2);
    return out;
}

} // namespace

TEST(PaintKernels, ThresholdByteIsTheSmallestByteAtOrAboveTheThreshold) {
    EXPECT_EQ(ThresholdByte(127.5f), 128);  // the counters' default 0.5 * 255
    EXPECT_EQ(ThresholdByte(128.0f), 128);
    EXPECT_EQ(ThresholdByte(0.0f), 0);
    EXPECT_EQ(ThresholdByte(-3.0f), 0);
    EXPECT_EQ(ThresholdByte(255.0f), 255);
    // No byte reaches 255.5, so the answer is a marker instead of a byte; the count with kNoByte
    // below has to be zero.
    EXPECT_EQ(ThresholdByte(255.5f), kNoByte);

    // R = 127 is clean at 127.5, R = 128 is dirt; with alpha counting only A matters.
    const std::vector<Color32> px{{127, 0, 0, 255}, {128, 0, 0, 0}};
    for (Isa isa : Isas()) {
        SCOPED_TRACE(ToString(isa));
        EXPECT_EQ(CountAtLeast(isa, px.data(), 1, ChannelsRGB, ThresholdByte(127.5f)), 0u);
        // Starting one pixel in isolates the second pixel, whose R of 128 just reaches the
        // minimum.
        EXPECT_EQ(CountAtLeast(isa, px.data() + 1, 1, ChannelsRGB, ThresholdByte(127.5f)), 1u);
        EXPECT_EQ(CountAtLeast(isa, px.data(), 2, ChannelA, ThresholdByte(127.5f)), 1u);
        EXPECT_EQ(CountAtLeast(isa, px.data(), 2, ChannelsRGB, kNoByte), 0u);
        // Both pixels have R above 1, so only the empty channel mask can make this count zero.
        EXPECT_EQ(CountAtLeast(isa, px.data(), 2, 0, 1), 0u);
    }
}

TEST(PaintKernels, EveryCountVersionMatchesThePerPixelReference) {
    const std::vector<Color32> px = RandomPixels(16384 + 37, 7);
    const size_t sizes[] = {0, 1, 3, 4, 7, 8, 15, 16, 31, 33, 63, 100, 1000, 16384, 16384 + 37};
    const uint8_t channelSets[] = {ChannelsRGB, ChannelA, ChannelR, ChannelG | ChannelA, ChannelsRGBA};
    // 0 accepts every byte and 255 only the largest. 127 and 128 lie on either side of the point
    // where a byte read as signed turns negative, which matters because SSE2's greater-than
    // comparison of bytes is signed.
    const int minimums[] = {0, 1, 127, 128, 200, 255};
    for (Isa isa : Isas()) {
        for (size_t n : sizes) {
            for (uint8_t ch : channelSets) {
                for (int m : minimums) {
                    ASSERT_EQ(CountAtLeast(isa, px.data(), n, ch, m), ReferenceCount(px, n, ch, m))
                        << ToString(isa) << " n=" << n << " channels=" << int(ch) << " min=" << m;
                }
            }
        }
    }
}

TEST(PaintKernels, ReducedExtentHalvesEachSideOnlyWhileItIsAtLeastThree) {
    struct Case {
        int w, h, steps;
        Extent expect;
    };
    // steps is an upper limit, applied to each side separately. 100 x 76 by 3 goes 50 x 38, 25 x
    // 19, 13 x 10, rounding up at each step; 2 x 40 keeps its width while the height goes 20, 10,
    // 5; 4 x 4 by 8 stops at 2 x 2 after one halving.
    const Case cases[] = {
        {1024, 1024, 3, {128, 128}}, {1024, 1024, 0, {1024, 1024}}, {5, 5, 1, {3, 3}},   {3, 3, 3, {2, 2}},
        {2, 9, 3, {2, 2}},           {2, 40, 3, {2, 5}},            {1, 1, 3, {1, 1}},   {1000, 2, 2, {250, 2}},
        {7, 1, 5, {2, 1}},           {4, 4, 8, {2, 2}},             {100, 76, 3, {13, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReducedExtent(c.w, c.h, c.steps), c.expect) << c.w << "x" << c.h << " by " << c.steps;
}

TEST(PaintKernels, EveryReductionVersionEqualsChainedReferenceHalvings) {
    struct Size {
        int w, h, steps;
    };
    // Fused power-of-two cases, odd sides, sides that stop halving, widths that leave
    // vector tails, and the read-back size itself.
    const Size sizes[] = {{1024, 1024, 3}, {256, 64, 3}, {64, 64, 1}, {48, 40, 2}, {100, 76, 3}, {37, 53, 4},
                          {2, 40, 3},      {40, 2, 3},   {3, 3, 2},   {1, 7, 3},   {9, 1, 2},    {18, 18, 5}};
    for (const Size& s : sizes) {
        const std::vector<Color32> src = RandomPixels(static_cast<size_t>(s.w) * s.h, static_cast<uint32_t>(s.w * 31 + s.h));
        std::vector<Color32> ref = src;
        int w = s.w, h = s.h;
        // Rounding happens at each level, so the chain can't be replaced by one average over a
        // large block. Once neither side can shrink, a further step merely copies the image, as in
        // the second step of 3 x 3.
        for (int i = 0; i < s.steps; ++i) {
            int ow, oh;
            ref = ReferenceHalve(ref, w, h, ow, oh);
            w = ow, h = oh;
        }
        const Extent e = ReducedExtent(s.w, s.h, s.steps);
        // This must hold before Reduce runs: it receives a bare output pointer, and the buffer is
        // sized from this extent.
        ASSERT_EQ(e, (Extent{w, h}));
        for (Isa isa : Isas()) {
            std::vector<Color32> out(e.Area(), Color32{1, 2, 3, 4});
            Reduce(isa, src.data(), s.w, s.h, s.steps, out.data());
            ASSERT_EQ(out, ref) << ToString(isa) << " " << s.w << "x" << s.h << " by " << s.steps;
        }
    }
}

TEST(PaintKernels, ReduceRectRecomputesExactlyItsRectOfTheReduction) {
    struct Size {
        int w, h, steps;
    };
    // Fused sizes, odd sides (the edge pixel repeated), sides that stop halving early,
    // more halvings than a 16-texel tile holds, and no halving at all.
    const Size sizes[] = {{256, 256, 3}, {203, 77, 3}, {100, 76, 2}, {2, 40, 3}, {40, 1, 4},
                          {130, 66, 6},  {37, 53, 16}, {64, 48, 0},  {3, 3, 2}, {1024, 64, 5}};
    // The generator runs on across sizes and instruction sets, so each set is tested on different
    // rects.
    std::mt19937 rng(3);
    for (const Size& s : sizes) {
        const std::vector<Color32> src = RandomPixels(static_cast<size_t>(s.w) * s.h, static_cast<uint32_t>(s.w + 7 * s.h));
        const Extent e = ReducedExtent(s.w, s.h, s.steps);
        std::vector<Color32> whole(e.Area());
        Reduce(Isa::Scalar, src.data(), s.w, s.h, s.steps, whole.data());
        for (Isa isa : Isas()) {
            SCOPED_TRACE(std::string(ToString(isa)) + " " + std::to_string(s.w) + "x" + std::to_string(s.h) + " by " +
                         std::to_string(s.steps));
            // One random rect (some reaching past the extent) writes its pixels and
            // nothing else.
            for (int r = 0; r < 8; ++r) {
                // Both ends are inclusive, so a corner may lie one pixel before the first column
                // or row, or one past the last.
                std::uniform_int_distribution<int> px(-1, e.width), py(-1, e.height);
                int x0 = px(rng), x1 = px(rng), y0 = py(rng), y1 = py(rng);
                if (x0 > x1) std::swap(x0, x1);
                if (y0 > y1) std::swap(y0, y1);
                const Color32 sentinel{7, 7, 7, 7};
                std::vector<Color32> out(e.Area(), sentinel);
                // The corners are inclusive here but ReduceRect takes exclusive ends, hence the +
                // 1. An x1 equal to e.width passes e.width + 1, which the kernel has to clip.
                ReduceRect(isa, src.data(), s.w, s.h, s.steps, x0, y0, x1 + 1, y1 + 1, out.data());
                for (int y = 0; y < e.height; ++y) {
                    for (int x = 0; x < e.width; ++x) {
                        const size_t i = static_cast<size_t>(y) * e.width + x;
                        const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                        ASSERT_EQ(out[i], inside ? whole[i] : sentinel) << "rect " << x0 << "," << y0 << ".." << x1 << ","
                                                                        << y1 << " at " << x << "," << y;
                    }
                }
            }
            // Rects tiling the extent in uneven strips rebuild the whole reduction.
            std::vector<Color32> out(e.Area(), Color32{9, 9, 9, 9});
            // The 5 x 3 strips don't line up with power-of-two tiles, and the last ones may
            // overrun: 203 x 77 reduces to 26 x 10, where the strip at x = 25 ends at 30.
            for (int y = 0; y < e.height; y += 3)
                for (int x = 0; x < e.width; x += 5) ReduceRect(isa, src.data(), s.w, s.h, s.steps, x, y, x + 5, y + 3, out.data());
            ASSERT_EQ(out, whole);
        }
    }
    // The source outside a rect's footprint is never read: poisoning it changes nothing.
    std::vector<Color32> src = RandomPixels(64 * 64, 5), out(8 * 8), clean(8 * 8);
    // Three halvings turn 8 x 8 source pixels into one, so output x 2..4, y 3..5 (ends exclusive)
    // depends on source x 16..32, y 24..40, the block the poisoning below spares.
    ReduceRect(src.data(), 64, 64, 3, 2, 3, 4, 5, clean.data());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (!(x >= 16 && x < 32 && y >= 24 && y < 40)) src[static_cast<size_t>(y) * 64 + x] = {255, 0, 255, 0};
    ReduceRect(src.data(), 64, 64, 3, 2, 3, 4, 5, out.data());
    EXPECT_EQ(out, clean);
}

TEST(PaintKernels, ReduceTile16GivesTheReductionOfItsWholeTile) {
    // Each tile of an image the reduction halves on both sides every step, reduced on
    // its own into the whole output, equals the whole reduction, and writes nothing
    // beyond its own output pixels.
    const int w = 96, h = 64;
    const std::vector<Color32> src = RandomPixels(static_cast<size_t>(w) * h, 11);
    // 96 x 64 shrinks to 6 x 4 after four halvings with both sides even before each step, so no
    // edge pixel is repeated and tiles stay independent of their neighbours.
    for (int halvings = 1; halvings <= 4; ++halvings) {
        const Extent e = ReducedExtent(w, h, halvings);
        std::vector<Color32> whole(e.Area());
        Reduce(Isa::Scalar, src.data(), w, h, halvings, whole.data());
        const int side = 16 >> halvings;
        for (Isa isa : Isas()) {
            SCOPED_TRACE(std::string(ToString(isa)) + " by " + std::to_string(halvings));
            const Color32 sentinel{7, 7, 7, 7};
            // One tile alone (not at the origin, so strides matter).
            std::vector<Color32> out(e.Area(), sentinel);
            // The tile starts at source pixel (48, 32), and its output origin shrinks with it:
            // three halvings give (6, 4) in a 12-wide image, offset 4 * 12 + 6 = 54.
            ReduceTile16(isa, src.data() + 32 * w + 48, static_cast<size_t>(w), halvings,
                         out.data() + (32 >> halvings) * e.width + (48 >> halvings), static_cast<size_t>(e.width));
            for (int y = 0; y < e.height; ++y)
                for (int x = 0; x < e.width; ++x) {
                    const size_t i = static_cast<size_t>(y) * e.width + x;
                    const bool inside = x >= (48 >> halvings) && x < (48 >> halvings) + side && y >= (32 >> halvings) &&
                                        y < (32 >> halvings) + side;
                    ASSERT_EQ(out[i], inside ? whole[i] : sentinel) << "at " << x << "," << y;
                }
            // Every tile: the whole reduction.
            for (int ty = 0; ty < h / 16; ++ty)
                for (int tx = 0; tx < w / 16; ++tx)
                    ReduceTile16(isa, src.data() + ty * 16 * w + tx * 16, static_cast<size_t>(w), halvings,
                                 out.data() + ty * side * e.width + tx * side, static_cast<size_t>(e.width));
            // Markers left around the single tile must all be overwritten by now.
            ASSERT_EQ(out, whole);
        }
    }
    // Extreme values: sums that need all of their bits, and rounding at every level.
    std::vector<Color32> bright(32 * 32, Color32{255, 255, 0, 1}), expected(ReducedExtent(32, 32, 4).Area());
    ASSERT_EQ(expected.size(), 4u);
    // One odd pixel in a flat image follows the rounding through four levels. G goes 191, 239,
    // 251, 254; B goes 64, 16, 4, 1; A goes 2, 1, 1, 1; R returns to 255 at once.
    bright[0] = {254, 0, 255, 3};
    Reduce(Isa::Scalar, bright.data(), 32, 32, 4, expected.data());
    for (Isa isa : Isas()) {
        Color32 one{};
        ReduceTile16(isa, bright.data(), 32, 4, &one, 1);
        EXPECT_EQ(one, expected[0]) << ToString(isa);
    }
}

TEST(PaintKernels, HalvingsCountEachSidesHalvingsOfTheChain) {
    struct Case {
        int w, h, steps, hx, hy;
    };
    // 5 x 9 by 16 stops early on both sides: 5, 3, 2 is two halvings and 9, 5, 3, 2 is three. 40
    // needs all five steps to reach 2.
    const Case cases[] = {{1024, 1024, 3, 3, 3}, {2, 40, 3, 0, 3}, {40, 2, 5, 5, 0}, {5, 9, 16, 2, 3}, {64, 64, 0, 0, 0}};
    for (const Case& c : cases) {
        const Halvings h = HalvingsOf(c.w, c.h, c.steps);
        EXPECT_EQ(h.x, c.hx) << c.w << "x" << c.h << " by " << c.steps;
        EXPECT_EQ(h.y, c.hy) << c.w << "x" << c.h << " by " << c.steps;
    }
}

TEST(PaintKernels, ForcingAnInstructionSetStaysWithinWhatTheProcessorRuns) {
    const Isa before = ActiveIsa();
    ForceIsa(Isa::Scalar);
    EXPECT_EQ(ActiveIsa(), Isa::Scalar);
    ForceIsa(Isa::Avx2);
    // A request the processor can't run falls back to the best version it can.
    EXPECT_EQ(ActiveIsa(), Supported(Isa::Avx2) ? Isa::Avx2 : BestIsa());
    // The checks above are EXPECT, not ASSERT, so this restore is reached even when one fails and
    // later tests keep their instruction set.
    ForceIsa(before);
}
