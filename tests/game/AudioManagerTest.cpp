// The audio manager, its clip bank, the audio-source extensions and the music player:
// one manager across scene loads, the music and sound switches of the save record,
// track stepping, pause and progress, all on the null audio output.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AudioClip.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameData.h"
#include "game/presentation/AudioClipSources.h"
#include "game/presentation/AudioExtension.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/bgMusicPlayer.h"
#include "support/Headless.h"

namespace {

using Clip = std::shared_ptr<rw::AudioClip>;

// A constant-level mono clip; a low rate keeps long tracks small.
Clip Tone(const std::string& name, float seconds, float level = 0.1f, int rate = 8000) {
    std::vector<float> pcm(static_cast<std::size_t>(std::lround(seconds * static_cast<float>(rate))), level);
    return rw::AudioClip::Create(name, 1, rate, std::move(pcm));
}

class AudioManagerTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        mixer().SetOutput(nullptr);
        mixer().nullOutput().Reset();
        mixer().nullOutput().StopCapture();
        tracks = {Tone("Track A", 10.0f), Tone("Track B", 10.0f), Tone("Track C", 10.0f)};
        victory = Tone("Victory", 2.0f, 0.4f, rw::AudioMixer::kSampleRate);
        click = Tone("Click", 0.5f);
        // The start-up scene holds the manager; the menu scene brings a second one, as
        // every scene that can be played first does.
        rw::SceneManager::Register("Boot", [this](rw::Scene) { BuildManager("AudioManager", tracks); });
        rw::SceneManager::Register("Menu", [this](rw::Scene) {
            BuildManager("AudioManager (menu)", {Tone("Menu track", 5.0f)});
            rw::GameObject::Create("Menu camera");
        });
    }
    void TearDown() override {
        mixer().nullOutput().StopCapture();
        HeadlessTest::TearDown();
    }

    static rw::AudioMixer& mixer() { return rw::AudioMixer::Instance(); }
    static GameData& Data() { return DataBase<GameData>::Instance(); }

    void BuildManager(const char* name, std::vector<Clip> bankTracks) {
        rw::GameObject* go = rw::GameObject::Create(name);
        auto* bank = go->AddComponent<AudioClipSources>();
        bank->Tracks = std::move(bankTracks);
        bank->Victory = victory;
        bank->UIClick = click;
        go->AddComponent<AudioManager>();
    }

    AudioManager* Boot() {
        rw::SceneManager::LoadScene("Boot");
        Step(1);
        AudioManager* manager = AudioManager::Instance();
        EXPECT_NE(manager, nullptr);
        return manager;
    }

    std::vector<Clip> tracks;
    Clip victory;
    Clip click;
};

// ==== the one manager ===============================================================

TEST_F(AudioManagerTest, OneManagerSurvivesLoadsAndLaterOnesDestroyThemselves) {
    AudioManager* manager = Boot();
    ASSERT_NE(manager, nullptr);
    AudioClipSources* bank = AudioClipSources::Instance();
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->gameObject(), manager->gameObject());
    ASSERT_TRUE(manager->MusicSource && manager->SFXSource);
    EXPECT_EQ(manager->MusicSource->gameObject()->name(), "MusicSource");
    EXPECT_EQ(manager->SFXSource->gameObject()->name(), "SFXSource");
    EXPECT_EQ(manager->MusicSource->transform()->parent(), manager->transform());
    EXPECT_EQ(manager->SFXSource->transform()->parent(), manager->transform());
    EXPECT_TRUE(manager->MusicSource->loop);
    EXPECT_FALSE(manager->SFXSource->loop);
    EXPECT_FALSE(manager->MusicSource->isPlaying());

    manager->PlayMusic(tracks[0], 0.35f, true);
    Step(30);
    const float before = manager->MusicSource->time();

    for (const char* scene : {"Menu", "Boot", "Menu"}) {
        SCOPED_TRACE(scene);
        rw::SceneManager::LoadScene(scene);
        Step(30);
        EXPECT_EQ(AudioManager::Instance(), manager);
        EXPECT_EQ(AudioClipSources::Instance(), bank);
        EXPECT_EQ(rw::FindObjectsOfType<AudioManager>().size(), 1u);
        EXPECT_EQ(rw::FindObjectsOfType<AudioClipSources>().size(), 1u);
        EXPECT_EQ(rw::FindObjectsOfType<rw::AudioSource>().size(), 2u);
    }
    // The track went on through the loads, never restarted.
    EXPECT_TRUE(manager->MusicSource->isPlaying());
    EXPECT_EQ(manager->MusicSource->clip, tracks[0]);
    EXPECT_NEAR(manager->MusicSource->time(), before + 1.5f, 1e-3f);
    EXPECT_NE(rw::GameObject::Find("Menu camera"), nullptr);

    // Once the manager is gone, the next one to wake takes over with its own bank.
    rw::Object::Destroy(manager->gameObject());
    Step(1);
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    EXPECT_EQ(AudioClipSources::Instance(), nullptr);
    rw::SceneManager::LoadScene("Menu");
    Step(1);
    ASSERT_NE(AudioManager::Instance(), nullptr);
    EXPECT_EQ(AudioManager::Instance()->gameObject()->name(), "AudioManager (menu)");
    ASSERT_NE(AudioClipSources::Instance(), nullptr);
    EXPECT_EQ(AudioClipSources::Instance()->Tracks.at(0)->name(), "Menu track");
}

