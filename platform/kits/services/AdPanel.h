// The full-screen advert of the stand-ins: a panel with "Advertisement", the format,
// the serving network, a countdown and a close button (and "Skip" on rewarded ads).
// While it is up the game has lost application focus.
//
// Usage (tests, tools, the bot):
//   rw::services::AdPanel* panel = rw::services::AdPanel::Instance();
//   if (panel && panel->IsOpen()) { runtime.StepFrames(400, 1/60.f); panel->Close(); }
//
// Contract:
// - One panel, on the stand-ins' survivor object ("ServiceStandIns", kept across scene
//   loads); the ad services open it, never the game. Instance() is null while no
//   service has been used on this runtime (it makes the survivor object otherwise).
// - The countdown runs on real (unscaled) time, so a paused game still counts down.
//   CanClose once it reaches 0; Close() before that is refused (false). Skip() (a
//   rewarded ad only) closes at any time without the reward. Click() reports a click.
// - When the countdown ends on a rewarded ad the reward is granted (once). With
//   ServiceOptions::autoCloseAds the panel closes itself then.
// - Opening calls Runtime::SendApplicationFocus(false), closing (true), each from the
//   stand-ins' drain (a late system), never from inside a game call.
// - Drawn with the engine's UI widgets (AdPanelView.cpp) above everything else;
//   headless runs keep the same state without pixels.
#pragma once

#include <functional>
#include <string>

#include "engine/Behaviour.h"

namespace rw::services {

class AdPanel final : public rw::Behaviour {
public:
    struct Content {
        std::string service;          // "AdNetwork" or "AdMediation"
        std::string format;           // "Interstitial", "Rewarded", "AppOpen"
        std::string network;          // serving network
        std::string adUnit;
        float seconds = 5.0f;         // countdown
        bool rewarded = false;
        bool testAd = false;
    };
    struct Handlers {
        std::function<void()> countdownFinished;       // rewarded: grant the reward
        std::function<void(bool watchedToEnd)> closed;
        std::function<void()> clicked;
    };

    static AdPanel* Instance();
    static constexpr const char* kTitle = "Advertisement";

    bool IsOpen() const { return m_open; }
    const Content& GetContent() const { return m_content; }
    float RemainingSeconds() const { return m_remaining; }
    bool CanClose() const { return m_open && m_remaining <= 0.0f; }
    bool WatchedToEnd() const { return m_watchedToEnd; }
    // "Advertisement", "Test Ad" line, "Closes in 3" / "Close", format and network lines.
    std::string TitleText() const;
    std::string CountdownText() const;
    std::string DetailText() const;

    bool Close();
    bool Skip();
    void Click();

    void Update() override;
    void OnDestroy() override;

    // ---- the stand-ins ----
    void Open(Content content, Handlers handlers);
    // Closes without handlers (the ad was destroyed or the stand-ins stop).
    void Dismiss();

private:
    void Finish(bool watchedToEnd);
    void BuildView();
    void DestroyView();
    void RefreshView();
    void HideView();

    Content m_content;
    Handlers m_handlers;
    bool m_open = false;
    bool m_watchedToEnd = false;
    bool m_countdownReported = false;
    float m_remaining = 0.0f;
    int m_lastShownSecond = -1;
    struct View;
    View* m_view = nullptr;   // owned; widgets made by AdPanelView.cpp
};

} // namespace rw::services
