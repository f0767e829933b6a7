// AudioManager: the singleton, its two sources, and the music and effect calls.
#include "game/presentation/AudioManager.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/core/GameData.h"
#include "game/core/RuntimeScope.h"
#include "game/presentation/AudioClipSources.h"

namespace {

// Plays music on one looping child source and effects on another, both made by Awake, which also
// registers the manager. The play and stop calls fetch their source through Source(), which logs
// and yields null when it is gone. The saved switches are read inside the play calls, so nothing
// here reacts when a switch changes.
RuntimeInstance<AudioManager> s_instance;

bool MusicIsOn() { return DataBase<GameData>::Instance().MusicOn; }

rw::AudioSource* MakeSource(rw::Transform* parent, const char* name, bool loop) {
    auto* source = rw::GameObject::Create(name, parent)->AddComponent<rw::AudioSource>();
    // They start empty; a clip is only ever set by the calls below.
    source->playOnAwake = false;
    source->loop = loop;
    return source;
}

} // namespace

// ==== singleton =====================================================================

AudioManager* AudioManager::Instance() { return s_instance.Get(); }

bool AudioManager::SfxIsOn() { return DataBase<GameData>::Instance().SoundOn; }

void AudioManager::Awake() {
    // A duplicate returns before it registers or makes sources, so its MusicSource and SFXSource
    // stay none.
    if (AudioManager* existing = Instance(); existing && existing != this) {
        rw::Object::Destroy(gameObject());
        return;
    }
    s_instance.Set(this);
    rw::Object::DontDestroyOnLoad(gameObject());
    MusicSource = MakeSource(transform(), "MusicSource", true);
    SFXSource = MakeSource(transform(), "SFXSource", false);
    if (!AudioClipSources::Instance())
        if (auto* bank = GetComponent<AudioClipSources>()) AudioClipSources::Instance(bank);
}

void AudioManager::OnDestroy() {
    // A duplicate destroyed by Awake must not clear the surviving manager's registration.
    if (s_instance.Get() == this) s_instance.Reset();
}

rw::AudioSource* AudioManager::Source(const rw::Ref<rw::AudioSource>& source, const char* what) const {
    rw::AudioSource* s = source.Get();
    if (!s)
        rw::Log::Warning(std::string("AudioManager: ") + what +
                         " without its audio source; use AudioManager::Instance(), whose sources exist from its Awake on");
    return s;
}

// ==== music =========================================================================

void AudioManager::PlayMusic(const std::shared_ptr<rw::AudioClip>& clip, float volume, bool ReturnIfAlreadyPlaying) {
    // The switch is read only when a track starts: turning it off leaves a track playing.
    if (!MusicIsOn() || !clip) return;
    rw::AudioSource* music = Source(MusicSource, "PlayMusic");
    if (!music) return;
    // This compares the clip object held, not whether it is playing, so a paused track stays
    // paused and the new volume is not applied.
    if (ReturnIfAlreadyPlaying && music->clip == clip) return;
    music->Stop();
    music->SetTime(0.0f);
    music->clip = clip;
    music->volume = volume;
    music->Play();
}

void AudioManager::StopMusic() {
    rw::AudioSource* music = Source(MusicSource, "StopMusic");
    if (!music) return;
    music->Stop();
    music->SetTime(0.0f);
    // Dropping the clip lets PlayMusic start the same track again; with it still held,
    // ReturnIfAlreadyPlaying would return early.
    music->clip.reset();
}

// ==== effects =======================================================================

void AudioManager::PlaySFX(const std::shared_ptr<rw::AudioClip>& clip, bool loop, float volume, float pitch) {
    if (!SfxIsOn()) return;
    rw::AudioSource* sfx = Source(SFXSource, "PlaySFX");
    if (!sfx) return;
    // Volume, pitch and loop are rewritten on every call, so nothing carries over from the
    // previous effect. The source holds one clip, so a new effect replaces the last one.
    sfx->volume = volume;
    sfx->pitch = pitch;
    sfx->loop = loop;
    sfx->clip = clip;
    sfx->SetTime(0.0f);
    sfx->Play();
}

void AudioManager::PlaySFXOneShot(const std::shared_ptr<rw::AudioClip>& clip, float volume) {
    if (!SfxIsOn()) return;
    // A one-shot leaves the source's clip and loop fields as PlaySFX set them.
    if (rw::AudioSource* sfx = Source(SFXSource, "PlaySFXOneShot")) sfx->PlayOneShot(clip, volume);
}

bool AudioManager::isSFXPlaying() const {
    // With sound off this is false even if an earlier loop still runs, so it cannot tell whether
    // StopSFX is needed.
    if (!SfxIsOn()) return false;
    rw::AudioSource* sfx = SFXSource.Get();
    return sfx && sfx->isPlaying();
}

void AudioManager::StopSFX() {
    rw::AudioSource* sfx = Source(SFXSource, "StopSFX");
    if (!sfx) return;
    // The clip stays on the source, unlike in StopMusic, because PlaySFX assigns its clip without
    // comparing it to the one held.
    sfx->Stop();
    sfx->SetTime(0.0f);
}

void AudioManager::PlayCoinsGenrate() {
    // The coin-flight effect plays CoinsAddition per coin itself; this call stays silent.
}
