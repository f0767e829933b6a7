// Consent: runs the consent service's update and form, reads the TCF v2 answers the
// service writes into the preferences, and keeps three persisted flags.
//
// Usage:
//   controller->GatherConsent(testAds, isForFamily, [](std::optional<std::string> error) { ... });
//   bool personal = AdmobConsentController::isPersonalized();
//
// Contract:
// - Flags, backed by integer preferences (read: equals 1; write: 1 or 0):
//   CanInitializeAds "CNS_initializeAds" (default 0), isPersonalized
//   "CNS_isPersonalized" (default 1), isEurArea "CNS_isEurArea" (default 0).
// - GatherConsent: the first attempt that completes (error or not) also sets
//   CanInitializeAds, after the caller's callback. An update error completes with
//   "updateError : " + message; when ads may already be requested it completes with
//   none; otherwise isLoadingFrom = PauseUntilFormAppears (remote settings) while the
//   form loads and shows, then a form error completes with "showError : " + message,
//   else CheckPurposeConsent() and none. Completions arrive on the main thread.
// - CheckPurposeConsent: isEurArea = ("IABTCF_gdprApplies" == 1); isPersonalized only
//   when "IABTCF_PurposeConsents" has at least 10 characters, all '0' or '1', and
//   purposes 1, 2, 3, 4, 7, 9 and 10 (positions 0, 1, 2, 3, 6, 8, 9) are '1'. The
//   log says only whether a purpose text is set: never the text, its hash or length.
// - SetPersonalizedAds(v): CanInitializeAds true, isPersonalized v, isEurArea !v.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "kits/services/ConsentService.h"

class AdmobConsentController : public rw::Behaviour {
public:
    using Completion = std::function<void(std::optional<std::string> error)>;

    static constexpr const char* InitializeAdsKey = "CNS_initializeAds";
    static constexpr const char* PersonalizedKey = "CNS_isPersonalized";
    static constexpr const char* EurAreaKey = "CNS_isEurArea";

    // The consent form is loading or on screen and the stack should wait for it.
    bool isLoadingFrom = false;
    // The hashed id of a tester's device for debug consent (32 hex digits); taken
    // from the ads configuration when empty.
    std::string TestDeviceHashedId;

    void Awake() override;

    bool CanInitializeAds() const;
    void CanInitializeAds(bool value);
    static bool isPersonalized();
    static void isPersonalized(bool value);
    static bool isEurArea();
    static void isEurArea(bool value);
    bool PrivacyOptionsRequired() const;

    void GatherConsent(bool debugConsent, bool targetUnderAge, Completion onComplete);
    void SetPersonalizedAds(bool value);
    void CheckPurposeConsent();
    void ShowPrivacyOptionsForm(Completion onComplete);
    rw::services::ConsentRequestParameters GetRequestParameters(bool debugConsent, bool targetUnderAge) const;
    rw::services::ConsentDebugSettings GetDebugSettings() const;
    static bool CompareStringWithChars(const std::string& consent, const std::vector<char>& aquired);

    // The personalized answer of a TCF purpose text (the rule above), for tests too.
    static bool PurposesAllowPersonalizedAds(const std::string& purposeConsents);

private:
    // The check reads only the preferences, so completions that outlive the
    // controller can still run it.
    static void CheckPurposeConsentStatic();
};
