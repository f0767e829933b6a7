// The consent stand-in: region, status, the consent and privacy-options forms, and
// the TCF v2 keys written into the application preferences when the user answers.
#include "kits/services/ConsentService.h"

#include <algorithm>
#include <cctype>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "kits/services/DeviceUtilities.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

using nlohmann::json;

const char* ToString(ConsentStatus status) {
    switch (status) {
    case ConsentStatus::NotRequired: return "NotRequired";
    case ConsentStatus::Required: return "Required";
    case ConsentStatus::Obtained: return "Obtained";
    default: return "Unknown";
    }
}

const char* ToString(DebugGeography geography) {
    switch (geography) {
    case DebugGeography::EEA: return "EEA";
    case DebugGeography::NotEEA: return "NotEEA";
    default: return "Disabled";
    }
}

const char* ToString(PrivacyOptionsRequirementStatus status) {
    switch (status) {
    case PrivacyOptionsRequirementStatus::NotRequired: return "NotRequired";
    case PrivacyOptionsRequirementStatus::Required: return "Required";
    default: return "Unknown";
    }
}

namespace {

constexpr const char* kService = "Consent";
// The stand-in's own memory of an answer, beside the TCF keys (as a consent platform
// keeps its own record).
constexpr const char* kObtainedKey = "rwservices.consent.obtained";

// Even a result known at once is handed to the hub with a delay of 0 instead of being called from
// here. An empty completion is accepted and skipped.
void Complete(detail::Hub& hub, const ConsentCompletion& completion, std::optional<ConsentError> error, float delay) {
    hub.Post(delay, [completion, error] {
        if (completion) completion(error);
    });
}

// The simulator marker in the list matches on whatever device this runs. Otherwise an entry has to
// equal this device's hashed id, ignoring case: "AB12" matches "ab12".
bool ListsThisDevice(const ConsentDebugSettings& debug) {
    const auto& ids = debug.testDeviceHashedIds;
    if (std::find(ids.begin(), ids.end(), ConsentService::kSimulatorDeviceId) != ids.end()) return true;
    const std::string mine = DeviceUtilities::HashedDeviceId();
    return std::any_of(ids.begin(), ids.end(), [&](const std::string& id) {
        // Must come before std::equal, which reads as many characters from mine as id has and
        // would run past the end of a shorter one.
        if (id.size() != mine.size()) return false;
        return std::equal(id.begin(), id.end(), mine.begin(), [](char a, char b) { return std::toupper(a) == std::toupper(b); });
    });
}

// The first source that decides wins: the hub's options, then the request's debug settings if they
// list this device, then not EEA. With the options Disabled and a debug geography of EEA on an
// unlisted device, the result is false and why is "default". The log shows why as regionFrom.
bool RegionIsEEA(detail::Hub& hub, const ConsentRequestParameters& p, std::string& why) {
    const DebugGeography forced = hub.Options().consent.geography;
    if (forced != DebugGeography::Disabled) {
        why = "options";
        return forced == DebugGeography::EEA;
    }
    if (p.debugSettings && p.debugSettings->geography != DebugGeography::Disabled && ListsThisDevice(*p.debugSettings)) {
        why = "debug settings";
        return p.debugSettings->geography == DebugGeography::EEA;
    }
    why = "default";
    return false;
}

const char* ChoiceName(ConsentFormPanel::Choice choice) {
    switch (choice) {
    case ConsentFormPanel::Choice::Accept: return "accept";
    case ConsentFormPanel::Choice::Refuse: return "refuse";
    default: return "purposes";
    }
}

void WriteAnswer(detail::Hub& hub, const std::string& purposes, ConsentFormPanel::Choice choice, const char* form) {
    rw::PlayerPrefs::SetString(ConsentService::kPurposeConsentsKey, purposes);
    rw::PlayerPrefs::SetInt(ConsentService::kGdprAppliesKey, 1);
    // This is what a later RequestConsentInfoUpdate reads to report Obtained; without it the next
    // update in the EEA would ask the user again.
    rw::PlayerPrefs::SetInt(kObtainedKey, 1);
    rw::PlayerPrefs::Save();
    // Obtained means that the form was answered, not that consent was given: a refusal sets it
    // too.
    hub.consent.status = ConsentStatus::Obtained;
    // The button pressed and that a purpose text was written; nothing read from the
    // text itself (its hash and its length would give it away).
    hub.Record(kService, "event", "FormAnswered",
               {{"form", form}, {"answer", ChoiceName(choice)}, {"purposeConsents", Redact(purposes)}});
}

void ShowForm(detail::Hub& hub, ConsentFormPanel::Kind kind, ConsentCompletion completion) {
    // Points to a string literal, so the lambdas below can keep the pointer after this call
    // returns.
    const char* form = kind == ConsentFormPanel::Kind::Consent ? "consent" : "privacyOptions";
    const ConsentOptions& o = hub.Options().consent;
    const float latency = hub.Latency(o.formLatency);
    // Checked before the injected failures, so a call made offline does not use one up.
    if (!detail::InternetReachable()) {
        hub.Record(kService, "event", "FormFailed", {{"form", form}, {"reason", "no internet"}});
        return Complete(hub, completion, ConsentError{3, "The form could not load: the internet is not reachable"}, latency);
    }
    if (hub.MutableOptions().consent.failNextForms > 0) {
        // Lowered at the call, not when the failure is delivered. A value of 2 fails the next two
        // forms that get this far, and the third opens.
        --hub.MutableOptions().consent.failNextForms;
        hub.Record(kService, "note", "FailureInjected", {{"form", form}, {"rule", "failNextForms"}});
        return Complete(hub, completion, ConsentError{4, "The form failed to show (injected: failNextForms)"}, latency);
    }
    // Set before the latency starts, so a second request made while the form is still loading is
    // turned away with code 5. The answer or Reset clears it.
    hub.consent.formPending = true;
    detail::Hub* hp = &hub;
    hub.Post(latency, [hp, kind, form, completion] {
        ConsentFormPanel* panel = hp->ConsentForm();
        hp->Record(kService, "event", "FormShown", {{"form", form}});
        panel->Open(kind, [hp, form, completion](const std::string& purposes, ConsentFormPanel::Choice choice) {
            // Cleared, and the answer written, before the completion is handed over, so the
            // completion can read the new status and is able to request another form.
            hp->consent.formPending = false;
            WriteAnswer(*hp, purposes, choice, form);
            Complete(*hp, completion, std::nullopt, 0.0f);
        });
    });
}

} // namespace

