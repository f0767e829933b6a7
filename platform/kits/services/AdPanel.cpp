// The full-screen advert panel's state: countdown on real time, close, skip, click,
// and the reward moment. Drawing is AdPanelView.cpp.
#include "kits/services/AdPanel.h"

#include <cmath>

#include "engine/Time.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

// Keeps the state of one full-screen advert at a time. Open stores the content and handlers and
// starts the countdown, Update lowers it and reports its end once, and Close and Skip both end in
// Finish, which passes the result to the closed handler. Dismiss and OnDestroy drop the handlers
// instead, so they report nothing.
AdPanel* AdPanel::Instance() {
    detail::Hub* hub = detail::Hub::Existing();
    return hub ? hub->Panel() : nullptr;
}

std::string AdPanel::TitleText() const { return kTitle; }

// Rounds up, so 2.3 seconds left reads "Closes in 3" and "Close" appears only at 0.
std::string AdPanel::CountdownText() const {
    if (!m_open) return {};
    if (m_remaining <= 0.0f) return "Close";
    return "Closes in " + std::to_string(static_cast<int>(std::ceil(m_remaining)));
}

std::string AdPanel::DetailText() const {
    std::string text = (m_content.testAd ? "Test Ad - " : "") + m_content.format + " - " + m_content.network;
    if (m_content.rewarded) text += m_watchedToEnd ? " - Reward granted" : " - Watch to the end for the reward";
    return text;
}

void AdPanel::Open(Content content, Handlers handlers) {
    m_content = std::move(content);
    m_handlers = std::move(handlers);
    m_open = true;
    m_watchedToEnd = false;
    m_countdownReported = false;
    m_remaining = m_content.seconds;
    // No computed second is -1, so the next RefreshView writes the countdown text even if the last
    // ad ended on the same number.
    m_lastShownSecond = -1;
    if (detail::Hub* hub = detail::Hub::Existing())
        hub->Record("Services", "note", "AdPanel.Open",
                    {{"service", m_content.service}, {"format", m_content.format}, {"seconds", m_content.seconds}});
    BuildView();
    RefreshView();
}

void AdPanel::Update() {
    if (!m_open) return;
    m_remaining = std::max(0.0f, m_remaining - rw::Time::unscaledDeltaTime());
    // The remaining time stays at 0 while the panel is open; without the flag the handler would
    // run again every frame.
    if (m_remaining <= 0.0f && !m_countdownReported) {
        m_countdownReported = true;
        m_watchedToEnd = true;
        if (m_handlers.countdownFinished) m_handlers.countdownFinished();
        if (detail::Hub* hub = detail::Hub::Existing(); hub && hub->Options().autoCloseAds) {
            Close();
            return;
        }
    }
    RefreshView();
}

bool AdPanel::Close() {
    if (!CanClose()) return false;
    Finish(m_watchedToEnd);
    return true;
}

bool AdPanel::Skip() {
    if (!m_open || !m_content.rewarded) return false;
    // Passes the flag as it stands: false with 2 seconds left, true once the countdown has ended.
    Finish(m_watchedToEnd);
    return true;
}

void AdPanel::Click() {
    if (m_open && m_handlers.clicked) m_handlers.clicked();
}

void AdPanel::Finish(bool watchedToEnd) {
    m_open = false;
    HideView();
    // Moved out before the call, so a closed handler that opens the next ad can set m_handlers
    // without replacing the function that is running.
    Handlers handlers = std::move(m_handlers);
    m_handlers = {};
    if (detail::Hub* hub = detail::Hub::Existing())
        hub->Record("Services", "note", "AdPanel.Close", {{"format", m_content.format}, {"watchedToEnd", watchedToEnd}});
    if (handlers.closed) handlers.closed(watchedToEnd);
}

void AdPanel::Dismiss() {
    if (!m_open) return;
    m_open = false;
    m_handlers = {};
    HideView();
}

void AdPanel::OnDestroy() {
    m_open = false;
    m_handlers = {};
    DestroyView();
}

} // namespace rw::services
