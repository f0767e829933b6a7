// Builds the Sandbox scene.
#include "content/Sandbox.h"

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "content/ProceduralTextures.h"
#include "content/look/Environment.h"
#include "content/modelling/Surface.h"
#include "content/Props.h"
#include "content/SandboxHud.h"
#include "content/SandboxJet.h"
#include "content/SandboxToggles.h"
#include "content/Sounds.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Light.h"
#include "engine/Mathf.h"
#include "engine/MeshCollider.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/ProceduralMesh.h"
#include "engine/RenderSettings.h"
#include "engine/SphereCollider.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "kits/fps/DesktopBindings.h"
#include "kits/fps/FirstPersonController.h"
#include "kits/fps/FixedJoystick.h"
#include "kits/fps/TouchButton.h"
#include "kits/fps/TouchPad.h"
#include "kits/paint/Paintable.h"
#include "kits/paint/PaintableTexture.h"
#include "kits/paint/ParticlePaintHit.h"
#include "kits/paint/SphereBrush.h"
#include "kits/tween/Easing.h"
#include "kits/tween/TweenPlayer.h"

namespace content {

namespace {

using rw::GameObject;
using rw::ProceduralMesh::UvLayout;

using Props::Solid;

std::shared_ptr<rw::Material> Paint(const char* name, glm::vec4 color, float gloss = 0.2f) {
    return Props::Coloured(name, color, gloss);
}



// Scenery that never moves: queries skip re-checking it.
template <class C> C* StaticCollider(GameObject* go) {
    auto* c = go->AddComponent<C>();
    c->SetStatic(true);
    return c;
}

// The size is in the object's own units, so the transform's scale applies on top: a crate scaled
// to 0.8 still passes 1 x 1 x 1.
void BoxBody(GameObject* go, glm::vec3 size, glm::vec3 center = glm::vec3(0.0f)) {
    auto* box = StaticCollider<rw::BoxCollider>(go);
    box->SetSize(size);
    box->SetCenter(center);
}

// Collides with the very mesh that is drawn. The object must already carry a MeshRenderer with its
// mesh set, as those from Solid do, because the renderer is used unchecked.
void MeshBody(GameObject* go) {
    StaticCollider<rw::MeshCollider>(go)->SetSharedMesh(go->GetComponent<rw::MeshRenderer>()->mesh);
}

// A material with a grime layer whose mask a PaintableTexture on the object provides.
std::shared_ptr<rw::Material> Grimy(const char* name, glm::vec4 color, glm::vec4 dirtColor) {
    // Gloss, grime seed and tiling are fixed here, so the crates and the wall face share one grime
    // pattern and differ in colour and in mask.
    return Props::Grimy(name, color, dirtColor, 0.3f, 5, 2.0f);
}

// Lets the jet wash the object: a grime mask generated over its surface.
void MakeWashable(GameObject* go, int width, int height, uint32_t seed, float coverage = 0.9f) {
    // The object's mesh needs UVs that don't overlap, or washing one spot would clean another that
    // shares its texels. Its material needs the grime layer for the mask to show.
    go->AddComponent<rw::paint::Paintable>();
    auto* dirt = go->AddComponent<rw::paint::PaintableTexture>();
    dirt->width = width;
    dirt->height = height;
    // Each caller passes its own seed (21, 22, 23 and 7), so no two objects are dirty in the same
    // places.
    dirt->grime.seed = seed;
    dirt->grime.coverage = coverage;
}

// ---- UI builders: one canvas unit is one pixel at 1280 x 720 ---------------------------

struct Place {
    // A point of the parent as a fraction: {0, 0} is the bottom left corner and {1, 1} the top
    // right.
    glm::vec2 anchor{0.5f, 0.5f};
    // The widget's own point that is laid on the anchor. Matching the anchor keeps a corner widget
    // inside the screen: the spray button uses {1, 0} for both and sits 40 units in from the right
    // and the bottom.
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f, 40.0f};
};

// Both anchors are the same point, so sizeDelta is the widget's plain size and doesn't grow with
// the parent. Widgets that should fill their parent call Stretch afterwards, which replaces this
// layout.
GameObject* UiObject(rw::Transform* parent, const char* name, const Place& p) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<rw::RectTransform>();
    rt->anchorMin = rt->anchorMax = p.anchor;
    rt->pivot = p.pivot;
    rt->anchoredPosition = p.position;
    rt->sizeDelta = p.size;
    return go;
}

// The image is left able to take presses; callers that only decorate switch raycastTarget off
// themselves.
rw::Image* UiImage(rw::Transform* parent, const char* name, const Place& p, glm::vec4 color) {
    auto* img = UiObject(parent, name, p)->AddComponent<rw::Image>();
    img->color = color;
    return img;
}

rw::Text* UiText(rw::Transform* parent, const char* name, const Place& p, const std::string& text, int fontSize,
                 rw::TextAnchor alignment = rw::TextAnchor::MiddleCenter) {
    auto* t = UiObject(parent, name, p)->AddComponent<rw::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->raycastTarget = false;  // presses go to the widget beneath
    return t;
}