TEST_F(AudioManagerTest, ANewRuntimeForgetsTheManager) {
    ASSERT_NE(Boot(), nullptr);
    runtime.reset();
    rw::RuntimeOptions options;
    options.inMemoryPrefs = true;
    runtime = std::make_unique<rw::Runtime>(options);
    // Objects of the new runtime reuse the registry's first slots.
    rw::GameObject::Create("Something")->AddComponent<AudioClipSources>();
    rw::GameObject::Create("Else")->AddComponent<AudioClipSources>();
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    EXPECT_EQ(AudioClipSources::Instance(), nullptr);
}

// ==== the music switch ==============================================================

TEST_F(AudioManagerTest, MusicSwitchIsReadWhenATrackStarts) {
    AudioManager* manager = Boot();
    ASSERT_NE(manager, nullptr);
    rw::AudioSource* music = manager->MusicSource;

    Data().MusicOn = false;
    manager->PlayMusic(tracks[0], 0.35f, false);
    Step(1);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->clip, nullptr);

    Data().MusicOn = true;
    manager->PlayMusic(nullptr, 0.35f, false);  // a none clip changes nothing
    manager->PlayMusic(tracks[0], 0.35f, false);
    Step(30);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->clip, tracks[0]);
    EXPECT_FLOAT_EQ(music->volume, 0.35f);

    // Off again: the playing track goes on, but no other track starts.
    Data().MusicOn = false;
    manager->PlayMusic(tracks[1], 0.35f, false);
    Step(30);
    EXPECT_EQ(music->clip, tracks[0]);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->time(), 1.0f, 1e-3f);
}

TEST_F(AudioManagerTest, ReturnIfAlreadyPlayingKeepsTheTrackElseItRestarts) {
    AudioManager* manager = Boot();
    ASSERT_NE(manager, nullptr);
    rw::AudioSource* music = manager->MusicSource;
    manager->PlayMusic(tracks[0], 0.35f, true);
    Step(60);
    manager->PlayMusic(tracks[0], 0.8f, true);
    Step(1);
    EXPECT_NEAR(music->time(), 61.0f / 60.0f, 1e-3f);
    EXPECT_FLOAT_EQ(music->volume, 0.35f);

    manager->PlayMusic(tracks[0], 0.8f, false);
    Step(6);
    EXPECT_NEAR(music->time(), 0.1f, 1e-3f);
    EXPECT_FLOAT_EQ(music->volume, 0.8f);
    EXPECT_TRUE(music->isPlaying());

    manager->StopMusic();
    Step(1);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->clip, nullptr);
    EXPECT_FLOAT_EQ(music->time(), 0.0f);
}

// ==== the sound switch ==============================================================

