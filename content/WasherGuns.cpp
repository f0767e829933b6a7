// The washer rig builder: the five guns (models, water, sounds, poses), the gun
// registry and the washer's user-interface layout.
#include "content/WasherGuns.h"

#include "content/look/ControlsLook.h"

#include "game/washing/SprayChannelAdapter.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "content/JetStream.h"
#include "content/Sounds.h"
#include "content/modelling/Model.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleRenderer.h"
#include "engine/ProceduralMesh.h"
#include "engine/Runtime.h"
#include "engine/Texture2D.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/GunsInventoryData.h"
#include "game/washing/WM_Animation.h"
#include "game/washing/WM_Attachment.h"
#include "game/washing/WM_Events.h"
#include "game/washing/WM_Nozzle.h"
#include "game/washing/WM_Raycast.h"
#include "game/washing/WM_Requirement.h"
#include "game/washing/WM_Sound.h"
#include "kits/fps/FixedJoystick.h"
#include "kits/fps/TouchButton.h"
#include "kits/fps/TouchPad.h"

namespace content {

namespace {

using rw::GameObject;
using rw::ParticleShapeType;

// =============================================================================
// Gun values
// =============================================================================

const WasherGunSpec kSpecs[] = {
    // type, shape, angle, emitter radius, speed, rate, brush, reach, machine clip and
    // pitch, spray clip and surface pitch, turns, spins, colour, label; streams, jet
    // width and core colour (the fans fan out wider, the beams are one thick bright core)
    {InventoryType::WideAngle_Gun1, ParticleShapeType::Fan, 24.0f, 0.01f, 14.0f, 520.0f, 0.20f, {3.2f, 3.6f},
     "MachineHum", 0.92f, "WideFanSpray", 0.9f, true, false, {0.95f, 0.78f, 0.15f, 1.0f}, "Wide",
     7, 0.008f, {0.96f, 0.99f, 1.0f, 0.5f}},
    {InventoryType::MediumAngle_Gun2, ParticleShapeType::Fan, 14.0f, 0.008f, 16.0f, 480.0f, 0.15f, {4.0f, 4.45f},
     "MachineHum", 1.0f, "MediumFanSpray", 1.0f, true, false, {0.85f, 0.25f, 0.2f, 1.0f}, "Medium",
     5, 0.010f, {0.9f, 0.97f, 1.0f, 0.6f}},
    {InventoryType::SmallAngle_Gun3, ParticleShapeType::Fan, 7.0f, 0.006f, 18.0f, 420.0f, 0.11f, {4.6f, 5.1f},
     "MachineHum", 1.08f, "SmallFanSpray", 1.1f, true, false, {0.2f, 0.55f, 0.9f, 1.0f}, "Small",
     3, 0.012f, {0.84f, 0.94f, 1.0f, 0.68f}},
    {InventoryType::DirectBeam_Gun4, ParticleShapeType::Direction, 0.0f, 0.012f, 22.0f, 360.0f, 0.08f, {5.4f, 6.0f},
     "BeamPump", 0.82f, "BeamJet", 1.25f, false, false, {0.3f, 0.75f, 0.35f, 1.0f}, "Beam",
     1, 0.022f, {0.78f, 0.93f, 1.0f, 0.9f}},
    {InventoryType::RotateBeam_Gun5, ParticleShapeType::Direction, 0.0f, 0.01f, 20.0f, 420.0f, 0.10f, {5.0f, 5.6f},
     "BeamPump", 1.18f, "RotorJet", 1.15f, false, true, {0.6f, 0.3f, 0.85f, 1.0f}, "Rotor",
     1, 0.016f, {0.86f, 0.88f, 1.0f, 0.8f}},
};

// Spray and beam geometry in the gun's own frame (x right, y up, z forward).
constexpr float kLanceLength = 0.34f;
constexpr float kNozzleZ = 0.09f + kLanceLength;
constexpr float kJetTipDistance = 2.0f;  // the aim point, along the jet

// The rotating beam's emitter circles its axis, tilted off it, so the water draws a
// ring round the aim point: 2.5 turns a second, the rate its "RotorJet" sound swirls.
class BeamSpinner : public rw::Behaviour {
public:
    float degreesPerSecond = 900.0f;
    void Update() override { transform()->Rotate({0.0f, 0.0f, degreesPerSecond * rw::Time::deltaTime()}); }
};

std::shared_ptr<rw::Material> Paint(const std::string& name, glm::vec4 color, bool glow = false) {
    auto m = std::make_shared<rw::Material>(name);
    m->SetColor(color);
    if (glow) {
        m->SetColor("_EmissionColor", color);
        m->EnableKeyword("EMISSION");
    }
    return m;
}

GameObject* Part(const char* name, rw::Transform* parent, std::shared_ptr<rw::Mesh> mesh,
                 std::shared_ptr<rw::Material> material, glm::vec3 position = glm::vec3(0.0f)) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    if (mesh) {
        auto* r = go->AddComponent<rw::MeshRenderer>();
        r->mesh = std::move(mesh);
        r->SetSharedMaterial(std::move(material));
    }
    return go;
}

glm::mat4 At(glm::vec3 p, glm::vec3 eulerDeg = glm::vec3(0.0f)) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
    m = glm::rotate(m, glm::radians(eulerDeg.y), {0, 1, 0});
    m = glm::rotate(m, glm::radians(eulerDeg.x), {1, 0, 0});
    return glm::rotate(m, glm::radians(eulerDeg.z), {0, 0, 1});
}