// A caption filling its parent.
void Caption(rw::Component* parent, const std::string& text, int fontSize, glm::vec4 color = {1, 1, 1, 1}) {
    // The default Place is only a starting value, because Stretch on the next line fits the label
    // to the parent.
    rw::Text* t = UiText(parent->transform(), "Label", {}, text, fontSize);
    t->rectTransform()->Stretch();
    t->color = color;
    t->fontStyle = rw::FontStyle::Bold;
}

// The image and the button share one object, so the whole face is the pressable area; the caption
// lets presses through.
rw::Button* UiButton(rw::Transform* parent, const char* name, const Place& p, const std::string& caption,
                     glm::vec4 color) {
    rw::Image* face = UiImage(parent, name, p, color);
    auto* button = face->gameObject()->AddComponent<rw::Button>();
    Caption(face, caption, 18);
    return button;
}

// A white disc with a soft rim, so round controls read as round.
std::shared_ptr<rw::Texture2D> DiscTexture() {
    constexpr int kSize = 64;
    auto tex = std::make_shared<rw::Texture2D>("Sandbox Disc", kSize, kSize, rw::Color32{255, 255, 255, 0});
    // The pixels are written directly, row by row, rather than through SetPixel, which is why the
    // changed area has to be marked below.
    std::vector<rw::Color32>& px = tex->MutablePixels();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Distance from the centre to the texel's middle, as a fraction of the radius: 0 at
            // the centre, 1 at the edge.
            const float d = glm::length(glm::vec2(x + 0.5f, y + 0.5f) - glm::vec2(kSize * 0.5f)) / (kSize * 0.5f);
            // (1 - d) * 32 is the distance to the rim in texels, so alpha is full until the last
            // texel and then fades. At d = 0.99 it is 0.32.
            const float a = glm::clamp((1.0f - d) * kSize * 0.5f, 0.0f, 1.0f);
            // Colour stays white right into the transparent corners and only alpha varies, so the
            // image's tint alone colours the disc and no dark fringe shows at the rim.
            px[static_cast<size_t>(y) * kSize + x] = {255, 255, 255, static_cast<uint8_t>(a * 255.0f)};
        }
    // Marks the whole square as changed before Apply.
    tex->MarkDirty({0, 0, kSize, kSize});
    tex->Apply();
    return tex;
}

// The image gives the control its pressable area, and the control sits on the same object. Callers
// reach that image again through GetComponent to change its sprite.
template <class W> W* TouchControl(rw::Transform* parent, const char* name, const Place& p, glm::vec4 color) {
    rw::Image* img = UiImage(parent, name, p, color);
    return img->gameObject()->template AddComponent<W>();
}

} // namespace

