// Device performance tuning: the profile picked for memory sizes at and around every
// boundary, what waking the settings applies (quality level, target frame rate, before
// the gameplay controller), the adapter per kind, the low-memory reaction, and the
// frame-time readout.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ProceduralMesh.h"
#include "kits/paint/PreparedMaskCache.h"

#include "engine/Camera.h"
#include "engine/DeviceInfo.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/ProceduralMesh.h"
#include "engine/QualitySettings.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Texture2D.h"
#include "engine/Time.h"
#include "game/ads/AdsManager.h"
#include "game/core/FPSDisplay.h"
#include "game/core/PerformanceAdapter.h"
#include "game/core/PerformanceSettings.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "kits/paint/MaterialCloner.h"
#include "kits/paint/PaintableTexture.h"
#include "kits/paint/ParticlePaintHit.h"
#include "support/Headless.h"

using namespace rw;
using Data = PerformanceSettings::PerformanceData;
using Kind = PerformanceAdapter::PerfromanceType;

namespace {

// Checks the path from device memory to scene changes: a memory override is set, waking a settings
// object picks a profile, and adapters copy values from that profile onto the component beside
// them. The chosen profile is shared static state, so tests can change the device and ask an
// existing adapter to apply itself again. Adapters act either on waking or when Optimize is
// called, which is why the helpers decide exactly when an object wakes. The last part covers the
// frame-time readout, which does not depend on the profile.
class PerformanceTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_quality = QualitySettings::GetQualityLevel();
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        // The memory override and the quality level are process-wide and are not tied to the
        // fixture's objects, so they are put back by hand or the next test would inherit them.
        DeviceInfo::Current().overrides.memoryMB.reset();
        QualitySettings::SetQualityLevel(m_quality);
    }

    // The Splash scene's settings object on a device with `mb` of memory.
    PerformanceSettings* Device(int mb) {
        // Has to come first: outside a wake batch the component wakes as it is added and reads the
        // memory size at that moment. Calling this again adds another object, and the profile it
        // picks replaces the earlier one.
        DeviceInfo::Current().overrides.memoryMB = mb;
        return GameObject::Create("Performance")->AddComponent<PerformanceSettings>();
    }

    // An adapter of `kind` on `go`, set up as a scene sets it before it wakes.
    PerformanceAdapter* Adapt(GameObject* go, Kind kind, bool onAwake = false) {
        // Without the batch the adapter would wake inside AddComponent, before its kind and
        // OnAwake flag were set, and would act on their defaults.
        runtime->BeginWakeBatch();
        auto* a = go->AddComponent<PerformanceAdapter>();
        a->m_PerfromanceType = kind;
        a->OnAwake = onAwake;
        runtime->EndWakeBatch();
        return a;
    }

    int m_quality = 0;
};

// ==== choosing the profile ============================================================

TEST_F(PerformanceTest, MemoryAtAndAroundEveryBoundaryPicksItsProfile) {
    struct Case {
        int mb;
        int index;
    };
    // The upper limits are inclusive: 1024 MB still gives profile 0 and 1025 gives 1. The other
    // steps come after 2048, 3072, 4096 and 6144, and anything larger stays on 5.
    const Case cases[] = {{1, 0},       {1023, 0},  {1024, 0}, {1025, 1}, {2047, 1}, {2048, 1},
                          {2049, 2},    {3072, 2},  {3073, 3}, {4095, 3}, {4096, 3}, {4097, 4},
                          {6143, 4},    {6144, 4},  {6145, 5}, {8192, 5}, {1048576, 5}};
    for (const Case& c : cases) {
        DeviceInfo::Current().overrides.memoryMB = c.mb;
        // RamIndex reads the device directly, without a settings object. The lines below then
        // check that waking one settles on the same profile.
        EXPECT_EQ(PerformanceSettings::RamIndex(), c.index) << c.mb << " MB";
        Device(c.mb);
        EXPECT_EQ(PerformanceSettings::CurrentProfile(), PerformanceSettings::Profile(c.index)) << c.mb << " MB";
    }
}

