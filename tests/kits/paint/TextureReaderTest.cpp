// Texture readers: immediate read-backs arrive within Request; asynchronous ones only in
// a Poll of a later frame, with the pixels as they were when requested; a worker that
// refuses or fails a job still delivers through an immediate read; releasing while a
// request is outstanding, destroying a listener's owner or the texture's owner
// mid-request neither crashes, leaks (see the asan preset) nor calls back late.
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Object.h"
#include "kits/paint/PaintKernels.h"
#include "kits/paint/ReadbackWorker.h"
#include "kits/paint/SphereBrush.h"
#include "kits/paint/TextureReader.h"
#include "PaintTestSupport.h"
#include "support/Headless.h"

using namespace rw;
using namespace rw::paint;

namespace {

class TextureReaderTest : public rwtest::HeadlessTest {
protected:
    void TearDown() override {
        ReadbackWorker::Instance().SetQueueCapacity(64);
        ReadbackWorker::Instance().FailNextJobs(0);
        ReadbackWorker::Instance().HoldJobs(false);
        TextureReader::SetDeliveryFrames(0);
        HeadlessTest::TearDown();
    }

    // A target with a gradient, so every reduction level differs from its neighbours.
    static std::shared_ptr<RenderTarget> Gradient(int w, int h) {
        auto t = std::make_shared<RenderTarget>("mask", w, h);
        Texture2D src("src", w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                src.SetPixel(x, y, {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 3), static_cast<uint8_t>(x ^ y), 200});
        t->Load(src);
        return t;
    }
    static std::vector<Color32> Reduced(const RenderTarget& t, int steps) {
        const kernels::Extent e = kernels::ReducedExtent(t.width(), t.height(), steps);
        std::vector<Color32> out(e.Area());
        kernels::Reduce(kernels::Isa::Scalar, t.pixels(), t.width(), t.height(), steps, out.data());
        return out;
    }
    // Steps frames, polling, until `done` holds (the worker runs in real time).
    bool StepUntil(TextureReader& reader, const std::function<bool()>& done, int frames = 2000) {
        for (int i = 0; i < frames; ++i) {
            Step();
            reader.Poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Waits (without polling) until the worker has taken every job so far.
    static void DrainWorker(uint64_t before, uint64_t jobs) {
        for (int i = 0; i < 5000 && ReadbackWorker::Instance().jobsDone() < before + jobs; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    struct Got {
        std::vector<Color32> pixels;
        int width = 0, height = 0, calls = 0;
        bool async = false;
        float boost = 0;
    };
    static TextureReader::Listener Into(Got& g) {
        return [&g](const Readback& r) {
            g.pixels.assign(r.pixels, r.pixels + r.size());
            g.width = r.width;
            g.height = r.height;
            g.async = r.async;
            g.boost = r.boost;
            ++g.calls;
        };
    }
};

} // namespace

TEST_F(TextureReaderTest, ImmediateReadBacksArriveWithinTheRequestAtTheReducedSize) {
    struct Case {
        int w, h, steps;
        int ow, oh;
        float boost;
    };
    const Case cases[] = {
        {256, 256, 3, 32, 32, 64.0f}, {256, 128, 0, 256, 128, 1.0f}, {2, 40, 3, 2, 5, 8.0f},
        {3, 3, 3, 2, 2, 2.25f},       {64, 64, 20, 2, 2, 1024.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " by " + std::to_string(c.steps));
        auto target = Gradient(c.w, c.h);
        auto reader = TextureReader::Create();
        Got got;
        reader->AddCompletionListener(Into(got));
        ASSERT_TRUE(reader->Request(target, c.steps, false));
        EXPECT_FALSE(reader->outstanding());
        ASSERT_EQ(got.calls, 1);
        EXPECT_EQ(got.width, c.ow);
        EXPECT_EQ(got.height, c.oh);
        EXPECT_FLOAT_EQ(reader->boost(), c.boost);
        EXPECT_FLOAT_EQ(got.boost, c.boost);
        EXPECT_FALSE(got.async);
        EXPECT_EQ(got.pixels, Reduced(*target, c.steps));
    }
}

TEST_F(TextureReaderTest, AsyncReadBacksCompleteOnlyInAPollOfALaterFrameWithTheRequestedPixels) {
    auto target = Gradient(256, 256);
    const std::vector<Color32> before = Reduced(*target, 3);
    auto reader = TextureReader::Create();
    Got got;
    reader->AddCompletionListener(Into(got));
    const uint64_t done = ReadbackWorker::Instance().jobsDone();
    ASSERT_TRUE(reader->Request(target, 3, true));
    EXPECT_TRUE(reader->outstanding());
    EXPECT_EQ(got.calls, 0);

    // Paint over the mask after the request: the read-back shows the mask as requested.
    Texture2D black("black", 256, 256, {0, 0, 0, 0});
    target->Load(black);

    DrainWorker(done, 1);
    reader->Poll();  // same frame: finished on the worker, still not delivered
    EXPECT_EQ(got.calls, 0);
    EXPECT_TRUE(reader->outstanding());
    EXPECT_FALSE(reader->Request(target, 3, true)) << "one request at a time";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "still outstanding"));

    Step();
    reader->Poll();
    ASSERT_EQ(got.calls, 1);
    EXPECT_FALSE(reader->outstanding());
    EXPECT_TRUE(got.async);
    EXPECT_EQ(got.width, 32);
    EXPECT_EQ(got.pixels, before);

    // The next request reuses the snapshot and copies only what changed since.
    ASSERT_TRUE(reader->Request(target, 3, true));
    ASSERT_TRUE(StepUntil(*reader, [&] { return got.calls == 2; }));
    EXPECT_EQ(got.pixels, std::vector<Color32>(32 * 32, Color32{0, 0, 0, 0}));
    EXPECT_EQ(target->snapshotCopies(), 0u);
}

TEST_F(TextureReaderTest, DeliveryFramesFixWhenAReadBackArrivesWhateverTheWorkersPace) {
    TextureReader::SetDeliveryFrames(3);
    auto small = Gradient(64, 64);
    auto reader = TextureReader::Create();
    Got got;
    reader->AddCompletionListener(Into(got));

    // Done on the worker long before it is due: still not delivered early.
    const uint64_t done = ReadbackWorker::Instance().jobsDone();
    ASSERT_TRUE(reader->Request(small, 2, true));
    DrainWorker(done, 1);
    for (int f = 1; f < 3; ++f) {
        Step();
        reader->Poll();
        EXPECT_EQ(got.calls, 0) << "frame " << f;
    }
    Step();
    reader->Poll();
    EXPECT_EQ(got.calls, 1);
    EXPECT_TRUE(got.async);
    EXPECT_EQ(got.pixels, Reduced(*small, 2));

    // Big masks queued behind each other on a queue of one: every request is taken
    // (none read at once) and each arrives in the poll it is due, waited for if need be.
    ReadbackWorker::Instance().SetQueueCapacity(1);
    std::vector<std::shared_ptr<RenderTarget>> targets;
    std::vector<std::unique_ptr<TextureReader>> readers;
    std::vector<Got> gots(4);
    for (int i = 0; i < 4; ++i) {
        targets.push_back(Gradient(1024, 1024));
        readers.push_back(TextureReader::Create());
        readers.back()->AddCompletionListener(Into(gots[static_cast<size_t>(i)]));
    }
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(readers[static_cast<size_t>(i)]->Request(targets[static_cast<size_t>(i)], 3, true));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(readers[static_cast<size_t>(i)]->outstanding()) << i;
        EXPECT_EQ(readers[static_cast<size_t>(i)]->fallbacks(), 0u) << i;
    }
    Step(3);
    for (int i = 0; i < 4; ++i) {
        readers[static_cast<size_t>(i)]->Poll();
        EXPECT_EQ(gots[static_cast<size_t>(i)].calls, 1) << i;
        EXPECT_TRUE(gots[static_cast<size_t>(i)].async) << i;
        EXPECT_EQ(gots[static_cast<size_t>(i)].pixels, Reduced(*targets[static_cast<size_t>(i)], 3)) << i;
    }

