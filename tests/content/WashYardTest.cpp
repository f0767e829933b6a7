// The wash yard played by a scripted washer: two runs with the same seed are the same
// run, frame for frame (read-backs arrive at fixed frames, whatever the worker
// thread's pace), and an object that is done shows at least its target, also in the
// frame the objective completes and after its dirt mask is gone.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/Scenes.h"
#include "content/WashYard.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/washing/ChannelCounter_Optimized.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "kits/fps/FirstPersonController.h"
#include "kits/paint/PaintKernels.h"
#include "kits/paint/PaintableTexture.h"
#include "kits/paint/TextureReader.h"

namespace {

class WashYardTest : public ::testing::Test {
protected:
    // The percentage a counter reports for the mask as it is now.
    static float CountNow(const ChannelCounter_Optimized& c, const rw::paint::RenderTarget& t) {
        const rw::paint::kernels::Extent e = rw::paint::kernels::ReducedExtent(t.width(), t.height(), c.DownsampleSteps);
        std::vector<rw::Color32> small(e.Area());
        rw::paint::kernels::Reduce(t.pixels(), t.width(), t.height(), c.DownsampleSteps, small.data());
        const size_t dirt = rw::paint::kernels::CountAtLeast(small.data(), small.size(), rw::paint::kernels::ChannelsRGB,
                                                            rw::paint::kernels::ThresholdByte(c.threshold32));
        const double boost = double(t.width()) / e.width * double(t.height()) / e.height;
        return (1.0f - static_cast<float>(std::lround(dirt * boost)) / static_cast<float>(c.TotalAlpha)) * 100.0f;
    }

    void TearDown() override { rw::paint::TextureReader::SetDeliveryFrames(0); }

    struct Run {
        std::vector<std::string> seconds;  // the readout's numbers once a second
        std::vector<std::string> frames;   // and every frame
        int completeFrame = -1;
        int framesRun = 0;
        std::string readoutAtComplete;
        std::vector<float> shownAtComplete, targets, shownAfterShine, maskAtComplete;
    };

