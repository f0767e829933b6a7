// WM_Sound: the machine and surface loops and the surface-sound smoothing.
#include "game/washing/WM_Sound.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "game/washing/WM_Raycast.h"

// Creates the two loops on first enable and reuses them afterwards, so clips and the spray volume
// and pitch must be set before then; later changes to those fields do not reach the sources. While
// water hits a surface, PlayDynamicSound matches the aim ray's shared material to a table row, and
// ActiveIndex carries that row to SmoothOutSliders, which glides the surface loop towards it.
void WM_Sound::OnEnable() {
    if (!MachineSource) {
        auto* source = gameObject()->AddComponent<rw::AudioSource>();
        source->playOnAwake = false;
        source->loop = true;
        source->volume = m_SprayVolume;
        source->pitch = m_SprayPitch;
        source->clip = m_StaticClip;
        MachineSource = source;
    }
    if (!DynamicSource) {
        auto* source = gameObject()->AddComponent<rw::AudioSource>();
        source->playOnAwake = false;
        source->loop = true;
        source->clip = m_DynamicClip;
        DynamicSource = source;
    }
}

void WM_Sound::PlaySpraySound() {
    // The isPlaying test keeps a repeated call from restarting the hum.
    if (rw::AudioSource* machine = MachineSource.Get(); machine && !machine->isPlaying()) machine->Play();
}

void WM_Sound::StopSound() {
    if (MachineSource) MachineSource->Stop();
    if (DynamicSource) DynamicSource->Stop();
}

void WM_Sound::PlayDynamicSound() {
    SmoothOutSliders();
    rw::AudioSource* surface = DynamicSource.Get();
    if (!surface) return;
    const auto& aimed = WM_Raycast::ColliderMat;
    if (surface->isPlaying() && m_ActivePhysicMaterial == aimed) return;
    for (size_t i = 0; i < DynamicSounds.size(); ++i) {
        // The first matching row wins, so a second row for the same material is never reached.
        if (DynamicSounds[i].MatType != aimed) continue;
        ActiveIndex = static_cast<int>(i);
        m_ActivePhysicMaterial = DynamicSounds[i].MatType;
        // Moving from one listed material to another leaves the loop running; only the targets
        // change, which avoids an audible restart.
        if (!surface->isPlaying()) surface->Play();
        return;
    }
}

void WM_Sound::StopDynamicSound() {
    rw::AudioSource* surface = DynamicSource.Get();
    if (!surface || !surface->isPlaying()) return;
    surface->Stop();
    surface->SetTime(0.0f);
}

void WM_Sound::SmoothOutSliders() {
    rw::AudioSource* surface = DynamicSource.Get();
    // ActiveIndex is public and starts at 0 even when the table is empty, so it is checked before
    // indexing.
    if (!surface || ActiveIndex < 0 || ActiveIndex >= static_cast<int>(DynamicSounds.size())) return;
    const DynamicSound& e = DynamicSounds[static_cast<size_t>(ActiveIndex)];
    const float k = std::clamp(rw::Time::deltaTime() * SmoothSpeed, 0.0f, 1.0f);
    surface->volume = m_VolumeMultiplier * (surface->volume + (e.Volume - surface->volume) * k);
    // With a 0.02 s frame and SmoothSpeed 5, k is 0.1, so a pitch of 1.0 heading for 1.3 moves to
    // 1.03.
    surface->pitch = surface->pitch + (e.Pitch - surface->pitch) * k;
}
