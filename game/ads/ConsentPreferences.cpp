// The privacy-settings button and its form.
#include "game/ads/ConsentPreferences.h"

#include "engine/Log.h"
#include "game/ads/AdmobConsentController.h"
#include "game/ads/AdsManager.h"
#include "game/ads/EventAnalyticsSetup.h"

namespace {
// Drives the privacy-options entry point through the consent controller, which is looked up from
// the ads manager on each use instead of being cached, so a missing one is handled every time.
// Start decides whether the button shows; OpenSettings runs the form, whose completion callback
// refreshes the button and then passes the new choice on.
AdmobConsentController* Controller() {
    AdsManager* manager = AdsManager::Instance();
    return manager ? manager->ConsentSettings.Get() : nullptr;
}
} // namespace

void ConsentPreferences::Start() { EvaluateButton(); }

void ConsentPreferences::EvaluateButton() {
    if (!SettingsBtn) return;
    AdmobConsentController* controller = Controller();
    SettingsBtn->gameObject()->SetActive(controller && controller->PrivacyOptionsRequired());
}

void ConsentPreferences::OpenSettings() {
    AdmobConsentController* controller = Controller();
    if (!controller) {
        rw::Log::Warning("ConsentPreferences::OpenSettings: AdsManager has no consent controller (ConsentSettings)");
        return;
    }
    if (LoadingPanel) LoadingPanel->SetActive(true);
    const rw::Ref<ConsentPreferences> self(this);
    controller->ShowPrivacyOptionsForm([self](std::optional<std::string> error) {
        // The callback can arrive after this component is gone, so only the UI work depends on
        // self; the consent below is passed on either way.
        if (self) {
            if (self->LoadingPanel) self->LoadingPanel->SetActive(false);
            self->EvaluateButton();
        }
        if (error) {
            rw::Log::Info("Failed to show privacy options with error : " + *error);
            return;
        }
        AdsManager::PassAttributionConsentParameters();
        EventAnalyticsSetup::UpdateConsentStatus();
    });
}
