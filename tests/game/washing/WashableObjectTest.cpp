// Washable objects and the level objective: the overall percentage and its one-shot
// thresholds (exact edges, a jump past all three, targets below 100, reads before
// activation and with no objects), an object becoming clean with its shine, sound,
// layer move and mask removal, the selection ray's panel reports, the pressure-driven
// brush, and a scripted aim-and-spray run over two objects with real strokes.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "engine/ProceduralMesh.h"
#include "game/core/GameConstants.h"
#include "game/washing/ChannelCounter_Optimized.h"
#include "game/washing/Paint3D_AlphaChannelCounter.h"
#include "game/washing/Paint3D_HitParticleFade.h"
#include "game/presentation/AudioClipSources.h"
#include "game/presentation/AudioManager.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "game/washing/Paint3D_OurMainObjective.h"
#include "game/washing/WashableLinks.h"
#include "kits/paint/MaterialCloner.h"
#include "kits/paint/PaintKernels.h"
#include "kits/paint/Paintable.h"
#include "kits/paint/PaintableTexture.h"
#include "kits/paint/ParticlePaintHit.h"
#include "kits/paint/SphereBrush.h"
#include "support/Headless.h"

using namespace rw;
using namespace rw::paint;

namespace {

struct Washable {
    GameObject* go = nullptr;
    PaintableTexture* texture = nullptr;
    ChannelCounter_Optimized* pixels = nullptr;
    Paint3D_AlphaChannelCounter* counter = nullptr;
    Paint3D_ObjectToBeWashed* obj = nullptr;
};

// The user interface as washable objects see it: records what they ask of it.
class RecordingUi : public Behaviour, public WashableUiLink {
public:
    std::vector<std::string> calls;
    void SetObjectToBeWashed(bool activatePanel, Paint3D_ObjectToBeWashed* targetObj) override {
        calls.push_back(std::string(activatePanel ? "panel " : "reset ") + (targetObj ? targetObj->ObjectName : "none"));
    }
    void ShowInGameAd() override { calls.push_back("ad"); }
};

class WashableTest : public rwtest::HeadlessTest {
protected:
    // A washable 2 x 2 quad (y = 0, facing up) at `at`, built as content builds one:
    // renderer with "DECAL", collider, paintable, dirt mask, counters, the object.
    Washable Make(glm::vec3 at, float target, int maskSide = 64, bool withTexture = true) {
        Washable w;
        runtime->BeginWakeBatch();
        w.go = GameObject::Create("Washable");
        w.go->transform()->SetPosition(at);
        w.go->SetLayer(GameConstants::Layer_Washable());
        auto* r = w.go->AddComponent<MeshRenderer>();
        r->mesh = ProceduralMesh::Plane(2.0f, 2.0f, 1);
        auto mat = std::make_shared<Material>("Paint");
        mat->EnableKeyword(GameConstants::ShaderKeyword_Decal);
        mat->EnableKeyword(GameConstants::ShaderKeyword_DecalEmission);
        r->SetSharedMaterial(mat);
        w.go->AddComponent<BoxCollider>()->SetSize({2.0f, 0.02f, 2.0f});
        w.go->AddComponent<MaterialCloner>();
        if (withTexture) {
            w.go->AddComponent<Paintable>();
            w.texture = w.go->AddComponent<PaintableTexture>();
            w.texture->width = w.texture->height = maskSide;
            w.texture->startingMask = std::make_shared<Texture2D>("dirt", maskSide, maskSide, Color32{255, 255, 255, 255});
        }
        w.pixels = w.go->AddComponent<ChannelCounter_Optimized>();
        w.counter = w.go->AddComponent<Paint3D_AlphaChannelCounter>();
        w.obj = w.go->AddComponent<Paint3D_ObjectToBeWashed>();
        w.obj->TargetWashPercentage = target;
        w.obj->ShowAd = false;
        runtime->EndWakeBatch();
        return w;
    }
    // A counter whose counts the test sets (no mask), activated with `total` pixels.
    Washable Counted(int total, float target) {
        Washable w = Make({0, -50, 0}, target, 0, false);
        w.pixels->isInitialized = true;  // as after its first read-back
        w.pixels->TotalAlpha = w.pixels->CountA = total;
        Step();
        w.counter->Activate();
        return w;
    }
    static void SetDirt(Washable& w, int dirt) { w.pixels->CountA = dirt; }

    bool StepUntil(const std::function<bool()>& done, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            Step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return false;
    }

