// Props shared between scenes.
#include "content/Props.h"

#include "engine/Light.h"

#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "content/ProceduralTextures.h"
#include "engine/Layers.h"
#include "engine/Mathf.h"
#include "engine/MeshRenderer.h"
#include "engine/ProceduralMesh.h"

namespace content::Props {

using namespace rw::ProceduralMesh;

std::shared_ptr<rw::Material> Coloured(const std::string& name, glm::vec4 color, float gloss) {
    auto m = std::make_shared<rw::Material>(name);
    m->SetColor(color);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

std::shared_ptr<rw::Material> Grimy(const std::string& name, glm::vec4 color, glm::vec4 dirtColor, float gloss,
                                    uint32_t grimeSeed, float grimeScale) {
    // Every call makes its own material and its own 128-texel grime texture, even when two calls
    // use the same seed.
    auto m = Coloured(name, color, gloss);
    m->SetTexture("_DecalTex", ProceduralTextures::Grime(name + " Grime", 128, grimeSeed));
    m->SetColor("_DecalColor", dirtColor);
    m->SetTextureScale("_DecalTex", {grimeScale, grimeScale});
    m->EnableKeyword("DECAL");
    return m;
}

rw::GameObject* Solid(const char* name, std::shared_ptr<rw::Mesh> mesh, std::shared_ptr<rw::Material> material,
                      glm::vec3 position, float yaw, rw::Transform* parent) {
    // The parent is set at creation and the position afterwards in world space, so a parent's own
    // offset doesn't shift the result. Moving the by-value pointers leaves the caller's mesh and
    // material usable for further objects.
    rw::GameObject* go = rw::GameObject::Create(name, parent);
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles({0.0f, yaw, 0.0f});
    auto* r = go->AddComponent<rw::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->SetSharedMaterial(std::move(material));
    return go;
}

// The body spans y 0.375 to 1.625 and the cabin 1.62 to 2.32, so they overlap by 5 mm and show no
// gap. The cabin sits at x 0.3 to 1.4, towards the +X front.
std::shared_ptr<rw::Mesh> VanBody() {
    auto body = Box({3.0f, 1.25f, 1.5f}, UvLayout::Atlas);
    auto cabin = Box({1.1f, 0.7f, 1.4f}, UvLayout::Atlas);
    return Combine({{body, glm::translate(glm::mat4(1.0f), {0.0f, 1.0f, 0.0f})},
                    {cabin, glm::translate(glm::mat4(1.0f), {0.85f, 1.97f, 0.0f})}},
                   /*packUvs*/ true, "Van Body");
}

// A centre height of 0.36 equals the radius, so the wheels touch y = 0. In Z each spans 0.57 to
// 0.83, standing 8 cm proud of the body's 0.75 half width.
std::shared_ptr<rw::Mesh> VanWheels() {
    auto wheel = Cylinder(0.36f, 0.26f, 20);
    const glm::quat axleZ = rw::Quat::Euler(90.0f, 0.0f, 0.0f);  // the wheel's axis along Z
    std::vector<Part> parts;
    for (float x : {-0.95f, 0.95f})
        for (float z : {-0.7f, 0.7f})
            parts.push_back({wheel, glm::translate(glm::mat4(1.0f), {x, 0.36f, z}) * glm::mat4_cast(axleZ)});
    // UVs stay unpacked because the wheels carry no dirt mask.
    return Combine(parts, false, "Van Wheels");
}

Player FirstPersonPlayer(glm::vec3 feet, float pitch, glm::vec4 sky, float farClip) {
    Player p;
    p.body = rw::GameObject::Create("Player");
    p.body->SetLayer(rw::LayerMask::NameToLayer("Player"));
    p.body->transform()->SetPosition(feet);
    // The eye is a child of the body, so it follows the body while the pitch tilts the camera
    // alone and the body stays upright.
    rw::GameObject* eye = rw::GameObject::Create("Main Camera", p.body->transform());
    eye->SetTag("MainCamera");
    eye->transform()->SetLocalPosition({0.0f, 1.6f, 0.0f});
    eye->transform()->SetLocalEulerAngles({pitch, 0.0f, 0.0f});
    p.camera = eye->AddComponent<rw::Camera>();
    p.camera->backgroundColor = sky;
    p.camera->fieldOfView = 60.0f;
    p.camera->nearClipPlane = 0.05f;  // the gun sits close to the eye
    p.camera->farClipPlane = farClip;
    p.controller = p.body->AddComponent<rw::fps::FirstPersonController>();
    return p;
}

rw::Light* Sun() {
    rw::GameObject* go = rw::GameObject::Create("Sun");
    // A directional light depends on its rotation alone, so no position is set.
    go->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});
    auto* sun = go->AddComponent<rw::Light>();
    sun->type = rw::LightType::Directional;
    sun->color = {1.0f, 0.96f, 0.9f, 1.0f};
    sun->intensity = 0.9f;
    return sun;
}

} // namespace content::Props