// The lance's build per gun: how far back the trigger body sits behind the nozzle (the
// nozzle stays where the water leaves, so only the look changes), and the body's shape.
struct LanceShape {
    float bodyBack;     // the housing's front, metres behind the nozzle
    float bodyLength;
    bool roundBody;     // a round barrel housing, else a squared-off one
    float bodyWidth;
};
LanceShape ShapeOf(InventoryType type) {
    switch (type) {
    case InventoryType::WideAngle_Gun1: return {0.30f, 0.14f, false, 0.044f};
    case InventoryType::MediumAngle_Gun2: return {0.36f, 0.13f, true, 0.042f};
    case InventoryType::SmallAngle_Gun3: return {0.42f, 0.12f, false, 0.038f};
    case InventoryType::DirectBeam_Gun4: return {0.48f, 0.16f, true, 0.046f};
    case InventoryType::RotateBeam_Gun5: return {0.40f, 0.15f, true, 0.05f};
    }
    return {0.34f, 0.15f, false, 0.055f};
}

glm::mat4 Along(glm::vec3 p) { return At(p, {90, 0, 0}); }  // a cylinder lying along +Z

// The whole lance but its nozzle as one modelled mesh with a painted atlas: housing in
// the skin's paint, grip, trigger guard and sleeve in its grip colour, the trigger in
// its accent, a steel lance, and the hose leaving the coupling. Cached by content.
rw::Color32 ToColor32(glm::vec4 c) {
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), 255};
}

content::modelling::Built ModelledLance(const WasherGunSpec& spec, const WasherGunSkin& skin, float nozzleZ) {
    using namespace content::modelling;
    const LanceShape l = ShapeOf(spec.type);
    const float front = nozzleZ - l.bodyBack;
    const float rear = front - l.bodyLength;
    const Surface paint{.finish = Finish::Plastic, .base = ToColor32(skin.body)};
    const Surface grip{.finish = Finish::Rubber, .base = ToColor32(skin.grip)};
    const Surface accent{.finish = Finish::Plastic, .base = ToColor32(skin.accent)};
    const Surface steel{.finish = Finish::Chrome, .base = {190, 194, 200, 255}};
    const Surface hose{.finish = Finish::Rubber, .base = {24, 24, 26, 255}};
    Model m(std::string("Lance ") + ToString(spec.type));
    const float w = l.bodyWidth;
    const float zc = front - l.bodyLength * 0.5f;
    if (l.roundBody) {
        // A barrel: swelling from the grip to a waist, then the nose down to the lance.
        m.Lathe(Pose::At({0, 0, rear}).Aligned({0, 0, 1}),
                {{0.0f, 0.0f}, {w * 0.42f, 0.0f}, {w * 0.5f, l.bodyLength * 0.2f}, {w * 0.5f, l.bodyLength * 0.7f},
                 {w * 0.34f, l.bodyLength * 0.92f}, {w * 0.2f, l.bodyLength + 0.02f}, {0.0f, l.bodyLength + 0.02f}},
                16, paint);
    } else {
        m.RoundedBox(Pose::At({0, 0, zc - l.bodyLength * 0.05f}), {w, w * 1.2f, l.bodyLength * 0.9f}, w * 0.25f, paint);
        m.Lathe(Pose::At({0, 0, front - l.bodyLength * 0.05f}).Aligned({0, 0, 1}),
                {{0.0f, 0.0f}, {w * 0.38f, 0.0f}, {w * 0.22f, 0.04f}, {0.0f, 0.04f}}, 14, paint);
    }
    m.RoundedBox(Pose::At({0, w * 0.6f, zc}), {0.02f, 0.016f, l.bodyLength * 0.75f}, 0.006f, accent);  // spine
    // The pistol grip, raked back, its side profile extruded across the gun.
    const Pose side = Pose::At({0, 0, 0}).Facing({1, 0, 0});  // profile (u, v) = gun (-z, y)
    auto zy = [](float z, float y) { return glm::vec2(-z, y); };
    m.Extrude(side,
              {zy(rear + 0.005f, -0.01f), zy(rear + 0.06f, -0.01f), zy(rear + 0.035f, -0.13f), zy(rear - 0.012f, -0.14f),
               zy(rear - 0.02f, -0.125f)},
              0.034f, 0.008f, grip, grip);
    // Trigger guard: a loop in front of the grip.
    m.Extrude(side,
              {zy(rear + 0.055f, -0.02f), zy(rear + 0.13f, -0.02f), zy(rear + 0.13f, -0.03f), zy(rear + 0.075f, -0.1f),
               zy(rear + 0.045f, -0.1f), zy(rear + 0.05f, -0.088f), zy(rear + 0.07f, -0.088f),
               zy(rear + 0.118f, -0.03f), zy(rear + 0.058f, -0.03f)},
              0.012f, 0.002f, grip, grip);
    m.Extrude(side, {zy(rear + 0.08f, -0.03f), zy(rear + 0.1f, -0.03f), zy(rear + 0.085f, -0.08f), zy(rear + 0.072f, -0.078f)},
              0.01f, 0.002f, accent, accent);  // the trigger
    // Lance, its collar, the sleeve for the other hand.
    const float len = nozzleZ - front;
    m.Tube(Pose::At({0, 0, 0}), {{0, 0, front - 0.01f}, {0, 0, nozzleZ - 0.006f}}, 0.0075f, 10, steel);
    m.Lathe(Pose::At({0, 0, nozzleZ - 0.02f}).Aligned({0, 0, 1}), {{0.0f, 0.0f}, {0.011f, 0.0f}, {0.011f, 0.014f}, {0.0f, 0.014f}}, 12,
            steel);
    const float sleeve = std::min(0.12f, len * 0.35f);
    m.Lathe(Pose::At({0, 0, front + len * 0.42f - sleeve * 0.5f}).Aligned({0, 0, 1}),
            {{0.0f, 0.0f}, {0.011f, 0.0f}, {0.014f, 0.01f}, {0.014f, sleeve - 0.01f}, {0.011f, sleeve}, {0.0f, sleeve}}, 12,
            grip);
    // The coupling under the grip and the hose bending away down and back.
    m.Tube(Pose::At({0, 0, 0}), {{0, -0.13f, rear - 0.005f}, {0, -0.16f, rear - 0.02f}}, 0.013f, 10, steel);
    m.Tube(Pose::At({0, 0, 0}),
           {{0, -0.16f, rear - 0.02f}, {0, -0.2f, rear - 0.045f}, {0.01f, -0.25f, rear - 0.1f}, {0.02f, -0.3f, rear - 0.2f}},
           0.011f, 10, hose);
    return m.Build({.texelsPerMetre = 384.0f, .maxSize = 256, .occlusionRadius = 0.05f, .occlusionRays = 12,
                    .groundOcclusion = false});
}