    struct Fired {
        std::vector<std::string> order;
        void Listen(Paint3D_OurMainObjective& o) {
            o.OnWatchVideoToSkip.AddListener([this] { order.push_back("50"); });
            o.OnTapToSkip.AddListener([this] { order.push_back("80"); });
            o.OnComplete.AddListener([this] { order.push_back("100"); });
        }
    };
};

} // namespace

// ---- the objective -----------------------------------------------------------------

TEST_F(WashableTest, ThresholdsFireStrictlyAbove50And80AndAt100) {
    struct Case {
        int dirtLeft;  // of 10000
        float percent;
        std::vector<std::string> fired;
        bool muchLeft;
    } cases[] = {
        {5000, 50.0f, {}, true},
        {4999, 50.01f, {"50"}, true},
        {2000, 80.0f, {"50"}, true},
        {1999, 80.01f, {"50", "80"}, true},
        {510, 94.9f, {"50", "80"}, true},
        {500, 95.0f, {"50", "80"}, false},
        {0, 100.0f, {"50", "80", "100"}, false},
    };
    for (const Case& c : cases) {
        Washable w = Counted(10000, 100.0f);
        Paint3D_OurMainObjective objective;
        objective.m_WashingObjects = {w.obj};
        Fired fired;
        fired.Listen(objective);
        SetDirt(w, c.dirtLeft);
        EXPECT_NEAR(objective.Overall_Percentage(), c.percent, 1e-3f) << c.dirtLeft;
        EXPECT_EQ(fired.order, c.fired) << c.dirtLeft;
        EXPECT_EQ(objective.ThereIsMuchLeft(), c.muchLeft) << c.dirtLeft;
        EXPECT_EQ(objective.isCompleted, c.percent >= 100.0f);
        // Reading again fires nothing new.
        objective.Overall_Percentage();
        EXPECT_EQ(fired.order, c.fired);
        Object::Destroy(w.go);
        Step();
    }
}

TEST_F(WashableTest, OneReadThatJumpsTo100FiresAllThreeInOrderOnce) {
    Washable a = Counted(4000, 100.0f), b = Counted(6000, 100.0f);
    Paint3D_OurMainObjective objective;
    objective.m_WashingObjects = {a.obj, b.obj};
    Fired fired;
    fired.Listen(objective);
    EXPECT_FLOAT_EQ(objective.Overall_Percentage(), 0.0f);
    SetDirt(a, 0);
    SetDirt(b, 0);
    EXPECT_FLOAT_EQ(objective.Overall_Percentage(), 100.0f);
    // Dirt coming back (a wrong count) neither un-fires nor re-fires anything.
    SetDirt(b, 6000);
    EXPECT_FLOAT_EQ(objective.Overall_Percentage(), 40.0f);
    SetDirt(b, 0);
    objective.Overall_Percentage();
    EXPECT_EQ(fired.order, (std::vector<std::string>{"50", "80", "100"}));
    EXPECT_TRUE(objective.OnWatchVideo && objective.OnTapSkip && objective.isCompleted);
}

TEST_F(WashableTest, ObjectsCountUpToTheirOwnTargetOnly) {
    Washable a = Counted(1000, 80.0f), b = Counted(1000, 100.0f);
    Paint3D_OurMainObjective objective;
    objective.m_WashingObjects = {a.obj, b.obj};
    Fired fired;
    fired.Listen(objective);

    SetDirt(a, 0);  // cleaned past its 80 % target: adds only its 800 desired pixels
    EXPECT_NEAR(objective.Overall_Percentage(), 800.0f / 1800.0f * 100.0f, 1e-3f);
    Step();
    EXPECT_FLOAT_EQ(a.counter->GetAlphaPercentage(false), 100.0f);
    EXPECT_FLOAT_EQ(a.counter->GetPixelsCount(true), 0.0f);
    SetDirt(b, 1);
    EXPECT_LT(objective.Overall_Percentage(), 100.0f);
    EXPECT_TRUE(fired.order.size() == 2u);
    SetDirt(b, 0);
    EXPECT_FLOAT_EQ(objective.Overall_Percentage(), 100.0f);
    EXPECT_EQ(fired.order.back(), "100");

    // Percent of the target reached, and what is left of it.
    SetDirt(a, 600);  // 40 % of the dirt gone = half of the 80 % target
    Step();
    EXPECT_NEAR(a.counter->GetAlphaPercentage(false), 50.0f, 1e-3f);
    EXPECT_NEAR(a.counter->GetAlphaPercentage(true), 50.0f, 1e-3f);
    EXPECT_NEAR(a.counter->GetPixelsCount(true), 400.0f, 1e-3f);
    EXPECT_NEAR(a.counter->GetRealRatio(true), 0.4f, 1e-5f);
}

