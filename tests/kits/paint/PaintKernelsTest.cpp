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

std::vector<Color32> RandomPixels(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Color32> px(n);
    // Values cluster round the threshold so both outcomes are common.
    std::uniform_int_distribution<int> near(110, 145), any(0, 255), pick(0, 3);
    for (auto& p : px) {
        auto v = [&] { return static_cast<uint8_t>(pick(rng) ? near(rng) : any(rng)); };
        p = {v(), v(), v(), v()};
    }
    return px;
}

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
    const bool hx = w >= 3, hy = h >= 3;
    ow = hx ? (w + 1) / 2 : w;
    oh = hy ? (h + 1) / 2 : h;
    std::vector<Color32> out(static_cast<size_t>(ow) * oh);
    auto at = [&](int x, int y) { return src[static_cast<size_t>(std::min(y, h - 1)) * w + std::min(x, w - 1)]; };
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            Color32& o = out[static_cast<size_t>(y) * ow + x];
            auto channel = [&](auto get) {
                if (hx && hy)
                    return static_cast<uint8_t>((get(at(2 * x, 2 * y)) + get(at(2 * x + 1, 2 * y)) + get(at(2 * x, 2 * y + 1)) +
                                                 get(at(2 * x + 1, 2 * y + 1)) + 2) >> 2);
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
    EXPECT_EQ(ThresholdByte(255.5f), kNoByte);

    // R = 127 is clean at 127.5, R = 128 is dirt; with alpha counting only A matters.
    const std::vector<Color32> px{{127, 0, 0, 255}, {128, 0, 0, 0}};
    for (Isa isa : Isas()) {
        SCOPED_TRACE(ToString(isa));
        EXPECT_EQ(CountAtLeast(isa, px.data(), 1, ChannelsRGB, ThresholdByte(127.5f)), 0u);
        EXPECT_EQ(CountAtLeast(isa, px.data() + 1, 1, ChannelsRGB, ThresholdByte(127.5f)), 1u);
        EXPECT_EQ(CountAtLeast(isa, px.data(), 2, ChannelA, ThresholdByte(127.5f)), 1u);
        EXPECT_EQ(CountAtLeast(isa, px.data(), 2, ChannelsRGB, kNoByte), 0u);
        EXPECT_EQ(CountAtLeast(isa, px.data(), 2, 0, 1), 0u);
    }
}

TEST(PaintKernels, EveryCountVersionMatchesThePerPixelReference) {
    const std::vector<Color32> px = RandomPixels(16384 + 37, 7);
    const size_t sizes[] = {0, 1, 3, 4, 7, 8, 15, 16, 31, 33, 63, 100, 1000, 16384, 16384 + 37};
    const uint8_t channelSets[] = {ChannelsRGB, ChannelA, ChannelR, ChannelG | ChannelA, ChannelsRGBA};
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
        for (int i = 0; i < s.steps; ++i) {
            int ow, oh;
            ref = ReferenceHalve(ref, w, h, ow, oh);
            w = ow, h = oh;
        }
        const Extent e = ReducedExtent(s.w, s.h, s.steps);
        ASSERT_EQ(e, (Extent{w, h}));
        for (Isa isa : Isas()) {
            std::vector<Color32> out(e.Area(), Color32{1, 2, 3, 4});
            Reduce(isa, src.data(), s.w, s.h, s.steps, out.data());
            ASSERT_EQ(out, ref) << ToString(isa) << " " << s.w << "x" << s.h << " by " << s.steps;
        }
    }
}

TEST(PaintKernels, ForcingAnInstructionSetStaysWithinWhatTheProcessorRuns) {
    const Isa before = ActiveIsa();
    ForceIsa(Isa::Scalar);
    EXPECT_EQ(ActiveIsa(), Isa::Scalar);
    ForceIsa(Isa::Avx2);
    EXPECT_EQ(ActiveIsa(), Supported(Isa::Avx2) ? Isa::Avx2 : BestIsa());
    ForceIsa(before);
}