rw::ParticleSystem* MakeJet(GameObject* go, const WasherGunSpec& spec, uint32_t collidesWith) {
    auto* ps = go->AddComponent<rw::ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startSpeed = {spec.speed * 0.92f, spec.speed};
    // Long enough to fly a little past the gun's reach; a hit ends a drop at once.
    ps->main.startLifetime = (spec.reach.y + 1.0f) / spec.speed;
    ps->main.startSize = {0.025f, 0.045f};
    ps->main.startColor = rw::ParticleColorRange(glm::vec4(0.75f, 0.88f, 1.0f, 0.55f), glm::vec4(0.9f, 0.95f, 1.0f, 0.8f));
    ps->main.gravityModifier = 0.12f;
    ps->main.maxParticles = static_cast<int>(spec.rate * ps->main.startLifetime.max) + 64;
    ps->emission.rateOverTime = spec.rate;
    ps->shape.shapeType = spec.shape;
    ps->shape.angle = spec.angle;
    ps->shape.radius = spec.emitterRadius;
    ps->collision.enabled = true;
    ps->collision.collidesWith = collidesWith;
    ps->collision.lifetimeLoss = 1.0f;
    auto* pr = go->GetComponent<rw::ParticleRenderer>();
    if (!pr) pr = go->AddComponent<rw::ParticleRenderer>();
    pr->mode = rw::ParticleRenderMode::Stretched;
    // Short streaks: drops close to the eye would otherwise smear back past the gun.
    pr->lengthScale = 0.008f;
    pr->blend = rw::ParticleBlend::Alpha;
    return ps;
}

rw::ParticleSystem* MakeMist(GameObject* go, const WasherGunSpec& spec) {
    auto* ps = go->AddComponent<rw::ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startSpeed = {1.0f, 2.5f};
    ps->main.startLifetime = {0.25f, 0.45f};
    ps->main.startSize = {0.02f, 0.04f};
    ps->main.startColor = rw::ParticleColorRange(glm::vec4(0.9f, 0.95f, 1.0f, 0.3f));
    ps->main.maxParticles = 48;
    ps->emission.rateOverTime = 70.0f;
    ps->shape.shapeType = ParticleShapeType::Cone;
    ps->shape.angle = spec.shape == ParticleShapeType::Fan ? spec.angle + 10.0f : 18.0f;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = rw::AnimationCurve::Linear(0.0f, 0.6f, 1.0f, 1.6f);
    return ps;
}

// Droplets bouncing off where the water lands (JetStream emits them at the hit). Its
// own seed: the shared random stream, which the washing runs on, is left as it was.
rw::ParticleSystem* MakeSplash(GameObject* go, const WasherGunSpec& spec) {
    auto* ps = go->AddComponent<rw::ParticleSystem>();
    ps->useAutoRandomSeed = false;
    ps->randomSeed = 0x5EA5u + static_cast<uint32_t>(spec.type);
    ps->main.playOnAwake = false;
    ps->main.startSpeed = {0.4f, 1.6f};
    ps->main.startLifetime = {0.25f, 0.55f};
    ps->main.startSize = {0.012f, 0.03f};
    ps->main.startColor = rw::ParticleColorRange(glm::vec4(0.85f, 0.93f, 1.0f, 0.55f), glm::vec4(1.0f, 1.0f, 1.0f, 0.85f));
    ps->main.gravityModifier = 1.0f;
    ps->main.maxParticles = 160;
    ps->emission.rateOverTime = 0.0f;
    ps->shape.shapeType = ParticleShapeType::Cone;
    ps->shape.angle = 55.0f;
    ps->shape.radius = spec.shape == ParticleShapeType::Fan ? 0.04f : 0.02f;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = rw::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.8f);
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = {glm::vec4(1.0f), glm::vec4(1.0f, 1.0f, 1.0f, 0.0f), {}};
    auto* pr = go->GetComponent<rw::ParticleRenderer>();
    if (!pr) pr = go->AddComponent<rw::ParticleRenderer>();
    pr->mode = rw::ParticleRenderMode::Stretched;
    pr->lengthScale = 0.012f;
    pr->blend = rw::ParticleBlend::Alpha;
    return ps;
}