TEST_F(WashableTest, NotReadyObjectivesReadZeroAndFireNothing) {
    // Before activation: 0 over 0.
    Washable a = Make({0, -50, 0}, 100.0f, 0, false);
    Washable b = Counted(1000, 100.0f);
    Paint3D_OurMainObjective objective;
    objective.m_WashingObjects = {a.obj};
    Fired fired;
    fired.Listen(objective);
    EXPECT_FLOAT_EQ(objective.Overall_Percentage(), 0.0f);

    // Half activated: the activated object alone must not complete the level.
    objective.m_WashingObjects = {a.obj, b.obj};
    SetDirt(b, 0);
    EXPECT_FLOAT_EQ(objective.Overall_Percentage(), 0.0f);
    EXPECT_TRUE(fired.order.empty());
    EXPECT_TRUE(objective.ThereIsMuchLeft());

    // No objects at all: 0, nothing fired, one warning naming the fix.
    Paint3D_OurMainObjective empty;
    Fired none;
    none.Listen(empty);
    EXPECT_FLOAT_EQ(empty.Overall_Percentage(), 0.0f);
    EXPECT_FLOAT_EQ(empty.Overall_Percentage(), 0.0f);
    EXPECT_TRUE(none.order.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("m_WashingObjects"));

    // A listed object that is destroyed drops out of both sums.
    objective.m_WashingObjects = {b.obj, a.obj};
    Object::Destroy(a.go);
    Step();
    EXPECT_FLOAT_EQ(objective.Overall_Percentage(), 100.0f);
    EXPECT_EQ(fired.order.back(), "100");
}

TEST_F(WashableTest, TargetOfZeroIsCleanAtActivationAndNeverNaN) {
    Washable w = Counted(1000, 0.0f);
    Paint3D_OurMainObjective objective;
    objective.m_WashingObjects = {w.obj};
    Step();
    EXPECT_TRUE(w.obj->isCleaned());
    EXPECT_FLOAT_EQ(w.counter->GetAlphaPercentage(false), 100.0f);
    EXPECT_FLOAT_EQ(w.counter->GetPixelsCount(false), 0.0f);
    EXPECT_FLOAT_EQ(objective.Overall_Percentage(), 0.0f) << "asks for no pixels: 0 over 0";
}

// ---- an object becoming clean --------------------------------------------------------
// A count that lands in LateUpdate, as the pixel counter's does, at a chosen frame.
class LateCount : public Behaviour {
public:
    ChannelCounter_Optimized* pixels = nullptr;
    int atFrame = -1;
    int dirt = 0;
    void LateUpdate() override {
        if (pixels && Time::frameCount() == atFrame) pixels->CountA = dirt;
    }
};

// What a level's readout shows, read in Update as the wash yard reads it.
class ReadoutProbe : public Behaviour {
public:
    Paint3D_OurMainObjective* objective = nullptr;
    Washable* shown = nullptr;
    struct Seen {
        float overall, washed;
        bool cleaned;
    };
    std::vector<Seen> seen;
    void Update() override {
        if (!objective || !shown) return;
        const float overall = objective->Overall_Percentage();
        seen.push_back({overall, shown->counter->WashedPercentage, shown->obj->isCleaned()});
    }
};

TEST_F(WashableTest, AnObjectThatIsDoneShowsItsTargetWhenTheObjectiveCompletes) {
    // The level reads the objective before the count of the same frame arrives.
    runtime->BeginWakeBatch();
    auto* probe = GameObject::Create("Level")->AddComponent<ReadoutProbe>();
    auto* late = GameObject::Create("Count")->AddComponent<LateCount>();
    runtime->EndWakeBatch();
    Washable w = Counted(10000, 85.0f);
    Paint3D_OurMainObjective objective;
    objective.m_WashingObjects = {w.obj};
    probe->objective = &objective;
    probe->shown = &w;
    SetDirt(w, 1990);  // 80.1 %
    Step(3);
    late->pixels = w.pixels;
    late->dirt = 1400;  // 86 %: one read-back jumps past the target
    late->atFrame = Time::frameCount() + 2;
    Step(4);
    ASSERT_TRUE(objective.isCompleted);
    for (const ReadoutProbe::Seen& s : probe->seen) {
        if (s.overall < 100.0f) continue;
        EXPECT_TRUE(s.cleaned) << "done in the objective, so done on the object";
        EXPECT_GE(s.washed, 85.0f) << "shown " << s.washed << " next to 100 % complete";
    }
    EXPECT_NEAR(w.counter->WashedPercentage, 86.0f, 1e-3f);
}

