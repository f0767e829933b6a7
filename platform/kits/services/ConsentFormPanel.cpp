// The consent form's state: open, answered by a button, a tool or the scripted
// answer. Drawing is ConsentFormPanelView.cpp.
#include "kits/services/ConsentFormPanel.h"

#include "engine/Time.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

ConsentFormPanel* ConsentFormPanel::Instance() {
    detail::Hub* hub = detail::Hub::Existing();
    return hub ? hub->ConsentForm() : nullptr;
}

std::string ConsentFormPanel::TitleText() const {
    return m_kind == Kind::Consent ? "Your privacy choices" : "Privacy options";
}

std::string ConsentFormPanel::BodyText() const {
    return "We and our partners use data on this device to show personalised ads and to measure them. "
           "Accept to allow it, or Refuse to see ads that are not personalised.";
}

void ConsentFormPanel::Open(Kind kind, std::function<void(const std::string&, Choice)> answered) {
    // The state is set before the view calls because the title is chosen from m_kind and
    // RefreshView activates the canvas from m_open.
    m_kind = kind;
    m_answered = std::move(answered);
    m_open = true;
    // Restarted so that a scripted answer counts its delay from this opening.
    m_scriptTimer = 0.0f;
    BuildView();
    RefreshView();
}

bool ConsentFormPanel::Answer(const std::string& purposes, Choice choice) {
    if (!m_open) return false;
    m_open = false;
    RefreshView();
    // The callback is moved out and the form already closed before it runs, so a callback that
    // opens the form again keeps its new handler, and a second answer returns false.
    auto answered = std::move(m_answered);
    m_answered = nullptr;
    if (answered) answered(purposes, choice);
    return true;
}

bool ConsentFormPanel::Accept() {
    detail::Hub* hub = detail::Hub::Existing();
    return Answer(hub ? hub->Options().consent.acceptedPurposes : "1111111111", Choice::Accept);
}

bool ConsentFormPanel::Refuse() {
    detail::Hub* hub = detail::Hub::Existing();
    return Answer(hub ? hub->Options().consent.refusedPurposes : "0000000000", Choice::Refuse);
}

bool ConsentFormPanel::AnswerWithPurposes(const std::string& purposeConsents) {
    return Answer(purposeConsents, Choice::Purposes);
}

void ConsentFormPanel::Update() {
    if (!m_open) return;
    detail::Hub* hub = detail::Hub::Existing();
    if (!hub) return;
    const ConsentOptions& o = hub->Options().consent;
    if (o.answer == ConsentAnswerScript::None) return;
    // Unscaled time lets the script answer even when the game's time scale is 0. With answerDelay
    // 0.5 and frames of 0.2 s, the timer reads 0.2, 0.4, 0.6 and the third frame answers.
    m_scriptTimer += rw::Time::unscaledDeltaTime();
    if (m_scriptTimer < o.answerDelay) return;
    if (o.answer == ConsentAnswerScript::Accept) Accept();
    else Refuse();
}

// Closes without running the callback, so no answer is written and the caller waiting for one is
// not told.
void ConsentFormPanel::Dismiss() {
    m_open = false;
    m_answered = nullptr;
    RefreshView();
}

void ConsentFormPanel::OnDestroy() {
    m_open = false;
    m_answered = nullptr;
    DestroyView();
}

} // namespace rw::services
