// The no-internet popup itself (on the popup template): pauses the game behind it,
// hides the banners, and offers a retry.
//
// Usage (bound in the template):
//   retryButton->onClick.AddListener([panel] { panel->Panel_RetryBtn(); });
//
// Contract:
// - Before its first frame: time scale 0 when PauseTimeScale, the audio listener
//   paused when MuteAudioListner, and AdsManager::HideAllBanners(). When destroyed:
//   the time scale it found and the listener's pause it found are put back, and
//   AdsManager::ResumeAllBanners().
// - Panel_RetryBtn: with internet, the popup manager removes the popup; without,
//   ShowToast: in English the short toast "No Internet Connection!", in any other
//   language the system's Wi-Fi network picker.
#pragma once

#include "engine/Behaviour.h"

class NoInternetPanel : public rw::Behaviour {
public:
    bool PauseTimeScale = true;
    bool MuteAudioListner = true;

    void Start() override;
    void OnDestroy() override;

    void Panel_RetryBtn();
    void ShowToast();
    void OpenWifiSettings();

private:
    bool m_paused = false;
    bool m_muted = false;
    float m_previousTimeScale = 1.0f;
    bool m_previousListenerPause = false;
};