TEST_F(WashableTest, ReachingTheTargetMeansTheSameToTheObjectAndTheObjective) {
    // Totals and counts at the edge of a target, where the float percentage and the
    // float pixel share round to opposite sides.
    struct Case {
        int total, dirt;
        float target;
    } cases[] = {{300, 201, 33.0f}, {2400, 1608, 33.0f}, {10000, 1500, 85.0f}, {10000, 2500, 75.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " / " + std::to_string(c.dirt) + " at " + std::to_string(c.target));
        Washable w = Counted(c.total, c.target);
        Paint3D_OurMainObjective objective;
        objective.m_WashingObjects = {w.obj};
        SetDirt(w, c.dirt);
        Step();
        EXPECT_TRUE(w.obj->isCleaned());
        EXPECT_GE(w.counter->WashedPercentage, c.target);
        EXPECT_FLOAT_EQ(w.counter->GetAlphaPercentage(false), 100.0f);
        EXPECT_FLOAT_EQ(objective.Overall_Percentage(), 100.0f);
        EXPECT_TRUE(objective.isCompleted) << "a clean object must let the level complete";
        // One pixel short is short for both.
        Washable v = Counted(c.total, c.target);
        Paint3D_OurMainObjective other;
        other.m_WashingObjects = {v.obj};
        SetDirt(v, c.dirt + 1);
        Step();
        EXPECT_FALSE(v.obj->isCleaned());
        EXPECT_LT(other.Overall_Percentage(), 100.0f);
        EXPECT_LT(v.counter->WashedPercentage, c.target);
        Object::Destroy(w.go);
        Object::Destroy(v.go);
        Step();
    }
}


TEST_F(WashableTest, CleanObjectShinesOnceMovesToEnvironmentAndLosesItsMask) {
    Washable w = Counted(1000, 100.0f);
    auto* ui = GameObject::Create("UI")->AddComponent<RecordingUi>();
    w.obj->ShowAd = true;
    // The shine's sound goes through the game's audio manager and its clip bank.
    runtime->BeginWakeBatch();
    GameObject* audioGo = GameObject::Create("Audio");
    auto* bank = audioGo->AddComponent<AudioClipSources>();
    bank->ObjectiveComplete = AudioClip::Create("ObjectiveComplete", 1, 48000, std::vector<float>(24000, 0.1f));
    auto* audio = audioGo->AddComponent<AudioManager>();
    runtime->EndWakeBatch();
    // The mask the shine removes at its end.
    runtime->BeginWakeBatch();
    auto* mask = w.go->AddComponent<PaintableTexture>();
    mask->width = mask->height = 16;
    runtime->EndWakeBatch();
    w.obj->alphaMaskTexture = mask;
    Material* material = w.obj->SurfaceMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_TRUE(w.go->GetComponent<MaterialCloner>()->activated());

    SetDirt(w, 1);
    Step(10);
    EXPECT_FALSE(w.obj->isCleaned()) << "a target of 100 needs every dirt pixel gone";
    EXPECT_TRUE(w.obj->IsInteractable);

    SetDirt(w, 0);
    Step();
    ASSERT_TRUE(w.obj->isCleaned());
    EXPECT_FALSE(w.obj->IsInteractable);
    EXPECT_EQ(ui->calls, (std::vector<std::string>{"ad"}));
    ASSERT_NE(audio->SFXSource.Get(), nullptr);
    EXPECT_TRUE(audio->SFXSource->isPlaying());
    EXPECT_TRUE(material->IsKeywordEnabled("EMISSION"));
    EXPECT_FALSE(material->IsKeywordEnabled("DECAL_EMISSION"));
    EXPECT_TRUE(material->IsKeywordEnabled("DECAL"));

    // Rise over 0.35 s, peaking at endEmission, then the layer move.
    float peak = 0.0f;
    int frames = 0;
    while (w.go->layer() != GameConstants::Layer_Env() && frames++ < 60) {
        Step();
        peak = std::max(peak, material->GetColor("_EmissionColor").r);
    }
    EXPECT_EQ(peak, 1.0f);
    EXPECT_NEAR(frames, 21, 2);
    EXPECT_FALSE(material->IsKeywordEnabled("DECAL"));
    // Fall, then the mask goes.
    Step(30);
    EXPECT_FALSE(w.obj->shining());
    EXPECT_EQ(material->GetColor("_EmissionColor"), glm::vec4(0.0f));
    EXPECT_FALSE(material->IsKeywordEnabled("EMISSION"));
    EXPECT_FALSE(material->IsKeywordEnabled("DECAL"));
    EXPECT_EQ(w.obj->alphaMaskTexture.Get(), nullptr);
    EXPECT_EQ(w.go->GetComponent<PaintableTexture>(), nullptr);

    // Later counts change nothing.
    SetDirt(w, 1000);
    Step(5);
    SetDirt(w, 0);
    Step(40);
    EXPECT_EQ(w.obj->shinesStarted(), 1);
    EXPECT_EQ(ui->calls.size(), 1u);
    EXPECT_EQ(w.go->layer(), GameConstants::Layer_Env());
}

