// WM_Attachment: the bundle of a washer gun's parts. It holds the gun's water
// effects and finds the gun's nozzle, aim ray, event hooks and sounds on its own
// object when it wakes (so a gun is built with all its components before waking).
//
// Usage:
//   attachment->waterFx.push_back({jet, rw::ParticleSystemStopBehavior::StopEmitting});
//   attachment->UseWaterFX(true);    // every effect plays (without child systems)
//
// Contract: UseWaterFX plays or stops each entry in order (entries without a system
// are skipped); after each entry, with SetActiveFx, FxObject is shown or hidden to
// match, so an empty waterFx list never touches FxObject. Disabling the attachment
// stops both spray sounds.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/washing/WaterFx.h"

class WM_Nozzle;
class WM_Raycast;
class WM_Events;
class WM_Sound;

class WM_Attachment : public rw::Behaviour {
public:
    std::vector<WaterFx> waterFx;
    bool SetActiveFx = false;
    rw::Ref<rw::GameObject> FxObject;

    rw::Ref<WM_Nozzle> m_NozzleRot;
    rw::Ref<WM_Raycast> m_Raycast;
    rw::Ref<WM_Events> m_Events;
    rw::Ref<WM_Sound> m_SoundFx;

    void UseWaterFX(bool value);

    void Awake() override;
    void OnDisable() override;
};
