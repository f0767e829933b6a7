// The washer rig as content builds it, driven only through its input widgets: the
// spray button sprays water that paints a dirty wall, releasing it stops; every one
// of the five guns is its own gun and washes; keys reach the same widgets; the gun
// switch swaps the active gun and the rotate button follows the gun.
#include <algorithm>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "content/JetStream.h"
#include "content/WasherGuns.h"
#include "engine/ParticleRenderer.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/MeshRenderer.h"
#include "engine/ProceduralMesh.h"
#include "engine/Runtime.h"
#include "engine/Texture2D.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/GunsInventoryData.h"
#include "game/washing/WM_Attachment.h"
#include "game/washing/WM_Nozzle.h"
#include "game/washing/WM_Raycast.h"
#include "game/washing/WM_Sound.h"
#include "kits/paint/Paintable.h"
#include "kits/paint/PaintableTexture.h"
#include "support/Headless.h"

using rw::GameObject;

namespace {

// Each test builds one rig on a camera in front of a fully dirty wall, steps the runtime frame by
// frame, and reads the outcome from the rig's components and from the alpha of the wall's paint
// mask. Build must run before the helpers that step frames with a rig or read the mask, and tests
// that need all five guns mark them purchased before calling it. Input goes through a static feed,
// so an event has to be placed between the feed's BeginFrame and the Step that consumes it. The
// guns, the switch buttons and the nozzle buttons share one index, which also matches the
// InventoryType value.
class WasherGunsTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The input feed and pointer capture are static state that outlives a fixture, so both are
        // reset here and again in TearDown; a finger or key left down by one test would otherwise
        // reach the next.
        rw::InputFeed::Reset();
        rw::Input::SetPointerCaptured(false);
    }
    void TearDown() override {
        // The log is read before the base class tears down, so warnings raised by the test body
        // are counted while the fixture is still whole.
        if (expectCleanLog) {
            EXPECT_EQ(log.Count(rw::LogLevel::Warning), 0u) << "the rig runs without warnings";
        }
        HeadlessTest::TearDown();
        rw::InputFeed::Reset();
        rw::Input::SetPointerCaptured(false);
    }

    // A 4 x 4 dirty wall facing the camera, `distance` ahead, and the rig.
    void Build(content::WasherGunsSettings settings = {}, float distance = 2.5f) {
        // The scene is wired inside one wake batch because fields such as the mask size, the
        // starting mask and the collider size are filled in after AddComponent.
        runtime->BeginWakeBatch();
        wall = GameObject::Create("DirtyWall");
        wall->transform()->SetPosition({0, 0, distance});
        wall->transform()->SetEulerAngles({-90, 0, 0});  // the plane's face towards the camera
        auto* renderer = wall->AddComponent<rw::MeshRenderer>();
        renderer->mesh = rw::ProceduralMesh::Plane(4.0f, 4.0f, 1);
        renderer->SetSharedMaterial(std::make_shared<rw::Material>("Dirt"));
        wall->AddComponent<rw::paint::Paintable>();
        dirt = wall->AddComponent<rw::paint::PaintableTexture>();
        dirt->width = dirt->height = 128;
        // Every texel starts at alpha 255, so CleanedTexels begins at 0 and DirtLeft at 128 * 128
        // * 255 = 4177920.
        dirt->startingMask = std::make_shared<rw::Texture2D>("start", 128, 128, rw::Color32{255, 255, 255, 255});
        GameObject* face = GameObject::Create("WallCollider");
        // The box is 0.04 thick and centred 0.02 behind the plane, so its front face lies exactly
        // at `distance`: 2.5 + 0.02 - 0.02 = 2.5. Water therefore lands on the visible wall, which
        // the arc test checks.
        face->transform()->SetPosition({0, 0, distance + 0.02f});
        auto* box = face->AddComponent<rw::BoxCollider>();
        box->SetSize({4, 4, 0.04f});
        box->sharedMaterial = content::WasherSurface("Concrete");

        GameObject* cam = GameObject::Create("PlayerCamera");
        camera = cam->AddComponent<rw::Camera>();
        rig = content::BuildWasherGuns(cam->transform(), settings);
        runtime->EndWakeBatch();
        Frame();
    }

    // Opens an input frame with no new events and steps once, n times. A test that injects a touch
    // or key writes out BeginFrame, event, Step itself, since there is no room for the event in
    // here.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            rw::InputFeed::BeginFrame();
            Step();
        }
    }
    // Counts texels that lost any alpha at all: 254 counts as much as 0. It tells where water has
    // touched, not how clean the wall is.
    int CleanedTexels() const {
        const auto& target = *dirt->Current();
        const rw::Color32* px = target.pixels();
        return static_cast<int>(std::count_if(px, px + target.width() * target.height(),
                                              [](const rw::Color32& c) { return c.a < 255; }));
    }
    // Sums the remaining alpha, so it also falls when an already touched texel is washed further,
    // which CleanedTexels would miss.
    long DirtLeft() const {
        const auto& target = *dirt->Current();
        const rw::Color32* px = target.pixels();
        long sum = 0;
        for (int i = 0; i < target.width() * target.height(); ++i) sum += px[i].a;
        return sum;
    }
    // Writes to the shared inventory instance rather than to a rig, which is why it can run before
    // Build.
    void OwnAllGuns() {
        for (auto& gun : GunsInventoryData::Instance().GunInventory) gun.Purchased = true;
    }

    // These stay null until Build has run.
    GameObject* wall = nullptr;
    rw::paint::PaintableTexture* dirt = nullptr;
    rw::Camera* camera = nullptr;
    content::WasherRig rig;
    // A test that provokes log messages on purpose clears this to skip the warning count in
    // TearDown.
    bool expectCleanLog = true;
};

