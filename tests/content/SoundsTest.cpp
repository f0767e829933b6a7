// The generated sound library: every clip exists and is sane, loops join without a
// click, one-shots start and end at silence, every recipe repeats exactly, the
// washer guns' loops each have their own character, unknown names are refused.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/Sounds.h"
#include "engine/Log.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool IsLoop(const std::string& name) {
    static const std::set<std::string> loops{"WaterHiss",     "MachineHum", "WideFanSpray", "MediumFanSpray",
                                             "SmallFanSpray", "BeamJet",    "RotorJet",     "BeamPump"};
    return loops.count(name) > 0;
}

const std::vector<float>& Samples(const char* name) {
    auto clip = content::Sounds::Get(name);
    EXPECT_TRUE(clip) << name;
    static const std::vector<float> none;
    return clip ? clip->data() : none;
}

// Sign changes per second: how bright a noise is.
double ZeroCrossingsPerSecond(const std::vector<float>& x) {
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i) crossings += (x[i] >= 0.0f) != (x[i - 1] >= 0.0f);
    return crossings * 48000.0 / static_cast<double>(x.size());
}

double Rms(const std::vector<float>& x) {
    double sum = 0.0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

// The share of the loudness envelope's (20 ms RMS windows) variance that sits at
// `hz`, and the envelope's spread relative to its mean.
struct Envelope {
    double shareAt;
    double variation;
};
Envelope EnvelopeAt(const std::vector<float>& x, double hz) {
    const std::size_t window = 960;
    std::vector<double> env;
    for (std::size_t s = 0; s + window <= x.size(); s += window) {
        double e = 0.0;
        for (std::size_t j = 0; j < window; ++j) e += static_cast<double>(x[s + j]) * x[s + j];
        env.push_back(std::sqrt(e / window));
    }
    double mean = 0.0;
    for (double e : env) mean += e;
    mean /= static_cast<double>(env.size());
    double var = 0.0, re = 0.0, im = 0.0;
    for (std::size_t i = 0; i < env.size(); ++i) {
        const double d = env[i] - mean, a = 2.0 * kPi * hz * static_cast<double>(i * window) / 48000.0;
        var += d * d;
        re += d * std::cos(a);
        im += d * std::sin(a);
    }
    const double n = static_cast<double>(env.size());
    var /= n;
    return {2.0 * (re * re + im * im) / (n * n) / var, std::sqrt(var) / mean};
}

TEST(SoundsTest, MusicIsMadeOnlyWhenFirstPlayedWithItsLengthKnownBefore) {
    for (const char* name : {"MusicYard", "MusicBreeze"}) {
        SCOPED_TRACE(name);
        auto clip = content::Sounds::Get(name);
        ASSERT_TRUE(clip);
        // (First in this file: no test before it has asked for the samples.)
        EXPECT_FALSE(clip->ready()) << "not synthesized before it plays";
        const int frames = clip->samples();
        const std::vector<float> fresh = content::Sounds::Render(name);
        EXPECT_EQ(static_cast<std::size_t>(frames), fresh.size()) << "the length told before it is made";
        EXPECT_EQ(clip->data(), fresh);
    }
    EXPECT_TRUE(content::Sounds::Get("Click")->ready()) << "effects are made at once";
}

TEST(SoundsTest, EveryClipIsAudibleBoundedRepeatableAndJoinsCleanly) {
    ASSERT_EQ(content::Sounds::Names().size(), 15u);
    for (const std::string& name : content::Sounds::Names()) {
        SCOPED_TRACE(name);
        auto clip = content::Sounds::Get(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip, content::Sounds::Get(name)) << "made once, then shared";
        EXPECT_EQ(clip->name(), name);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 48000);
        EXPECT_GT(clip->length(), 0.01f);
        // Effects are short; the music tracks are loops of a minute at most.
        EXPECT_LT(clip->length(), name.rfind("Music", 0) == 0 ? 60.0f : 5.0f);

        const auto& x = clip->data();
        EXPECT_EQ(content::Sounds::Render(name), x) << "made afresh, the very same samples";
        float peak = 0.0f;
        for (std::size_t i = 0; i < x.size(); ++i) {
            ASSERT_TRUE(std::isfinite(x[i])) << "sample " << i;
            peak = std::max(peak, std::abs(x[i]));
        }
        EXPECT_LT(peak, 1.0f);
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
    EXPECT_TRUE(content::Sounds::Render("Kazoo").empty());
}

TEST(SoundsTest, EachWasherGunSoundsLikeItself) {
    const auto& wide = Samples("WideFanSpray");
    const auto& medium = Samples("MediumFanSpray");
    const auto& small = Samples("SmallFanSpray");
    const auto& beam = Samples("BeamJet");
    const auto& rotor = Samples("RotorJet");
    ASSERT_FALSE(wide.empty() || medium.empty() || small.empty() || beam.empty() || rotor.empty());

    // The narrower the fan, the brighter its hiss, each clearly apart.
    EXPECT_LT(ZeroCrossingsPerSecond(wide) * 1.4, ZeroCrossingsPerSecond(medium));
    EXPECT_LT(ZeroCrossingsPerSecond(medium) * 1.4, ZeroCrossingsPerSecond(small));
    // The direct beam is the hardest: louder and denser than every fan at its peak.
    for (const auto* fan : {&wide, &medium, &small}) EXPECT_GT(Rms(beam), 1.3 * Rms(*fan));

    // The rotating beam swirls once a nozzle turn (2.5 a second): most of its
    // loudness change is at that rate, and it is a large change; the others are
    // steady by comparison and have no such beat.
    const Envelope swirl = EnvelopeAt(rotor, 2.5);
    EXPECT_GT(swirl.shareAt, 0.7);
    EXPECT_GT(swirl.variation, 0.3);
    for (const auto* other : {&wide, &medium, &small, &beam}) {
        const Envelope e = EnvelopeAt(*other, 2.5);
        EXPECT_LT(e.shareAt, 0.2);
        EXPECT_LT(e.variation, 0.5 * swirl.variation);
    }

    // The beams' pump throbs once a shaft turn (15 Hz); the fans' motor hum does not.
    EXPECT_GT(EnvelopeAt(Samples("BeamPump"), 15.0).shareAt, 0.5);
    EXPECT_LT(EnvelopeAt(Samples("MachineHum"), 15.0).shareAt, 0.2);
}

TEST(SoundsTest, AnUnknownNameIsRefusedWithTheKnownOnes) {
    rw::MemoryLogSink log;
    EXPECT_FALSE(content::Sounds::Get("Kazoo"));
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, "known: WaterHiss, MachineHum"));
}

} // namespace