TEST_F(AudioManagerTest, SoundSwitchSilencesEveryEffectCall) {
    AudioManager* manager = Boot();
    ASSERT_NE(manager, nullptr);
    rw::AudioSource* sfx = manager->SFXSource;

    Data().SoundOn = false;
    EXPECT_FALSE(AudioManager::SfxIsOn());
    manager->PlaySFX(click, true, 0.7f, 1.5f);
    manager->PlaySFXOneShot(victory, 0.5f);
    Step(1);
    EXPECT_FALSE(sfx->isPlaying());
    EXPECT_EQ(sfx->clip, nullptr);
    EXPECT_FALSE(sfx->loop);
    EXPECT_EQ(mixer().activeVoiceCount(), 0);
    EXPECT_FALSE(manager->isSFXPlaying());

    Data().SoundOn = true;
    EXPECT_TRUE(AudioManager::SfxIsOn());
    manager->PlaySFX(click, true, 0.7f, 1.5f);
    Step(6);
    EXPECT_TRUE(sfx->isPlaying());
    EXPECT_TRUE(manager->isSFXPlaying());
    EXPECT_EQ(sfx->clip, click);
    EXPECT_TRUE(sfx->loop);
    EXPECT_FLOAT_EQ(sfx->volume, 0.7f);
    EXPECT_FLOAT_EQ(sfx->pitch, 1.5f);
    EXPECT_NEAR(sfx->time(), 0.15f, 1e-3f);

    // PlaySFX again rewinds; a one-shot overlaps it on the same source.
    manager->PlaySFX(click, true, 0.7f, 1.0f);
    manager->PlaySFXOneShot(victory, 0.5f);
    Step(1);
    EXPECT_NEAR(sfx->time(), 1.0f / 60.0f, 1e-3f);
    EXPECT_EQ(mixer().activeVoiceCount(), 2);

    // Switched off while the loop plays: the manager answers "not playing", and the
    // loop can still be stopped.
    Data().SoundOn = false;
    EXPECT_TRUE(sfx->isPlaying());
    EXPECT_FALSE(manager->isSFXPlaying());
    manager->StopSFX();
    Step(1);
    EXPECT_FALSE(sfx->isPlaying());
    EXPECT_FLOAT_EQ(sfx->time(), 0.0f);
    EXPECT_EQ(mixer().activeVoiceCount(), 0);

    manager->PlayCoinsGenrate();
    Step(1);
    EXPECT_EQ(mixer().activeVoiceCount(), 0);
}

TEST_F(AudioManagerTest, LevelCompleteVictoryOutlivesTheStoppedMusic) {
    AudioManager* manager = Boot();
    ASSERT_NE(manager, nullptr);
    AudioClipSources* bank = AudioClipSources::Instance();
    manager->PlayMusic(bank->Tracks[0], 0.35f, true);
    Step(10);
    mixer().nullOutput().StartCapture(48000);
    manager->PlaySFXOneShot(bank->Victory, 0.5f);
    manager->StopMusic();
    Step(30);
    EXPECT_EQ(manager->MusicSource->clip, nullptr);
    EXPECT_FALSE(manager->MusicSource->isPlaying());
    EXPECT_TRUE(manager->isSFXPlaying());
    // Only the victory sound is heard: 0.4 at half volume.
    const std::vector<float>& mix = mixer().nullOutput().captured();
    ASSERT_EQ(mix.size(), 2u * 24000u);
    for (std::size_t i = 0; i < mix.size(); i += 997) ASSERT_NEAR(mix[i], 0.2f, 1e-5f) << "sample " << i;
}

// ==== the extensions ================================================================

