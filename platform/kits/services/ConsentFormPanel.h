// The consent form of the stand-ins: a panel that asks for consent to personalised
// advertising, with "Accept" and "Refuse".
//
// Usage:
//   auto* form = rw::services::ConsentFormPanel::Instance();
//   if (form && form->IsOpen()) form->Accept();      // or ConsentService::AnswerForm(true)
//
// Contract: lives on the stand-ins' survivor object (Instance() is null while no service
// has been used on this runtime); opened only by ConsentService.
// Accept / Refuse / AnswerWithPurposes answer once and close the panel; the consent
// service then writes the TCF keys (ConsentService.h). A scripted answer
// (ServiceOptions::consent.answer) presses a button after answerDelay seconds of real
// time. Drawn with the engine's UI widgets (ConsentFormPanelView.cpp).
#pragma once

#include <functional>
#include <string>

#include "engine/Behaviour.h"

namespace rw::services {

class ConsentFormPanel final : public rw::Behaviour {
public:
    enum class Kind { Consent, PrivacyOptions };
    static ConsentFormPanel* Instance();
    static constexpr const char* kAcceptText = "Accept";
    static constexpr const char* kRefuseText = "Refuse";

    bool IsOpen() const { return m_open; }
    Kind GetKind() const { return m_kind; }
    std::string TitleText() const;
    std::string BodyText() const;

    bool Accept();
    bool Refuse();
    bool AnswerWithPurposes(const std::string& purposeConsents);

    void Update() override;
    void OnDestroy() override;

    // ---- the consent service ----
    // How the form was answered: a button, or an explicit purpose text (tests, tools).
    enum class Choice { Accept, Refuse, Purposes };
    // `answered(purposes, choice)` runs once with the purpose text chosen.
    void Open(Kind kind, std::function<void(const std::string& purposes, Choice choice)> answered);
    void Dismiss();

private:
    bool Answer(const std::string& purposes, Choice choice);
    void BuildView();
    void DestroyView();
    void RefreshView();

    bool m_open = false;
    Kind m_kind = Kind::Consent;
    float m_scriptTimer = 0.0f;
    std::function<void(const std::string&, Choice)> m_answered;
    struct View;
    View* m_view = nullptr;
};

} // namespace rw::services