TEST_F(PerformanceTest, ProfilesAreTheTable) {
    using M = LightRenderMode;
    // fps, quality, far clip, accuracy, skip, hardness, sub-emitter, mip, post, delete, light
    const Data table[] = {
        {30, 0, 50, 1, 4, 10, 0, true, false, true, M::ForceVertex},
        {30, 1, 50, 1, 3, 10, 0, true, false, true, M::ForceVertex},
        {-1, 2, 75, 1, 2, 10, 0, true, false, true, M::ForceVertex},
        {-1, 2, 100, 1, 2, 10, 0, true, true, true, M::ForceVertex},
        {60, 3, 250, 1, 1, 5, 0.05f, true, true, false, M::ForcePixel},
        {60, 3, 500, 1, 1, 3, 0.1f, true, true, false, M::ForcePixel},
    };
    // The loop runs to kProfileCount, not to the size of the table, so a new profile needs a new
    // row above or this reads past its end.
    for (int i = 0; i < PerformanceSettings::kProfileCount; ++i)
        EXPECT_EQ(PerformanceSettings::Profile(i), table[i]) << "profile " << i;
}

TEST_F(PerformanceTest, RecordClampsWashingAccuracy) {
    // The fourth argument is the one under test; the others are fillers.
    const auto accuracy = [](float a) {
        return Data(30, 0, 50, a, 1, 1, 0, true, true, true, LightRenderMode::Auto).WashingAccuracy;
    };
    EXPECT_FLOAT_EQ(accuracy(-0.5f), 0.0f);
    EXPECT_FLOAT_EQ(accuracy(0.75f), 0.75f);
    EXPECT_FLOAT_EQ(accuracy(3.0f), 1.0f);
    // NaN compares false with everything, so a plain clamp can let it through. It has to end as 1,
    // which leaves a wash target unchanged when multiplied, and not as NaN, which would spoil it.
    EXPECT_FLOAT_EQ(accuracy(std::nanf("")), 1.0f);
}

TEST_F(PerformanceTest, AwakeSetsQualityLevelAndTargetFrameRate) {
    struct Case {
        int mb;
        int quality;
        int fps;
    };
    // 2 GB: capped at 30 on level 1; 3 GB: the platform default comes back.
    const Case cases[] = {{1024, 0, 30}, {2048, 1, 30}, {3072, 2, -1}, {4096, 2, -1}, {6144, 3, 60}, {8192, 3, 60}};
    for (const Case& c : cases) {
        // No profile uses 45, so a rate that was never applied shows up. This matters most for the
        // -1 rows, where the default has to be written back over an earlier cap.
        Application::SetTargetFrameRate(45);
        // Starts from a level other than the expected one, so the check cannot pass because the
        // level happened to be right already.
        QualitySettings::SetQualityLevel(c.quality == 3 ? 0 : 3);
        Device(c.mb);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.quality) << c.mb << " MB";
        EXPECT_EQ(Application::targetFrameRate(), c.fps) << c.mb << " MB";
    }
}

// Creation order inside a scene: the gameplay controller (-2000) already sees the profile.
class ProfileReader : public Behaviour {
public:
    // Lower numbers wake first, so the settings have to use a value below this for the profile to
    // be ready.
    int ExecutionOrder() const override { return -2000; }
    void Awake() override { sawProfile = PerformanceSettings::HasProfile(); }
    bool sawProfile = false;
};

TEST_F(PerformanceTest, SettingsWakeBeforeTheGameplayController) {
    EXPECT_FALSE(PerformanceSettings::HasProfile());
    EXPECT_EQ(PerformanceSettings::CurrentProfile(), Data{});  // all zeros until then
    DeviceInfo::Current().overrides.memoryMB = 2048;
    runtime->BeginWakeBatch();
    // Created before the settings on purpose. Creation order alone would wake the reader first and
    // leave sawProfile false, so the test passes only if the execution order decides.
    auto* reader = GameObject::Create("GamePlayHandler")->AddComponent<ProfileReader>();
    GameObject::Create("Performance")->AddComponent<PerformanceSettings>();
    runtime->EndWakeBatch();
    EXPECT_TRUE(reader->sawProfile);
}

TEST_F(PerformanceTest, ProfileIsForgottenWithTheRuntime) {
    Device(8192);
    EXPECT_TRUE(PerformanceSettings::HasProfile());
    // The old runtime is destroyed before the next one is built, so the profile has to be cleared
    // by that change and cannot live on as a leftover static.
    runtime.reset();
    RuntimeOptions options;
    options.inMemoryPrefs = true;
    runtime = std::make_unique<Runtime>(options);
    EXPECT_FALSE(PerformanceSettings::HasProfile());
    EXPECT_EQ(PerformanceSettings::CurrentProfile(), Data{});
}

// ==== the adapter, per kind ===========================================================