// The surface-sound table of a gun: every known surface at its volume, with the
// gun's own pitch on top.
std::vector<DynamicSound> SurfaceTable(const WasherGunSpec& spec) {
    struct Row {
        const char* surface;
        float volume, pitch;
    };
    static const Row rows[] = {{"Concrete", 1.0f, 1.0f}, {"Metal", 0.8f, 1.3f}, {"Wood", 0.7f, 0.85f},
                               {"Glass", 0.6f, 1.45f},   {"Plastic", 0.75f, 1.15f}, {"Ground", 0.5f, 0.7f}};
    std::vector<DynamicSound> table;
    for (const Row& r : rows) table.push_back({WasherSurface(r.surface), r.volume, r.pitch * spec.surfacePitch});
    return table;
}

// =============================================================================
// One gun
// =============================================================================

WasherGunParts BuildGun(const WasherGunSpec& spec, rw::Transform* rig, rw::Camera* camera,
                        const WasherGunsSettings& settings) {
    const char* name = ToString(spec.type);
    GameObject* gun = GameObject::Create(name, rig);
    gun->transform()->SetLocalPosition({0.21f, -0.21f, 0.55f});

    // Poses of the model, in the gun's frame.
    GameObject* idle = GameObject::Create("DefaultPos", gun->transform());
    GameObject* firing = GameObject::Create("ShootPos", gun->transform());
    firing->transform()->SetLocalPosition({0.0f, 0.004f, -0.025f});
    firing->transform()->SetLocalEulerAngles({-2.0f, 0.0f, 0.0f});
    GameObject* back = GameObject::Create("HoldPos", gun->transform());
    back->transform()->SetLocalPosition({0.06f, -0.1f, -0.16f});
    back->transform()->SetLocalEulerAngles({-38.0f, -12.0f, 0.0f});

    auto body = std::make_shared<rw::Material>(std::string(name) + " Body");
    body->SetColor(spec.color);
    const int skinIndex = [&] {
        const auto& guns = GunsInventoryData::Instance().GunInventory;
        const auto i = static_cast<size_t>(spec.type);
        return i < guns.size() ? guns[i].SkinIndex : 0;
    }();
    const WasherGunSkin& skin = WasherGunSkinFor(spec.type, skinIndex);
    // The modelled lance (one mesh, its atlas painted per part), lit by one material.
    const content::modelling::Built lance = ModelledLance(spec, skin, kNozzleZ);
    body->SetColor(glm::vec4(1.0f));
    body->SetFloat("_Glossiness", skin.gloss);
    body->SetMainTexture(lance.albedo);
    body->SetFloat("_Specular", 0.6f);
    GameObject* model = Part("Body", gun->transform(), lance.mesh, body);
    // A flat fan tip (its turn shows: the slot lies across the spray), a round beam
    // nozzle with a bright ring; the tip in the gun's own colour as the real ones are.
    auto tipPaint = Paint(std::string(name) + " Tip", spec.color);
    tipPaint->SetFloat("_Glossiness", 0.45f);
    std::shared_ptr<rw::Mesh> tipMesh =
        spec.shape == ParticleShapeType::Fan
            ? rw::ProceduralMesh::Combine({{rw::ProceduralMesh::Cylinder(0.014f, 0.03f, 12), Along({0, 0, -0.006f})},
                                           {rw::ProceduralMesh::Box({0.036f, 0.01f, 0.014f}), At({0, 0, 0.012f})}},
                                          false, "WasherFanTip")
            : rw::ProceduralMesh::Combine(
                  {{rw::ProceduralMesh::Cylinder(0.016f, 0.04f, 14), Along({0, 0, -0.01f})},
                   {rw::ProceduralMesh::Cylinder(0.009f, 0.016f, 12), Along({0, 0, 0.016f})}},
                  false, "WasherBeamTip");
    GameObject* nozzle = Part("Nozzle", model->transform(), nullptr, nullptr, {0.0f, 0.0f, kNozzleZ});
    Part("Tip", nozzle->transform(), tipMesh, tipPaint);

    // The water leaves from just past the nozzle. FxRoot is the model's child, not the
    // nozzle's: the nozzle turns smoothly, the spray snaps at the end of the turn.
    GameObject* fxRoot = GameObject::Create("FxRoot", model->transform());
    fxRoot->transform()->SetLocalPosition({0.0f, 0.0f, kNozzleZ + 0.025f});
    rw::Transform* emitterParent = fxRoot->transform();
    if (spec.spins) {
        GameObject* spinner = GameObject::Create("Spinner", fxRoot->transform());
        spinner->AddComponent<BeamSpinner>();
        emitterParent = spinner->transform();
    }
    GameObject* jetObject = GameObject::Create("Jet", emitterParent);
    if (spec.spins) jetObject->transform()->SetLocalEulerAngles({3.5f, 0.0f, 0.0f});
    const uint32_t collidesWith = ~settings.ignoreLayers;
    WasherGunParts parts;
    parts.jet = MakeJet(jetObject, spec, collidesWith);
    parts.brush = jetObject->AddComponent<rw::paint::SphereBrush>();
    parts.brush->radius = spec.brushRadius;
    parts.brush->hardness = 0.5f;
    parts.brush->opacity = 0.35f;
    // The level's channel table decides what this gun's water takes off the mask.
    jetObject->AddComponent<SprayChannelAdapter>()->Type = spec.type;
    parts.paintHit = jetObject->AddComponent<rw::paint::ParticlePaintHit>();
    parts.paintHit->skip = 1;
    parts.paintHit->fullPressureSpeed = spec.speed * 0.8f;
    parts.jet->onParticleCollision.AddListener(
        [hit = rw::Ref<rw::paint::ParticlePaintHit>(parts.paintHit)](const rw::ParticleCollisionEvent& e) {
            if (hit) hit->OnParticleCollision(rw::paint::ParticleHit::From(e));
        });
    GameObject* mistObject = GameObject::Create("Mist", fxRoot->transform());
    rw::ParticleSystem* mist = MakeMist(mistObject, spec);
    // What the eye follows: the stream along the jet's arc and the splash where it lands.
    GameObject* splashObject = GameObject::Create("Splash", fxRoot->transform());
    parts.splash = MakeSplash(splashObject, spec);
    GameObject* streamObject = GameObject::Create("Stream", fxRoot->transform());
    parts.stream = streamObject->AddComponent<JetStream>();
    parts.stream->jet = parts.jet;
    parts.stream->splash = parts.splash;
    parts.stream->streams = spec.streams;
    parts.stream->coreWidth = spec.jetWidth;
    parts.stream->coreColor = spec.jetCore;
    parts.stream->sheathColor = {0.72f, 0.86f, 1.0f, spec.jetCore.a * 0.35f};
    parts.stream->spread = spec.shape == ParticleShapeType::Fan ? 0.01f : 0.012f;
    parts.stream->splashPerSecond = spec.shape == ParticleShapeType::Fan ? 110.0f : 80.0f;
    GameObject* jetTip = GameObject::Create("JetTip", fxRoot->transform());
    jetTip->transform()->SetLocalPosition({0.0f, 0.0f, kJetTipDistance});

    GameObject* laser = nullptr;
    if (spec.type == InventoryType::DirectBeam_Gun4) {
        // An aiming line along the beam, lit while it sprays.
        laser = Part("Laser", fxRoot->transform(), rw::ProceduralMesh::Cylinder(0.0025f, 1.6f, 6),
                     Paint("Washer Laser", {1.0f, 0.2f, 0.15f, 1.0f}, true), {0.0f, 0.0f, 0.8f});
        laser->transform()->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
        laser->SetActive(false);
    }

    // Components, the attachment last of the parts it finds when it wakes.
    auto* spray = gun->AddComponent<WM_Spray>();
    spray->CanAutoSpray = !settings.holdToSpray;
    spray->Laser = laser;

    auto* ray = gun->AddComponent<WM_Raycast>();
    ray->m_PlayerCam = camera;
    ray->m_ParticleEndPoint = jetTip->transform();
    ray->m_IgnoreLayer = settings.ignoreLayers;
    ray->m_ParticleLengthByAngle = spec.reach;
    ray->m_ShrinkDistance = {0.45f, 1.6f};

    gun->AddComponent<WM_Events>();

    auto* nozzleRot = gun->AddComponent<WM_Nozzle>();
    nozzleRot->CanRotate = spec.canRotate;
    nozzleRot->m_Nozzle = nozzle->transform();
    nozzleRot->m_FxRoot = fxRoot->transform();
    nozzleRot->m_Duration = 0.3f;
    nozzleRot->m_rotBehave = rw::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    nozzleRot->m_ParticleFinalRot = {0.0f, 0.0f, 90.0f};
    nozzleRot->ShrinkScale = {0.55f, 0.55f, 0.55f};

    auto* sound = gun->AddComponent<WM_Sound>();
    sound->m_StaticClip = Sounds::Get(spec.machineClip);
    sound->m_SprayPitch = spec.machinePitch;
    sound->m_SprayVolume = 0.55f;
    sound->m_DynamicClip = Sounds::Get(spec.sprayClip);
    sound->DynamicSounds = SurfaceTable(spec);

    auto* anim = gun->AddComponent<WM_Animation>();
    anim->m_Body = model->transform();
    anim->defaultPos = idle->transform();
    anim->shootPos = firing->transform();
    anim->holdPos = back->transform();
    anim->shakeIn = anim->shakeOut = rw::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    anim->holdIn = anim->holdOut = rw::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    anim->shakeAmount = spec.shape == ParticleShapeType::Fan ? 3.0f : 4.5f;
    anim->shakeDuration = 0.15f;
    anim->holdDuration = 0.25f;

    gun->AddComponent<WM_Requirement>();

    auto* attachment = gun->AddComponent<WM_Attachment>();
    attachment->waterFx = {{parts.jet, rw::ParticleSystemStopBehavior::StopEmitting},
                           {mist, rw::ParticleSystemStopBehavior::StopEmittingAndClear}};
    // The splash is not among them: it only ever emits when the stream lands.
    spray->m_Attachment = attachment;
    parts.spray = spray;
    return parts;
}

