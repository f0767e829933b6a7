// PlacePreviewTour: the camera of a place's development scene, standing at each
// task's start in turn (feet + 1.6 m, the start's yaw and pitch), `framesPerView`
// frames each, from task 1, round and round. BuildPlacePreview makes such a scene.
#pragma once

#include <vector>

#include "content/Place.h"
#include "engine/Behaviour.h"

namespace content {

class PlacePreviewTour : public rw::Behaviour {
public:
    std::vector<PlaceStart> starts;
    int framesPerView = 30;

    int view() const { return m_view; }
    void Start() override;
    void Update() override;

private:
    void Show(int index);
    int m_frames = 0;
    int m_view = 0;
};

// The place from `build`, a sun and a touring camera.
void BuildPlacePreview(Place (*build)());

} // namespace content