TEST_F(PerformanceTest, WashableGetsAccuracyOnceMipMapsAndItsOwnMaterial) {
    runtime->BeginWakeBatch();  // as a scene builds it: sizes set before the mask wakes
    auto* go = GameObject::Create("Van");
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->mesh = ProceduralMesh::Plane(2.0f, 2.0f, 1);
    auto shared = std::make_shared<Material>("Paint");
    renderer->SetSharedMaterial(shared);
    auto* cloner = go->AddComponent<paint::MaterialCloner>();
    auto* mask = go->AddComponent<paint::PaintableTexture>();
    mask->width = mask->height = 16;
    mask->startingMask = std::make_shared<Texture2D>("dirt", 16, 16, Color32{255, 255, 255, 255});
    auto* washable = go->AddComponent<Paint3D_ObjectToBeWashed>();
    // The starting value for the arithmetic below: an accuracy of 0.5 turns 80 into 40.
    washable->TargetWashPercentage = 80.0f;
    runtime->EndWakeBatch();
    auto* adapter = Adapt(go, Kind::ObjectToBeWashed);

    Data half = PerformanceSettings::Profile(0);
    // The six built-in profiles have accuracy 1 and mip maps on, so none of them would show these
    // two settings doing anything. An altered copy is needed.
    half.WashingAccuracy = 0.5f;
    half.UseMipMap = false;
    PerformanceSettings::OverrideProfile(half);
    adapter->Optimize();
    EXPECT_FLOAT_EQ(washable->TargetWashPercentage, 40.0f);
    EXPECT_EQ(mask->mipMaps(), paint::PaintableTexture::MipMapMode::Off);
    EXPECT_TRUE(cloner->activated());
    EXPECT_NE(renderer->sharedMaterial(), shared) << "its own copy";

    // Paint activation asking again does not shrink the target a second time.
    adapter->Optimize();
    // Applying the factor again would give 20. The adapter has to remember that it has already
    // scaled this target.
    EXPECT_FLOAT_EQ(washable->TargetWashPercentage, 40.0f);
    Device(1024);
    adapter->Optimize();
    // Unlike the accuracy, the mip-map mode follows the current profile on each call, so it
    // returns to On with the unmodified profile 0.
    EXPECT_EQ(mask->mipMaps(), paint::PaintableTexture::MipMapMode::On);
}

TEST_F(PerformanceTest, WaterEffectGetsSkipAndSubEmitterProbability) {
    auto* splash = GameObject::Create("Splash")->AddComponent<ParticleSystem>();
    auto* mist = GameObject::Create("Mist")->AddComponent<ParticleSystem>();
    auto* go = GameObject::Create("Jet");
    auto* system = go->AddComponent<ParticleSystem>();
    system->subEmitters.AddSubEmitter(splash, SubEmitterType::Collision, 0.5f);
    // A second sub-emitter on the same system with the same starting value, so a change applied to
    // the wrong index can be told apart.
    system->subEmitters.AddSubEmitter(mist, SubEmitterType::Collision, 0.5f);
    auto* hit = go->AddComponent<paint::ParticlePaintHit>();
    auto* adapter = Adapt(go, Kind::HitParticle);
    // Picks the mist. Setting it after the adapter woke is fine here because OnAwake is false and
    // nothing is applied before Optimize.
    adapter->SubEmitterIndex = 1;

    struct Case {
        int mb;
        int skip;
        float probability;
    };
    for (const Case& c : {Case{1024, 4, 0.0f}, Case{2048, 3, 0.0f}, Case{6144, 1, 0.05f}, Case{8192, 1, 0.1f}}) {
        Device(c.mb);
        adapter->Optimize();
        EXPECT_EQ(hit->skip, c.skip) << c.mb << " MB";
        EXPECT_FLOAT_EQ(system->subEmitters.GetSubEmitterEmitProbability(1), c.probability) << c.mb << " MB";
        EXPECT_FLOAT_EQ(system->subEmitters.GetSubEmitterEmitProbability(0), 0.5f) << "only the chosen one";
    }
}

TEST_F(PerformanceTest, CameraDrawDistanceFollowsMemory) {
    auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    auto* adapter = Adapt(camera->gameObject(), Kind::CameraFarView);
    // One adapter is asked again for each device, so the distance has to be assigned from the
    // profile and not worked out from the value already on the camera.
    for (auto [mb, far] : {std::pair{1024, 50.0f}, {3072, 75.0f}, {4096, 100.0f}, {6144, 250.0f}, {8192, 500.0f}}) {
        Device(mb);
        adapter->Optimize();
        EXPECT_FLOAT_EQ(camera->farClipPlane, far) << mb << " MB";
    }
}

