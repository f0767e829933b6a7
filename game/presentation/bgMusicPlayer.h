// bgMusicPlayer: the music player widget of a menu panel — plays the current track of
// the clip bank, steps through the tracks, pauses and resumes, and shows the track's
// name and progress. Which track and whether it plays live in AudioClipSources, so
// they outlive the widget's scene.
//
// Usage (the content builder binds the buttons):
//   player->TrackName = label;  player->Playpause = buttonImage;  player->TrackFill = bar;
//   player->Playsprite = playIcon;  player->Pausesprite = pauseIcon;
//   playPauseButton->onClick.AddListener([player] { player->PuseMusic(); });
//
// Contract:
// - SongsPlay (on enable and again before the first frame): the manager's PlayMusic
//   with Tracks[songno] at 0.35, not restarting a track it already holds, and the
//   label "Now Playing : " + the clip's name. Nothing without a manager, a bank or
//   tracks; a songno outside the track list logs and plays nothing.
// - PuseMusic: while the Play mark is set, pauses the music, clears the mark and shows
//   Playsprite; otherwise resumes the music source's clip where it was (a source that
//   already plays goes on undisturbed), sets the mark and shows Pausesprite.
// - nextsong / prevsong: only while the Play mark is set; step songno by one, wrapping
//   at either end of the track list, then SongsPlay.
// - Every frame adds the frame time to `timer`; once it passes 0.5 s it restarts and,
//   when the music source holds a clip, TrackFill's fillAmount becomes playback time /
//   clip length. Without a clip the bar keeps its last value.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

class bgMusicPlayer : public rw::Behaviour {
public:
    rw::Ref<rw::Text> TrackName;
    rw::Sprite Playsprite;
    rw::Sprite Pausesprite;
    rw::Ref<rw::Image> Playpause;
    rw::Ref<rw::Image> TrackFill;
    float timer = 0.0f;

    void SongsPlay();
    void PuseMusic();
    void nextsong();
    void prevsong();

    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    void Step(int by);
};
