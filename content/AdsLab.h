// The development scene "AdsLab": every game-facing advertising operation on a
// button, beside a live view of the service stand-ins' state and the last lines of
// their event log, so each flow of the ads stack can be tried by hand. It is
// registered by name (not one of the game's scenes).
//
// What it holds (object names are stable; tests find them):
//   "Main Camera"     the camera
//   "AdsManager"      the ads stack (kept across loads), made here when none exists,
//                     with its popup checked once a second (OnUpdateLoop) and test ads
//   "AdsLabCanvas"    the buttons ("Button <label>") and the texts "Status" and "EventLog"
//   AdsLab            the component on the canvas that the buttons call
//
// Also here: RegisterAdsPrefabs(), the no-internet popup template the ads stack loads
// from "Prefabs/InternetPanel" (BuildAdsLab registers it too).
#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "engine/ui/Text.h"

namespace content {

void BuildAdsLab(rw::Scene scene);

// The ads stack's resources: the no-internet popup template at "Prefabs/InternetPanel"
// (a full-screen panel with a Retry button on NoInternetPanel). Safe to call again.
void RegisterAdsPrefabs();

class AdsLab : public rw::Behaviour {
public:
    rw::Ref<rw::Text> Status;
    rw::Ref<rw::Text> EventLog;
    int EventLogLines = 16;
    float RefreshSeconds = 0.25f;

    int rewardsEarned = 0;
    std::string lastAction = "Press \"Start stack\" (it accepts the privacy policy first).";

    void Update() override;

    // ---- the buttons ----
    void StartStack();
    void AnswerConsent(bool accept);
    void AskConsentAgain();
    void ToggleRegion();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void MoveBanner();
    void ShowMREC();
    void HideMREC();
    void ShowInterstitial();
    void ResetPacing();
    void ShowRewarded();
    void ShowAppOpen();
    void SetInternet(bool reachable);
    void VisitPrivacyPolicy();
    void PrivacyOptions();
    void EnableLogs();
    void ClearEventLog();

    // The texts the view shows now (the tests read them too).
    std::string StatusText() const;
    std::string EventLogText() const;

private:
    float m_refresh = 0.0f;
};

} // namespace content