TEST_F(PerformanceTest, LightGoesVertexAndBrighterOnSmallDevicesOnly) {
    struct Case {
        int mb;
        LightRenderMode mode;
        float intensity;
    };
    // The middle two cases sit on either side of the 4096 MB limit: at 4096 the light becomes a
    // vertex light and 0.6 is raised to 1.75, while one megabyte more keeps the intensity as
    // authored.
    for (const Case& c : {Case{1024, LightRenderMode::ForceVertex, 1.75f}, Case{4096, LightRenderMode::ForceVertex, 1.75f},
                          Case{4097, LightRenderMode::ForcePixel, 0.6f}, Case{8192, LightRenderMode::ForcePixel, 0.6f}}) {
        Device(c.mb);
        // A new light for each case. The adapter acts as it is created, and a reused light would
        // carry over the intensity of the case before.
        auto* light = GameObject::Create("Sun")->AddComponent<Light>();
        light->intensity = 0.6f;
        Adapt(light->gameObject(), Kind::SceneLight, true);  // applied on creation
        EXPECT_EQ(light->renderMode, c.mode) << c.mb << " MB";
        EXPECT_FLOAT_EQ(light->intensity, c.intensity) << c.mb << " MB";
    }
}

TEST_F(PerformanceTest, OptionalMeshGoesUpTo4GB) {
    for (auto [mb, kept] : {std::pair{1024, false}, {4096, false}, {4097, true}, {8192, true}}) {
        Device(mb);
        auto* bush = GameObject::Create("Bush");
        // Ref turns false once its object is destroyed. A raw pointer could not be tested after
        // that.
        Ref<GameObject> leaves = GameObject::Create("Leaves", bush->transform());
        Ref<GameObject> ref = bush;
        Adapt(bush, Kind::DeleteMesh, true);
        // Destruction takes effect as the frame runs, so the references are checked after a step.
        Step();
        EXPECT_EQ(static_cast<bool>(ref), kept) << mb << " MB";
        EXPECT_EQ(static_cast<bool>(leaves), kept) << mb << " MB, the children go with it";
    }
}

TEST_F(PerformanceTest, OnAwakeAppliesAtCreationOtherwiseTheOwnerAsks) {
    Device(1024);
    auto* early = GameObject::Create("Cam A")->AddComponent<Camera>();
    Adapt(early->gameObject(), Kind::CameraFarView, true);
    EXPECT_FLOAT_EQ(early->farClipPlane, 50.0f);

    auto* late = GameObject::Create("Cam B")->AddComponent<Camera>();
    auto* adapter = Adapt(late->gameObject(), Kind::CameraFarView, false);
    // 1000 is the camera's own default. It shows that waking alone changed nothing and that the
    // call below made the difference.
    EXPECT_FLOAT_EQ(late->farClipPlane, 1000.0f);
    adapter->Optimize();
    EXPECT_FLOAT_EQ(late->farClipPlane, 50.0f);
}

TEST_F(PerformanceTest, MissingComponentsChangeNothingAndNeverCrash) {
    Device(1024);
    // Optional ones: nothing happens, nothing is logged.
    for (Kind kind : {Kind::ObjectToBeWashed, Kind::SceneLight, Kind::PostProcess}) {
        Ref<GameObject> go = GameObject::Create("Plain");
        Adapt(go.Get(), kind, true);
        Step();
        EXPECT_TRUE(go) << static_cast<int>(kind);
    }
    // Has to be checked here, before the cases below that are meant to log.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    // Expected ones: an error that names what to add.
    Adapt(GameObject::Create("No camera"), Kind::CameraFarView, true);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no Camera on the object"));
    auto* jet = GameObject::Create("Jet without paint");
    auto* system = jet->AddComponent<ParticleSystem>();
    system->subEmitters.AddSubEmitter(GameObject::Create("Splash")->AddComponent<ParticleSystem>(),
                                      SubEmitterType::Collision, 0.5f);
    Adapt(jet, Kind::HitParticle, true);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no ParticlePaintHit on the object"));
    // The skip and the sub-emitter probability are applied separately. The missing paint component
    // stops the first, yet the probability still drops from 0.5 to 0.
    EXPECT_FLOAT_EQ(system->subEmitters.GetSubEmitterEmitProbability(0), 0.0f) << "the other half still applies";
}

