// Dirt channel counters: the first count captures the object's total dirt in
// full-resolution pixels, the threshold and channel rule, read-backs only in painted
// frames (an outstanding one waits when painting stops), read-backs whose size
// changes, a counter disabled or destroyed mid-request; the self-starting per-object
// counter; the per-level spray-channel table and its brush adapter.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ProceduralMesh.h"
#include "game/washing/ChannelCounter_Optimized.h"
#include "game/washing/NewAlphaCounter.h"
#include "game/washing/Paint3D_AlphaChannelCounter.h"
#include "game/washing/SprayChannelAdapter.h"
#include "game/washing/SprayChannels.h"
#include "game/washing/WashableLinks.h"
#include "kits/paint/PaintKernels.h"
#include "kits/paint/Paintable.h"
#include "kits/paint/PaintableTexture.h"
#include "kits/paint/SphereBrush.h"
#include "support/Headless.h"

using namespace rw;
using namespace rw::paint;

namespace {

struct Masked {
    GameObject* go = nullptr;
    PaintableTexture* texture = nullptr;
    ChannelCounter_Optimized* counter = nullptr;
};

class CounterTest : public rwtest::HeadlessTest {
protected:
    // A 2 x 2 quad in y = 0 with a w x h mask, every texel `fill` (or `mask` when given),
    // and a counter configured by `setup` before the components wake.
    Masked Make(int w, int h, Color32 fill, const std::function<void(ChannelCounter_Optimized&)>& setup = {},
                std::shared_ptr<Texture2D> mask = nullptr) {
        Masked m;
        runtime->BeginWakeBatch();
        m.go = GameObject::Create("Washable");
        auto* r = m.go->AddComponent<MeshRenderer>();
        r->mesh = ProceduralMesh::Plane(2.0f, 2.0f, 1);
        r->SetSharedMaterial(std::make_shared<Material>("Paint"));
        m.go->AddComponent<Paintable>();
        m.texture = m.go->AddComponent<PaintableTexture>();
        m.texture->width = w;
        m.texture->height = h;
        m.texture->startingMask = mask ? mask : std::make_shared<Texture2D>("start", w, h, fill);
        m.counter = m.go->AddComponent<ChannelCounter_Optimized>();
        if (setup) setup(*m.counter);
        runtime->EndWakeBatch();
        return m;
    }
    // Steps frames (the read-back worker runs in real time) until `done` holds.
    bool StepUntil(const std::function<bool()>& done, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            Step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return false;
    }
    // What the counter must report for the mask as it is now.
    static int Expected(const ChannelCounter_Optimized& c, const RenderTarget& t) {
        const kernels::Extent e = kernels::ReducedExtent(t.width(), t.height(), c.DownsampleSteps);
        std::vector<Color32> small(e.Area());
        kernels::Reduce(t.pixels(), t.width(), t.height(), c.DownsampleSteps, small.data());
        const size_t dirt = kernels::CountAtLeast(small.data(), small.size(),
                                                  c.CalculateRGB ? kernels::ChannelsRGB : kernels::ChannelA,
                                                  kernels::ThresholdByte(c.threshold32));
        const float boost = float(t.width()) / e.width * float(t.height()) / e.height;
        return static_cast<int>(dirt * boost);
    }
};

} // namespace

TEST_F(CounterTest, FirstCountOfAnUntouchedMaskIsTheTotalInFullResolutionPixels) {
    // Dirt on the lower half only: the 128 x 128 read-back holds 8192 dirt pixels.
    auto mask = std::make_shared<Texture2D>("half", 1024, 1024, Color32{0, 0, 0, 0});
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 1024; ++x) mask->SetPixel(x, y, {255, 255, 255, 255});
    Masked m = Make(1024, 1024, {}, {}, mask);
    EXPECT_FALSE(m.counter->isInitialized);
    ASSERT_TRUE(StepUntil([&] { return m.counter->isInitialized; }));
    EXPECT_EQ(m.counter->TotalAlpha, 524288);
    EXPECT_EQ(m.counter->CountA, 524288);
    EXPECT_EQ(m.counter->currentPixels.size(), 128u * 128u);
    EXPECT_FLOAT_EQ(m.counter->threshold32, 127.5f);
}