TEST_F(WasherGunsTest, HoldingTheSprayButtonWashesTheWallAndReleasingStops) {
    content::WasherGunsSettings settings;
    // With this set the water follows the finger; under the default settings a press toggles it,
    // as the key test shows.
    settings.holdToSpray = true;
    Build(settings);
    const content::WasherGunParts& gun = rig.guns[0];
    ASSERT_TRUE(gun.spray && gun.jet && gun.paintHit);
    EXPECT_EQ(SpraySwitching::Instance()->SelectedGun(), gun.spray);
    Frame(5);
    EXPECT_FALSE(gun.jet->isEmitting());
    EXPECT_EQ(CleanedTexels(), 0);

    // A finger on the spray button, held. (The desktop bindings feed the same
    // button from the keys every frame, so it is pressed the way a player does.)
    const glm::vec2 button = rig.ui->SprayToggleBtn->GetComponent<rw::RectTransform>()->pixelRect().center();
    // Only the Began event is sent. The 40 frames after it carry no event for finger 1, so the
    // finger counts as held until the matching Ended.
    rw::InputFeed::BeginFrame();
    rw::InputFeed::TouchEvent(1, rw::TouchPhase::Began, button);
    Step();
    Frame(40);
    EXPECT_TRUE(gun.spray->isSpraying);
    EXPECT_TRUE(gun.jet->isEmitting());
    auto* ray = gun.spray->GetComponent<WM_Raycast>();
    EXPECT_TRUE(ray->IsInWashingRange);
    EXPECT_GT(gun.paintHit->hitsPainted(), 20u);
    const int cleaned = CleanedTexels();
    EXPECT_GT(cleaned, 50) << "water landing on the wall erases its dirt";
    auto* sound = gun.spray->GetComponent<WM_Sound>();
    EXPECT_TRUE(sound->MachineSource->isPlaying());
    EXPECT_TRUE(sound->DynamicSource->isPlaying()) << "water on concrete is heard";

    rw::InputFeed::BeginFrame();
    rw::InputFeed::TouchEvent(1, rw::TouchPhase::Ended, button);
    Step();
    Frame(2);
    EXPECT_FALSE(gun.spray->isSpraying);
    EXPECT_FALSE(gun.jet->isEmitting());
    EXPECT_FALSE(sound->MachineSource->isPlaying());
    Frame(60);
    EXPECT_EQ(gun.jet->particleCount(), 0) << "the drops in the air land, then nothing more";
    // The count is taken only once the air is empty, because drops still in flight may paint after
    // the button is released.
    const uint64_t painted = gun.paintHit->hitsPainted();
    Frame(30);
    EXPECT_EQ(gun.paintHit->hitsPainted(), painted);
}