TEST_F(PerformanceTest, WithoutAChosenProfileAdaptersLeaveTheSceneAlone) {
    auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    // No device was set up, so the current profile is still the all-zero record. Applying it would
    // put the far plane at 0 and scale the wash target to nothing, which is what the adapter has
    // to avoid.
    Adapt(camera->gameObject(), Kind::CameraFarView, true);
    auto* go = GameObject::Create("Van");
    auto* washable = go->AddComponent<Paint3D_ObjectToBeWashed>();
    Adapt(go, Kind::ObjectToBeWashed, true);
    Ref<GameObject> bush = GameObject::Create("Bush");
    Adapt(bush.Get(), Kind::DeleteMesh, true);
    // Gives a wrongly requested destruction the frame it needs, so that the check on the bush
    // means something.
    Step();
    EXPECT_FLOAT_EQ(camera->farClipPlane, 1000.0f);
    EXPECT_FLOAT_EQ(washable->TargetWashPercentage, 100.0f);
    EXPECT_TRUE(bush);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no device profile chosen yet"));
}

// ==== low memory ======================================================================

TEST_F(PerformanceTest, LowMemoryFreesUnheldAssetsAndSlowsTheFixedStep) {
    auto* settings = Device(2048);
    std::shared_ptr<JsonAsset> held = Resources::Load<JsonAsset>("Config/AdsConfig");
    // The temporary shared pointer ends with this statement and a weak pointer does not keep the
    // asset alive, which leaves the cache as its one owner. The config above also has an owner in
    // this test.
    std::weak_ptr<JsonAsset> dropped = Resources::Load<JsonAsset>("ScriptableObjects/Inventory/InventoryData");
    ASSERT_TRUE(held);
    ASSERT_FALSE(dropped.expired()) << "the cache holds it";

    // Off by remote setting: nothing happens.
    AdsRemoteSettings off;
    off.OptimizeOnLowMemory = false;
    AdsManager::RemoteSettings(off);
    Application::NotifyLowMemory();
    EXPECT_FALSE(dropped.expired());
    // 0.02 s is the normal fixed step, so the event has not touched the timing.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);

    // Disabled settings do not listen.
    AdsManager::RemoteSettings(AdsRemoteSettings{});
    settings->SetEnabled(false);
    Application::NotifyLowMemory();
    EXPECT_FALSE(dropped.expired());

    // A prepared dirt mask kept for a quick reload is let go as well.
    rw::paint::PreparedMaskCache::Clear();
    const auto plane = rw::ProceduralMesh::Plane(1.0f, 1.0f, 1);
    // The key asks for a 4 by 4 mask, hence the 16 colours stored with it.
    rw::paint::PreparedMaskCache::Store(rw::paint::PreparedMaskCache::KeyFor(*plane, 4, 4, 0, rw::paint::GrimeSettings{}),
                                        std::vector<rw::Color32>(16), rw::paint::SurfaceMap{});
    ASSERT_EQ(rw::paint::PreparedMaskCache::entries(), 1u);

    settings->SetEnabled(true);
    Application::NotifyLowMemory();
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(rw::paint::PreparedMaskCache::entries(), 0u);
    // Compares pointers: an asset that had been dropped and loaded again would be a different
    // object.
    EXPECT_EQ(Resources::Load<JsonAsset>("Config/AdsConfig"), held) << "a held asset stays loaded";
    // From 50 fixed steps a second down to about 30.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.0333f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(PerformanceTest, OneSettingsPerObjectAndTheListenerGoesWithIt) {
    // Other listeners may be registered already, so the test compares with this starting count and
    // not with zero.
    const size_t before = Application::lowMemory().ListenerCount();
    auto* first = Device(2048);
    auto* second = first->gameObject()->AddComponent<PerformanceSettings>();
    EXPECT_TRUE(second->IsDestroying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "already has one"));
    // The rejected duplicate must not have subscribed. Otherwise the count would be two higher and
    // one event would be handled twice.
    EXPECT_EQ(Application::lowMemory().ListenerCount(), before + 1);
    Object::Destroy(first->gameObject());
    Step();
    // A listener left behind would be called on a destroyed component by the next event.
    EXPECT_EQ(Application::lowMemory().ListenerCount(), before);
    Application::NotifyLowMemory();  // nobody left to call
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

// ==== frame-time readout ==============================================================

