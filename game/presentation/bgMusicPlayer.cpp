// bgMusicPlayer: track stepping, pause and resume, and the progress bar.
#include "game/presentation/bgMusicPlayer.h"

#include <string>

#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "game/presentation/AudioClipSources.h"
#include "game/presentation/AudioManager.h"

namespace {
constexpr float kTrackVolume = 0.35f;
constexpr float kProgressInterval = 0.5f;

rw::AudioSource* Music() {
    AudioManager* manager = AudioManager::Instance();
    return manager ? manager->MusicSource.Get() : nullptr;
}
} // namespace

void bgMusicPlayer::OnEnable() { SongsPlay(); }

// The second call of the first frame finds its track already held and only rewrites
// the label (the manager of a scene built with the widget may wake after it).
void bgMusicPlayer::Start() { SongsPlay(); }

void bgMusicPlayer::SongsPlay() {
    // A scene played without the start-up scene has no manager: the widget stays silent.
    AudioClipSources* bank = AudioClipSources::Instance();
    AudioManager* manager = AudioManager::Instance();
    if (!bank || !manager || bank->Tracks.empty()) return;
    if (bank->songno < 0 || bank->songno >= static_cast<int>(bank->Tracks.size())) {
        rw::Log::Warning("bgMusicPlayer: songno " + std::to_string(bank->songno) + " is outside the " +
                         std::to_string(bank->Tracks.size()) + " tracks; set it to a track index");
        return;
    }
    const auto& clip = bank->Tracks[static_cast<std::size_t>(bank->songno)];
    if (!clip) return;
    manager->PlayMusic(clip, kTrackVolume, true);
    if (TrackName) TrackName->text = "Now Playing : " + clip->name();
}

void bgMusicPlayer::PuseMusic() {
    AudioClipSources* bank = AudioClipSources::Instance();
    rw::AudioSource* music = Music();
    if (!bank || !music) return;
    if (bank->Play) {
        music->Pause();
        bank->Play = false;
        if (Playpause) Playpause->sprite = Playsprite;
    } else {
        // Play() would restart a track that already plays; only a paused or stopped
        // one is started, from where it stands.
        if (music->clip && !music->isPlaying()) music->Play();
        bank->Play = true;
        if (Playpause) Playpause->sprite = Pausesprite;
    }
}

void bgMusicPlayer::nextsong() { Step(+1); }

void bgMusicPlayer::prevsong() { Step(-1); }

void bgMusicPlayer::Step(int by) {
    AudioClipSources* bank = AudioClipSources::Instance();
    if (!bank || !bank->Play || bank->Tracks.empty()) return;
    const int count = static_cast<int>(bank->Tracks.size());
    bank->songno = ((bank->songno + by) % count + count) % count;
    SongsPlay();
}

void bgMusicPlayer::Update() {
    timer += rw::Time::deltaTime();
    if (timer <= kProgressInterval) return;
    timer = 0.0f;
    rw::AudioSource* music = Music();
    if (!music || !music->clip || !TrackFill) return;
    const float length = music->clip->length();
    if (length > 0.0f) TrackFill->fillAmount = music->time() / length;
}
