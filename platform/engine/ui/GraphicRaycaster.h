// GraphicRaycaster: lets the widgets of the canvas on its object receive presses.
//
// Usage:
//   canvasObject->AddComponent<rw::GraphicRaycaster>();
//   raycaster->SetEnabled(false);   // the canvas's widgets ignore presses, and let
//                                   // them through to canvases beneath
//
// Contract: only a raycaster on a root canvas's object counts; it covers the whole
// canvas including nested canvases. Canvases without an active, enabled raycaster
// neither receive presses nor block them. Raycast finds the top-most raycast-target
// graphic under a pixel: the last one drawn (see Canvas.h).
#pragma once

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/ui/Canvas.h"

namespace rw {

class GraphicRaycaster final : public Behaviour {
public:
    bool Raycast(glm::vec2 pixel, UIRaycastHit& hit) const;
};

} // namespace rw