TEST_F(WashableTest, SelectionRayReportsTheObjectToTheStatsPanel) {
    Washable w = Counted(1000, 100.0f);
    w.obj->ObjectName = "Van";
    // Without a user interface nothing happens (and nothing breaks).
    w.obj->OnRaycastEnter();
    w.obj->OnRaycastExit();

    auto* ui = GameObject::Create("UI")->AddComponent<RecordingUi>();
    Interaction* aimed = w.obj;  // the ray sees the base
    aimed->OnRaycastEnter();
    aimed->OnRaycastExit();
    SetDirt(w, 0);
    Step();
    ASSERT_TRUE(w.obj->isCleaned());
    aimed->OnRaycastEnter();
    aimed->OnRaycastExit();
    EXPECT_EQ(ui->calls, (std::vector<std::string>{"panel Van", "reset none", "panel Van", "reset none"}))
        << "ShowAd off: no ad";
}

TEST_F(WashableTest, BrushOpacityFollowsTheLatestParticlePressure) {
    GameObject* jet = GameObject::Create("Jet");
    auto* brush = jet->AddComponent<SphereBrush>();
    auto* hit = jet->AddComponent<ParticlePaintHit>();
    auto* fade = jet->AddComponent<Paint3D_HitParticleFade>();
    GameObject* still = GameObject::Create("Still");
    still->AddComponent<SphereBrush>()->opacity = 0.7f;
    still->AddComponent<ParticlePaintHit>();
    auto* off = still->AddComponent<Paint3D_HitParticleFade>();
    off->shouldFade = false;
    Step();
    EXPECT_FALSE(off->enabled());
    EXPECT_EQ(fade->paintHit.Get(), hit);

    for (float speed : {20.0f, 10.0f, 5.0f}) {
        ParticleHit h;
        h.point = {0, 100, 0};
        h.speed = speed;
        hit->OnParticleCollision(h);
        still->GetComponent<ParticlePaintHit>()->OnParticleCollision(h);
        Step();
        EXPECT_FLOAT_EQ(fade->hitPressure, speed / 20.0f);
        EXPECT_FLOAT_EQ(brush->opacity, speed / 20.0f);
    }
    EXPECT_FLOAT_EQ(still->GetComponent<SphereBrush>()->opacity, 0.7f);
}

// ---- scripted aim and spray ---------------------------------------------------------

