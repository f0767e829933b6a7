// AudioManager: the one process-wide player of the background music and of the
// interface and reward sound effects, through two audio sources of its own. It obeys
// the save record's switches: GameData::MusicOn when a track starts, GameData::SoundOn
// for every effect.
//
// Usage:
//   AudioClipSources* bank = AudioClipSources::Instance();
//   AudioManager::Instance()->PlaySFXOneShot(bank->Victory, 0.5f);
//   AudioManager::Instance()->StopMusic();
//   AudioManager::Instance()->PlayMusic(bank->Tracks[0], 0.35f, true);
//
// Contract:
// - On Awake: when a live manager is registered, this one destroys its own object
//   (with its clip bank) and does nothing else. Otherwise it becomes Instance(), its
//   object survives scene loads, it makes two child objects "MusicSource" (a looping
//   source) and "SFXSource", and registers the AudioClipSources of its own object
//   unless a live bank is registered. Add the bank before the manager wakes (a scene
//   build wakes everything at its end). Instance() is none once the manager is
//   destroyed and is forgotten when the runtime shuts down.
// - PlayMusic: nothing when music is off, the clip is none, or ReturnIfAlreadyPlaying
//   is set and the music source already holds that clip (playing or paused). Else the
//   track starts from 0 at `volume`. Turning music off later does not stop a track.
// - PlaySFX and PlaySFXOneShot do nothing while sound is off; isSFXPlaying() is then
//   false. StopSFX and StopMusic stop whatever plays, whatever the switches say, so a
//   loop started before sound was turned off can still be stopped.
// - Calls before the sources exist (a destroyed manager's) log and do nothing.
// - Main thread only.
#pragma once

#include <memory>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"

class AudioManager : public rw::Behaviour {
public:
    static AudioManager* Instance();
    // GameData::SoundOn.
    static bool SfxIsOn();

    rw::Ref<rw::AudioSource> MusicSource;
    rw::Ref<rw::AudioSource> SFXSource;

    void PlayMusic(const std::shared_ptr<rw::AudioClip>& clip, float volume, bool ReturnIfAlreadyPlaying);
    void StopMusic();
    void PlaySFX(const std::shared_ptr<rw::AudioClip>& clip, bool loop, float volume, float pitch);
    void PlaySFXOneShot(const std::shared_ptr<rw::AudioClip>& clip, float volume);
    bool isSFXPlaying() const;
    void StopSFX();
    void PlayCoinsGenrate();

    void Awake() override;
    void OnDestroy() override;

private:
    rw::AudioSource* Source(const rw::Ref<rw::AudioSource>& source, const char* what) const;
};
