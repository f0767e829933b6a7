// Consent: the TCF purpose check (with hostile purpose texts), the persisted flags,
// the privacy-options button; analytics: the nested JSON of custom events and the
// consent passed to event analytics and attribution.
#include "AdsTestSupport.h"

#include "engine/ui/Button.h"
#include "game/ads/AnalyticsManager.h"
#include "game/ads/ConsentPreferences.h"
#include "game/ads/EventAnalyticsSetup.h"
#include "kits/services/AttributionService.h"
#include "kits/services/ConsentService.h"
#include "kits/services/EventAnalyticsService.h"

namespace adstest {
namespace {

// Follows consent from a stored purpose text or an answered form to the flags kept in PlayerPrefs,
// and from there to event analytics and attribution. Purpose tests write the stored IABTCF values
// and then call CheckPurposeConsent. Form tests choose the geography through Options before they
// gather consent, then step time, because the info update and the form each take 0.1 s. The flags
// are read through static methods of AdmobConsentController, so a test can set them without
// building the manager. The last tests check how a list of texts becomes nested JSON and which
// lists are sent.
class ConsentTest : public AdsTest {};

// One stored input pair and the two flags expected from it; gdprApplies stays an int because the
// table also tries 2, which does not count as the EU area.
struct PurposeCase {
    const char* purposes;
    int gdprApplies;
    bool personalized;
    bool eurArea;
};

class PurposeCheckTest : public ConsentTest, public ::testing::WithParamInterface<PurposeCase> {};

TEST_P(PurposeCheckTest, ReadsTheSevenPurposesThatPersonalizedAdsNeed) {
    const PurposeCase& c = GetParam();
    rw::PlayerPrefs::SetString("IABTCF_PurposeConsents", c.purposes);
    rw::PlayerPrefs::SetInt("IABTCF_gdprApplies", c.gdprApplies);
    AdsManager* m = MakeStack(false);
    m->ConsentSettings->CheckPurposeConsent();
    EXPECT_EQ(AdmobConsentController::isPersonalized(), c.personalized);
    EXPECT_EQ(AdmobConsentController::isEurArea(), c.eurArea);
    // The purpose text is a consent string: it never reaches the log.
    if (std::string(c.purposes).size() >= 4) {
        // Shorter texts are left out of this search: the empty one would be found at position 0 of
        // every line and fail without a leak.
        for (const auto& r : log.Records()) {
            EXPECT_EQ(r.text.find(c.purposes), std::string::npos) << r.text;
        }
    }
    EXPECT_TRUE(log.Contains("PurposeConsents = "));
    EXPECT_TRUE(log.Contains(", gdprApplies = " + std::to_string(c.gdprApplies)));
}

// Character n of the text stands for purpose n, so 1111110111 refuses purpose 7. Nine characters
// are too few and fourteen are accepted, so ten is a minimum and not an exact length. One
// character other than 0 or 1 refuses personalized ads even where gdprApplies is 0, although a
// well-formed text of ten ones allows them there.
INSTANTIATE_TEST_SUITE_P(
    Texts, PurposeCheckTest,
    ::testing::Values(PurposeCase{"1111111111", 1, true, true},
                      PurposeCase{"1111011111", 1, true, true},    // purpose 5 is not needed
                      PurposeCase{"1111110111", 1, false, true},   // purpose 7 refused
                      PurposeCase{"0111111111", 1, false, true},   // purpose 1 refused
                      PurposeCase{"1111111101", 1, false, true},   // purpose 9 refused
                      PurposeCase{"1111111110", 1, false, true},   // purpose 10 refused
                      PurposeCase{"1111101111", 1, true, true},    // purpose 6 is not needed
                      PurposeCase{"11111111111111", 1, true, true},
                      PurposeCase{"1111111111", 0, true, false},  // no GDPR: not the EU area
                      PurposeCase{"111111111", 1, false, true},   // too short
                      PurposeCase{"", 1, false, true},
                      // Hostile texts: anything but '0' and '1' is no consent.
                      PurposeCase{"1111111111x", 1, false, true},
                      PurposeCase{"11111 11111", 1, false, true},
                      PurposeCase{"1111\n11111", 1, false, true},
                      PurposeCase{"２２２２２２２２２２", 1, false, true},
                      PurposeCase{"1111111111\xff", 0, false, false},
                      PurposeCase{"true,true,true,true,true", 1, false, true},
                      PurposeCase{"1111111111-", 2, false, false}));

// Ten 0/1 characters are 1,024 possible texts: a hash or a length next to it gives the
// answer away as surely as the text itself.
TEST_F(ConsentTest, NothingTakenFromThePurposeTextReachesALog) {
    AdsManager* m = MakeStack(false);
    rw::PlayerPrefs::SetInt("IABTCF_gdprApplies", 1);
    for (const std::string purposes : {"1111110111", "0000000000", "10110111011011", "101"}) {
        rw::PlayerPrefs::SetString("IABTCF_PurposeConsents", purposes);
        log.Clear();
        m->ConsentSettings->CheckPurposeConsent();
        ASSERT_EQ(log.Records().size(), 1u);
        const std::string& line = log.Records().front().text;
        EXPECT_EQ(line, "PurposeConsents = set, gdprApplies = 1");
        // The length texts tried are 10, 14 and 3, and none of them occurs in the expected line by
        // chance. A purpose text of one character would have length 1 and match the final 1 of
        // gdprApplies.
        for (const std::string& leak : {purposes, svc::Redact(purposes), std::to_string(purposes.size())})
            EXPECT_EQ(line.find(leak), std::string::npos) << purposes << ": " << line;
    }
    rw::PlayerPrefs::DeleteKey("IABTCF_PurposeConsents");
    log.Clear();
    m->ConsentSettings->CheckPurposeConsent();
    EXPECT_TRUE(log.Contains("PurposeConsents = not set, gdprApplies = 1"));
}

TEST_F(ConsentTest, AnsweredFormLeavesNoTraceOfItsPurposesInTheGamesLogsOrEvents) {
    Options([](svc::ServiceOptions& o) { o.consent.geography = svc::DebugGeography::EEA; });
    AdsManager* m = MakeStack(false);
    m->Initialize_AdNetworks();
    // Long enough for the start-up routine to bring the form up; the answer is asserted because
    // the rest proves nothing if no form took it.
    Seconds(1.5f);
    const std::string purposes = "1101101011";
    ASSERT_TRUE(svc::ConsentService::AnswerFormWithPurposes(purposes));
    Seconds(8.0f);
    ASSERT_FALSE(m->IsInitializing());
    // Proves that the text really was stored, since a search for a text that never arrived would
    // pass for the wrong reason.
    ASSERT_EQ(rw::PlayerPrefs::GetString("IABTCF_PurposeConsents"), purposes);
    for (const std::string& leak : {purposes, svc::Redact(purposes)}) {
        for (const auto& r : log.Records()) EXPECT_EQ(r.text.find(leak), std::string::npos) << r.text;
        // What the game itself sends: custom events and its own logger's lines.
        for (const auto& e : svc::EventLog::Find("Metrics", "CustomEvent"))
            EXPECT_EQ(e.ToJsonLine().find(leak), std::string::npos) << e.ToJsonLine();
        for (const auto& e : svc::EventLog::Find("Device", "ForwardLog"))
            EXPECT_EQ(e.ToJsonLine().find(leak), std::string::npos) << e.ToJsonLine();
    }
}

// A prefix does not match in either direction: 101 fails against two characters, and 10 fails
// against three. Two empty inputs are equal.
TEST_F(ConsentTest, CompareStringWithCharsNeedsEqualLengthAndCharacters) {
    EXPECT_TRUE(AdmobConsentController::CompareStringWithChars("101", {'1', '0', '1'}));
    EXPECT_FALSE(AdmobConsentController::CompareStringWithChars("101", {'1', '0'}));
    EXPECT_FALSE(AdmobConsentController::CompareStringWithChars("10", {'1', '0', '1'}));
    EXPECT_FALSE(AdmobConsentController::CompareStringWithChars("101", {'1', '1', '1'}));
    EXPECT_TRUE(AdmobConsentController::CompareStringWithChars("", {}));
}

TEST_F(ConsentTest, FlagsArePersistedWithTheirDefaults) {
    AdsManager* m = MakeStack(false);
    // With nothing stored the defaults are: ads may not start, personalized, outside the EU area.
    EXPECT_FALSE(m->ConsentSettings->CanInitializeAds());
    EXPECT_TRUE(AdmobConsentController::isPersonalized());
    EXPECT_FALSE(AdmobConsentController::isEurArea());
    // This one call writes all three flags, and refusing personalized ads also stores the user as
    // being in the EU area. The fallback of -1 below is neither 0 nor 1, so a key that was never
    // written would fail the check.
    m->ConsentSettings->SetPersonalizedAds(false);
    EXPECT_EQ(rw::PlayerPrefs::GetInt("CNS_initializeAds", -1), 1);
    EXPECT_EQ(rw::PlayerPrefs::GetInt("CNS_isPersonalized", -1), 0);
    EXPECT_EQ(rw::PlayerPrefs::GetInt("CNS_isEurArea", -1), 1);
    rw::PlayerPrefs::SetInt("CNS_isPersonalized", 7);  // only exactly 1 counts
    EXPECT_FALSE(AdmobConsentController::isPersonalized());
}

TEST_F(ConsentTest, FirstAttemptMarksConsentAsGatheredAfterTheCallersCallback) {
    Options([](svc::ServiceOptions& o) { o.consent.failNextUpdates = 1; });
    AdsManager* m = MakeStack(false);
    std::optional<std::string> error;
    // Starts as true so that the false expected later can only come from the callback reading the
    // flag.
    bool flagInCallback = true;
    bool called = false;
    m->ConsentSettings->GatherConsent(false, false, [&](std::optional<std::string> e) {
        called = true;
        error = e;
        // Reads the flag while GatherConsent's callback is still running; it turns true only after
        // the callback returns, even though this update failed.
        flagInCallback = m->ConsentSettings->CanInitializeAds();
    });
    Seconds(0.3f);
    ASSERT_TRUE(called);
    ASSERT_TRUE(error);
    // rfind with start position 0 matches only at the beginning, so a result of 0 means the text
    // starts with the prefix.
    EXPECT_EQ(error->rfind("updateError : ", 0), 0u);
    EXPECT_FALSE(flagInCallback);
    EXPECT_TRUE(m->ConsentSettings->CanInitializeAds());
}

TEST_F(ConsentTest, FormErrorsComeBackAsShowErrorAndDebugAsksForTheEea) {
    Options([](svc::ServiceOptions& o) {
        o.consent.geography = svc::DebugGeography::Disabled;  // the debug settings decide
        o.consent.failNextForms = 1;
    });
    AdsManager* m = MakeStack(false);
    std::optional<std::string> error;
    m->ConsentSettings->GatherConsent(true, false, [&](std::optional<std::string> e) { error = e; });
    const auto* call = svc::EventLog::Last("Consent", "RequestConsentInfoUpdate");
    ASSERT_TRUE(call);
    const std::string fields = call->fields.dump();
    EXPECT_NE(fields.find("EEA"), std::string::npos) << fields;
    EXPECT_NE(fields.find("SIMULATOR"), std::string::npos) << fields;
    // Covers the info update and then the form, 0.1 s each; only the form was told to fail, so the
    // error carries the show prefix.
    Seconds(1.0f);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("showError : ", 0), 0u);
    EXPECT_FALSE(m->ConsentSettings->isLoadingFrom);
}

TEST_F(ConsentTest, FormMarkFollowsPauseUntilFormAppears) {
    AdsRemoteSettings remote;
    remote.PauseUntilFormAppears = true;
    // Set before gathering starts, since isLoadingFrom is raised while this setting is on.
    AdsManager::RemoteSettings(remote);
    Options([](svc::ServiceOptions& o) { o.consent.geography = svc::DebugGeography::EEA; });
    AdsManager* m = MakeStack(false);
    m->ConsentSettings->GatherConsent(false, false, {});
    // No form is up yet: the info update and the form still need 0.1 s each, which the 0.5 s step
    // covers.
    EXPECT_FALSE(m->ConsentSettings->isLoadingFrom);
    Seconds(0.5f);
    EXPECT_TRUE(m->ConsentSettings->isLoadingFrom);
    svc::ConsentService::AnswerFormWithPurposes("1111111101");
    Seconds(0.2f);
    EXPECT_FALSE(m->ConsentSettings->isLoadingFrom);
    EXPECT_FALSE(AdmobConsentController::isPersonalized());  // purpose 9 refused
}

TEST_F(ConsentTest, PrivacyOptionsButtonAndItsForm) {
    Options([](svc::ServiceOptions& o) { o.consent.geography = svc::DebugGeography::EEA; });
    AdsManager* m = MakeStack(false);
    m->ConsentSettings->GatherConsent(false, false, {});
    Seconds(0.5f);
    // Closes the first form with consent, so the privacy-options form opened later is a second one
    // and its refusal is a real change.
    svc::ConsentService::AnswerForm(true);
    Seconds(0.2f);

    rw::GameObject* ui = rw::GameObject::Create("PrivacyUI");
    rw::GameObject* buttonObject = rw::GameObject::Create("SettingsBtn", ui->transform());
    auto* button = buttonObject->AddComponent<rw::Button>();
    rw::GameObject* loading = rw::GameObject::Create("Loading", ui->transform());
    loading->SetActive(false);
    auto* prefs = ui->AddComponent<ConsentPreferences>();
    prefs->SettingsBtn = button;
    prefs->LoadingPanel = loading;
    Step(1);
    EXPECT_TRUE(buttonObject->activeSelf());  // required in the EEA

    prefs->OpenSettings();
    EXPECT_TRUE(loading->activeSelf());
    Seconds(0.5f);
    ASSERT_TRUE(svc::ConsentService::IsFormShowing());
    // Taken before the answer, so sharing events from earlier steps do not count and exactly one
    // more is expected.
    const auto sharingBefore = Count("Attribution", "ThirdPartySharing");
    svc::ConsentService::AnswerForm(false);
    Seconds(0.2f);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_FALSE(AdmobConsentController::isPersonalized());
    EXPECT_EQ(Count("Attribution", "ThirdPartySharing"), sharingBefore + 1);
    EXPECT_EQ(svc::EventAnalyticsService::GetConsent()[svc::AnalyticsConsentType::AdPersonalization],
              svc::AnalyticsConsentStatus::Denied);
}

TEST_F(ConsentTest, PrivacyOptionsErrorIsLoggedAndNothingIsResent) {
    AdsManager* m = MakeStack(false);  // outside the EEA: the form is not required
    m->ConsentSettings->GatherConsent(false, false, {});
    Seconds(0.3f);
    rw::GameObject* ui = rw::GameObject::Create("PrivacyUI");
    rw::GameObject* buttonObject = rw::GameObject::Create("SettingsBtn", ui->transform());
    auto* prefs = ui->AddComponent<ConsentPreferences>();
    prefs->SettingsBtn = buttonObject->AddComponent<rw::Button>();
    Step(1);
    EXPECT_FALSE(buttonObject->activeSelf());
    // Called directly, since the button is hidden; LoadingPanel is not assigned in this test, so
    // the call also runs without a panel.
    prefs->OpenSettings();
    Seconds(0.3f);
    EXPECT_TRUE(log.Contains("Failed to show privacy options with error : "));
    EXPECT_EQ(Count("Attribution", "ThirdPartySharing"), 0u);
}

TEST_F(ConsentTest, AnalyticsConsentFollowsThePersonalizedFlag) {
    // Initialize only starts an availability check that takes 0.1 s, so hasInitialized is still
    // false on return.
    EventAnalyticsSetup::Initialize();
    EXPECT_FALSE(EventAnalyticsSetup::hasInitialized);
    Seconds(0.3f);
    ASSERT_TRUE(EventAnalyticsSetup::hasInitialized);
    EXPECT_TRUE(svc::EventAnalyticsService::IsCollectionEnabled());
    for (const auto& [type, status] : svc::EventAnalyticsService::GetConsent())
        EXPECT_EQ(status, svc::AnalyticsConsentStatus::Granted) << svc::ToString(type);
    AdmobConsentController::isPersonalized(false);
    // Carries the new flag to analytics; one refusal turns all four consent types to Denied, not
    // just ad personalization.
    EventAnalyticsSetup::UpdateConsentStatus();
    const auto consent = svc::EventAnalyticsService::GetConsent();
    // Needed because the loop below would pass on an empty map.
    EXPECT_EQ(consent.size(), 4u);
    for (const auto& [type, status] : consent)
        EXPECT_EQ(status, svc::AnalyticsConsentStatus::Denied) << svc::ToString(type);
}

TEST_F(ConsentTest, UnavailableAnalyticsStaysOff) {
    Options([](svc::ServiceOptions& o) { o.analytics.available = false; });
    EventAnalyticsSetup::Initialize();
    Seconds(0.3f);
    EXPECT_FALSE(EventAnalyticsSetup::hasInitialized);
    EXPECT_FALSE(svc::EventAnalyticsService::IsCollectionEnabled());
}

TEST_F(ConsentTest, AttributionHearsTheEuFlagAndPersonalization) {
    AdmobConsentController::isEurArea(true);
    AdmobConsentController::isPersonalized(true);
    AdsManager::PassAttributionConsentParameters();
    EXPECT_EQ(svc::AttributionService::GranularOptionValue("google_dma", "eea"), "1");
    EXPECT_EQ(svc::AttributionService::GranularOptionValue("google_dma", "ad_personalization"), "1");
    EXPECT_EQ(svc::AttributionService::GranularOptionValue("google_dma", "ad_user_data"), "1");
    const auto* sent = svc::EventLog::Last("Attribution", "ThirdPartySharing");
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->fields["enabled"].is_null());  // no on/off state, granular options only
}