TEST_F(PerformanceTest, ReadoutFormatsLikeTheDefaultPattern) {
    struct Case {
        const char* pattern;
        double ms, fps;
        const char* text;
    };
    // The number before the colon picks the value and the rest is its format: 0 forces a digit,
    // while # drops a trailing zero, so 12.5 gives 12.5 with 0.## but 12.50 with 0.00. 33.25 is an
    // exact tie, and rounding half to even would give 33.2. Doubled braces print one brace, and an
    // unknown index or malformed placeholder is printed as it stands.
    const Case cases[] = {
        {"{0:0.0} ms ({1:0.} fps)", 16.6667, 59.99, "16.7 ms (60 fps)"},
        {"{0:0.0} ms ({1:0.} fps)", 33.25, 30.075, "33.3 ms (30 fps)"},  // halves away from zero
        {"{1:0.}", 59.5, 59.5, "60"},
        {"{0:0.##}|{0:0.##}|{0:0.00}", 12.5, 0, "12.5|12.5|12.50"},
        {"{{{0:0}}} {1}", 7.4, 0.25, "{7} 0.25"},
        {"{2} {0 and {x}", 1, 2, "{2} {0 and {x}"},
    };
    for (const Case& c : cases) EXPECT_EQ(FPSDisplay::FormatReadout(c.pattern, c.ms, c.fps), c.text) << c.pattern;
}

TEST_F(PerformanceTest, FrameTimeIsSmoothedAndDrawnAtTheTop) {
    Application::SetTargetFrameRate(-1);
    runtime->BeginWakeBatch();
    auto* fps = GameObject::Create("FPS")->AddComponent<FPSDisplay>();
    // Set inside the batch because the frame rate is applied on waking; the check right after the
    // batch already expects 45.
    fps->SetCustomFrames = true;
    fps->frameRate = 45;
    runtime->EndWakeBatch();
    EXPECT_EQ(Application::targetFrameRate(), 45);
    EXPECT_EQ(fps->Readout(), "0.0 ms (0 fps)") << "no frame yet";

    Step(1, 0.05f);
    // Each frame moves the average a tenth of the way to the real frame time: 0 + (0.05 - 0) * 0.1
    // = 0.005.
    EXPECT_FLOAT_EQ(fps->deltaTime, 0.005f);
    Step(1, 0.05f);
    // 0.005 + (0.05 - 0.005) * 0.1 = 0.0095. That reads as 9.5 ms, and 1 / 0.0095 is about 105.3,
    // shown as 105.
    EXPECT_FLOAT_EQ(fps->deltaTime, 0.0095f);
    EXPECT_EQ(fps->Readout(), "9.5 ms (105 fps)");
    Time::SetTimeScale(0.0f);  // paused: the readout still follows real frames
    Step(1, 0.05f);
    EXPECT_FLOAT_EQ(fps->deltaTime, 0.0095f + (0.05f - 0.0095f) * 0.1f);

    // Integer division, as the expected layout needs: a height of 1080 gives 2160 / 100 = 21, so
    // the strip is 21 high, starts at 1059 and uses font size 63. Working in floats would give
    // 21.6 and fail the comparison.
    const int h = Screen::height(), u = 2 * h / 100;
    EXPECT_FLOAT_EQ(fps->area().y, static_cast<float>(h - u));
    EXPECT_FLOAT_EQ(fps->area().height, static_cast<float>(u));
    EXPECT_FLOAT_EQ(fps->area().width, static_cast<float>(Screen::width()));
    EXPECT_EQ(fps->style().fontSize, 3 * u);
    EXPECT_EQ(fps->style().color, glm::vec4(1, 0, 0, 1));
}

TEST_F(PerformanceTest, OneReadoutPerProcessSurvivingSceneLoads) {
    SceneManager::Register("PerfNext", [](Scene) { GameObject::Create("Next"); });
    // The first readout is tracked through a Ref because a scene load normally destroys the
    // objects of the old scene, and the test has to see whether this one is still alive.
    Ref<FPSDisplay> first = GameObject::Create("FPS 1")->AddComponent<FPSDisplay>();
    Step();
    Ref<GameObject> secondObject = GameObject::Create("FPS 2");
    secondObject->AddComponent<FPSDisplay>();
    Step(2);
    // The duplicate takes its whole object with it, not just the component, and the first instance
    // stays registered.
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(FPSDisplay::Instance(), first.Get());
    SceneManager::LoadScene("PerfNext");
    // Lets the load run and the old scene's objects go before the survivor is checked.
    Step(2);
    EXPECT_TRUE(first);
    EXPECT_EQ(FPSDisplay::Instance(), first.Get());
}

} // namespace
