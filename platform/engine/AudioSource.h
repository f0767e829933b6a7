// AudioSource: plays a clip — looping or once, at a volume and a pitch — and any
// number of overlapping one-shots, through the engine's mixer (AudioMixer.h).
//
// Usage:
//   auto* hum = machine->AddComponent<rw::AudioSource>();
//   hum->clip = content::Sounds::Get("MachineHum");
//   hum->loop = true;
//   hum->Play();
//   hum->pitch = 1.0f + load;                     // heard from this frame's mix on
//   ui->GetComponent<rw::AudioSource>()->PlayOneShot(click, 0.8f);
//
// Contract:
// - The settings are plain fields; changes are taken once a frame, after LateUpdate,
//   and apply to the clip and the one-shots already playing. pitch is a playback
//   rate (2 plays twice as fast, so a clip lasts half as long; negative plays
//   backwards), clamped to -3..3; volume is clamped to 0..1; a muted source goes on
//   playing silently. Assigning a different clip stops the clip playing.
// - Play() starts the clip from time() — 0, or where SetTime put it while stopped —
//   resumes a paused source where it was, and restarts a playing one from the start.
//   PlayOneShot(clip, scale) adds a voice of its own (never looping, volume * scale)
//   that overlaps everything else; time() is about the Play() clip only.
// - Pause() holds every voice of the source where it is; UnPause() (or Play())
//   resumes them. Stop() ends them all and returns time() to 0.
// - isPlaying() is true while the Play() clip or a one-shot is sounding and not
//   paused; it turns false in the frame whose mix reaches the end of a clip that
//   does not loop. The global AudioListener::pause leaves it true.
// - time() / SetTime(seconds): seconds into the clip, exact with the null output;
//   SetTime clamps to 0..length and seeks a playing or paused clip at once.
// - playOnAwake plays the clip whenever the source becomes enabled (its OnEnable).
// - Disabling the source or deactivating its object stops it (OnDisable), and so
//   does destroying it. Play() on a disabled source logs a warning and does nothing.
// - Main thread only; the calls allocate nothing (voices come from the mixer's pool).
#pragma once

#include <memory>

#include "engine/AudioClip.h"
#include "engine/Behaviour.h"

namespace rw {

class AudioSource final : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    bool ignoreListenerPause = false;

    void Play();
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();

    bool isPlaying() const;
    float time() const;
    void SetTime(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~AudioSource() override;

private:
    friend class AudioMixer;

    // Takes the fields into the mixer (once a frame, and before each call that starts
    // or moves a voice so it sees the values of the moment).
    void SyncToMixer();
    void OnVoiceEnded(int voice, bool mainVoice);
    float EffectiveGain() const;
    double StartFrames(const AudioClip& c, double seconds) const;
    bool CanPlay(const char* what) const;

    int m_mainVoice = -1;    // the Play() voice, or -1
    int m_firstVoice = -1;   // every voice of this source, linked through the mixer's slots
    bool m_paused = false;
    bool m_registered = false;
    double m_startTime = 0.0;  // time() while no clip voice exists
    const AudioClip* m_sentClip = nullptr;
    float m_sentVolume = 1.0f;
    float m_sentPitch = 1.0f;
    bool m_sentLoop = false;
    bool m_sentMute = false;
    bool m_sentIgnorePause = false;
};

} // namespace rw
