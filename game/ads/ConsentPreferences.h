// The privacy-settings button: shown only where the consent service says a
// privacy-options entry point is required; opens the privacy-options form.
//
// Usage (bound in a scene):
//   prefs->SettingsBtn = button;  prefs->LoadingPanel = spinner;
//   button->onClick.AddListener([prefs] { prefs->OpenSettings(); });
//
// Contract:
// - Before its first frame, SettingsBtn's object is active only when AdsManager has
//   a consent controller and PrivacyOptionsRequired() is true.
// - OpenSettings: LoadingPanel shown while the form is up, hidden when it completes,
//   then the button is evaluated again. An error is logged as "Failed to show privacy
//   options with error : " + error and nothing is re-sent; otherwise the new consent
//   goes to attribution and event analytics.
#pragma once

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"

class ConsentPreferences : public rw::Behaviour {
public:
    rw::Ref<rw::GameObject> LoadingPanel;
    rw::Ref<rw::Button> SettingsBtn;

    void Start() override;
    void OpenSettings();
    // Shows or hides SettingsBtn by the rule above.
    void EvaluateButton();
};
