// Consent gathering and the TCF purpose check.
#include "game/ads/AdmobConsentController.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "game/ads/AdsConfig.h"
#include "game/ads/AdsManager.h"

namespace {

// TCF v2 purposes 1, 2, 3, 4, 7, 9 and 10: what personalized advertising needs.
constexpr int kRequiredPurposePositions[] = {0, 1, 2, 3, 6, 8, 9};
// Holds one '1' for each entry of kRequiredPurposePositions, seven in both. The comparison wants
// equal lengths, so adding or removing a position without changing this text makes each answer
// "not personalized".
constexpr const char* kAllGranted = "1111111";

void SetFlag(const char* key, bool value) { rw::PlayerPrefs::SetInt(key, value ? 1 : 0); }

} // namespace

void AdmobConsentController::Awake() {
    // An id already set on the component wins; the configuration only fills an empty one.
    if (TestDeviceHashedId.empty()) TestDeviceHashedId = AdsConfig::Load().TestDeviceHashedId;
}

bool AdmobConsentController::CanInitializeAds() const { return rw::PlayerPrefs::GetInt(InitializeAdsKey, 0) == 1; }
void AdmobConsentController::CanInitializeAds(bool value) { SetFlag(InitializeAdsKey, value); }
bool AdmobConsentController::isPersonalized() { return rw::PlayerPrefs::GetInt(PersonalizedKey, 1) == 1; }
void AdmobConsentController::isPersonalized(bool value) { SetFlag(PersonalizedKey, value); }
bool AdmobConsentController::isEurArea() { return rw::PlayerPrefs::GetInt(EurAreaKey, 0) == 1; }
void AdmobConsentController::isEurArea(bool value) { SetFlag(EurAreaKey, value); }

bool AdmobConsentController::PrivacyOptionsRequired() const {
    return rw::services::ConsentService::GetPrivacyOptionsRequirementStatus() ==
           rw::services::PrivacyOptionsRequirementStatus::Required;
}

void AdmobConsentController::GatherConsent(bool debugConsent, bool targetUnderAge, Completion onComplete) {
    using namespace rw::services;
    Completion complete = std::move(onComplete);
    // The flag is read once, when the attempt starts. After consent has been gathered before,
    // later attempts keep the caller's callback unwrapped.
    if (!CanInitializeAds()) {
        // The first attempt that finishes, with or without an error, marks consent as
        // gathered, after the caller has seen the answer.
        complete = [inner = std::move(complete)](std::optional<std::string> error) {
            // The flag is set even when the caller passed no callback. Without it, the next launch
            // would wait for consent again before starting the ad networks.
            if (inner) inner(error);
            SetFlag(InitializeAdsKey, true);
        };
    }
    // Clears what an earlier attempt may have left, so the wait in AdsManager::Gather_Consent
    // starts on its ordinary clock.
    isLoadingFrom = false;

    // The answers may come after the controller is gone, so the lambdas test this reference before
    // touching a member. The completion runs either way.
    const rw::Ref<AdmobConsentController> self(this);
    ConsentService::RequestConsentInfoUpdate(
        GetRequestParameters(debugConsent, targetUnderAge), [self, complete](std::optional<ConsentError> error) {
            if (error) {
                if (complete) complete("updateError : " + error->message);
                return;
            }
            // No form is needed here, and the purpose check is skipped: the stored personalized
            // and area flags stay as they were.
            if (ConsentService::CanRequestAds()) {
                if (complete) complete(std::nullopt);
                return;
            }
            // While this is true, Gather_Consent counts time on its form clock, which only
            // reports; when the remote setting is off, the ordinary time-out keeps running behind
            // the form.
            if (self) self->isLoadingFrom = AdsManager::RemoteSettings().PauseUntilFormAppears;
            ConsentService::LoadAndShowConsentFormIfRequired([self, complete](std::optional<ConsentError> formError) {
                if (self) self->isLoadingFrom = false;
                if (formError) {
                    if (complete) complete("showError : " + formError->message);
                    return;
                }
                // Runs before the completion, so a caller that reads isPersonalized or isEurArea
                // in its callback sees the new answers.
                CheckPurposeConsentStatic();
                if (complete) complete(std::nullopt);
            });
        });
}