namespace ConsentService {

// Works in two steps. The error, the region and the age tag are settled during the call; the
// shared consent state and the preferences change only in the posted callback, after the latency.
// Until then the status getters keep giving the earlier values.
void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters, ConsentCompletion completion) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) {
        Log::Error("ConsentService::RequestConsentInfoUpdate: no runtime");
        return;
    }
    // Test devices are hashed device ids: the emulator marker as it is, every other
    // entry only as "set", never the id or anything made from it.
    json devices = json::array();
    if (parameters.debugSettings)
        for (const auto& id : parameters.debugSettings->testDeviceHashedIds)
            devices.push_back(id == kSimulatorDeviceId ? id : Redact(id));
    hub->Record(kService, "call", "RequestConsentInfoUpdate",
                {{"tagForUnderAgeOfConsent", parameters.tagForUnderAgeOfConsent},
                 {"debugGeography", parameters.debugSettings ? ToString(parameters.debugSettings->geography) : "none"},
                 {"testDevices", devices}});
    ConsentOptions& o = hub->MutableOptions().consent;
    const float latency = hub->Latency(o.updateLatency);
    std::optional<ConsentError> error;
    if (!detail::InternetReachable()) {
        error = ConsentError{1, "Error making the consent request: the internet is not reachable"};
    } else if (o.alwaysFailUpdates || o.failNextUpdates > 0) {
        // Only the counted failure is used up; with alwaysFailUpdates set, failNextUpdates keeps
        // its value. The offline case above leaves it alone as well.
        if (!o.alwaysFailUpdates) --o.failNextUpdates;
        hub->Record(kService, "note", "FailureInjected", {{"rule", o.alwaysFailUpdates ? "alwaysFailUpdates" : "failNextUpdates"}});
        error = ConsentError{2, "Error making the consent request (injected)"};
    }
    std::string why;
    const bool eea = RegionIsEEA(*hub, parameters, why);
    const bool underAge = parameters.tagForUnderAgeOfConsent;
    ++hub->consent.updates;
    hub->consent.updating = true;
    hub->Post(latency, [hub, error, eea, why, underAge, completion] {
        auto& c = hub->consent;
        c.updating = false;
        // A failed update leaves the region, the age tag and the status as they were, so consent
        // settled by an earlier update still allows ads.
        if (error) {
            hub->Record(kService, "event", "UpdateFailed", {{"code", error->code}, {"message", error->message}});
            if (completion) completion(error);
            return;
        }
        c.updated = true;
        c.inEEA = eea;
        c.underAge = underAge;
        if (!eea) {
            c.status = ConsentStatus::NotRequired;
            rw::PlayerPrefs::SetInt(kGdprAppliesKey, 0);
            rw::PlayerPrefs::Save();
        } else if (underAge) {
            // Consent is not asked of children; ads stay non-personalised.
            c.status = ConsentStatus::NotRequired;
            // The regulation is marked as applying although the status is NotRequired:
            // CanRequestAds turns true while no form is offered.
            rw::PlayerPrefs::SetInt(kGdprAppliesKey, 1);
            rw::PlayerPrefs::Save();
        } else {
            // The stored mark outlives the process, so an answer from an earlier run gives
            // Obtained without a new form. A missing key reads as 0 and gives Required. The GDPR
            // key is not written in this branch; WriteAnswer does that once the user answers.
            c.status = rw::PlayerPrefs::GetInt(kObtainedKey, 0) == 1 ? ConsentStatus::Obtained : ConsentStatus::Required;
        }
        hub->Record(kService, "event", "Updated",
                    {{"status", ToString(c.status)}, {"region", eea ? "EEA" : "NotEEA"}, {"regionFrom", why}, {"underAge", underAge}});
        // Runs last, so the caller already sees the new status, region and preferences.
        if (completion) completion(std::nullopt);
    });
}