TEST_F(WasherGunsTest, EveryGunIsItsOwnAndWashes) {
    OwnAllGuns();
    Build();
    // The guns are compared as whole tuples: two may share an angle or a pitch, but not all five
    // values at once.
    std::set<std::tuple<int, float, float, float, float>> seen;
    // Clips are compared by pointer, so this asks for five separate clip objects.
    std::set<const rw::AudioClip*> sprayClips;
    for (int i = 0; i < 5; ++i) {
        const auto& spec = content::WasherGunSpecFor(static_cast<InventoryType>(i));
        EXPECT_EQ(static_cast<int>(spec.type), i);
        seen.insert({static_cast<int>(spec.shape), spec.angle, spec.brushRadius, spec.reach.y, spec.machinePitch});
        EXPECT_EQ(rig.guns[static_cast<size_t>(i)].spray->gameObject()->name(), ToString(spec.type));
        EXPECT_EQ(rig.guns[static_cast<size_t>(i)].brush->radius, spec.brushRadius);
        auto* sound = rig.guns[static_cast<size_t>(i)].spray->GetComponent<WM_Sound>();
        ASSERT_TRUE(sound && sound->m_DynamicClip && sound->m_StaticClip);
        sprayClips.insert(sound->m_DynamicClip.get());
    }
    EXPECT_EQ(seen.size(), 5u) << "five distinct guns";
    EXPECT_EQ(sprayClips.size(), 5u) << "each gun's water sounds like itself";

    long previous = DirtLeft();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Invoking the callback skips pointer hit testing; the key test covers the path through a
        // real touch.
        rig.gunSwitch->Gundata[static_cast<size_t>(i)].GunButton->onClick.Invoke();  // as a tap on its button
        // The heights run 1.5, 0.75, 0, -0.75, -1.5, all inside the wall's -2 to 2. Aimed at a
        // spot that is already clean, a gun could not lower the dirt sum and the check below would
        // fail.
        camera->transform()->SetPosition({0.0f, 1.5f - 0.75f * static_cast<float>(i), 0.0f});  // a dirty strip each
        Frame(2);
        const content::WasherGunParts& gun = rig.guns[static_cast<size_t>(i)];
        EXPECT_EQ(SpraySwitching::Instance()->SelectedGun(), gun.spray);
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(rig.guns[static_cast<size_t>(j)].spray->gameObject()->activeSelf(), i == j) << j;
        // Starts the water without the button, so it needs the matching StopSprayingForced before
        // the next gun is chosen.
        gun.spray->ForceToSpray();
        Frame(30);
        EXPECT_TRUE(gun.spray->isSpraying);
        EXPECT_GT(gun.paintHit->hitsPainted(), 0u);
        const long left = DirtLeft();
        EXPECT_LT(left, previous) << "this gun washed some more of the wall";
        previous = left;
        gun.spray->StopSprayingForced();
        Frame(20);
    }
}

// Each gun's water looks its own (streams, width, core colour) and is drawn from its
// nozzle to where it lands on the wall; each gun's three skins are three looks.
TEST_F(WasherGunsTest, EachGunsWaterIsDrawnFromItsNozzleToTheWallAndLooksItsOwn) {
    OwnAllGuns();
    Build();
    std::set<std::tuple<int, float, float, float, float>> looks;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto type = static_cast<InventoryType>(i);
        const auto& spec = content::WasherGunSpecFor(type);
        looks.insert({spec.streams, spec.jetWidth, spec.jetCore.r, spec.jetCore.g, spec.jetCore.a});
        // Declared inside the loop, so skins are compared only within one gun; two guns may share
        // a body colour.
        std::set<std::tuple<float, float, float>> skins;
        for (int k = 0; k < 3; ++k) {
            const auto& skin = content::WasherGunSkinFor(type, k);
            skins.insert({skin.body.r, skin.body.g, skin.body.b});
        }
        EXPECT_EQ(skins.size(), 3u) << "three skins, three body colours";

        rig.gunSwitch->Gundata[static_cast<size_t>(i)].GunButton->onClick.Invoke();
        Frame(2);
        const content::WasherGunParts& gun = rig.guns[static_cast<size_t>(i)];
        ASSERT_TRUE(gun.stream && gun.splash);
        EXPECT_EQ(gun.stream->streams, spec.streams);
        gun.spray->ForceToSpray();
        Frame(30);
        ASSERT_EQ(gun.stream->arcs().size(), static_cast<size_t>(spec.streams));
        for (const auto& arc : gun.stream->arcs()) {
            EXPECT_TRUE(arc.landed);
            // 2.5 is Build's default distance, so changing that default means changing this number
            // too.
            EXPECT_NEAR(arc.hitPoint.z, 2.5f, 0.02f) << "on the wall's face";
            EXPECT_LT(glm::length(arc.points.front() - gun.jet->transform()->position()), 1e-4f) << "from the nozzle";
        }
        // Reads the particles held by the renderer, not the stream's own arcs, so it checks what
        // is handed over for drawing.
        const auto& ribbon = gun.stream->gameObject()->GetComponent<rw::ParticleRenderer>()->particles;
        EXPECT_FALSE(ribbon.empty());
        // The bound grows with streams and segments: one stream of 8 segments may use at most 1 *
        // 2 * (8 + 2) = 20 particles.
        EXPECT_LE(ribbon.size(), static_cast<size_t>(spec.streams * 2 * (gun.stream->segments + 2)));
        EXPECT_LE(gun.splash->particleCount(), gun.splash->main.maxParticles);
        EXPECT_LE(gun.jet->particleCount(), gun.jet->main.maxParticles);
        gun.spray->StopSprayingForced();
        Frame(20);
    }
    EXPECT_EQ(looks.size(), 5u) << "no two guns' water look alike";
}

