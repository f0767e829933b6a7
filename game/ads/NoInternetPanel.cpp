// The no-internet popup's behaviour.
#include "game/ads/NoInternetPanel.h"

#include "engine/AudioListener.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "game/ads/AdConstants.h"
#include "game/ads/AdsManager.h"
#include "game/ads/InternetPanelManager.h"
#include "game/ads/MobileToast.h"
#include "kits/services/DeviceUtilities.h"

// Freezes the game behind the popup for as long as the popup lives. Start saves the time scale and
// the listener's pause before it overrides them, and OnDestroy puts them back, guided by m_paused
// and m_muted. The retry button either has the popup closed or tells the player that there is
// still no connection.
void NoInternetPanel::Start() {
    if (PauseTimeScale) {
        m_previousTimeScale = rw::Time::timeScale();
        rw::Time::SetTimeScale(0.0f);
        m_paused = true;
    }
    if (MuteAudioListner) {
        m_previousListenerPause = rw::AudioListener::pause;
        rw::AudioListener::pause = true;
        m_muted = true;
    }
    if (AdsManager* manager = AdsManager::Instance()) manager->HideAllBanners();
}

// A popup destroyed before Start ran has saved nothing and hidden no banners, so it must not
// restore or resume anything.
void NoInternetPanel::OnDestroy() {
    // Only what this popup changed goes back, to what it was (a game paused before
    // the popup stays paused after it).
    if (!started()) return;
    // The flags decide, not the public settings, which may have changed since Start.
    if (m_paused) rw::Time::SetTimeScale(m_previousTimeScale);
    if (m_muted) rw::AudioListener::pause = m_previousListenerPause;
    m_paused = m_muted = false;
    if (AdsManager* manager = AdsManager::Instance()) manager->ResumeAllBanners();
}

void NoInternetPanel::Panel_RetryBtn() {
    if (AdConstants::InternetAvailable()) {
        AdsManager* manager = AdsManager::Instance();
        if (manager && manager->InternetPanel)
            manager->InternetPanel->Hide(true);
        else
            rw::Object::Destroy(gameObject());  // no manager to ask: close ourselves
        return;
    }
    ShowToast();
}

void NoInternetPanel::ShowToast() {
    if (rw::Application::systemLanguage() == rw::SystemLanguage::English)
        MobileToast::Show("No Internet Connection!", false);
    else
        OpenWifiSettings();
}

void NoInternetPanel::OpenWifiSettings() { rw::services::DeviceUtilities::OpenWifiPicker(); }
