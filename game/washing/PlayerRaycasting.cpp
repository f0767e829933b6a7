// PlayerRaycasting: select what lies under the centre of the view, one change a frame.
#include "game/washing/PlayerRaycasting.h"

#include "engine/GameObject.h"

void PlayerRaycasting::Update() {
    rw::Camera* cam = m_PlayerCam.Get();
    if (!cam) {
        Deselect();
        return;
    }
    m_Ray = cam->ViewportPointToRay(ViewPort);

    rw::Collider* hitCollider = nullptr;
    if (rw::Physics::Raycast(m_Ray, m_hit, m_InteractionLength, ~m_IgnoreLayer)) hitCollider = m_hit.collider.Get();

    if (hitCollider && !hasDetected) {
        hasDetected = true;
        cacheCollider = hitCollider;
        m_Interaction = hitCollider->GetComponent<Interaction>();
        if (Interaction* target = m_Interaction.Get()) target->OnRaycastEnter();
        return;
    }
    // A destroyed selection never equals a live hit, so it is dropped here too.
    if (hitCollider && hitCollider == cacheCollider.Get()) return;
    Deselect();
}

void PlayerRaycasting::Deselect() {
    if (!hasDetected) return;
    hasDetected = false;
    cacheCollider.Reset();
    Interaction* target = m_Interaction.Get();
    m_Interaction.Reset();
    if (target) target->OnRaycastExit();
}

void PlayerRaycasting::OnDisable() {
    // Disabling happens during teardown and scene changes too: an exit handler that
    // fails there must not take the rest of the teardown with it.
    try {
        Deselect();
    } catch (...) {
    }
}