TEST_F(AudioManagerTest, ExtensionPlaysHonourTheSoundSwitchAndSettersChain) {
    auto* source = rw::GameObject::Create("Speaker")->AddComponent<rw::AudioSource>();
    source->playOnAwake = false;
    source->clip = tracks[0];
    source->Play();
    Step(30);

    struct Case {
        bool soundOn;
        Clip expectedClip;
        float expectedTime;
        float expectedVolume;
        int voices;  // the main clip, and a one-shot when it played
    };
    // Each case runs from the state the previous one left.
    const Case cases[] = {
        {false, tracks[0], 1.0f, 1.0f, 1},        // off: nothing changes, the old clip plays on
        {true, tracks[1], 0.5f, 0.6f, 2},         // on: the new clip from 0, at the volume asked
        {false, tracks[1], 1.0f, 0.6f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soundOn ? "sound on" : "sound off");
        Data().SoundOn = c.soundOn;
        rw::AudioSource* back = AudioExtension::XPlay(source, tracks[1], 0.6f);
        EXPECT_EQ(back, source);
        AudioExtension::XPlayOneShot(source, click, 0.5f);
        Step(30);
        EXPECT_EQ(source->clip, c.expectedClip);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_NEAR(source->time(), c.expectedTime, 1e-3f);
        EXPECT_FLOAT_EQ(source->volume, c.expectedVolume);
        EXPECT_EQ(mixer().activeVoiceCount(), c.voices);
    }

    // XPlay on a playing source with its own clip restarts it.
    Data().SoundOn = true;
    AudioExtension::XPlay(source, tracks[1], 1.0f);
    Step(1);
    EXPECT_NEAR(source->time(), 1.0f / 60.0f, 1e-3f);

    // The setters apply whatever the switch says and chain.
    Data().SoundOn = false;
    rw::AudioSource* chained =
        AudioExtension::SetPitch(AudioExtension::SetVolume(AudioExtension::SetLoop(source, true), 0.25f), 1.5f);
    EXPECT_EQ(chained, source);
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume, 0.25f);
    EXPECT_FLOAT_EQ(source->pitch, 1.5f);
    EXPECT_EQ(AudioExtension::SetLoop(nullptr, true), nullptr);
    EXPECT_EQ(AudioExtension::XPlay(nullptr, click, 1.0f), nullptr);
    AudioExtension::XPlayOneShot(nullptr, click, 1.0f);
}

// ==== the music player ==============================================================

class MusicPlayerTest : public AudioManagerTest {
protected:
    void SetUp() override {
        AudioManagerTest::SetUp();
        manager = Boot();
        ASSERT_NE(manager, nullptr);
        bank = AudioClipSources::Instance();
        ASSERT_NE(bank, nullptr);
        music = manager->MusicSource;
        playIcon = rw::Sprite{std::make_shared<rw::Texture2D>("Play", 2, 2), {}};
        pauseIcon = rw::Sprite{std::make_shared<rw::Texture2D>("Pause", 4, 4), {}};
    }

    bgMusicPlayer* MakePlayer() {
        rw::GameObject* panel = rw::GameObject::Create("MusicPanel");
        runtime->BeginWakeBatch();
        auto* player = panel->AddComponent<bgMusicPlayer>();
        player->TrackName = rw::GameObject::Create("TrackName", panel->transform())->AddComponent<rw::Text>();
        player->Playpause = rw::GameObject::Create("PlayPause", panel->transform())->AddComponent<rw::Image>();
        player->TrackFill = rw::GameObject::Create("TrackFill", panel->transform())->AddComponent<rw::Image>();
        player->Playsprite = playIcon;
        player->Pausesprite = pauseIcon;
        runtime->EndWakeBatch();
        return player;
    }

    std::string Label(const bgMusicPlayer* player) const { return player->TrackName->text; }
    const rw::Texture2D* Icon(const bgMusicPlayer* player) const { return player->Playpause->sprite.texture.get(); }

    AudioManager* manager = nullptr;
    AudioClipSources* bank = nullptr;
    rw::AudioSource* music = nullptr;
    rw::Sprite playIcon, pauseIcon;
};

TEST_F(MusicPlayerTest, PlaysTheCurrentTrackOnceAndNamesIt) {
    bank->songno = 1;
    bgMusicPlayer* player = MakePlayer();
    EXPECT_EQ(music->clip, tracks[1]);
    EXPECT_FLOAT_EQ(music->volume, 0.35f);
    EXPECT_EQ(Label(player), "Now Playing : Track B");
    Step(31);  // Start's call in the first frame finds the track playing
    EXPECT_NEAR(music->time(), 31.0f / 60.0f, 1e-3f);

    // A new panel (the menu scene again) carries on with the bank's track.
    rw::Object::Destroy(player->gameObject());
    Step(1);
    player = MakePlayer();
    Step(1);
    EXPECT_EQ(music->clip, tracks[1]);
    EXPECT_NEAR(music->time(), 33.0f / 60.0f, 1e-3f);
    EXPECT_EQ(Label(player), "Now Playing : Track B");
}

