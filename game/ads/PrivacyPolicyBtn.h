// PrivacyPolicyBtn: a button that opens the privacy policy page.
//
// Usage: button->onClick.AddListener([btn] { btn->VisitWebsite(); });
//
// Contract: VisitWebsite() is AdsManager::Instance()->VisitPrivacyPolicy() (its
// address checks, toast and app-open push); nothing without an ads manager.
#pragma once

#include "engine/Behaviour.h"

class PrivacyPolicyBtn : public rw::Behaviour {
public:
    void VisitWebsite();
};