void AdmobConsentController::SetPersonalizedAds(bool value) {
    // AdsManager calls this with false when consent fails or times out. The start-up then counts
    // as answered, with ads not personalized and the user treated as inside the area.
    CanInitializeAds(true);
    isPersonalized(value);
    isEurArea(!value);
}

void AdmobConsentController::CheckPurposeConsent() { CheckPurposeConsentStatic(); }

void AdmobConsentController::CheckPurposeConsentStatic() {
    using rw::services::ConsentService::kGdprAppliesKey;
    using rw::services::ConsentService::kPurposeConsentsKey;
    // With neither preference present, the text is empty and the number 0, which gives isEurArea
    // false and isPersonalized false.
    const std::string purposes = rw::PlayerPrefs::GetString(kPurposeConsentsKey, "");
    const int gdprApplies = rw::PlayerPrefs::GetInt(kGdprAppliesKey, 0);
    // The purpose text is a consent string: the log says whether there is one, never
    // anything taken from it (a hash or a length of ten 0/1 characters gives it away).
    rw::Log::Info(std::string("PurposeConsents = ") + (purposes.empty() ? "not set" : "set") +
                  ", gdprApplies = " + std::to_string(gdprApplies));
    isEurArea(gdprApplies == 1);
    isPersonalized(PurposesAllowPersonalizedAds(purposes));
}

bool AdmobConsentController::PurposesAllowPersonalizedAds(const std::string& purposeConsents) {
    // Position 9 is the highest one read below, so ten characters are the least that keeps the
    // indexing in range.
    if (purposeConsents.size() < 10) return false;
    for (char c : purposeConsents)
        if (c != '0' && c != '1') return false;  // not a TCF purpose text: no consent
    std::vector<char> acquired;
    // For example "1111001011" passes, since only positions 4, 5 and 7 are '0' and none of them is
    // required; "1111111110" fails on position 9.
    for (int position : kRequiredPurposePositions) acquired.push_back(purposeConsents[position]);
    return CompareStringWithChars(kAllGranted, acquired);
}

bool AdmobConsentController::CompareStringWithChars(const std::string& consent, const std::vector<char>& aquired) {
    // Must come first: the loop indexes both sequences by the length of the first.
    if (consent.size() != aquired.size()) return false;
    for (std::size_t i = 0; i < consent.size(); ++i)
        if (consent[i] != aquired[i]) return false;
    return true;
}

void AdmobConsentController::ShowPrivacyOptionsForm(Completion onComplete) {
    rw::services::ConsentService::ShowPrivacyOptionsForm(
        [onComplete = std::move(onComplete)](std::optional<rw::services::ConsentError> error) {
            // On an error the flags keep their earlier values, and the message is passed on
            // without the prefixes GatherConsent adds.
            if (error) {
                if (onComplete) onComplete(error->message);
                return;
            }
            CheckPurposeConsentStatic();
            if (onComplete) onComplete(std::nullopt);
        });
}

rw::services::ConsentRequestParameters AdmobConsentController::GetRequestParameters(bool debugConsent,
                                                                                    bool targetUnderAge) const {
    rw::services::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = targetUnderAge;
    // Outside debug consent the settings stay unset, so the forced geography and test devices do
    // not reach a normal request.
    if (debugConsent) parameters.debugSettings = GetDebugSettings();
    return parameters;
}

rw::services::ConsentDebugSettings AdmobConsentController::GetDebugSettings() const {
    rw::services::ConsentDebugSettings settings;
    settings.geography = rw::services::DebugGeography::EEA;
    settings.testDeviceHashedIds.push_back(rw::services::ConsentService::kSimulatorDeviceId);
    // The simulator id is listed either way; a tester's own device is added only when an id is
    // known.
    if (!TestDeviceHashedId.empty()) settings.testDeviceHashedIds.push_back(TestDeviceHashedId);
    return settings;
}