// =============================================================================
// User interface
// =============================================================================

GameObject* UiNode(const char* name, rw::Transform* parent, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<rw::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return go;
}

rw::Image* Face(GameObject* go, glm::vec4 color, bool hit = true) {
    auto* image = go->AddComponent<rw::Image>();
    image->color = color;
    image->raycastTarget = hit;
    return image;
}

// width > 0: a label that may be wider than its parent (centred on it, one line).
void Label(GameObject* parent, const char* text, int size, glm::vec4 color = glm::vec4(1.0f), float width = 0.0f) {
    GameObject* go = GameObject::Create("Label", parent->transform());
    auto* rect = go->AddComponent<rw::RectTransform>();
    rect->Stretch();
    if (width > 0.0f) {
        rect->SetAnchors({0.5f, 0.0f}, {0.5f, 1.0f});
        rect->sizeDelta = {width, 0.0f};
    }
    auto* label = go->AddComponent<rw::Text>();
    label->text = text;
    label->fontSize = size;
    label->fontStyle = rw::FontStyle::Bold;
    label->alignment = rw::TextAnchor::MiddleCenter;
    label->color = color;
    label->raycastTarget = false;
    if (width > 0.0f) label->wrap = false;
}

rw::fps::TouchButton* RoundButton(const char* name, rw::Transform* parent, glm::vec2 position, float size,
                                  const char* text) {
    GameObject* go = UiNode(name, parent, {1.0f, 0.0f}, position, {size, size});
    Face(go, {0.08f, 0.12f, 0.18f, 0.55f});
    if (text) Label(go, text, static_cast<int>(size * 0.2f));
    return go->AddComponent<rw::fps::TouchButton>();
}