// ---- custom events -----------------------------------------------------------------------

TEST_F(ConsentTest, CustomEventsNestEveryElementButTheLast) {
    // The list is folded from the right: e becomes the value of d, that object the value of c, and
    // so on, so five elements give four nested objects. A single element is a bare JSON string.
    const std::pair<std::vector<std::string>, std::string> table[] = {
        {{"Consent", "Timeout", "12s"}, R"({"Consent":{"Timeout":"12s"}})"},
        {{"Monetization", "Version", "3.0.0"}, R"({"Monetization":{"Version":"3.0.0"}})"},
        {{"x"}, R"("x")"},
        {{"a", "b"}, R"({"a":"b"})"},
        {{"a", "b", "c", "d", "e"}, R"({"a":{"b":{"c":{"d":"e"}}}})"},
        {{"say \"hi\"", "back\\slash"}, R"({"say \"hi\"":"back\\slash"})"},
        {{}, ""},
    };
    for (const auto& [data, json] : table) {
        EXPECT_EQ(AnalyticsManager::GetJsonFromParams(data), json);
        // The empty list gives empty text, which is not valid JSON, so it is left out of the parse
        // check.
        if (!json.empty()) {
            EXPECT_FALSE(nlohmann::json::parse(json, nullptr, false).is_discarded()) << json;
        }
    }
}

TEST_F(ConsentTest, ReportCustomEventSendsTheTypeNameAndNothingForEmptyData) {
    AnalyticsManager::ReportCustomEvent(AnalyticsType::Extras, {"Monetization", "Version", "3.0.0"});
    AnalyticsManager::ReportCustomEvent(AnalyticsType::GameData, {"Level", "3"});
    AnalyticsManager::ReportCustomEvent(AnalyticsType::Extras, {});
    EXPECT_EQ(CustomEvents("Extras"), std::vector<std::string>{R"({"Monetization":{"Version":"3.0.0"}})"});
    EXPECT_EQ(CustomEvents("GameData"), std::vector<std::string>{R"({"Level":"3"})"});
    // Three reports but two events, as the empty list sends nothing.
    EXPECT_EQ(Count("Metrics", "CustomEvent"), 2u);
}

} // namespace
} // namespace adstest
