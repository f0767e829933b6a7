// AudioSource: the component's side of playback; voices live in the mixer.
#include "engine/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/AudioMixer.h"
#include "engine/Log.h"

namespace rw {

// Turns a component's plain fields and playback calls into commands on voices that the mixer owns.
// A source keeps indices into the mixer's slots: one for the Play() voice, and one heading a
// linked list of all its voices, one-shots included. SyncToMixer compares the fields with the
// values last sent, and runs before the calls that start or seek a voice. OnVoiceEnded brings the
// indices and the paused flag back in line when a voice finishes.
void AudioSource::Awake() { AudioMixer::Instance().AttachToRuntime(); }

void AudioSource::OnEnable() {
    AudioMixer& mixer = AudioMixer::Instance();
    mixer.AttachToRuntime();  // a source made before the runtime's first frame still joins it
    mixer.RegisterSource(this);
    m_registered = true;
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    // The flag pairs each unregister with a register, so the destructor does not repeat it after a
    // normal disable.
    if (m_registered) AudioMixer::Instance().UnregisterSource(this);
    m_registered = false;
}

void AudioSource::OnDestroy() { Stop(); }

AudioSource::~AudioSource() {
    // The mixer's slots must never name a source that is gone.
    if (m_firstVoice >= 0) Stop();
    if (m_registered) AudioMixer::Instance().UnregisterSource(this);
}

bool AudioSource::CanPlay(const char* what) const {
    if (!isActiveAndEnabled()) {
        Log::Warning(std::string("AudioSource on '") + name() + "': " + what +
                     " on a disabled source or an inactive object; enable it first");
        return false;
    }
    return true;
}

// Muting is a gain of zero, not a stop, so the position keeps moving and unmuting is heard further
// along the clip.
float AudioSource::EffectiveGain() const { return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

// Converts seconds to clip frames and keeps the result strictly below the length. For 48000
// samples at 48 kHz, 0.5 s gives frame 24000; 0 s with a negative pitch gives 48000, trimmed to
// the largest double below it.
double AudioSource::StartFrames(const AudioClip& c, double seconds) const {
    double length = static_cast<double>(c.samples());
    double frames = std::max(0.0, seconds) * c.frequency();
    if (pitch < 0.0f && frames <= 0.0) frames = length;  // backwards starts from the end
    return std::min(frames, std::nextafter(length, 0.0));
}

void AudioSource::SyncToMixer() {
    AudioMixer& mixer = AudioMixer::Instance();
    if (clip.get() != m_sentClip) {
        m_sentClip = clip.get();
        // Only the Play() voice follows the clip field; one-shots hold their own clips and play
        // on.
        if (m_mainVoice >= 0 && mixer.m_slots[static_cast<std::size_t>(m_mainVoice)].clip != clip) {
            mixer.StopVoice(m_mainVoice);
            m_mainVoice = -1;
            // One-shots still held by a pause keep the source paused.
            if (m_firstVoice < 0) m_paused = false;
        }
        // A start time chosen for the previous clip does not carry over to the new one.
        if (m_mainVoice < 0) m_startTime = 0.0;
    }
    // Commands go out only when a setting differs from what was last sent, and then to each linked
    // voice.
    if (volume != m_sentVolume || pitch != m_sentPitch || loop != m_sentLoop || mute != m_sentMute ||
        ignoreListenerPause != m_sentIgnorePause) {
        m_sentVolume = volume;
        m_sentPitch = pitch;
        m_sentLoop = loop;
        m_sentMute = mute;
        m_sentIgnorePause = ignoreListenerPause;
        for (int v = m_firstVoice; v >= 0; v = mixer.m_slots[static_cast<std::size_t>(v)].nextOfOwner)
            mixer.SendParams(v);
    }
}

// =============================================================================
// Playback
// =============================================================================

void AudioSource::Play() {
    if (!CanPlay("Play()")) return;
    if (!clip || clip->samples() == 0) {
        Log::Warning("AudioSource on '" + name() + "': Play() without a clip; assign clip first");
        return;
    }
    AudioMixer& mixer = AudioMixer::Instance();
    // Must come before the pause test: a changed clip can drop the main voice and clear m_paused,
    // and the branches below depend on both.
    SyncToMixer();
    if (m_paused) {
        UnPause();
        // If the pause held only one-shots there is no clip voice to resume, so control falls
        // through and starts one.
        if (m_mainVoice >= 0) return;  // resumed where it was
    }
    if (m_mainVoice >= 0) {
        mixer.SeekVoice(m_mainVoice, StartFrames(*clip, 0.0));
        return;
    }
    m_mainVoice = mixer.StartVoice(this, true, clip, StartFrames(*clip, m_startTime), 1.0f);
    // When no voice was granted the start time stays, so a later Play() still begins there.
    if (m_mainVoice >= 0) m_startTime = 0.0;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!CanPlay("PlayOneShot()")) return;
    if (!oneShot || oneShot->samples() == 0) {
        Log::Warning("AudioSource on '" + name() + "': PlayOneShot() without a clip; pass the clip to play");
        return;
    }
    SyncToMixer();
    // The voice index is not kept, which leaves time() and seeking to the Play() voice alone. A
    // negative scale becomes 0, but there is no upper limit.
    AudioMixer::Instance().StartVoice(this, false, oneShot, StartFrames(*oneShot, 0.0), std::max(0.0f, volumeScale));
}

void AudioSource::Stop() {
    AudioMixer& mixer = AudioMixer::Instance();
    for (int v = m_firstVoice; v >= 0;) {
        // The link is read before the voice is stopped, since stopping may change the slot.
        int next = mixer.m_slots[static_cast<std::size_t>(v)].nextOfOwner;
        mixer.StopVoice(v);
        v = next;
    }
    m_firstVoice = -1;
    m_mainVoice = -1;
    m_paused = false;
    m_startTime = 0.0;
}

void AudioSource::Pause() {
    AudioMixer& mixer = AudioMixer::Instance();
    for (int v = m_firstVoice; v >= 0; v = mixer.m_slots[static_cast<std::size_t>(v)].nextOfOwner)
        mixer.PauseVoice(v, true);
    // Pausing with no voices leaves the source unpaused, so the next Play() starts normally.
    m_paused = m_firstVoice >= 0;
}

void AudioSource::UnPause() {
    if (!m_paused) return;
    AudioMixer& mixer = AudioMixer::Instance();
    for (int v = m_firstVoice; v >= 0; v = mixer.m_slots[static_cast<std::size_t>(v)].nextOfOwner)
        mixer.PauseVoice(v, false);
    m_paused = false;
}

bool AudioSource::isPlaying() const {
    const AudioMixer& mixer = AudioMixer::Instance();
    for (int v = m_firstVoice; v >= 0; v = mixer.m_slots[static_cast<std::size_t>(v)].nextOfOwner)
        if (!mixer.m_slots[static_cast<std::size_t>(v)].paused) return true;
    return false;
}

float AudioSource::time() const {
    if (m_mainVoice < 0) return static_cast<float>(m_startTime);
    const AudioMixer& mixer = AudioMixer::Instance();
    const auto& slot = mixer.m_slots[static_cast<std::size_t>(m_mainVoice)];
    // Uses the slot's clip, not the field, which may have been reassigned since the last sync.
    // Frame 22050 at 44100 Hz reads as 0.5 s.
    return static_cast<float>(slot.position / slot.clip->frequency());
}

void AudioSource::SetTime(float seconds) {
    // Syncing first matters: a clip change noticed later would reset the start time stored below.
    SyncToMixer();
    if (!clip) {
        Log::Warning("AudioSource on '" + name() + "': time set without a clip; assign clip first");
        return;
    }
    // Infinity and NaN become 0; std::clamp would let NaN through.
    double s = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(clip->length()))
                                      : 0.0;
    if (m_mainVoice >= 0) {
        double length = static_cast<double>(clip->samples());
        // For a 2 s clip at 44100 Hz, SetTime(5) clamps to 2 s and seeks just below frame 88200.
        AudioMixer::Instance().SeekVoice(m_mainVoice, std::min(s * clip->frequency(), std::nextafter(length, 0.0)));
    } else {
        m_startTime = s;
    }
}

void AudioSource::OnVoiceEnded(int voice, bool mainVoice) {
    // The index must match too, so an ended voice that is no longer the current one leaves the
    // current one alone.
    if (mainVoice && voice == m_mainVoice) {
        m_mainVoice = -1;
        m_startTime = 0.0;
    }
    if (m_firstVoice < 0) m_paused = false;
}

} // namespace rw
