// AudioExtension: the sound-switch-aware play calls and the chainable setters.
#include "game/presentation/AudioExtension.h"

#include "game/presentation/AudioManager.h"

rw::AudioSource* AudioExtension::XPlay(rw::AudioSource* source, const std::shared_ptr<rw::AudioClip>& clip,
                                       float volume) {
    if (!source || !AudioManager::SfxIsOn()) return source;
    if (source->isPlaying()) source->Stop();
    source->SetTime(0.0f);
    source->clip = clip;
    // The volume asked for is the one heard: a caller passing it expects no less.
    source->volume = volume;
    source->Play();
    return source;
}

void AudioExtension::XPlayOneShot(rw::AudioSource* source, const std::shared_ptr<rw::AudioClip>& clip, float volume) {
    if (!source || !AudioManager::SfxIsOn()) return;
    source->PlayOneShot(clip, volume);
}

rw::AudioSource* AudioExtension::SetLoop(rw::AudioSource* source, bool value) {
    if (source) source->loop = value;
    return source;
}

rw::AudioSource* AudioExtension::SetVolume(rw::AudioSource* source, float volume) {
    if (source) source->volume = volume;
    return source;
}

rw::AudioSource* AudioExtension::SetPitch(rw::AudioSource* source, float pitch) {
    if (source) source->pitch = pitch;
    return source;
}