// Builds the scene top to bottom in an order the references depend on. Scenery and the van come
// first, then the fountain whose hum the panel's slider sets, then the interface, because the
// player, the key bindings and the jet are handed its widgets. The listeners come last, once
// everything they call exists. Moving a section up means checking which local pointers it uses.
void BuildSandbox(rw::Scene) {
    // --- Sky, sun, fog, and a skyline beyond the yard ----------------------------------
    GameObject* sunGo = look::ApplyEnvironment(look::Daylight::SunnyMorning);
    // The yard's own sun: from behind the player's right shoulder, a touch softer, so
    // the white van stays short of full white (its glow must show on it).
    sunGo->transform()->SetEulerAngles({48.0f, 35.0f, 0.0f});
    // Relies on the object returned by ApplyEnvironment carrying a Light, which is used unchecked.
    sunGo->GetComponent<rw::Light>()->intensity = 0.85f;
    // Set after ApplyEnvironment, so the yard's own ambient is the one that stands.
    rw::RenderSettings::SetAmbientLight({0.34f, 0.37f, 0.45f, 1.0f});
    // Far enough that the skyline stays a few degrees high.
    look::HorizonBackdrop({.centre = {0.0f, 0.0f, 0.0f}, .radius = 110.0f, .kind = look::Skyline::Suburb, .seed = 5});

    // --- Lights ---------------------------------------------------------------------
    GameObject* lampGo = GameObject::Create("Lamp");
    lampGo->transform()->SetPosition({-3.2f, 1.6f, -1.2f});
    auto* lamp = lampGo->AddComponent<rw::Light>();
    lamp->type = rw::LightType::Point;
    lamp->color = {1.0f, 0.6f, 0.25f, 1.0f};
    lamp->intensity = 1.3f;
    lamp->range = 5.0f;
    // Lit per pixel, so its pool of light looks smooth even on meshes with few vertices.
    lamp->renderMode = rw::LightRenderMode::ForcePixel;

    GameObject* blueGo = GameObject::Create("Blue Lamp");
    blueGo->transform()->SetPosition({3.6f, 1.4f, -0.4f});
    auto* blue = blueGo->AddComponent<rw::Light>();
    blue->type = rw::LightType::Point;
    blue->color = {0.35f, 0.55f, 1.0f, 1.0f};
    blue->intensity = 1.4f;
    blue->range = 4.5f;
    // Lit per vertex, so it shows only where a mesh has vertices within its 4.5 m range. The paved
    // ground has one every metre for this.
    blue->renderMode = rw::LightRenderMode::ForceVertex;

    // --- Ground: a lawn with a paved yard in it, and its fence ---------------------------
    using modelling::Finish;
    // White paint leaves the texture's colours as they are; the paving and brick materials do the
    // same.
    auto lawnMat = Paint("Lawn", {1, 1, 1, 1}, 0.05f);
    lawnMat->SetMainTexture(modelling::TilingTexture("Sandbox Lawn", {.finish = Finish::Grass, .seed = 2}, 2.0f, 256));
    lawnMat->SetMainTextureScale({120.0f, 120.0f});  // 240 m of lawn out to the skyline, 2 m a tile
    // One centimetre below the paving, so the two planes don't flicker where they overlap. The
    // lawn has no collider; the fences keep the player on the paving.
    Solid("Lawn", rw::ProceduralMesh::Plane(240.0f, 240.0f, 8), lawnMat, {0.0f, -0.01f, 0.0f});
    auto pavingMat = Paint("Ground", {1, 1, 1, 1}, 0.1f);
    pavingMat->SetMainTexture(modelling::TilingTexture(
        "Sandbox Paving", {.finish = Finish::Paving, .base = {188, 182, 172, 255}, .alt = {118, 112, 104, 255}, .cell = 0.6f},
        2.4f, 256));
    // 10 tiles of 2.4 m cover the 24 m exactly, and 2.4 m holds four 0.6 m slabs, so no slab is
    // cut at a tile's edge.
    pavingMat->SetMainTextureScale({10.0f, 10.0f});  // 24 m, slabs of 60 cm
    // The ground is subdivided so the per-vertex blue lamp has vertices to light.
    GameObject* ground = Solid("Ground", rw::ProceduralMesh::Plane(24.0f, 24.0f, 24), pavingMat, {0.0f, 0.0f, 0.0f});
    // A plane has no thickness, so the body is a box 1 m deep, lowered by half of that to put its
    // top at y = 0.
    BoxBody(ground, {24.0f, 1.0f, 24.0f}, {0.0f, -0.5f, 0.0f});
    // Invisible walls at the edge so nobody walks off the world; water flies past them.
    const int unseenLayer = rw::LayerMask::NameToLayer("Ignore Raycast");
    // Sides 0 and 1 run along X at z = -12 and 12; sides 2 and 3 run along Z at x = -12 and 12.
    for (int side = 0; side < 4; ++side) {
        GameObject* fence = GameObject::Create("Fence", ground->transform());
        // The jet and the fountain leave this layer out of their collision masks, which is what
        // lets water through.
        fence->SetLayer(unseenLayer);
        const float s = side % 2 ? 1.0f : -1.0f;
        const bool alongX = side < 2;
        fence->transform()->SetLocalPosition(alongX ? glm::vec3(0.0f, 1.0f, 12.0f * s) : glm::vec3(12.0f * s, 1.0f, 0.0f));
        // Two metres tall and centred at y = 1, so each wall reaches from the ground to y = 2,
        // above the 1.6 m eye height.
        BoxBody(fence, alongX ? glm::vec3(24.0f, 2.0f, 0.2f) : glm::vec3(0.2f, 2.0f, 24.0f));
    }

    // --- Boxes and shapes (the red and green crates and the wall can be washed) --------
    auto crate = rw::ProceduralMesh::Box();
    // Both washable crates share this mesh; their masks belong to the objects, so washing one
    // leaves the other dirty.
    auto washCrate = rw::ProceduralMesh::Box({1.0f, 1.0f, 1.0f}, UvLayout::Atlas);  // unique UVs for a mask
    GameObject* red = Solid("Crate Red", washCrate, Grimy("Red", {0.78f, 0.22f, 0.18f, 1.0f}, {0.3f, 0.22f, 0.14f, 1.0f}),
                            {-3.6f, 0.5f, 1.4f}, 12.0f);
    BoxBody(red, {1.0f, 1.0f, 1.0f});
    MakeWashable(red, 256, 256, 21);
    GameObject* top = Solid("Crate Yellow", crate, Paint("Yellow", {0.92f, 0.74f, 0.2f, 1.0f}), {-3.5f, 1.5f, 1.3f}, 38.0f);
    top->transform()->SetLocalScale(glm::vec3(0.8f));
    // At 0.8 scale the half height is 0.4, so 1.4 rests it on the red crate, whose top is at y =
    // 1. This replaces the position given to Solid.
    top->transform()->SetPosition({-3.5f, 1.4f, 1.3f});
    BoxBody(top, {1.0f, 1.0f, 1.0f});
    GameObject* green = Solid("Crate Green", washCrate, Grimy("Green", {0.3f, 0.62f, 0.3f, 1.0f}, {0.28f, 0.22f, 0.15f, 1.0f}),
                              {3.4f, 0.5f, 2.6f}, -20.0f);
    BoxBody(green, {1.0f, 1.0f, 1.0f});
    MakeWashable(green, 256, 256, 22);
    GameObject* flat = Solid("Crate Blue", crate, Paint("Blue", {0.25f, 0.4f, 0.8f, 1.0f}), {3.2f, 0.3f, -0.2f}, 8.0f);
    // The unit box becomes 0.6 m high, and its centre at y = 0.3 puts its base on the ground. The
    // collider keeps unit size and is scaled along with it.
    flat->transform()->SetLocalScale({1.6f, 0.6f, 1.0f});
    BoxBody(flat, {1.0f, 1.0f, 1.0f});
    MeshBody(Solid("Pillar", rw::ProceduralMesh::Cylinder(0.35f, 3.0f, 28), Paint("Stone", {0.82f, 0.8f, 0.76f, 1.0f}),
                   {-4.6f, 1.5f, 4.8f}));
    GameObject* ball = Solid("Ball", rw::ProceduralMesh::Sphere(0.55f, 32, 20),
                             Paint("Chrome", {0.62f, 0.64f, 0.7f, 1.0f}, 0.9f), {-1.9f, 0.55f, -1.6f});
    // The radius repeats the mesh's 0.55, which is also the ball's height above the ground; change
    // all three together.
    StaticCollider<rw::SphereCollider>(ball)->SetRadius(0.55f);
    // The wall's washable front is a plane of its own, so its whole mask is that face.
    auto brick = modelling::TilingTexture("Sandbox Brick", {.finish = Finish::Brick, .seed = 4}, 1.8f, 256);
    auto wallMat = Paint("Wall Brick", {1, 1, 1, 1}, 0.1f);
    wallMat->SetMainTexture(brick);
    // One tile covers 1.8 m, hence 9 / 1.8 = 5 across and 3 / 1.8 = 1.67 up.
    wallMat->SetMainTextureScale({5.0f, 1.67f});  // the long faces: 9 x 3 m
    GameObject* wall = Solid("Wall", rw::ProceduralMesh::Box({9.0f, 3.0f, 0.3f}), wallMat, {0.0f, 1.5f, 7.0f});
    BoxBody(wall, {9.0f, 3.0f, 0.3f});
    // Its washable front is limewashed brick: light, so a clean mark shows plainly.
    auto faceMat = Grimy("Wall Face", {1.0f, 1.0f, 1.0f, 1.0f}, {0.36f, 0.3f, 0.22f, 1.0f});
    faceMat->SetMainTexture(modelling::TilingTexture(
        "Sandbox Limewash", {.finish = Finish::Brick, .base = {226, 220, 208, 255}, .alt = {196, 190, 178, 255}, .seed = 4},
        1.8f, 256));
    faceMat->SetMainTextureScale({5.0f, 1.67f});
    GameObject* face = Solid("Wash Wall", rw::ProceduralMesh::Plane(9.0f, 3.0f, 1), faceMat, {});
    // Passing false keeps the local values instead of the world pose; the two lines below then
    // place the face relative to the wall, so it moves with it.
    face->transform()->SetParent(wall->transform(), false);
    // The wall's half thickness is 0.15, so the face floats 2 mm in front of it and the two
    // surfaces don't flicker. The face has no collider: drops stop at the wall's box just behind
    // it, well within the brush's 0.16 radius.
    face->transform()->SetLocalPosition({0.0f, 0.0f, -0.152f});
    face->transform()->SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});  // facing -Z, towards the start
    // The largest surface gets the largest mask: about 114 texels per metre across and 171 up.
    MakeWashable(face, 1024, 512, 23);

    // --- The dirty object -----------------------------------------------------------
    auto vanMat = Paint("Van Paint", {0.93f, 0.94f, 0.96f, 1.0f}, 0.55f);
    // Set up by hand rather than through Grimy, since the van has its own seed, finer tiling,
    // higher gloss and glow colours.
    vanMat->SetTexture("_DecalTex", ProceduralTextures::Grime("Van Grime", 128, 3));
    vanMat->SetColor("_DecalColor", {0.42f, 0.31f, 0.19f, 1.0f});
    vanMat->SetTextureScale("_DecalTex", {4.0f, 4.0f});
    // The glow colours for the paint and for the dirt are only stored here; the panel's glow
    // button calls ToggleEmission on the van's SandboxToggles.
    vanMat->SetColor("_EmissionColor", {0.05f, 0.25f, 0.55f, 1.0f});
    vanMat->SetColor("_DecalEmissionColor", {0.9f, 0.55f, 0.1f, 1.0f});
    vanMat->EnableKeyword("DECAL");
    GameObject* van = Solid("Dirty Van", Props::VanBody(), vanMat, {0.2f, 0.0f, 1.6f}, -24.0f);
    MeshBody(van);
    // Less dirt than the default 0.9, so clean paint and dirt show side by side from the start.
    // The body's packed UVs give every face its own part of the mask.
    MakeWashable(van, 512, 512, 7, 0.55f);  // its own dirt mask, which the jet washes
    GameObject* wheels = Solid("Van Wheels", Props::VanWheels(), Paint("Rubber", {0.12f, 0.12f, 0.13f, 1.0f}, 0.1f), {});
    // Keeping the local values, all zero, puts the wheels at the van's origin with its yaw, where
    // VanWheels was modelled to fit under VanBody.
    wheels->transform()->SetParent(van->transform(), false);
    auto* toggles = van->AddComponent<SandboxToggles>();
    // The toggles act on this renderer, so the van's mesh renderer has to exist first, which Solid
    // has seen to.
    toggles->target = van->GetComponent<rw::MeshRenderer>();

    // --- Fountain, humming ------------------------------------------------------------
    GameObject* fountain = Solid("Fountain", rw::ProceduralMesh::Cylinder(0.6f, 0.3f, 28),
                                 Paint("Basin", {0.6f, 0.62f, 0.66f, 1.0f}), {1.9f, 0.15f, -1.9f});
    MeshBody(fountain);
    // Drops shoot up from the nozzle, fall back and splash where they land.
    GameObject* spray = GameObject::Create("Fountain Spray", fountain->transform());
    // The basin's centre is at y = 0.15, so the nozzle is at y = 0.5, 20 cm above the rim.
    spray->transform()->SetLocalPosition({0.0f, 0.35f, 0.0f});
    spray->transform()->SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});  // emits along +Y
    auto* drops = spray->AddComponent<rw::ParticleSystem>();
    drops->main.startSpeed = {5.6f, 6.6f};
    // Longer than a full flight: at 9.8 m/s² even the fastest drop, 6.6 m/s, is back on the ground
    // after about 1.4 s, so drops end by landing and not in mid-air.
    drops->main.startLifetime = 2.5f;
    drops->main.startSize = {0.05f, 0.08f};
    drops->main.startColor = rw::ParticleColorRange({0.55f, 0.78f, 1.0f, 0.85f});
    drops->main.gravityModifier = 1.0f;
    // 260 drops a second living at most 2.5 s make 650, so the cap is never what thins the spray.
    // Raise it along with the rate or the lifetime.
    drops->main.maxParticles = 1000;
    drops->emission.rateOverTime = 260.0f;
    drops->shape.shapeType = rw::ParticleShapeType::Cone;
    drops->shape.angle = 5.0f;
    drops->shape.radius = 0.03f;
    drops->collision.enabled = true;
    drops->collision.collidesWith = ~rw::LayerMask::GetMask({"Ignore Raycast"});
    // A hit costs the whole lifetime, so a drop vanishes where it lands and the splash takes its
    // place.
    drops->collision.lifetimeLoss = 1.0f;
    auto* dropLook = spray->AddComponent<rw::ParticleRenderer>();
    dropLook->mode = rw::ParticleRenderMode::Stretched;
    dropLook->lengthScale = 0.035f;
    dropLook->blend = rw::ParticleBlend::Alpha;
    // A system of its own, so splash droplets can have their own speed, size and short life; the
    // drops set it off through their collisions below.
    GameObject* splashGo = GameObject::Create("Fountain Splash", spray->transform());
    auto* splash = splashGo->AddComponent<rw::ParticleSystem>();
    splash->main.startSpeed = {0.6f, 1.4f};
    splash->main.startLifetime = 0.35f;
    splash->main.startSize = {0.03f, 0.05f};
    splash->main.startColor = rw::ParticleColorRange({0.75f, 0.9f, 1.0f, 0.8f});
    splash->main.gravityModifier = 1.0f;
    splash->main.maxParticles = 600;
    splash->shape.shapeType = rw::ParticleShapeType::Cone;
    splash->shape.angle = 60.0f;
    splashGo->AddComponent<rw::ParticleRenderer>()->blend = rw::ParticleBlend::Alpha;
    drops->subEmitters.AddSubEmitter(splash, rw::SubEmitterType::Collision, 0.5f, 2);
    auto* hum = fountain->AddComponent<rw::AudioSource>();
    hum->clip = Sounds::Get("MachineHum");
    // Loops from the start. Its volume is also what the panel's slider begins at, so the setting
    // lives in one place.
    hum->loop = true;
    hum->volume = 0.35f;

    // --- UI: a screen-space canvas ------------------------------------------------------
    GameObject* uiGo = GameObject::Create("Sandbox UI");
    auto* canvas = uiGo->AddComponent<rw::Canvas>();
    canvas->referenceResolution = {1280.0f, 720.0f};
    // Halfway between fitting the width and fitting the height, so the layout holds up on both
    // wider and taller screens than 16:9.
    canvas->matchWidthOrHeight = 0.5f;
    uiGo->AddComponent<rw::GraphicRaycaster>();
    auto* uiSounds = uiGo->AddComponent<rw::AudioSource>();
    // This source has no clip of its own; it only plays the one-shot sounds wired up at the end.
    uiSounds->playOnAwake = false;
    rw::Transform* ui = uiGo->transform();

    // The look field under everything else: a press on it captures the pointer.
    auto* pad = TouchControl<rw::fps::TouchPad>(ui, "TouchField", {}, {0, 0, 0, 0});
    pad->GetComponent<rw::RectTransform>()->Stretch();
    rw::Image* crosshair = UiImage(ui, "Crosshair", {.size = {6.0f, 6.0f}}, {1, 1, 1, 0.8f});
    // Otherwise a press in the very middle of the screen would stop at the crosshair and not turn
    // the view.
    crosshair->raycastTarget = false;

    // Walking stick, run and spray buttons: what a touch player holds.
    auto* joy = TouchControl<rw::fps::FixedJoystick>(ui, "JoyStick",
                                                     {{0, 0}, {0, 0}, {40.0f, 40.0f}, {180.0f, 180.0f}},
                                                     {1, 1, 1, 0.3f});
    rw::Image* knob = UiImage(joy->transform(), "Knob", {.size = {70.0f, 70.0f}}, {1, 1, 1, 0.55f});
    // Presses pass through the knob to the stick beneath, which is the one that handles the drag.
    knob->raycastTarget = false;
    const rw::Sprite disc{DiscTexture(), {}};  // the whole texture
    joy->GetComponent<rw::Image>()->sprite = disc;
    knob->sprite = disc;
    joy->handle = knob->rectTransform();
    // The stick ends at x = 220, so 240 leaves a gap of 20 units between the two.
    auto* runBtn = TouchControl<rw::fps::TouchButton>(ui, "RunBtn", {{0, 0}, {0, 0}, {240.0f, 40.0f}, {90.0f, 60.0f}},
                                                      {0.2f, 0.2f, 0.25f, 0.6f});
    Caption(runBtn, "RUN", 18);
    auto* sprayBtn = TouchControl<rw::fps::TouchButton>(ui, "SprayBtn",
                                                        {{1, 0}, {1, 0}, {-40.0f, 40.0f}, {150.0f, 150.0f}},
                                                        {0.15f, 0.45f, 0.85f, 0.75f});
    Caption(sprayBtn, "SPRAY", 22);
    // The round sprite changes the look; the control stays on the same object.
    sprayBtn->GetComponent<rw::Image>()->sprite = disc;

    // Readouts: controls and dirt state, and the pump's bar.
    UiImage(ui, "Info Backdrop", {{0, 1}, {0, 1}, {16.0f, -16.0f}, {560.0f, 118.0f}}, {0.05f, 0.07f, 0.1f, 0.55f})
        ->raycastTarget = false;
    // Created empty; the HUD receives it as its label when everything is wired.
    rw::Text* info = UiText(ui, "Info", {{0, 1}, {0, 1}, {28.0f, -22.0f}, {540.0f, 110.0f}}, "", 18,
                            rw::TextAnchor::UpperLeft);
    // The backdrop ends at y = -134, so this row starts 12 units below it. The panel button
    // follows at 16 + 170 + 12 = 198.
    rw::Button* dirtBtn = UiButton(ui, "DirtBtn", {{0, 1}, {0, 1}, {16.0f, -146.0f}, {170.0f, 46.0f}}, "Dirt (1)",
                                   {0.5f, 0.36f, 0.2f, 0.9f});
    rw::Button* panelBtn = UiButton(ui, "PanelBtn", {{0, 1}, {0, 1}, {198.0f, -146.0f}, {170.0f, 46.0f}},
                                    "Panel (Tab)", {0.25f, 0.3f, 0.4f, 0.9f});
    rw::Image* pumpBack = UiImage(ui, "Pump Bar", {{0.5f, 1}, {0.5f, 1}, {0.0f, -24.0f}, {300.0f, 26.0f}},
                                  {0.05f, 0.07f, 0.1f, 0.6f});
    pumpBack->raycastTarget = false;
    rw::Image* pumpFill = UiImage(pumpBack->transform(), "Pump Fill", {}, {0.3f, 0.75f, 1.0f, 0.95f});
    // Fills the bar except for a 3-unit margin, which leaves the backdrop showing as a frame.
    pumpFill->rectTransform()->Stretch({3.0f, 3.0f}, {3.0f, 3.0f});
    // A filled image shows only its fillAmount share, here growing from the left, so the HUD can
    // drive the bar with a single number. It starts empty.
    pumpFill->type = rw::Image::Type::Filled;
    pumpFill->fillMethod = rw::Image::FillMethod::Horizontal;
    pumpFill->fillOrigin = static_cast<int>(rw::Image::OriginHorizontal::Left);
    pumpFill->fillAmount = 0.0f;
    pumpFill->raycastTarget = false;
    // Added after the fill, so the word lies over it and stays readable as the bar grows.
    Caption(pumpBack, "PUMP", 16);

    // The panel: off the right edge until Tab or its button slides it in.
    constexpr glm::vec2 kPanelOut{380.0f, 0.0f}, kPanelIn{-20.0f, 0.0f};
    rw::Image* panel = UiImage(ui, "Panel", {{1, 0.5f}, {1, 0.5f}, kPanelOut, {340.0f, 300.0f}},
                               {0.08f, 0.1f, 0.14f, 0.85f});
    auto* panelGroup = panel->gameObject()->AddComponent<rw::CanvasGroup>();
    // Matches the alpha at which the tween starts, so the panel doesn't flash before the tween
    // first runs.
    panelGroup->alpha = 0.0f;
    UiText(panel->transform(), "Title", {{0.5f, 1}, {0.5f, 1}, {0.0f, -14.0f}, {300.0f, 36.0f}}, "Sandbox panel", 24)
        ->fontStyle = rw::FontStyle::Bold;
    UiText(panel->transform(), "Hum Label", {{0.5f, 1}, {0.5f, 1}, {0.0f, -64.0f}, {300.0f, 28.0f}},
           "Fountain hum volume", 18, rw::TextAnchor::MiddleLeft);
    rw::Image* sliderBack = UiImage(panel->transform(), "Hum Slider", {{0.5f, 1}, {0.5f, 1}, {0.0f, -100.0f}, {300.0f, 22.0f}},
                                    {0.2f, 0.22f, 0.26f, 1.0f});
    // Its size is left at zero because the slider lays out the fill and the handle through the two
    // rects it is given below.
    rw::Image* sliderFill = UiImage(sliderBack->transform(), "Fill", {.size = {0.0f, 0.0f}}, {0.3f, 0.75f, 1.0f, 1.0f});
    sliderFill->raycastTarget = false;
    rw::Image* sliderHandle = UiImage(sliderBack->transform(), "Handle", {.size = {18.0f, 34.0f}}, {0.95f, 0.95f, 1.0f, 1.0f});
    auto* humSlider = sliderBack->gameObject()->AddComponent<rw::Slider>();
    humSlider->fillRect = sliderFill->rectTransform();
    humSlider->handleRect = sliderHandle->rectTransform();
    // Shows the hum's current 0.35 without raising onValueChanged; later drags go through the
    // listener.
    humSlider->SetValueWithoutNotify(hum->volume);
    // The listener holds a Ref and tests it, so moving the slider after the audio source is gone
    // does nothing.
    humSlider->onValueChanged.AddListener([h = rw::Ref<rw::AudioSource>(hum)](float v) {
        if (h) h->volume = v;
    });
    rw::Button* glowBtn = UiButton(panel->transform(), "GlowBtn", {{0.5f, 1}, {0.5f, 1}, {0.0f, -160.0f}, {300.0f, 46.0f}},
                                   "Van glow (2)", {0.15f, 0.35f, 0.6f, 1.0f});
    rw::Button* closeBtn = UiButton(panel->transform(), "CloseBtn", {{0.5f, 0}, {0.5f, 0}, {0.0f, 18.0f}, {300.0f, 46.0f}},
                                    "Close (Tab)", {0.35f, 0.25f, 0.25f, 1.0f});
    auto* slide = panel->gameObject()->AddComponent<rw::tween::TweenPlayer>();
    slide->duration = 0.35f;
    // Runs on unscaled time, so the panel still opens and closes while game time is slowed or
    // stopped.
    slide->useUnscaledTime = true;
    // Position and alpha belong to one player, so opening is one forward run and closing is the
    // same run backwards.
    slide->animations.push_back(rw::tween::TweenAnimation::AnchoredPosition(panel, kPanelOut, kPanelIn)
                                    .Ease(rw::tween::Easing::EaseOut()));
    slide->animations.push_back(rw::tween::TweenAnimation::Alpha(panelGroup, 0.0f, 1.0f).Span(0.0f, 0.6f));
    slide->PlayBackward();  // closed: resting at the start

    // --- The player: first-person controller with the camera as its child --------------
    const Props::Player you = Props::FirstPersonPlayer({0.0f, 0.02f, -6.5f}, 9.0f, {0.55f, 0.74f, 0.92f, 1.0f}, 200.0f);
    rw::fps::FirstPersonController* fp = you.controller;
    // The controller reads the interface's own widgets, so they must exist before this point.
    fp->moveInput = joy;
    fp->lookInput = pad;
    fp->runButton = runBtn;
    fp->walkSpeed = 3.5f;
    fp->runSpeed = 7.0f;
    fp->horizontalSensitivity = fp->verticalSensitivity = 0.15f;

    auto* bindings = uiGo->AddComponent<rw::fps::DesktopBindings>();
    // The bindings get the same stick, pad and buttons as the controller and the jet, so keep
    // these assignments in step: swapping a widget in one place only would split the controls.
    bindings->joystick = joy;
    bindings->touchPad = pad;
    bindings->SetButton(rw::fps::ButtonRole::Spray, sprayBtn);
    bindings->SetButton(rw::fps::ButtonRole::Run, runBtn);

    // --- The water jet, from just below and right of the eye ---------------------------
    GameObject* jetGo = GameObject::Create("Water Jet", you.camera->transform());
    jetGo->transform()->SetLocalPosition({0.22f, -0.28f, 0.35f});
    // Tilted slightly up and to the left, because the nozzle sits below and to the right of the
    // eye.
    jetGo->transform()->SetLocalEulerAngles({-1.5f, -1.5f, 0.0f});  // meets the crosshair a few metres out
    auto* jet = jetGo->AddComponent<rw::ParticleSystem>();
    // The jet and its hiss both wait to be started; SandboxJet holds the spray button and the
    // hiss.
    jet->main.playOnAwake = false;
    jet->main.startSpeed = {15.0f, 17.0f};
    // At about 16 m/s this gives the jet a reach of roughly 16 m, enough to cross most of the
    // yard.
    jet->main.startLifetime = 1.0f;
    jet->main.startSize = {0.025f, 0.045f};
    jet->main.startColor = rw::ParticleColorRange({0.6f, 0.82f, 1.0f, 0.8f}, {0.85f, 0.95f, 1.0f, 0.9f});
    jet->main.gravityModifier = 0.25f;
    // 600 drops a second for 1 s is 600 alive at once, well below this cap.
    jet->main.maxParticles = 1500;
    // Drops already in flight keep their course when the player turns; in local space the whole
    // stream would swing with the camera.
    jet->main.simulationSpace = rw::ParticleSimulationSpace::World;
    jet->emission.rateOverTime = 600.0f;
    jet->shape.shapeType = rw::ParticleShapeType::Cone;
    jet->shape.angle = 2.5f;
    jet->shape.radius = 0.015f;
    jet->collision.enabled = true;
    // The Player layer is left out because the nozzle sits right by the player's own body, where
    // drops would otherwise stop at once.
    jet->collision.collidesWith = ~rw::LayerMask::GetMask({"Player", "Ignore Raycast"});
    jet->collision.lifetimeLoss = 1.0f;
    auto* jetDrops = jetGo->AddComponent<rw::ParticleRenderer>();
    jetDrops->mode = rw::ParticleRenderMode::Stretched;
    jetDrops->lengthScale = 0.02f;
    jetDrops->blend = rw::ParticleBlend::Alpha;
    // The brush sits beside ParticlePaintHit and the particle system on the same object, so where
    // a drop hits, this brush sets the size, softness and strength of the mark.
    auto* brush = jetGo->AddComponent<rw::paint::SphereBrush>();
    brush->radius = 0.16f;
    brush->hardness = 0.4f;
    brush->opacity = 0.35f;
    jetGo->AddComponent<rw::paint::ParticlePaintHit>();
    auto* hiss = jetGo->AddComponent<rw::AudioSource>();
    hiss->clip = Sounds::Get("WaterHiss");
    hiss->loop = true;
    hiss->playOnAwake = false;
    hiss->volume = 0.5f;
    auto* water = jetGo->AddComponent<SandboxJet>();
    water->sprayButton = sprayBtn;
    water->hiss = hiss;

    // --- Wiring: readouts, buttons and their sounds -------------------------------------
    auto* hud = uiGo->AddComponent<SandboxHud>();
    // The HUD only gets references here: the van's toggles, the text and bar it updates, the
    // panel's tween and the bindings. All of them must have been created above.
    hud->toggles = toggles;
    hud->label = info;
    hud->pumpBar = pumpFill;
    hud->panelTween = slide;
    hud->bindings = bindings;
    // The listeners capture Refs by value, not raw pointers, and test them on each call, so a
    // button that outlives its target does nothing.
    const rw::Ref<SandboxToggles> vanSwitch(toggles);
    const rw::Ref<SandboxHud> hudRef(hud);
    const rw::Ref<rw::AudioSource> sfx(uiSounds);
    dirtBtn->onClick.AddListener([vanSwitch] {
        if (vanSwitch) vanSwitch->ToggleDirt();
    });
    glowBtn->onClick.AddListener([vanSwitch] {
        if (vanSwitch) vanSwitch->ToggleEmission();
    });
    panelBtn->onClick.AddListener([hudRef] {
        if (hudRef) hudRef->TogglePanel();
    });
    closeBtn->onClick.AddListener([hudRef] {
        // TogglePanel flips the state, so without the check a press on Close while the panel is
        // already sliding out would open it again.
        if (hudRef && hudRef->panelOpen()) hudRef->TogglePanel();
    });
    // Tied to the toggle event and not to the buttons, so a change made by any other route clicks
    // as well.
    toggles->toggled.AddListener([sfx](const std::string&, bool) {
        if (sfx) sfx->PlayOneShot(Sounds::Get("Click"));
    });
    // Likewise sounds for each panel change, whichever control caused it, at a slightly lower
    // volume.
    hud->panelToggled.AddListener([sfx](bool) {
        if (sfx) sfx->PlayOneShot(Sounds::Get("Whoosh"), 0.7f);
    });
}

} // namespace content
