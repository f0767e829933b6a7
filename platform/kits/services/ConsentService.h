// The consent stand-in: decides from the region whether consent is required, shows a
// consent form (a panel with "Accept" and "Refuse") and, when the user answers, writes
// the answers into the application preferences the way a TCF v2 consent platform does.
//
// Usage:
//   using namespace rw::services;
//   ConsentRequestParameters params;
//   params.tagForUnderAgeOfConsent = false;
//   params.debugSettings = ConsentDebugSettings{DebugGeography::EEA, {"SIMULATOR", hashedId}};
//   ConsentService::RequestConsentInfoUpdate(params, [](std::optional<ConsentError> e) {
//       if (e) return;
//       if (ConsentService::CanRequestAds()) return;
//       ConsentService::LoadAndShowConsentFormIfRequired([](std::optional<ConsentError> e) { ... });
//   });
//   ConsentService::AnswerForm(true);      // a test or tool answering the open form
//
// Contract:
// - Region: ServiceOptions::consent.geography when it is EEA or NotEEA; otherwise the
//   request's debug geography when its test-device list names this device
//   (DeviceUtilities::HashedDeviceId(), or "SIMULATOR": a desktop build counts as an
//   emulator); otherwise outside the EEA.
// - RequestConsentInfoUpdate answers once, on the main thread, after the update
//   latency: an error without internet or when a failure is injected (the status is
//   unchanged), else none. Outside the EEA the status becomes NotRequired and
//   "IABTCF_gdprApplies" = 0 is written; in the EEA it becomes Required unless an
//   answer was already given (Obtained, kept across runs in the preferences). With
//   tagForUnderAgeOfConsent in the EEA no consent is asked: NotRequired, and
//   "IABTCF_gdprApplies" = 1 (ads stay non-personalised; no purposes are written).
// - CanRequestAds: status NotRequired or Obtained.
// - LoadAndShowConsentFormIfRequired: when the status is Required the form appears
//   after the form latency and the completion runs once the user (or the scripted
//   answer, ServiceOptions::consent.answer) has answered; otherwise it completes at
//   once (in the next drain) with no error. A form that fails to show (injected)
//   completes with an error. Only one form at a time: a second request while one is
//   up completes with an error.
// - An answer writes "IABTCF_PurposeConsents" (one '0'/'1' per purpose, purpose 1 at
//   index 0: acceptedPurposes or refusedPurposes of the options) and
//   "IABTCF_gdprApplies" = 1 through rw::PlayerPrefs, saves, and sets Obtained.
//   The event log records how the form was answered ("accept", "refuse" or
//   "purposes" for an explicit text) and that a purpose text was set, never the text,
//   its hash or its length; a request records its test devices as "SIMULATOR" or
//   Redact() ("(set)"), never an id.
// - Privacy options are Required in the EEA once the status is known, NotRequired
//   outside it, Unknown before the first update. ShowPrivacyOptionsForm shows the
//   same form (answered the same way); when not required it completes with an error.
// - Reset forgets the status and deletes the keys above.
// - Completions run on the main thread, never inside the call that started them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rw::services {

enum class ConsentStatus : int { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class DebugGeography : int { Disabled = 0, EEA = 1, NotEEA = 2 };
enum class PrivacyOptionsRequirementStatus : int { Unknown = 0, NotRequired = 1, Required = 2 };
const char* ToString(ConsentStatus status);
const char* ToString(DebugGeography geography);
const char* ToString(PrivacyOptionsRequirementStatus status);

struct ConsentDebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    std::optional<ConsentDebugSettings> debugSettings;
};

struct ConsentError {
    int code = 0;
    std::string message;
};

using ConsentCompletion = std::function<void(std::optional<ConsentError>)>;

namespace ConsentService {
inline constexpr const char* kPurposeConsentsKey = "IABTCF_PurposeConsents";
inline constexpr const char* kGdprAppliesKey = "IABTCF_gdprApplies";
inline constexpr const char* kSimulatorDeviceId = "SIMULATOR";

void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters, ConsentCompletion completion);
ConsentStatus GetConsentStatus();
bool CanRequestAds();
bool IsConsentFormAvailable();
void LoadAndShowConsentFormIfRequired(ConsentCompletion completion);
PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus();
void ShowPrivacyOptionsForm(ConsentCompletion completion);
void Reset();

// The form on screen (consent or privacy options), for tests, tools and the buttons.
bool IsFormShowing();
// Answers the form on screen: accept writes acceptedPurposes, refuse refusedPurposes.
// False when no form is showing.
bool AnswerForm(bool accept);
// Answers with an explicit purpose text (e.g. "1111101111" to refuse purpose 6).
bool AnswerFormWithPurposes(const std::string& purposeConsents);
} // namespace ConsentService

} // namespace rw::services