TEST_F(WasherGunsTest, KeysDriveTheWidgetsAndTheRotateButtonFollowsTheGun) {
    OwnAllGuns();
    Build();
    EXPECT_EQ(UIManager::Instance(), rig.ui);
    // Widgets are looked up by name across the scene, so renaming one in the builder breaks this
    // list.
    for (const char* name : {"SprayToggleBtn", "RotateNozzleBtn", "PreviewDirtBtn", "JoyStick", "TouchField",
                             "GunBtn_WideAngle_Gun1", "GunBtn_RotateBeam_Gun5"})
        EXPECT_NE(GameObject::Find(name), nullptr) << name;
    EXPECT_TRUE(GameObject::Find("CircleSelection")) << "five owned guns: the circle";
    WM_Spray* spray = rig.guns[0].spray;
    EXPECT_TRUE(rig.ui->SprayOFF->activeSelf());

    // Press and release go into separate input frames so that each is seen by a Step; one more
    // frame lets the result settle before the checks.
    auto tap = [&](rw::KeyCode key) {
        rw::InputFeed::BeginFrame();
        rw::InputFeed::Key(key, true);
        Step();
        rw::InputFeed::BeginFrame();
        rw::InputFeed::Key(key, false);
        Step();
        Frame();
    };
    tap(rw::KeyCode::Space);
    EXPECT_TRUE(spray->isSpraying) << "toggle mode: one press turns the water on";
    EXPECT_TRUE(rig.ui->SprayON->activeSelf());
    tap(rw::KeyCode::R);
    auto* nozzle = spray->GetComponent<WM_Nozzle>();
    EXPECT_TRUE(nozzle->isVertical);
    // These frames give the nozzle time to finish turning. No key is pressed meanwhile, so the
    // water must resume by itself.
    Frame(30);
    EXPECT_FALSE(nozzle->isRotating);
    EXPECT_TRUE(spray->isSpraying) << "the water comes back after the turn";
    tap(rw::KeyCode::Space);
    EXPECT_FALSE(spray->isSpraying);

    // A finger taps a gun on the switch's circle.
    auto tapGun = [&](int gun) {
        // The centre is computed on each call, so the tap lands on the button wherever the layout
        // has it at that moment.
        const glm::vec2 p =
            rig.gunSwitch->Gundata[static_cast<size_t>(gun)].GunButton->GetComponent<rw::RectTransform>()->pixelRect().center();
        rw::InputFeed::BeginFrame();
        rw::InputFeed::TouchEvent(2, rw::TouchPhase::Began, p);
        Step();
        rw::InputFeed::BeginFrame();
        rw::InputFeed::TouchEvent(2, rw::TouchPhase::Ended, p);
        Step();
        Frame();
    };
    EXPECT_TRUE(rig.ui->RotateNozzleBtn->gameObject()->activeSelf()) << "a fan turns its nozzle";
    tapGun(3);
    EXPECT_EQ(SpraySwitching::Instance()->SelectedGun(), rig.guns[3].spray);
    EXPECT_TRUE(rig.guns[3].spray->gameObject()->activeInHierarchy());
    EXPECT_FALSE(spray->gameObject()->activeInHierarchy());
    EXPECT_FALSE(rig.ui->RotateNozzleBtn->gameObject()->activeSelf()) << "a beam does not";
    EXPECT_TRUE(rig.nozzleUi->nozzleBtns[3].selectedBtn->activeSelf()) << "its button is highlighted";
    // Going from the beam to another fan shows that the rotate button comes back and the old
    // highlight is cleared, not just that they changed once.
    tapGun(1);
    EXPECT_EQ(SpraySwitching::Instance()->SelectedGun(), rig.guns[1].spray);
    EXPECT_TRUE(rig.ui->RotateNozzleBtn->gameObject()->activeSelf());
    EXPECT_FALSE(rig.nozzleUi->nozzleBtns[3].selectedBtn->activeSelf());
}

TEST_F(WasherGunsTest, WithoutACameraNothingIsBuilt) {
    expectCleanLog = false;
    GameObject* empty = GameObject::Create("NoCamera");
    // The object has a transform but no Camera component. The failure shows as a null rig and a
    // logged error, so callers have to check `rig` before using the parts.
    content::WasherRig r = content::BuildWasherGuns(empty->transform());
    EXPECT_EQ(r.rig, nullptr);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Error, "BuildWasherGuns"));
    // An unknown surface name gives null, while a known one gives the same object on every call,
    // so a change to it reaches every collider that uses it.
    EXPECT_EQ(content::WasherSurface("Lava"), nullptr);
    EXPECT_EQ(content::WasherSurface("Metal"), content::WasherSurface("Metal")) << "one shared surface";
}

} // namespace
