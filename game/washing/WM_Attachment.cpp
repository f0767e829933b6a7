// WM_Attachment: part lookup and switching the water effects.
#include "game/washing/WM_Attachment.h"

#include "game/washing/WM_Events.h"
#include "game/washing/WM_Nozzle.h"
#include "game/washing/WM_Raycast.h"
#include "game/washing/WM_Sound.h"

// Looks up the gun's companion components on waking, then switches its particle effects and their
// object together when the water goes on or off.
void WM_Attachment::Awake() {
    m_NozzleRot = GetComponent<WM_Nozzle>();
    m_Raycast = GetComponent<WM_Raycast>();
    m_Events = GetComponent<WM_Events>();
    m_SoundFx = GetComponent<WM_Sound>();
}

void WM_Attachment::OnDisable() {
    // The sound part is optional, and its loop must not outlive a disabled gun.
    if (m_SoundFx) m_SoundFx->StopSound();
}

void WM_Attachment::UseWaterFX(bool value) {
    for (const WaterFx& entry : waterFx) {
        if (rw::ParticleSystem* fx = entry.FX.Get()) {
            if (value) fx->Play(false);
            else fx->Stop(false, entry.StopBehavior);
        }
        // Only a real change reaches SetActive, so later entries and repeated calls with the same
        // value do nothing here.
        if (SetActiveFx && FxObject && FxObject->activeSelf() != value) FxObject->SetActive(value);
    }
}