TEST_F(CounterTest, ThresholdAndChannelRuleDecideWhatIsDirt) {
    struct Case {
        Color32 fill;
        bool rgb;
        int expected;  // 8 x 8 mask, read back unreduced: 0 or 64
    } cases[] = {
        {{127, 0, 0, 255}, true, 0},    // just below 127.5: clean
        {{128, 0, 0, 0}, true, 64},     // R alone makes dirt
        {{0, 0, 200, 0}, true, 64},     // so does B
        {{0, 0, 0, 255}, true, 0},      // alpha is not looked at by colour
        {{255, 255, 255, 127}, false, 0},
        {{0, 0, 0, 128}, false, 64},    // by alpha only
    };
    for (const Case& c : cases) {
        Masked m = Make(8, 8, c.fill, [&](ChannelCounter_Optimized& k) {
            k.CalculateRGB = c.rgb;
            k.DownsampleSteps = 0;
            k.Async = false;
        });
        Step(30);
        EXPECT_EQ(m.counter->CountA, c.expected) << int(c.fill.r) << "," << int(c.fill.a) << " rgb " << c.rgb;
        EXPECT_EQ(m.counter->isInitialized, c.expected != 0);
        EXPECT_EQ(m.counter->TotalAlpha, c.expected) << "an all-clean mask never initialises";
        Object::Destroy(m.go);
    }
}

