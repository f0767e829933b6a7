// A place's development scene: the sun, the place and a camera touring the starts.
#include "content/PlacePreviewTour.h"
#include "content/Props.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Log.h"
#include "engine/RenderSettings.h"
#include "engine/Transform.h"

namespace content {

void PlacePreviewTour::Start() { Show(0); }

void PlacePreviewTour::Update() {
    if (starts.empty() || ++m_frames < framesPerView) return;
    m_frames = 0;
    Show((m_view + 1) % static_cast<int>(starts.size()));
}

void PlacePreviewTour::Show(int index) {
    if (starts.empty()) return;
    m_view = index;
    const PlaceStart& s = starts[static_cast<size_t>(index)];
    transform()->SetPosition(s.feet + glm::vec3(0.0f, 1.6f, 0.0f));
    transform()->SetEulerAngles({s.pitch, s.yaw, 0.0f});
}

void BuildPlacePreview(Place (*build)()) {
    rw::RenderSettings::SetAmbientLight({0.36f, 0.38f, 0.44f, 1.0f});
    // A place that brings its own sky and sun switches this one off.
    Props::Sun();

    const Place place = build();
    rw::GameObject* eye = rw::GameObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    auto* camera = eye->AddComponent<rw::Camera>();
    camera->backgroundColor = place.sky;
    camera->fieldOfView = 60.0f;
    camera->nearClipPlane = 0.05f;
    camera->farClipPlane = place.farClip;
    auto* tour = eye->AddComponent<PlacePreviewTour>();
    for (const PlaceTask& t : place.tasks) tour->starts.push_back(t.start);
    rw::Log::Info("Place preview: " + place.name + ", " + std::to_string(place.tasks.size()) + " task views");
}

} // namespace content
