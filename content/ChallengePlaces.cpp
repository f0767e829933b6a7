// The development scenes that show a challenge place as the player first sees it.
#include "content/ChallengePlaces.h"
#include "content/Props.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/RenderSettings.h"
#include "engine/Transform.h"

namespace content {

namespace {

// An eye where the task's player stands (the place brings its own sky and sun).
void Preview(const Place& place) {
    const PlaceStart start = place.tasks.empty() ? PlaceStart{} : place.tasks.front().start;
    rw::GameObject* eye = rw::GameObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->transform()->SetPosition(start.feet + glm::vec3(0.0f, 1.6f, 0.0f));
    eye->transform()->SetEulerAngles({start.pitch, start.yaw, 0.0f});
    auto* camera = eye->AddComponent<rw::Camera>();
    camera->backgroundColor = place.sky;
    camera->fieldOfView = 60.0f;
    camera->nearClipPlane = 0.05f;
    camera->farClipPlane = place.farClip;
}

} // namespace

void BuildBusDepotPreview(rw::Scene) { Preview(BuildBusDepotPlace()); }
void BuildHouseFrontPreview(rw::Scene) { Preview(BuildHouseFrontPlace()); }
void BuildJettyPreview(rw::Scene) { Preview(BuildJettyPlace()); }

} // namespace content