    // The washer stands before the van and sweeps it with the water on, in a fixed
    // pattern of game time, until the objective completes (or maxFrames).
    static Run Play(uint32_t seed, int maxFrames, float vanTarget, float wallTarget) {
        rw::RuntimeOptions options;
        options.inMemoryPrefs = true;
        options.seed = seed;
        rw::Runtime runtime(options);
        rw::MemoryLogSink log;
        content::RegisterScenes();
        rw::SceneManager::LoadScene("WashYard");
        runtime.Step(1.0f / 60.0f);
        auto* level = rw::FindObjectOfType<content::WashYardLevel>();
        auto* player = rw::FindObjectOfType<rw::fps::FirstPersonController>();
        EXPECT_TRUE(level && player);
        Run run;
        if (!level || !player) return run;
        player->transform()->SetPosition({0.0f, 0.02f, -2.2f});
        for (auto& o : level->objective.m_WashingObjects) {
            if (o->ObjectName == "Van") o->TargetWashPercentage = vanTarget;
            if (o->ObjectName == "Wall") o->TargetWashPercentage = wallTarget;
            if (o->alphaCounter) o->alphaCounter->TargetPercentage = o->TargetWashPercentage;
        }
        for (int f = 0; f < maxFrames; ++f) {
            const float t = rw::Time::time();
            // Sweep left and right, up and down, over the van ahead.
            player->SetLookAngles(30.0f * std::sin(t * 0.9f), 14.0f + 12.0f * std::sin(t * 0.37f));
            runtime.Step(1.0f / 60.0f);
            ++run.framesRun;
            std::string line;
            char buf[96];
            for (auto& o : level->objective.m_WashingObjects) {
                const Paint3D_AlphaChannelCounter* c = o ? o->alphaCounter.Get() : nullptr;
                std::snprintf(buf, sizeof buf, "%s %.4f %d | ", o ? o->ObjectName.c_str() : "-",
                              c ? c->WashedPercentage : -1.0f, o && o->isCleaned() ? 1 : 0);
                line += buf;
            }
            std::snprintf(buf, sizeof buf, "overall %.4f", level->objective.finalPercent);
            line += buf;
            run.frames.push_back(line);
            if (rw::Time::frameCount() % 60 == 0) run.seconds.push_back(line);
            if (level->objective.isCompleted) {
                run.completeFrame = rw::Time::frameCount();
                break;
            }
        }
        if (run.completeFrame < 0) return run;
        run.readoutAtComplete = level->readout ? level->readout->text : "";
        for (auto& o : level->objective.m_WashingObjects) {
            run.shownAtComplete.push_back(o->alphaCounter->WashedPercentage);
            run.targets.push_back(o->TargetWashPercentage);
        }
        // The last shine ends and the masks go: each object keeps its final count.
        for (auto& o : level->objective.m_WashingObjects) {
            const ChannelCounter_Optimized& c = *o->alphaCounter->pixelCounter;
            const rw::paint::PaintableTexture* mask = o->alphaMaskTexture.Get();
            run.maskAtComplete.push_back(mask ? CountNow(c, *mask->Current()) : -1.0f);
        }
        for (int f = 0; f < 90; ++f) runtime.Step(1.0f / 60.0f);
        for (auto& o : level->objective.m_WashingObjects) {
            EXPECT_EQ(o->alphaMaskTexture.Get(), nullptr) << o->ObjectName << ": the mask is gone after the shine";
            run.shownAfterShine.push_back(o->alphaCounter->WashedPercentage);
        }
        return run;
    }
};

// Quick targets: the van to 10 %, the wall (out of reach here) asks for nothing.
TEST_F(WashYardTest, TheSameSeedIsTheSameRunFrameForFrame) {
    rw::paint::TextureReader::SetDeliveryFrames(1);  // what a headless run sets
    const Run a = Play(7, 1800, 10.0f, 0.0f);
    const Run b = Play(7, 1800, 10.0f, 0.0f);
    ASSERT_GT(a.completeFrame, 0) << "the sweep washes the van to its target";
    EXPECT_GT(a.seconds.size(), 5u);
    EXPECT_EQ(a.framesRun, b.framesRun);
    EXPECT_EQ(a.completeFrame, b.completeFrame);
    EXPECT_EQ(a.seconds, b.seconds);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i) ASSERT_EQ(a.frames[i], b.frames[i]) << "frame " << i;
}

TEST_F(WashYardTest, ADoneObjectShowsItsFinalPercentageNextToTheCompleteObjective) {
    rw::paint::TextureReader::SetDeliveryFrames(1);
    const Run r = Play(11, 1800, 10.0f, 0.0f);
    ASSERT_GT(r.completeFrame, 0);
    // In the very frame the objective completes, every object reads done and at least
    // its target, in the components and on the readout.
    for (size_t i = 0; i < r.targets.size(); ++i) EXPECT_GE(r.shownAtComplete[i], r.targets[i]) << i;
    EXPECT_NE(r.readoutAtComplete.find("complete!"), std::string::npos) << r.readoutAtComplete;
    size_t lines = 0, done = 0;
    for (size_t at = 0; (at = r.readoutAtComplete.find("(target", at)) != std::string::npos; ++at) ++lines;
    for (size_t at = 0; (at = r.readoutAtComplete.find("done", at)) != std::string::npos; ++at) ++done;
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(done, lines) << r.readoutAtComplete;
    // Once the mask goes, what stays shown is the last count of the mask.
    for (size_t i = 0; i < r.targets.size(); ++i) {
        EXPECT_GE(r.shownAfterShine[i], r.shownAtComplete[i]) << i;
        EXPECT_GE(r.shownAfterShine[i], r.targets[i]) << i;
        // The water went on washing while it shone; the mask only got cleaner.
        if (r.maskAtComplete[i] >= 0.0f) {
            EXPECT_GE(r.shownAfterShine[i], r.maskAtComplete[i]) << i;
        }
    }
}

} // namespace