rw::Sprite Icon(const WasherGunSpec& spec) {
    auto c = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    auto tex = std::make_shared<rw::Texture2D>(std::string("Icon ") + ToString(spec.type), 8, 8,
                                               rw::Color32{c(spec.color.r), c(spec.color.g), c(spec.color.b), 255});
    tex->Apply();
    return rw::Sprite{tex, {}};
}

void BuildCanvas(WasherRig& rig, const WasherGunsSettings& settings) {
    GameObject* root = GameObject::Create("WasherCanvas");
    auto* canvas = root->AddComponent<rw::Canvas>();
    canvas->referenceResolution = {1280.0f, 720.0f};
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortOrder = settings.canvasSortOrder;
    root->AddComponent<rw::GraphicRaycaster>();
    UIManager* ui = root->AddComponent<UIManager>();
    rig.canvas = root;
    rig.ui = ui;

    const WasherControls controls = BuildWasherControls(root->transform(), ui);
    look::StyleWasherControls(controls, ui);
    rig.bindings = controls.bindings;
    rig.gunSwitch = controls.gunSwitch;
    rig.nozzleUi = controls.nozzleUi;
}

} // namespace

// =============================================================================
// Public
// =============================================================================

WasherControls BuildWasherControls(rw::Transform* parent, UIManager* ui, const WasherControlsStyle& style) {
    WasherControls out;
    if (!parent || !ui) {
        rw::Log::Error("BuildWasherControls: pass the canvas object's transform and its UIManager; nothing built");
        return out;
    }
    GameObject* root = parent->gameObject();

    GameObject* controls = GameObject::Create("ControlsPanel", parent);
    // Lifted by the inset, so the bottom-anchored controls stay clear of a banner.
    controls->AddComponent<rw::RectTransform>()->Stretch({0.0f, style.bottomInset}, {0.0f, 0.0f});
    rw::Transform* panel = controls->transform();
    ui->ControlsPanel = controls;
    out.panel = controls;
    // The look field first, so every button drawn later sits on top of it.
    GameObject* field = GameObject::Create("TouchField", panel);
    auto* fieldRect = field->AddComponent<rw::RectTransform>();
    fieldRect->SetAnchors({0.35f, 0.0f}, {1.0f, 1.0f});
    fieldRect->sizeDelta = {0.0f, 0.0f};
    Face(field, {0.0f, 0.0f, 0.0f, 0.0f});
    ui->TouchField = field->AddComponent<rw::fps::TouchPad>();

    GameObject* stick = UiNode("JoyStick", panel, {0.0f, 0.0f}, {170.0f, 170.0f}, {220.0f, 220.0f});
    Face(stick, {1.0f, 1.0f, 1.0f, 0.18f});
    GameObject* knob = UiNode("Handle", stick->transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {90.0f, 90.0f});
    Face(knob, {1.0f, 1.0f, 1.0f, 0.45f}, false);
    auto* joystick = stick->AddComponent<rw::fps::FixedJoystick>();
    joystick->handle = knob->GetComponent<rw::RectTransform>();
    ui->JoyStick = joystick;

    ui->SprayToggleBtn = RoundButton("SprayToggleBtn", panel, {-130.0f, 130.0f}, 160.0f, nullptr);
    GameObject* off = GameObject::Create("SprayOFF", ui->SprayToggleBtn->transform());
    off->AddComponent<rw::RectTransform>()->Stretch({12.0f, 12.0f}, {12.0f, 12.0f});
    Face(off, {0.15f, 0.45f, 0.85f, 0.85f}, false);
    Label(off, "SPRAY", 28);
    GameObject* on = GameObject::Create("SprayON", ui->SprayToggleBtn->transform());
    on->AddComponent<rw::RectTransform>()->Stretch({12.0f, 12.0f}, {12.0f, 12.0f});
    Face(on, {0.35f, 0.85f, 1.0f, 0.95f}, false);
    Label(on, "STOP", 28, {0.05f, 0.15f, 0.3f, 1.0f});
    ui->SprayON = on;
    ui->SprayOFF = off;
    ui->ChangeSpraySprite(true);

    ui->RotateNozzleBtn = RoundButton("RotateNozzleBtn", panel, {-130.0f, 300.0f}, 110.0f, "ROTATE");
    ui->PreviewDirtBtn = RoundButton("PreviewDirtBtn", panel, {-270.0f, 90.0f}, 100.0f, "DIRT");

    auto* keys = root->AddComponent<rw::fps::DesktopBindings>();
    keys->joystick = ui->JoyStick;
    keys->touchPad = ui->TouchField;
    keys->SetButton(rw::fps::ButtonRole::Spray, ui->SprayToggleBtn);
    keys->SetButton(rw::fps::ButtonRole::RotateNozzle, ui->RotateNozzleBtn);
    keys->SetButton(rw::fps::ButtonRole::Preview, ui->PreviewDirtBtn);
    out.bindings = keys;

    // ---- the gun switch ----------------------------------------------------------
    GameObject* switchRoot = UiNode("GunSwitch", parent, {1.0f, 1.0f}, style.gunSwitchPosition, {300.0f, 300.0f});
    auto* gunSwitch = switchRoot->AddComponent<GunSwitch_InGame>();
    auto* nozzleUi = switchRoot->AddComponent<ChangeSprayNozzleUI>();
    out.gunSwitch = gunSwitch;
    out.nozzleUi = nozzleUi;

    GameObject* circle = UiNode("CircleSelection", switchRoot->transform(), {0.5f, 0.5f}, {0, 0}, {300.0f, 300.0f});
    GameObject* pointer = UiNode("RotateCircle", circle->transform(), {0.5f, 0.5f}, {0, 0}, {24.0f, 24.0f});
    Face(pointer, {1.0f, 1.0f, 1.0f, 0.6f}, false);
    GameObject* chosen = UiNode("selectedSprite", pointer->transform(), {0.5f, 0.5f}, {0, 0}, {40.0f, 40.0f});
    Face(chosen, {1.0f, 0.9f, 0.3f, 0.7f}, false);
    gunSwitch->CircleSelection = circle;
    gunSwitch->RotateCircle = pointer;
    gunSwitch->selectedSprite = chosen;

    // Slots on an arc round the pointer, from its left down to below it, 30 degrees
    // apart (the pointer turns 45 degrees a gun; it points, the buttons do not move).
    for (int k = 0; k < 5; ++k) {
        const float a = glm::radians(180.0f + 30.0f * static_cast<float>(k));
        // 170 units out: neighbours 30 degrees apart then clear each other's 56-unit buttons.
        const glm::vec2 p{std::cos(a) * 170.0f + 30.0f, std::sin(a) * 170.0f + 60.0f};
        GameObject* slot = UiNode(("Slot" + std::to_string(k)).c_str(), circle->transform(), {0.5f, 0.5f}, p,
                                  {style.gunButtonSize, style.gunButtonSize});
        gunSwitch->GunbtnPosRotion.push_back(slot->transform());
    }
    for (int i = 0; i < 5; ++i) {
        const WasherGunSpec& spec = kSpecs[i];
        GameObject* b = UiNode((std::string("GunBtn_") + ToString(spec.type)).c_str(), circle->transform(),
                               {0.5f, 0.5f}, {0, 0}, {style.gunButtonSize, style.gunButtonSize});
        rw::Image* face = Face(b, glm::vec4(1.0f));
        face->sprite = Icon(spec);
        auto* button = b->AddComponent<rw::Button>();
        GameObject* highlight = UiNode("Highlight", b->transform(), {0.5f, 0.5f}, {0, 0},
                                        {style.gunButtonSize + 10.0f, style.gunButtonSize + 10.0f});
        Face(highlight, {1.0f, 1.0f, 1.0f, 0.35f}, false);
        highlight->SetActive(false);
        Label(b, spec.label, style.gunLabelSize, {0.05f, 0.05f, 0.08f, 1.0f}, style.gunLabelWidth);
        button->onClick.AddListener([gs = rw::Ref<GunSwitch_InGame>(gunSwitch), i] {
            if (gs) gs->SwitchCricleGun(i);
        });
        gunSwitch->Gundata.push_back({button, 0.0f, face->sprite});
        nozzleUi->nozzleBtns.push_back({button, highlight});
    }
    nozzleUi->prevIndex = GunsInventoryData::Instance().GunIndex;

    GameObject* rect = UiNode("RectangleSelection", switchRoot->transform(), {0.5f, 0.5f}, {0, 60.0f}, {220.0f, 90.0f});
    gunSwitch->RectangleSelection = rect;
    auto rectButton = [&](const char* name, float x, int gunIcon) {
        GameObject* b = UiNode(name, rect->transform(), {0.5f, 0.5f}, {x, 0.0f}, {80.0f, 80.0f});
        Face(b, {0.08f, 0.12f, 0.18f, 0.6f});
        GameObject* icon = UiNode("Icon", b->transform(), {0.5f, 0.5f}, {0, 0}, {56.0f, 56.0f});
        Face(icon, glm::vec4(1.0f), false)->sprite = Icon(kSpecs[gunIcon]);
        return b->AddComponent<rw::Button>();
    };
    gunSwitch->Gun1btn = rectButton("Gun1btn", -50.0f, 0);
    gunSwitch->Gun2btn = rectButton("Gun2btn", 50.0f, 1);
    gunSwitch->Gun1btn->onClick.AddListener([gs = rw::Ref<GunSwitch_InGame>(gunSwitch)] {
        if (gs) gs->SwitchRectGun(0);
    });
    gunSwitch->Gun2btn->onClick.AddListener([gs = rw::Ref<GunSwitch_InGame>(gunSwitch)] {
        if (gs) gs->SwitchRectGun(1);
    });
    return out;
}