    // A held worker (tests only) cannot be waited for: the due poll returns, and the
    // read-back arrives at the first poll after the hold is lifted.
    ReadbackWorker::Instance().SetQueueCapacity(64);
    ReadbackWorker::Instance().HoldJobs(true);
    ASSERT_TRUE(reader->Request(small, 2, true));
    Step(5);
    reader->Poll();
    EXPECT_EQ(got.calls, 1);
    EXPECT_TRUE(reader->outstanding());
    ReadbackWorker::Instance().HoldJobs(false);
    reader->Poll();
    EXPECT_EQ(got.calls, 2);
}

TEST_F(TextureReaderTest, AFailedAsyncReadFallsBackToAnImmediateOne) {
    auto target = Gradient(64, 64);
    auto reader = TextureReader::Create();
    Got got;
    reader->AddCompletionListener(Into(got));

    // Refused by the worker (queue full): read at once, within the request.
    ReadbackWorker::Instance().SetQueueCapacity(0);
    ASSERT_TRUE(reader->Request(target, 2, true));
    EXPECT_EQ(got.calls, 1);
    EXPECT_FALSE(got.async);
    EXPECT_FALSE(reader->outstanding());
    EXPECT_EQ(reader->fallbacks(), 1u);
    EXPECT_EQ(got.pixels, Reduced(*target, 2));
    ReadbackWorker::Instance().SetQueueCapacity(64);

    // Failed on the worker: the poll that finds it failed reads the target at once.
    ReadbackWorker::Instance().FailNextJobs(1);
    ASSERT_TRUE(reader->Request(target, 2, true));
    ASSERT_TRUE(StepUntil(*reader, [&] { return got.calls == 2; }));
    EXPECT_FALSE(got.async);
    EXPECT_EQ(reader->fallbacks(), 2u);
    EXPECT_EQ(got.pixels, Reduced(*target, 2));

    // The worker is healthy again afterwards.
    ASSERT_TRUE(reader->Request(target, 2, true));
    ASSERT_TRUE(StepUntil(*reader, [&] { return got.calls == 3; }));
    EXPECT_TRUE(got.async);
}

TEST_F(TextureReaderTest, ReleasingWhileOutstandingCancelsWithoutACallback) {
    auto target = Gradient(256, 256);
    int calls = 0;
    const uint64_t done = ReadbackWorker::Instance().jobsDone();
    {
        auto reader = TextureReader::Create();
        reader->AddCompletionListener([&](const Readback&) { ++calls; });
        ASSERT_TRUE(reader->Request(target, 3, true));
        reader->Release();
        EXPECT_TRUE(reader->released());
        EXPECT_FALSE(reader->outstanding());
        reader->Release();  // twice is harmless
        DrainWorker(done, 1);
        Step();
        reader->Poll();
        EXPECT_FALSE(reader->Request(target, 3, true));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "released"));
    }
    // A reader simply destroyed mid-request is released the same way.
    {
        auto reader = TextureReader::Create();
        reader->AddCompletionListener([&](const Readback&) { ++calls; });
        ASSERT_TRUE(reader->Request(target, 3, true));
    }
    DrainWorker(done, 2);
    Step(2);
    EXPECT_EQ(calls, 0);
    // The snapshot the cancelled jobs held is free again: no extra full copy.
    auto reader = TextureReader::Create();
    ASSERT_TRUE(reader->Request(target, 3, true));
    EXPECT_EQ(target->snapshotCopies(), 0u);
}

