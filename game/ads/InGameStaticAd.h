// InGameStaticAd: the ad break inside a level. When a washed object comes clean (and an
// interstitial is ready, the remote switch allows it and much of the level is left),
// play stops, a short sprite animation and a logo lead into an interstitial, and the
// animation runs backwards before play resumes.
//
// Usage (the scene builds it and binds the washables' clean event):
//   ad->AdPanel = panel; ad->GifImg = gifImage; ad->logoTween = logo; ad->gifTextures = {...};
//   ui->OnShowInGameAd.AddListener([ad = rw::Ref<InGameStaticAd>(ad)] { if (ad) ad->ShowAd(); });
//
// Contract:
// - Start copies the remote ShowInGameAd into GameConstants::ShowInGameAd.
// - AdAvailable(), tested in this order: AdsManager::HasInterstitial(); the
//   ShowInGameAd switch; AdPanel not active; the level link (InGameAdLevelLink) says
//   much is left. No ads manager or no level link: false.
// - ShowAd() starts the break when AdAvailable(), else does nothing.
// - The break pauses game time (time scale 0) for its whole length, so its waits run on
//   real time: 2 s with the panel up, the frames forward 0.05 s each, the logo 1 s, the
//   interstitial "GamePlay_DuringPlaying" (paced) then 1.5 s counted only while the app
//   has focus (a full-screen ad on screen takes it, so play never resumes under an ad),
//   the logo off, the frames backward from the second-to-last, 0.05 s each; then the
//   panel off, confetti off, water on and the banner back. Steps in order:
//   on:  confetti on, panel on, selected gun StopSprayingForced, UIManager
//        StopTouchInput, HideBanner, time scale 0.
//   off: panel off, confetti off, selected gun ForceToSpray, ShowBanner, time scale 1.
// - Whatever ends the break — it runs out (ad shown or not), the component is
//   destroyed or its object deactivated mid-break — the time scale goes back to 1. An
//   interrupted break also hides its panel and logo (so a later break can start) and
//   leaves water and banner to whatever comes next (the scene is usually going away).
// - A focus change while the panel and the logo are both up hides the logo at once.
// - Main thread only.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "kits/tween/TweenPlayer.h"

class InGameStaticAd : public rw::Behaviour {
public:
    static constexpr const char* PlacementName = "GamePlay_DuringPlaying";
    static constexpr float kLeadInSeconds = 2.0f;
    static constexpr float kFrameSeconds = 0.05f;
    static constexpr float kLogoSeconds = 1.0f;
    static constexpr float kAfterAdSeconds = 1.5f;

    rw::Ref<rw::GameObject> AdPanel;
    rw::Ref<rw::Image> GifImg;
    rw::Ref<rw::tween::TweenPlayer> logoTween;
    std::vector<rw::Sprite> gifTextures;

    bool AdAvailable();
    void ShowAd();
    // A break is under way (started and not yet ended or interrupted).
    bool IsRunning() const { return m_inBreak; }

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    rw::Routine InGameAdRoutine();
    void ShowFrame(int index);
    void SetLogo(bool visible);
    void Interrupt();

    rw::RoutineHandle m_routine;
    bool m_inBreak = false;
};