std::shared_ptr<rw::PhysicsMaterial> WasherSurface(std::string_view name) {
    static std::map<std::string, std::shared_ptr<rw::PhysicsMaterial>, std::less<>> surfaces;
    if (surfaces.empty())
        for (const std::string& n : WasherSurfaceNames()) surfaces.emplace(n, std::make_shared<rw::PhysicsMaterial>(n));
    auto it = surfaces.find(name);
    if (it != surfaces.end()) return it->second;
    rw::Log::Warning("WasherSurface: unknown surface '" + std::string(name) +
                     "'; use one of Concrete, Metal, Wood, Glass, Plastic, Ground");
    return nullptr;
}

const std::vector<std::string>& WasherSurfaceNames() {
    static const std::vector<std::string> names{"Concrete", "Metal", "Wood", "Glass", "Plastic", "Ground"};
    return names;
}

const WasherGunSkin& WasherGunSkinFor(InventoryType type, int skin) {
    // Per gun: the stock paint (its own colour, black grip), a graphite body with its
    // colour on the grip, and a bright pro finish.
    static const WasherGunSkin kSkins[5][3] = {
        {{{0.95f, 0.78f, 0.15f, 1}, {0.1f, 0.1f, 0.11f, 1}, {0.85f, 0.2f, 0.12f, 1}, 0.45f},
         {{0.2f, 0.21f, 0.23f, 1}, {0.95f, 0.78f, 0.15f, 1}, {0.95f, 0.78f, 0.15f, 1}, 0.35f},
         {{0.92f, 0.93f, 0.95f, 1}, {0.95f, 0.5f, 0.1f, 1}, {0.1f, 0.1f, 0.11f, 1}, 0.7f}},
        {{{0.85f, 0.25f, 0.2f, 1}, {0.1f, 0.1f, 0.11f, 1}, {0.95f, 0.85f, 0.3f, 1}, 0.45f},
         {{0.2f, 0.21f, 0.23f, 1}, {0.85f, 0.25f, 0.2f, 1}, {0.85f, 0.25f, 0.2f, 1}, 0.35f},
         {{0.15f, 0.18f, 0.35f, 1}, {0.9f, 0.9f, 0.92f, 1}, {0.85f, 0.25f, 0.2f, 1}, 0.7f}},
        {{{0.2f, 0.55f, 0.9f, 1}, {0.1f, 0.1f, 0.11f, 1}, {0.95f, 0.95f, 0.95f, 1}, 0.45f},
         {{0.2f, 0.21f, 0.23f, 1}, {0.2f, 0.55f, 0.9f, 1}, {0.2f, 0.55f, 0.9f, 1}, 0.35f},
         {{0.95f, 0.55f, 0.1f, 1}, {0.12f, 0.2f, 0.35f, 1}, {0.2f, 0.55f, 0.9f, 1}, 0.7f}},
        {{{0.3f, 0.75f, 0.35f, 1}, {0.1f, 0.1f, 0.11f, 1}, {0.95f, 0.85f, 0.2f, 1}, 0.45f},
         {{0.2f, 0.21f, 0.23f, 1}, {0.3f, 0.75f, 0.35f, 1}, {0.3f, 0.75f, 0.35f, 1}, 0.35f},
         {{0.35f, 0.38f, 0.2f, 1}, {0.55f, 0.45f, 0.3f, 1}, {0.95f, 0.5f, 0.1f, 1}, 0.25f}},
        {{{0.6f, 0.3f, 0.85f, 1}, {0.1f, 0.1f, 0.11f, 1}, {0.3f, 0.9f, 0.9f, 1}, 0.45f},
         {{0.2f, 0.21f, 0.23f, 1}, {0.6f, 0.3f, 0.85f, 1}, {0.6f, 0.3f, 0.85f, 1}, 0.35f},
         {{0.95f, 0.35f, 0.6f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.6f, 0.3f, 0.85f, 1}, 0.7f}},
    };
    const auto i = static_cast<int32_t>(type);
    return kSkins[i >= 0 && i < 5 ? i : 0][skin >= 0 && skin < 3 ? skin : 0];
}