TEST_F(TextureReaderTest, AListenerWhoseOwnerWasDestroyedIsNeverCalled) {
    auto target = Gradient(64, 64);
    auto reader = TextureReader::Create();
    GameObject* counterObject = GameObject::Create("Counter");
    auto* owner = counterObject->AddComponent<MeshRenderer>();  // any component will do
    int ownedCalls = 0, freeCalls = 0;
    reader->AddCompletionListener([&](const Readback&) { ++ownedCalls; }, owner);
    reader->AddCompletionListener([&](const Readback&) { ++freeCalls; });
    ASSERT_TRUE(reader->Request(target, 1, true));
    Object::Destroy(counterObject);
    ASSERT_TRUE(StepUntil(*reader, [&] { return freeCalls == 1; }));
    EXPECT_EQ(ownedCalls, 0);
    EXPECT_EQ(reader->listenerCount(), 1u);
}

TEST_F(TextureReaderTest, ThePaintableTexturesOwnerDestroyedMidRequestStillDelivers) {
    auto obj = painttest::MakePainted(*runtime, painttest::Quad(), 64, 64, {90, 90, 90, 90});
    Step();
    auto reader = TextureReader::Create();
    Got got;
    reader->AddCompletionListener(Into(got));
    ASSERT_TRUE(reader->Request(obj.texture->Current(), 3, true));
    Object::Destroy(obj.go);
    Step();
    ASSERT_TRUE(StepUntil(*reader, [&] { return got.calls == 1; }));
    EXPECT_EQ(got.pixels, std::vector<Color32>(8 * 8, Color32{90, 90, 90, 90}));

    // And with the worker failing it: the fallback reads the snapshot it kept.
    auto obj2 = painttest::MakePainted(*runtime, painttest::Quad(), 64, 64, {40, 40, 40, 40});
    Step();
    ReadbackWorker::Instance().FailNextJobs(1);
    ASSERT_TRUE(reader->Request(obj2.texture->Current(), 3, true));
    Object::Destroy(obj2.go);
    ASSERT_TRUE(StepUntil(*reader, [&] { return got.calls == 2; }));
    EXPECT_EQ(got.pixels, std::vector<Color32>(8 * 8, Color32{40, 40, 40, 40}));
}