TEST_F(MusicPlayerTest, StepsWrapOnlyWhilePlayingAndPauseHoldsTheTrack) {
    bgMusicPlayer* player = MakePlayer();
    Step(1);
    ASSERT_FALSE(bank->Play);
    player->nextsong();
    player->prevsong();
    EXPECT_EQ(bank->songno, 0);
    EXPECT_EQ(music->clip, tracks[0]);

    // The play button while the track already sounds: it goes on, not from the start.
    Step(29);
    player->PuseMusic();
    Step(1);
    EXPECT_TRUE(bank->Play);
    EXPECT_EQ(Icon(player), pauseIcon.texture.get());
    EXPECT_NEAR(music->time(), 31.0f / 60.0f, 1e-3f);

    struct Press {
        bool next;
        int songno;
        const char* label;
    };
    const Press presses[] = {
        {false, 2, "Now Playing : Track C"},  // back from the first wraps to the last
        {true, 0, "Now Playing : Track A"},   // on from the last wraps to the first
        {true, 1, "Now Playing : Track B"},
        {false, 0, "Now Playing : Track A"},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.label);
        p.next ? player->nextsong() : player->prevsong();
        Step(6);
        EXPECT_EQ(bank->songno, p.songno);
        EXPECT_EQ(music->clip, tracks[static_cast<std::size_t>(p.songno)]);
        EXPECT_EQ(Label(player), p.label);
        EXPECT_NEAR(music->time(), 0.1f, 1e-3f);
    }

    // Paused: the track holds where it is and the buttons do nothing.
    player->PuseMusic();
    EXPECT_FALSE(bank->Play);
    EXPECT_EQ(Icon(player), playIcon.texture.get());
    Step(30);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_NEAR(music->time(), 0.1f, 1e-3f);
    player->nextsong();
    player->prevsong();
    EXPECT_EQ(bank->songno, 0);
    EXPECT_EQ(Label(player), "Now Playing : Track A");

    // Resumed where it was.
    player->PuseMusic();
    Step(6);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(Icon(player), pauseIcon.texture.get());
    EXPECT_NEAR(music->time(), 0.2f, 1e-3f);
}

TEST_F(MusicPlayerTest, ProgressBarFollowsTheTrackEveryHalfSecond) {
    bank->Tracks = {Tone("Long track", 120.0f, 0.1f, 1000)};
    bgMusicPlayer* player = MakePlayer();
    player->TrackFill->fillAmount = 0.0f;
    Step(1);
    music->SetTime(30.0f);
    Step(31);  // 0.5 s of frames later the bar has been set at least once
    EXPECT_NEAR(player->TrackFill->fillAmount, 0.25f, 0.5f / 120.0f);
    EXPECT_GT(player->TrackFill->fillAmount, 0.25f);

    // Without a clip (the music stopped) the bar keeps its last value.
    const float last = player->TrackFill->fillAmount;
    manager->StopMusic();
    Step(60);
    EXPECT_FLOAT_EQ(player->TrackFill->fillAmount, last);
    EXPECT_LE(player->timer, 0.5f);
}

TEST_F(MusicPlayerTest, BadTrackListsStaySilent) {
    bank->Tracks.clear();
    bank->Play = true;
    bgMusicPlayer* player = MakePlayer();
    player->nextsong();
    player->prevsong();
    Step(1);
    EXPECT_EQ(music->clip, nullptr);
    EXPECT_EQ(bank->songno, 0);

    bank->Tracks = tracks;
    bank->songno = 5;
    player->SongsPlay();
    EXPECT_EQ(music->clip, nullptr);
    EXPECT_TRUE(log.Contains(rw::LogLevel::Warning, "songno 5 is outside the 3 tracks"));
    player->nextsong();  // a step brings it back into the list
    EXPECT_EQ(bank->songno, 0);
    EXPECT_EQ(music->clip, tracks[0]);
}

} // namespace
