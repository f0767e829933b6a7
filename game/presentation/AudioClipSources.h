// AudioClipSources: the clip bank beside the AudioManager — the shared sound effects
// by name, the music tracks, and the music player's state (which track, whether it
// plays), kept here so it outlives the player widget's scene.
//
// Usage:
//   if (AudioClipSources* bank = AudioClipSources::Instance())
//       AudioManager::Instance()->PlaySFXOneShot(bank->UIClick, 0.5f);
//
// Contract:
// - Instance() is registered by the AudioManager on the same object when it wakes
//   (only when no live bank is registered yet); it tests as none once that bank is
//   destroyed, and is forgotten when the runtime shuts down.
// - The clips and the track list are scene content; a missing clip stays none.
#pragma once

#include <memory>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Behaviour.h"

class AudioClipSources : public rw::Behaviour {
public:
    static AudioClipSources* Instance();
    static void Instance(AudioClipSources* bank);

    std::shared_ptr<rw::AudioClip> CoinsAddition;
    std::shared_ptr<rw::AudioClip> Victory;
    std::shared_ptr<rw::AudioClip> FireWorks;
    std::shared_ptr<rw::AudioClip> UIClick;
    std::shared_ptr<rw::AudioClip> LevelComplete;
    std::shared_ptr<rw::AudioClip> ObjectiveComplete;
    std::vector<std::shared_ptr<rw::AudioClip>> Tracks;

    // The music player's state.
    int songno = 0;
    bool Play = false;
};