TEST_F(WashableTest, AimAndSprayWashesBothObjectsAndCompletesTheLevelInOrder) {
    Washable a = Make({0, 0, 0}, 80.0f, 128);
    Washable b = Make({4, 0, 0}, 100.0f, 128);

    // The water jet: a paint-hit particle effect with a brush whose strength follows it.
    GameObject* jet = GameObject::Create("Jet");
    auto* brush = jet->AddComponent<SphereBrush>();
    brush->radius = 0.12f;
    brush->blendMode.channels = {1, 1, 1, 0};
    auto* hit = jet->AddComponent<ParticlePaintHit>();
    jet->AddComponent<Paint3D_HitParticleFade>();

    // As the gameplay controller does: wait for every starting count, then activate.
    ASSERT_TRUE(StepUntil([&] { return a.pixels->isInitialized && b.pixels->isInitialized; }));
    EXPECT_EQ(a.pixels->TotalAlpha, 128 * 128);
    a.counter->Activate();
    b.counter->Activate();

    Paint3D_OurMainObjective objective;
    objective.m_WashingObjects = {a.obj, b.obj};
    Fired fired;
    fired.Listen(objective);
    bool bothAtTargetOnComplete = false;
    objective.OnComplete.AddListener([&] {
        auto washed = [](const Washable& w) { return 100.0f * (w.pixels->TotalAlpha - w.pixels->CountA) / w.pixels->TotalAlpha; };
        bothAtTargetOnComplete = washed(a) >= 80.0f && washed(b) >= 100.0f;
    });

    // Aim from above through a raster over each quad, a few shots a frame; the ray
    // picks what the water hits and the hit becomes a particle collision.
    std::vector<glm::vec3> aims;
    for (glm::vec3 centre : {glm::vec3(0, 0, 0), glm::vec3(4, 0, 0)})
        for (int pass = 0; pass < 3; ++pass)
            for (float z = -1.0f; z <= 1.0f; z += 0.08f)
                for (float x = -1.0f; x <= 1.0f; x += 0.08f) aims.push_back(centre + glm::vec3(x, 0, z));
    size_t next = 0;
    int lastCount = a.pixels->CountA + b.pixels->CountA;
    bool monotonic = true;
    std::vector<int> countsOfA{a.pixels->CountA};
    int frames = 0;
    while (!objective.isCompleted && frames++ < 6000) {
        for (int shot = 0; shot < 4 && next < aims.size(); ++shot, ++next) {
            const glm::vec3 eye = aims[next] + glm::vec3(0, 2.5f, 0);
            RaycastHit rh;
            if (!Physics::Raycast(eye, {0, -1, 0}, rh, 10.0f)) continue;
            ParticleHit h;
            h.point = rh.point;
            h.normal = rh.normal;
            h.collider = rh.collider;
            h.speed = 20.0f;
            h.distance = rh.distance;
            hit->OnParticleCollision(h);
        }
        Step();
        const int count = a.pixels->CountA + b.pixels->CountA;
        monotonic = monotonic && count <= lastCount;
        lastCount = count;
        if (a.pixels->CountA != countsOfA.back()) countsOfA.push_back(a.pixels->CountA);
        objective.Overall_Percentage();  // as the progress readout reads it every frame
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (next == aims.size() && !objective.isCompleted) next = 0;  // another sweep
    }
    ASSERT_TRUE(objective.isCompleted) << objective.finalPercent;
    EXPECT_EQ(fired.order, (std::vector<std::string>{"50", "80", "100"}));
    EXPECT_TRUE(bothAtTargetOnComplete);
    EXPECT_TRUE(monotonic) << "counts only fall while washing";
    EXPECT_GE(countsOfA.size(), 3u) << "the count followed the painting";
    Step();  // the objects see their last counts after the frame's updates
    EXPECT_TRUE(a.obj->isCleaned());
    EXPECT_TRUE(b.obj->isCleaned());
    EXPECT_EQ(b.pixels->CountA, 0);

    // Each shine runs once and ends with the mask gone and the object on "Environment".
    Step(60);
    for (Washable* w : {&a, &b}) {
        EXPECT_EQ(w->obj->shinesStarted(), 1);
        EXPECT_FALSE(w->obj->shining());
        EXPECT_EQ(w->go->GetComponent<PaintableTexture>(), nullptr);
        EXPECT_EQ(w->go->layer(), GameConstants::Layer_Env());
        glm::vec3 p;
        EXPECT_FALSE(w->obj->FindDirtLeft({0, 0, 0}, &p)) << "no mask, no dirt to find";
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(WashableTest, FindDirtLeftPointsAtTheNearestDirtThatRemains) {
    Washable w = Make({0, 0, 0}, 100.0f, 64);
    ASSERT_TRUE(StepUntil([&] { return w.pixels->isInitialized; }));
    glm::vec3 p;
    ASSERT_TRUE(w.obj->FindDirtLeft({0.9f, 0, 0.9f}, &p));
    EXPECT_LT(glm::distance(p, glm::vec3(0.9f, 0, 0.9f)), 0.15f);
    // Wash the x > -0.5 part away: the dirt left is on the far side.
    SphereBrush* brush = GameObject::Create("Jet")->AddComponent<SphereBrush>();
    brush->radius = 0.3f;
    for (float z = -1.0f; z <= 1.0f; z += 0.1f)
        for (float x = -0.4f; x <= 1.0f; x += 0.1f) brush->HandleHitPoint({x, 0, z});
    ASSERT_TRUE(w.obj->FindDirtLeft({0.9f, 0, 0.9f}, &p));
    EXPECT_LT(p.x, -0.6f);
}