const WasherGunSpec& WasherGunSpecFor(InventoryType type) {
    const auto i = static_cast<int32_t>(type);
    return kSpecs[i >= 0 && i < kInventoryTypeCount ? i : 0];
}

WasherRig BuildWasherGuns(rw::Transform* cameraParent, const WasherGunsSettings& settings) {
    WasherRig out;
    rw::Camera* camera = settings.camera;
    if (!camera && cameraParent) camera = cameraParent->GetComponentInChildren<rw::Camera>();
    if (!cameraParent || !camera) {
        rw::Log::Error("BuildWasherGuns: pass the first-person camera's transform (or settings.camera); nothing built");
        return out;
    }

    rw::Runtime& runtime = rw::Runtime::Current();
    runtime.BeginWakeBatch();
    // The interface first: the guns' nozzles look up its rotate button as they wake.
    if (settings.buildCanvas) BuildCanvas(out, settings);

    out.rig = GameObject::Create("WasherRig", cameraParent);
    out.switching = out.rig->AddComponent<SpraySwitching>();
    const int selected = GunsInventoryData::Instance().GunIndex;
    for (int i = 0; i < 5; ++i) {
        out.guns[static_cast<size_t>(i)] = BuildGun(kSpecs[i], out.rig->transform(), camera, settings);
        out.switching->SprayGuns.push_back(out.guns[static_cast<size_t>(i)].spray);
        // Only the gun in use is awake at first; the gun switch shows and hides them.
        if (i != selected) out.guns[static_cast<size_t>(i)].spray->gameObject()->SetActive(false);
    }
    runtime.EndWakeBatch();
    return out;
}

} // namespace content
