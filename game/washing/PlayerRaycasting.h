// PlayerRaycasting: the player's selection ray. Every frame it casts from the player's
// camera through a viewport point (the screen centre) and tells the Interaction under
// it when the aim arrives (OnRaycastEnter) and when it leaves (OnRaycastExit); this is
// how the progress readout learns which washable object the player looks at.
//
// Usage:
//   auto* aim = player->AddComponent<PlayerRaycasting>();
//   aim->m_PlayerCam = camera;
//   aim->m_IgnoreLayer = rw::LayerMask::GetMask({"Player"});
//
// Contract:
// - Update casts at most m_InteractionLength against every layer not in m_IgnoreLayer.
// - A hit while nothing is selected selects the hit collider and, when its object has
//   an Interaction, enters it. A hit of the selected collider does nothing. A hit of
//   another collider, or no hit, deselects: the newly aimed collider is selected in the
//   next frame, so leaving one object and entering the next take two frames.
// - Deselecting exits the selected Interaction when it still lives; a destroyed
//   target is simply forgotten. The selection is cleared before OnRaycastExit runs, so
//   a handler that disables this component does not exit the target twice.
// - Without a camera nothing can be aimed at: the selection is dropped.
// - OnDisable deselects, ignoring any failure of the exit handler.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Ray.h"
#include "game/washing/Interaction.h"

class PlayerRaycasting : public rw::Behaviour {
public:
    rw::Ref<rw::Camera> m_PlayerCam;
    uint32_t m_IgnoreLayer = 0;
    float m_InteractionLength = 50.0f;
    glm::vec3 ViewPort{0.5f, 0.5f, 0.0f};

    rw::Ray m_Ray;
    rw::Ref<Interaction> m_Interaction;
    rw::Ref<rw::Collider> cacheCollider;
    bool hasDetected = false;

    void Update() override;
    void OnDisable() override;

private:
    void Deselect();

    rw::RaycastHit m_hit;  // reused every frame
};
