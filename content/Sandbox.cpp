// Builds the Sandbox scene.
#include "content/Sandbox.h"

#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "content/ProceduralTextures.h"
#include "content/SandboxFountain.h"
#include "content/SandboxOrbit.h"
#include "content/SandboxToggles.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Mathf.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleRenderer.h"
#include "engine/ProceduralMesh.h"
#include "engine/RenderSettings.h"
#include "engine/Transform.h"

namespace content {

namespace {

using rw::GameObject;
using rw::ProceduralMesh::UvLayout;

std::shared_ptr<rw::Material> Paint(const char* name, glm::vec4 color, float gloss = 0.2f) {
    auto m = std::make_shared<rw::Material>(name);
    m->SetColor(color);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

GameObject* Solid(const char* name, std::shared_ptr<rw::Mesh> mesh, std::shared_ptr<rw::Material> material,
                  glm::vec3 position, float yaw = 0.0f) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles({0.0f, yaw, 0.0f});
    auto* r = go->AddComponent<rw::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->SetSharedMaterial(std::move(material));
    return go;
}

// A van body along local +X: box and cabin, UVs packed so the dirt mask is unique
// everywhere on it. The wheels are a separate rubber-coloured mesh.
std::shared_ptr<rw::Mesh> VanBodyMesh() {
    using namespace rw::ProceduralMesh;
    auto body = Box({3.0f, 1.25f, 1.5f}, UvLayout::Atlas);
    auto cabin = Box({1.1f, 0.7f, 1.4f}, UvLayout::Atlas);
    return Combine({{body, glm::translate(glm::mat4(1.0f), {0.0f, 1.0f, 0.0f})},
                    {cabin, glm::translate(glm::mat4(1.0f), {0.85f, 1.97f, 0.0f})}},
                   /*packUvs*/ true, "Van Body");
}

std::shared_ptr<rw::Mesh> VanWheelsMesh() {
    using namespace rw::ProceduralMesh;
    auto wheel = Cylinder(0.36f, 0.26f, 20);
    const glm::quat axleZ = rw::Quat::Euler(90.0f, 0.0f, 0.0f);  // the wheel's axis along Z
    std::vector<Part> parts;
    for (float x : {-0.95f, 0.95f})
        for (float z : {-0.7f, 0.7f})
            parts.push_back({wheel, glm::translate(glm::mat4(1.0f), {x, 0.36f, z}) * glm::mat4_cast(axleZ)});
    return Combine(parts, false, "Van Wheels");
}

} // namespace

void BuildSandbox(rw::Scene) {
    rw::RenderSettings::SetAmbientLight({0.34f, 0.37f, 0.45f, 1.0f});

    // --- Camera ---------------------------------------------------------------------
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<rw::Camera>();
    cam->backgroundColor = {0.55f, 0.74f, 0.92f, 1.0f};
    cam->fieldOfView = 55.0f;
    cam->farClipPlane = 200.0f;
    auto* orbit = camGo->AddComponent<SandboxOrbit>();
    orbit->target = {0.0f, 0.9f, 1.2f};
    orbit->distance = 9.0f;
    orbit->yaw = -18.0f;
    orbit->pitch = 20.0f;

    // --- Lights ---------------------------------------------------------------------
    GameObject* sunGo = GameObject::Create("Sun");
    sunGo->transform()->SetEulerAngles({48.0f, 35.0f, 0.0f});
    auto* sun = sunGo->AddComponent<rw::Light>();
    sun->type = rw::LightType::Directional;
    sun->color = {1.0f, 0.96f, 0.88f, 1.0f};
    sun->intensity = 0.85f;

    GameObject* lampGo = GameObject::Create("Lamp");
    lampGo->transform()->SetPosition({-3.2f, 1.6f, -1.2f});
    auto* lamp = lampGo->AddComponent<rw::Light>();
    lamp->type = rw::LightType::Point;
    lamp->color = {1.0f, 0.6f, 0.25f, 1.0f};
    lamp->intensity = 1.3f;
    lamp->range = 5.0f;
    lamp->renderMode = rw::LightRenderMode::ForcePixel;

    GameObject* blueGo = GameObject::Create("Blue Lamp");
    blueGo->transform()->SetPosition({3.6f, 1.4f, -0.4f});
    auto* blue = blueGo->AddComponent<rw::Light>();
    blue->type = rw::LightType::Point;
    blue->color = {0.35f, 0.55f, 1.0f, 1.0f};
    blue->intensity = 1.4f;
    blue->range = 4.5f;
    blue->renderMode = rw::LightRenderMode::ForceVertex;

    // --- Ground ---------------------------------------------------------------------
    auto checker = ProceduralTextures::Checker("Sandbox Checker", 256, 8, {206, 206, 200, 255}, {160, 164, 160, 255});
    auto groundMat = Paint("Ground", {1, 1, 1, 1}, 0.1f);
    groundMat->SetMainTexture(checker);
    groundMat->SetMainTextureScale({3.0f, 3.0f});
    // The ground is subdivided so the per-vertex blue lamp has vertices to light.
    Solid("Ground", rw::ProceduralMesh::Plane(24.0f, 24.0f, 24), groundMat, {0.0f, 0.0f, 0.0f});

    // --- Boxes and shapes -------------------------------------------------------------
    auto crate = rw::ProceduralMesh::Box();
    Solid("Crate Red", crate, Paint("Red", {0.78f, 0.22f, 0.18f, 1.0f}), {-3.6f, 0.5f, 1.4f}, 12.0f);
    GameObject* top = Solid("Crate Yellow", crate, Paint("Yellow", {0.92f, 0.74f, 0.2f, 1.0f}), {-3.5f, 1.5f, 1.3f}, 38.0f);
    top->transform()->SetLocalScale(glm::vec3(0.8f));
    top->transform()->SetPosition({-3.5f, 1.4f, 1.3f});
    Solid("Crate Green", crate, Paint("Green", {0.3f, 0.62f, 0.3f, 1.0f}), {3.4f, 0.5f, 2.6f}, -20.0f);
    GameObject* flat = Solid("Crate Blue", crate, Paint("Blue", {0.25f, 0.4f, 0.8f, 1.0f}), {3.2f, 0.3f, -0.2f}, 8.0f);
    flat->transform()->SetLocalScale({1.6f, 0.6f, 1.0f});
    Solid("Pillar", rw::ProceduralMesh::Cylinder(0.35f, 3.0f, 28), Paint("Stone", {0.82f, 0.8f, 0.76f, 1.0f}),
          {-4.6f, 1.5f, 4.8f});
    Solid("Ball", rw::ProceduralMesh::Sphere(0.55f, 32, 20), Paint("Chrome", {0.62f, 0.64f, 0.7f, 1.0f}, 0.9f),
          {-1.9f, 0.55f, -1.6f});

    // --- The dirty object -----------------------------------------------------------
    auto vanMat = Paint("Van Paint", {0.93f, 0.94f, 0.96f, 1.0f}, 0.55f);
    vanMat->SetTexture("_DecalMask", ProceduralTextures::DirtMask("Van Dirt Mask", 512, 7, 0.5f));
    vanMat->SetTexture("_DecalTex", ProceduralTextures::Grime("Van Grime", 128, 3));
    vanMat->SetColor("_DecalColor", {0.42f, 0.31f, 0.19f, 1.0f});
    vanMat->SetTextureScale("_DecalTex", {4.0f, 4.0f});
    vanMat->SetColor("_EmissionColor", {0.05f, 0.25f, 0.55f, 1.0f});
    vanMat->SetColor("_DecalEmissionColor", {0.9f, 0.55f, 0.1f, 1.0f});
    vanMat->EnableKeyword("DECAL");
    GameObject* van = Solid("Dirty Van", VanBodyMesh(), vanMat, {0.2f, 0.0f, 1.6f}, -24.0f);
    GameObject* wheels = Solid("Van Wheels", VanWheelsMesh(), Paint("Rubber", {0.12f, 0.12f, 0.13f, 1.0f}, 0.1f), {});
    wheels->transform()->SetParent(van->transform(), false);
    auto* toggles = van->AddComponent<SandboxToggles>();
    toggles->target = van->GetComponent<rw::MeshRenderer>();

    // --- Fountain -------------------------------------------------------------------
    GameObject* fountain = Solid("Fountain", rw::ProceduralMesh::Cylinder(0.6f, 0.3f, 28),
                                 Paint("Basin", {0.6f, 0.62f, 0.66f, 1.0f}), {1.9f, 0.15f, -1.9f});
    GameObject* spray = GameObject::Create("Fountain Spray", fountain->transform());
    spray->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    auto* drops = spray->AddComponent<rw::ParticleRenderer>();
    drops->mode = rw::ParticleRenderMode::Stretched;
    drops->lengthScale = 0.035f;
    drops->blend = rw::ParticleBlend::Alpha;
    spray->AddComponent<SandboxFountain>();

    // --- UI (joins with the widgets) --------------------------------------------------
    // A screen-space canvas here: a button calling toggles->ToggleDirt(), a text label
    // naming the keys and the dirt state, and a fill bar animated over time.

    // --- Sounds (join with the audio sources) ------------------------------------------
    // A looping hum on the fountain, and a click played from toggles->toggled.
}

} // namespace content
