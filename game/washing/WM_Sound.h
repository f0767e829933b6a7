// WM_Sound: the washer's two sounds. The machine loop runs while water flows; the
// surface loop plays while the water hits a surface in washing range, its volume
// and pitch gliding towards the values the surface's physics material has in the
// DynamicSounds table.
//
// Usage:
//   sound->m_StaticClip = content::Sounds::Get("MachineHum");
//   sound->m_DynamicClip = content::Sounds::Get("WaterHiss");
//   sound->DynamicSounds = {{concrete, 1.0f, 1.0f}, {metal, 0.6f, 1.3f}};
//   sound->PlaySpraySound();  sound->PlayDynamicSound();  sound->StopSound();
//
// Contract:
// - When enabled it adds its two looping sources to the gun object if they are
//   missing (MachineSource with m_StaticClip at m_SprayVolume / m_SprayPitch,
//   DynamicSource with m_DynamicClip), neither playing.
// - PlayDynamicSound: one smoothing step, then, unless the surface loop already plays
//   for the material aimed at (WM_Raycast::ColliderMat), the first table entry for
//   that material becomes active and the loop starts; a material without an entry
//   changes nothing. New targets therefore apply from the next call.
// - Smoothing step: k = clamp(dt * SmoothSpeed, 0, 1); volume = m_VolumeMultiplier *
//   (volume + (target - volume) * k); pitch = pitch + (target - pitch) * k. An empty
//   table (a content mistake) leaves the loop as it is.
// - StopDynamicSound stops and rewinds the surface loop; StopSound stops both.
#pragma once

#include <memory>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/PhysicsMaterial.h"
#include "game/washing/DynamicSound.h"

class WM_Sound : public rw::Behaviour {
public:
    std::shared_ptr<rw::AudioClip> m_StaticClip;
    float m_SprayVolume = 1.0f;
    float m_SprayPitch = 1.0f;
    std::shared_ptr<rw::AudioClip> m_DynamicClip;
    float m_VolumeMultiplier = 1.0f;
    float SmoothSpeed = 5.0f;
    int ActiveIndex = 0;
    std::vector<DynamicSound> DynamicSounds;
    std::shared_ptr<rw::PhysicsMaterial> m_ActivePhysicMaterial;
    rw::Ref<rw::AudioSource> MachineSource;
    rw::Ref<rw::AudioSource> DynamicSource;

    void PlaySpraySound();
    void StopSound();
    void PlayDynamicSound();
    void StopDynamicSound();
    void SmoothOutSliders();

    void OnEnable() override;
};
