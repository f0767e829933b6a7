// The generated sound library: every clip exists and is sane, loops join without a
// click, one-shots start and end at silence, unknown names are refused.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "content/Sounds.h"
#include "engine/Log.h"

namespace {

bool IsLoop(const std::string& name) { return name == "WaterHiss" || name == "MachineHum"; }

TEST(SoundsTest, EveryClipIsAudibleBoundedAndJoinsCleanly) {
    ASSERT_EQ(content::Sounds::Names().size(), 7u);
    for (const std::string& name : content::Sounds::Names()) {
        SCOPED_TRACE(name);
        auto clip = content::Sounds::Get(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip, content::Sounds::Get(name)) << "made once, then shared";
        EXPECT_EQ(clip->name(), name);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 48000);
        EXPECT_GT(clip->length(), 0.01f);
        EXPECT_LT(clip->length(), 5.0f);

        const auto& x = clip->data();
        float peak = 0.0f;
        for (std::size_t i = 0; i < x.size(); ++i) {
            ASSERT_TRUE(std::isfinite(x[i])) << "sample " << i;
            peak = std::max(peak, std::abs(x[i]));
        }
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(peak, 0.2f) << "audible";
        if (IsLoop(name)) {
            // The wrap from the last sample to the first is a step like its neighbours,
            // not a jump (a click in the hum; noise jumps every sample anyway).
            std::size_t n = x.size();
            float nearby = 0.0f;
            for (std::size_t k = 1; k <= 16; ++k) {
                nearby = std::max(nearby, std::abs(x[k] - x[k - 1]));
                nearby = std::max(nearby, std::abs(x[n - k] - x[n - k - 1]));
            }
            EXPECT_LE(std::abs(x.front() - x.back()), 1.5f * nearby + 1e-6f);
        } else {
            EXPECT_LT(std::abs(x.front()), 0.01f);
            EXPECT_LT(std::abs(x.back()), 0.01f);
        }
    }
}

TEST(SoundsTest, AnUnknownNameIsRefusedWithTheKnownOnes) {
    rw::MemoryLogSink log;
    EXPECT_FALSE(content::Sounds::Get("Kazoo"));
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, "known: WaterHiss, MachineHum"));
}

} // namespace