ConsentStatus GetConsentStatus() {
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->consent.status : ConsentStatus::Unknown;
}

// Unknown and Required both give false. A user who refused still gets true, because the answer
// itself sets Obtained; the choice is carried by the purpose text.
bool CanRequestAds() {
    const ConsentStatus s = GetConsentStatus();
    return s == ConsentStatus::NotRequired || s == ConsentStatus::Obtained;
}

// Does not look at the status, so it stays true after the user has answered.
bool IsConsentFormAvailable() {
    detail::Hub* hub = detail::Hub::Get();
    return hub && hub->consent.updated && hub->consent.inEEA && !hub->consent.underAge;
}

void LoadAndShowConsentFormIfRequired(ConsentCompletion completion) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->Record(kService, "call", "LoadAndShowConsentFormIfRequired",
                {{"status", ToString(hub->consent.status)}, {"formPending", hub->consent.formPending}});
    // Tested before the status, which is still Required while the first form is loading or open;
    // without this a second form would be started over it.
    if (hub->consent.formPending) return Complete(*hub, completion, ConsentError{5, "A consent form is already showing"}, 0.0f);
    // Having nothing to ask is a success: the completion gets no error and no form opens.
    if (hub->consent.status != ConsentStatus::Required) return Complete(*hub, completion, std::nullopt, 0.0f);
    ShowForm(*hub, ConsentFormPanel::Kind::Consent, std::move(completion));
}

PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() {
    detail::Hub* hub = detail::Hub::Get();
    // Until an update has succeeded the region is not settled, so the answer is Unknown rather
    // than NotRequired.
    if (!hub || !hub->consent.updated) return PrivacyOptionsRequirementStatus::Unknown;
    return hub->consent.inEEA && !hub->consent.underAge ? PrivacyOptionsRequirementStatus::Required
                                                        : PrivacyOptionsRequirementStatus::NotRequired;
}

void ShowPrivacyOptionsForm(ConsentCompletion completion) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    const PrivacyOptionsRequirementStatus req = GetPrivacyOptionsRequirementStatus();
    hub->Record(kService, "call", "ShowPrivacyOptionsForm", {{"requirement", ToString(req)}});
    if (hub->consent.formPending) return Complete(*hub, completion, ConsentError{5, "A consent form is already showing"}, 0.0f);
    // Unknown is turned away here too, so an update has to succeed first. The consent status is
    // not tested, which lets a user who has already answered open the form again and change the
    // choice.
    if (req != PrivacyOptionsRequirementStatus::Required)
        return Complete(*hub, completion, ConsentError{6, "Privacy options are not required for this user"}, 0.0f);
    ShowForm(*hub, ConsentFormPanel::Kind::PrivacyOptions, std::move(completion));
}

void Reset() {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->Record(kService, "call", "Reset");
    hub->consent.status = ConsentStatus::Unknown;
    hub->consent.updated = false;
    hub->consent.inEEA = false;
    rw::PlayerPrefs::DeleteKey(kPurposeConsentsKey);
    rw::PlayerPrefs::DeleteKey(kGdprAppliesKey);
    // With this mark gone, the next update in the EEA returns to Required and the form can be
    // shown again.
    rw::PlayerPrefs::DeleteKey(kObtainedKey);
    rw::PlayerPrefs::Save();
    // Dismiss drops the form's callback, so the completion waiting on it does not run.
    if (ConsentFormPanel* form = hub->ConsentFormIfAny(); form && form->IsOpen()) form->Dismiss();
    // The dropped callback would have cleared this flag; left set, it would block later forms with
    // code 5.
    hub->consent.formPending = false;
}

// True only while the panel is open. During the form latency formPending is already set, but this
// still returns false and AnswerForm has nothing to answer.
bool IsFormShowing() {
    detail::Hub* hub = detail::Hub::Existing();
    ConsentFormPanel* form = hub ? hub->ConsentFormIfAny() : nullptr;
    return form && form->IsOpen();
}

bool AnswerForm(bool accept) {
    if (!IsFormShowing()) return false;
    // The hub is used without a null test because IsFormShowing has just found both it and an open
    // panel.
    ConsentFormPanel* form = detail::Hub::Existing()->ConsentForm();
    return accept ? form->Accept() : form->Refuse();
}

// The text is passed on as given and not checked here. It is stored as the purpose consents, sets
// the status to Obtained like a button would, and is logged as "purposes".
bool AnswerFormWithPurposes(const std::string& purposeConsents) {
    if (!IsFormShowing()) return false;
    return detail::Hub::Existing()->ConsentForm()->AnswerWithPurposes(purposeConsents);
}

} // namespace ConsentService

} // namespace rw::services