TEST_F(CounterTest, ReadsBackOnlyInPaintedFramesAndAnOutstandingReadWaitsWhenPaintingStops) {
    Masked m = Make(256, 256, {255, 255, 255, 255});
    ASSERT_TRUE(StepUntil([&] { return m.counter->isInitialized; }));
    const int total = m.counter->TotalAlpha;
    EXPECT_EQ(total, 256 * 256);
    const uint64_t afterInit = m.counter->readbacks();

    // Not painted: no read-back, whatever the time.
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_EQ(m.counter->readbacks(), afterInit);

    // Paint until a request goes out (at most one per Interval), then stop: it is
    // not collected.
    SphereBrush* brush = GameObject::Create("Jet")->AddComponent<SphereBrush>();
    brush->radius = 0.5f;
    int frames = 0;
    while (!m.counter->currentReader->outstanding() && frames++ < 60) {
        brush->HandleHitPoint({0, 0, 0});
        Step();
    }
    ASSERT_TRUE(m.counter->currentReader->outstanding());
    EXPECT_GT(frames, 1) << "the cooldown holds requests back";
    for (int i = 0; i < 120; ++i) {
        Step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(m.counter->readbacks(), afterInit);
    EXPECT_EQ(m.counter->CountA, total) << "the count keeps its last value";

    // The next paint brings the newer count, which matches the mask.
    ASSERT_TRUE(StepUntil([&] {
        brush->HandleHitPoint({0.9f, 0, 0.9f});
        return m.counter->readbacks() > afterInit + 1;
    }));
    EXPECT_LT(m.counter->CountA, total);
    // Two more read-backs with no paint between: the last one saw the finished mask.
    const uint64_t painted = m.counter->readbacks();
    ASSERT_TRUE(StepUntil([&] {
        m.texture->SetBeingModified(true);
        return m.counter->readbacks() >= painted + 2;
    }));
    EXPECT_EQ(m.counter->CountA, Expected(*m.counter, *m.texture->Current()));
}

TEST_F(CounterTest, FinishCountingTakesTheMaskAsItIsNowAndStopsForGood) {
    Masked m = Make(256, 256, {255, 255, 255, 255});
    ASSERT_TRUE(StepUntil([&] { return m.counter->isInitialized; }));
    const int total = m.counter->TotalAlpha;
    // Paint until a request is outstanding, then paint more: the count lags the mask.
    SphereBrush* brush = GameObject::Create("Jet")->AddComponent<SphereBrush>();
    brush->radius = 0.5f;
    for (int i = 0; i < 60 && !m.counter->currentReader->outstanding(); ++i) {
        brush->HandleHitPoint({0, 0, 0});
        Step();
    }
    ASSERT_TRUE(m.counter->currentReader->outstanding());
    brush->HandleHitPoint({0.6f, 0, 0.6f});
    brush->HandleHitPoint({-0.6f, 0, -0.6f});
    const int now = Expected(*m.counter, *m.texture->Current());
    ASSERT_LT(now, m.counter->CountA);

    m.counter->FinishCounting();
    EXPECT_TRUE(m.counter->finished());
    EXPECT_EQ(m.counter->CountA, now) << "the last word is the mask as it is now";
    EXPECT_EQ(m.counter->TotalAlpha, total);
    // Nothing comes later: not the dropped read-back, not a new one.
    const uint64_t readbacks = m.counter->readbacks();
    for (int i = 0; i < 90; ++i) {
        brush->HandleHitPoint({0.9f, 0, -0.9f});
        Step();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_EQ(m.counter->readbacks(), readbacks);
    EXPECT_EQ(m.counter->CountA, now);
    m.counter->SetEnabled(false);
    m.counter->SetEnabled(true);
    Step(40);
    EXPECT_EQ(m.counter->CountA, now);
}

TEST_F(CounterTest, ReadBackOfAnotherSizeReplacesThePixelsAndKeepsFullResolutionUnits) {
    Masked m = Make(64, 64, {255, 255, 255, 255}, [](ChannelCounter_Optimized& k) { k.Async = false; });
    ASSERT_TRUE(StepUntil([&] { return m.counter->isInitialized; }));
    EXPECT_EQ(m.counter->currentPixels.size(), 8u * 8u);
    EXPECT_EQ(m.counter->CountA, 4096);

    for (int steps : {1, 4, 2, 2}) {
        m.counter->DownsampleSteps = steps;
        const uint64_t before = m.counter->readbacks();
        ASSERT_TRUE(StepUntil([&] {
            m.texture->SetBeingModified(true);
            return m.counter->readbacks() > before;
        }));
        const kernels::Extent e = kernels::ReducedExtent(64, 64, steps);
        EXPECT_EQ(m.counter->currentPixels.size(), e.Area()) << steps;
        EXPECT_EQ(m.counter->CountA, 4096) << steps;
    }
    EXPECT_EQ(m.counter->TotalAlpha, 4096) << "captured once";
}

TEST_F(CounterTest, DisabledOrDestroyedMidRequestNeverCallsBackLate) {
    Masked a = Make(128, 128, {255, 255, 255, 255});
    Masked b = Make(128, 128, {255, 255, 255, 255});
    b.go->transform()->SetPosition({10, 0, 0});
    Step();
    ASSERT_TRUE(a.counter->currentReader->outstanding());
    ASSERT_TRUE(b.counter->currentReader->outstanding());

    // Disabled: the delivery is not taken; enabled again, the next poll brings it.
    a.counter->SetEnabled(false);
    EXPECT_EQ(a.counter->currentReader->listenerCount(), 0u);
    // Destroyed with its request outstanding.
    Object::Destroy(b.go);
    for (int i = 0; i < 40; ++i) {
        Step();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_FALSE(a.counter->isInitialized);
    a.counter->SetEnabled(true);
    ASSERT_TRUE(StepUntil([&] { return a.counter->isInitialized; }));
    EXPECT_EQ(a.counter->TotalAlpha, 128 * 128);
    EXPECT_EQ(a.counter->currentReader->listenerCount(), 1u) << "one subscription after re-enabling";

    // The mask goes first (as at the end of a shine), then the counter.
    Object::Destroy(a.texture);
    Step(3);
    EXPECT_EQ(a.counter->CountA, 128 * 128);
    Object::Destroy(a.go);
    Step(3);
}

TEST_F(CounterTest, NewAlphaCounterStartsItselfOnceThePixelCounterHasItsTotal) {
    Masked m = Make(64, 64, {255, 255, 255, 255}, [](ChannelCounter_Optimized& k) { k.Async = false; });
    auto* self = m.go->AddComponent<NewAlphaCounter>();
    self->TargetPercentage = 80.0f;
    auto* manual = m.go->AddComponent<Paint3D_AlphaChannelCounter>();
    manual->TargetPercentage = 80.0f;
    EXPECT_FLOAT_EQ(self->GetPixelsCount(false), 0.0f);
    ASSERT_TRUE(StepUntil([&] { return self->Counter_HasAssigned; }));
    EXPECT_FLOAT_EQ(self->TotalPixels, 4096.0f);
    EXPECT_FLOAT_EQ(self->desiredTotalPixels, 3276.8f);
    manual->Activate();

    for (int dirt : {4096, 2048, 819, 0}) {
        m.counter->CountA = dirt;  // as a read-back would leave it
        m.counter->isInitialized = true;
        Step();
        for (bool inverse : {false, true}) {
            EXPECT_FLOAT_EQ(self->GetRealRatio(inverse), manual->GetRealRatio(inverse)) << dirt;
            EXPECT_FLOAT_EQ(self->GetAlphaPercentage(inverse), manual->GetAlphaPercentage(inverse)) << dirt;
            EXPECT_FLOAT_EQ(self->GetPixelsCount(inverse), manual->GetPixelsCount(inverse)) << dirt;
        }
    }
}

TEST_F(CounterTest, AlphaCounterActivatedTooEarlyLogsAndStaysInactive) {
    Masked m = Make(8, 8, {0, 0, 0, 0});
    auto* counter = m.go->AddComponent<Paint3D_AlphaChannelCounter>();
    Step(5);
    counter->Activate();
    EXPECT_FALSE(counter->ChannelsCalculated);
    EXPECT_TRUE(log.Contains("has not captured the starting dirt yet"));
    Step();
    EXPECT_FLOAT_EQ(counter->AlphaRatio, 1.0f);
    EXPECT_FLOAT_EQ(counter->WashedPercentage, 0.0f);
    EXPECT_FLOAT_EQ(counter->GetAlphaPercentage(false), 0.0f);
    EXPECT_FLOAT_EQ(counter->GetPixelsCount(true), 0.0f);
}

// ---- spray channels --------------------------------------------------------------

namespace {
// A level that hands out its table, as the gameplay controller does.
class TableLevel : public Behaviour, public WashableLevelLink {
public:
    SprayChannels table;
    const SprayChannels* CurrentSprayChannels() const override { return &table; }
};
} // namespace

TEST_F(CounterTest, SprayChannelTableAndItsBrushAdapter) {
    SprayChannels defaults;
    ASSERT_EQ(defaults.Channels.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const RGBChannels* c = defaults.RetrieveChannel(static_cast<InventoryType>(i));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Type, static_cast<InventoryType>(i));
        EXPECT_EQ(glm::vec4(c->R, c->G, c->B, c->A), glm::vec4(1, 1, 1, 0));
    }
    SprayChannels none;
    none.Channels.clear();
    EXPECT_EQ(none.RetrieveChannel(InventoryType::DirectBeam_Gun4), nullptr);

    auto makeGun = [&](InventoryType type) {
        GameObject* gun = GameObject::Create("Brush");
        auto* brush = gun->AddComponent<SphereBrush>();
        brush->blendMode.channels = {0.5f, 0.5f, 0.5f, 0.5f};
        gun->AddComponent<SprayChannelAdapter>()->Type = type;
        return brush;
    };
    // No level: the brush stays.
    SphereBrush* lone = makeGun(InventoryType::SmallAngle_Gun3);
    Step();
    EXPECT_EQ(lone->blendMode.channels, glm::vec4(0.5f));

    auto* level = GameObject::Create("Level")->AddComponent<TableLevel>();
    level->table.Channels = {RGBChannels(InventoryType::RotateBeam_Gun5), RGBChannels(InventoryType::RotateBeam_Gun5)};
    level->table.Channels[0].G = 0.0f;
    level->table.Channels[0].A = 0.25f;
    level->table.Channels[1].R = 0.0f;  // not the first entry: never used
    SphereBrush* listed = makeGun(InventoryType::RotateBeam_Gun5);
    SphereBrush* unlisted = makeGun(InventoryType::WideAngle_Gun1);
    Step();
    EXPECT_EQ(listed->blendMode.channels, glm::vec4(1.0f, 0.0f, 1.0f, 0.25f));
    EXPECT_EQ(unlisted->blendMode.channels, glm::vec4(0.5f)) << "no entry for the gun leaves its brush";
}