TEST_F(TextureReaderTest, ListenersMayReleaseTheReaderOrRequestAgainFromTheCallback) {
    auto target = Gradient(64, 64);
    auto reader = TextureReader::Create();
    int first = 0, second = 0;
    reader->AddCompletionListener([&](const Readback&) {
        ++first;
        reader->Release();
    });
    reader->AddCompletionListener([&](const Readback&) { ++second; });
    ASSERT_TRUE(reader->Request(target, 1, false));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "released before its turn";
    EXPECT_EQ(reader->listenerCount(), 0u);

    auto again = TextureReader::Create();
    int deliveries = 0;
    again->AddCompletionListener([&](const Readback&) {
        if (++deliveries == 1) {
            EXPECT_TRUE(again->Request(target, 1, true));
        }
    });
    ASSERT_TRUE(again->Request(target, 1, true));
    ASSERT_TRUE(StepUntil(*again, [&] { return deliveries == 2; }));
    EXPECT_FALSE(again->outstanding());

    EXPECT_FALSE(again->Request(nullptr, 1, true));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no render target"));
}

TEST_F(TextureReaderTest, TheMainThreadNeverWaitsAndCountsKeepArrivingAt60Hz) {
    // A game-sized mask painted every frame, read back the way a dirt counter reads it.
    auto obj = painttest::MakePainted(*runtime, painttest::Quad(), 1024, 1024, {255, 255, 255, 255});
    Step();
    auto reader = TextureReader::Create();
    int deliveries = 0;
    size_t dirt = 0;
    reader->AddCompletionListener([&](const Readback& r) {
        ++deliveries;
        dirt = kernels::CountAtLeast(r.pixels, r.size(), kernels::ChannelsRGB, 128);
    });
    SphereStroke stroke;
    stroke.radius = 0.05f;

    // With the worker held, frames go on: every poll returns at once, nothing arrives.
    ReadbackWorker::Instance().HoldJobs(true);
    ASSERT_TRUE(reader->Request(obj.texture->Current(), 3, true));
    for (int f = 0; f < 30; ++f) {
        Step();
        reader->Poll();
    }
    EXPECT_TRUE(reader->outstanding());
    EXPECT_EQ(deliveries, 0);
    ReadbackWorker::Instance().HoldJobs(false);

    // Frames paced at 60 Hz, painting each frame: every request is answered a few
    // frames later with the count as it was at the request. The three-frame target is
    // measured by bench_PaintBench (ReadbackLatency); here a loaded machine may be
    // slower, so the bound only says answers keep coming without the main thread
    // waiting for them.
    using WallClock = std::chrono::steady_clock;
    auto next = WallClock::now();
    int requestFrame = 0, frame = 0, answered = 0, worst = 0;
    size_t expected = 0;
    bool first = true;
    for (; answered < 15 && frame < 1200; ++frame) {
        Step();
        stroke.center = {-0.9f + 0.03f * static_cast<float>(frame % 60), 0.0f, 0.0f};
        obj.texture->PaintSphere(stroke);
        const int before = deliveries;
        reader->Poll();
        if (deliveries > before) {
            if (!first) {
                worst = std::max(worst, frame - requestFrame);
                EXPECT_EQ(dirt, expected) << "frame " << frame;
                ++answered;
            }
            first = false;
        }
        if (!reader->outstanding()) {
            const std::vector<Color32> now = Reduced(*obj.texture->Current(), 3);
            expected = kernels::CountAtLeast(now.data(), now.size(), kernels::ChannelsRGB, 128);
            ASSERT_TRUE(reader->Request(obj.texture->Current(), 3, true));
            requestFrame = frame;
        }
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    EXPECT_GE(answered, 15);
    EXPECT_LE(worst, 30);
}

TEST_F(TextureReaderTest, OneReaderFollowsReadBacksWhoseSizeChanges) {
    // The same reader (and its reused job and buffers) on targets of other sizes and
    // with other halvings, asynchronous and immediate, in turn.
    struct Case {
        int w, h, steps;
        bool async;
    };
    const Case cases[] = {{64, 64, 3, true}, {128, 32, 3, true}, {128, 32, 1, true}, {16, 16, 2, false},
                          {200, 72, 2, true}, {64, 64, 3, true}};
    auto reader = TextureReader::Create();
    Got got;
    reader->AddCompletionListener(Into(got));
    int calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " by " + std::to_string(c.steps));
        auto target = Gradient(c.w, c.h);
        ASSERT_TRUE(reader->Request(target, c.steps, c.async));
        ASSERT_TRUE(StepUntil(*reader, [&] { return got.calls == calls + 1; }));
        ++calls;
        const kernels::Extent e = kernels::ReducedExtent(c.w, c.h, c.steps);
        EXPECT_EQ(got.width, e.width);
        EXPECT_EQ(got.height, e.height);
        EXPECT_EQ(got.async, c.async);
        EXPECT_FLOAT_EQ(reader->boost(), static_cast<float>(c.w * c.h) / static_cast<float>(e.Area()));
        EXPECT_EQ(got.pixels, Reduced(*target, c.steps));
    }
}
