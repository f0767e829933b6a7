// AudioExtension: chainable utilities for any audio source. The two that play honour
// the save record's sound switch (GameData::SoundOn); the setters always apply.
//
// Usage:
//   AudioExtension::XPlay(AudioExtension::SetPitch(AudioExtension::SetLoop(source, true), 1.2f), clip, 0.8f);
//   AudioExtension::XPlayOneShot(source, click, 0.5f);
//
// Contract:
// - XPlay: with sound on, stops the source if it plays, rewinds it to 0, sets the
//   clip and the volume, and plays. With sound off it changes nothing. Returns the
//   source either way.
// - XPlayOneShot: with sound on, plays the clip once on the source at that volume,
//   overlapping what the source plays.
// - SetLoop, SetVolume, SetPitch set the field and return the source.
// - A none source is ignored (the setters return none).
#pragma once

#include <memory>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"

class AudioExtension {
public:
    AudioExtension() = delete;

    static rw::AudioSource* XPlay(rw::AudioSource* source, const std::shared_ptr<rw::AudioClip>& clip, float volume);
    static void XPlayOneShot(rw::AudioSource* source, const std::shared_ptr<rw::AudioClip>& clip, float volume);
    static rw::AudioSource* SetLoop(rw::AudioSource* source, bool value);
    static rw::AudioSource* SetVolume(rw::AudioSource* source, float volume);
    static rw::AudioSource* SetPitch(rw::AudioSource* source, float pitch);
};
