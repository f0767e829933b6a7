// The consent stand-in: region rules, the form and its answers, the TCF v2 keys in the
// application preferences, privacy options, failures and persistence across runs.
#include "engine/PlayerPrefs.h"
#include "kits/services/ConsentFormPanel.h"
#include "kits/services/ConsentService.h"
#include "ServicesFixture.h"

namespace rwtest {
namespace {

using namespace rw::services;

// Walks the consent flow from an information update, through the form, to the stored keys that ad
// code reads. Update must come first: until it has run, the status is Unknown and ads may not be
// requested. The region then decides whether a form is needed, and the form is answered by a
// direct call, by its panel or by a scripted option. Results are checked twice, in the service
// status and in PlayerPrefs, since the preferences carry the answer to the next run.
class ConsentTest : public ServicesTest {
protected:
    // Runs an update and answers with its error (none = fine).
    std::optional<ConsentError> Update(ConsentRequestParameters p = {}) {
        // An empty result means success, so EXPECT_FALSE(Update()) reads as "no error" and
        // EXPECT_TRUE(Update()) as "an error came back". The separate done flag is needed because
        // an empty result could also mean that nothing answered.
        std::optional<ConsentError> result;
        bool done = false;
        ConsentService::RequestConsentInfoUpdate(p, [&](std::optional<ConsentError> e) {
            done = true;
            result = e;
        });
        // The answer must not arrive inside the request itself; it is due within the 0.3 seconds
        // that follow.
        EXPECT_FALSE(done);
        StepSeconds(0.3f);
        EXPECT_TRUE(done);
        return result;
    }
    // Written by the form callback through a reference, so it has to outlive the form. The done
    // flag tells a finish without error from no finish at all.
    struct Form {
        bool done = false;
        std::optional<ConsentError> error;
    };
    // Only asks for the form and doesn't step time, so each test decides how far to go before
    // looking at it or answering it.
    void ShowForm(Form& f) {
        ConsentService::LoadAndShowConsentFormIfRequired([&f](std::optional<ConsentError> e) {
            f.done = true;
            f.error = e;
        });
    }
};

TEST_F(ConsentTest, OutsideTheEeaNoFormIsNeededAndGdprDoesNotApply) {
    EXPECT_EQ(ConsentService::GetConsentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(ConsentService::CanRequestAds());
    EXPECT_FALSE(Update());
    EXPECT_EQ(ConsentService::GetConsentStatus(), ConsentStatus::NotRequired);
    EXPECT_TRUE(ConsentService::CanRequestAds());
    // The default of -1 tells a key that was never written from a stored 0, which is the value for
    // "GDPR does not apply".
    EXPECT_EQ(rw::PlayerPrefs::GetInt(ConsentService::kGdprAppliesKey, -1), 0);
    EXPECT_FALSE(rw::PlayerPrefs::HasKey(ConsentService::kPurposeConsentsKey));
    EXPECT_EQ(ConsentService::GetPrivacyOptionsRequirementStatus(), PrivacyOptionsRequirementStatus::NotRequired);
    Form f;
    ShowForm(f);
    // With no form required, the callback finishes without error after one step.
    Step();
    EXPECT_TRUE(f.done);
    EXPECT_FALSE(f.error);
    EXPECT_FALSE(ConsentService::IsFormShowing());
}

TEST_F(ConsentTest, AnswersWriteTheTcfKeys) {
    struct Case {
        const char* name;
        // Called while the form is on screen; true means that the answer was accepted.
        std::function<bool()> answer;
        std::string purposes;
    };
    const Case cases[] = {
        {"accept", [] { return ConsentService::AnswerForm(true); }, "1111111111"},
        {"refuse", [] { return ConsentService::AnswerForm(false); }, "0000000000"},
        {"button", [] { return ConsentFormPanel::Instance()->Accept(); }, "1111111111"},
        {"partial", [] { return ConsentService::AnswerFormWithPurposes("1111110111"); }, "1111110111"},
    };
    Apply(R"({"consent":{"geography":"EEA"}})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's answer. Without it the status would still be Obtained and the
        // checks for Required and for a showing form would fail. The region option stays in force.
        ConsentService::Reset();
        EXPECT_FALSE(Update());
        EXPECT_EQ(ConsentService::GetConsentStatus(), ConsentStatus::Required);
        EXPECT_FALSE(ConsentService::CanRequestAds());
        Form f;
        ShowForm(f);
        StepSeconds(0.35f);
        ASSERT_TRUE(ConsentService::IsFormShowing());
        EXPECT_FALSE(f.done);
        EXPECT_EQ(ConsentFormPanel::kAcceptText, std::string("Accept"));
        EXPECT_TRUE(c.answer());
        // The form goes away inside the answering call, but its callback waits for the next step.
        EXPECT_FALSE(ConsentService::IsFormShowing());
        Step();
        EXPECT_TRUE(f.done);
        EXPECT_FALSE(f.error);
        // The stored text has ten characters. Accepting gives ten ones, refusing ten zeros, and
        // the partial answer is kept as given, with its single 0 in seventh place.
        EXPECT_EQ(rw::PlayerPrefs::GetString(ConsentService::kPurposeConsentsKey), c.purposes);
        EXPECT_EQ(rw::PlayerPrefs::GetInt(ConsentService::kGdprAppliesKey, -1), 1);
        EXPECT_EQ(ConsentService::GetConsentStatus(), ConsentStatus::Obtained);
        EXPECT_TRUE(ConsentService::CanRequestAds());
    }
    // The purpose text is never recorded in the clear.
    for (const ServiceEvent& e : EventLog::Find("Consent", "FormAnswered"))
        EXPECT_EQ(e.ToJsonLine().find("1111110111"), std::string::npos);
}

TEST_F(ConsentTest, DebugSettingsPickTheRegionOnlyForListedDevices) {
    ConsentRequestParameters p;
    p.debugSettings = ConsentDebugSettings{DebugGeography::EEA, {"0123456789ABCDEF0123456789ABCDEF"}};
    EXPECT_FALSE(Update(p));
    EXPECT_EQ(ConsentService::GetConsentStatus(), ConsentStatus::NotRequired) << "this device is not listed";
    // The list now holds two ids, and one match is enough for the debug region to count.
    p.debugSettings->testDeviceHashedIds.push_back(ConsentService::kSimulatorDeviceId);
    EXPECT_FALSE(Update(p));
    EXPECT_EQ(ConsentService::GetConsentStatus(), ConsentStatus::Required);
    // The list is replaced, so the hashed device id has to match by itself, without the simulator
    // id.
    p.debugSettings = ConsentDebugSettings{DebugGeography::EEA, {DeviceUtilities::HashedDeviceId()}};
    EXPECT_FALSE(Update(p));
    EXPECT_EQ(ConsentService::GetConsentStatus(), ConsentStatus::Required);
    // The tester's region wins over the request's.
    Apply(R"({"consent":{"geography":"NotEEA"}})");
    // The parameters still ask for the EEA with a listed device, yet the status falls back from
    // Required to NotRequired. Each update works the region out afresh.
    EXPECT_FALSE(Update(p));
    EXPECT_EQ(ConsentService::GetConsentStatus(), ConsentStatus::NotRequired);
}

TEST_F(ConsentTest, ScriptedAnswerAndPrivacyOptions) {
    // The form is up within 0.4 seconds and the script answers 0.5 seconds after that at the
    // latest, so 0.4 + 0.6 = 1.0 second covers both.
    Apply(R"({"consent":{"geography":"EEA","answer":"refuse","answerDelay":0.5}})");
    EXPECT_FALSE(Update());
    EXPECT_EQ(ConsentService::GetPrivacyOptionsRequirementStatus(), PrivacyOptionsRequirementStatus::Required);
    Form f;
    ShowForm(f);
    StepSeconds(0.4f);
    EXPECT_TRUE(ConsentService::IsFormShowing());
    StepSeconds(0.6f);
    EXPECT_TRUE(f.done);
    EXPECT_EQ(rw::PlayerPrefs::GetString(ConsentService::kPurposeConsentsKey), "0000000000");

    // The privacy-options form changes the answer.
    Apply(R"({"consent":{"answer":"none"}})");
    Form p;
    // Turning the script off leaves this form open until AnswerForm is called. The accepted answer
    // then replaces the stored zeros with ones.
    ConsentService::ShowPrivacyOptionsForm([&](std::optional<ConsentError> e) {
        p.done = true;
        p.error = e;
    });
    StepSeconds(0.35f);
    ASSERT_TRUE(ConsentService::IsFormShowing());
    EXPECT_EQ(ConsentFormPanel::Instance()->GetKind(), ConsentFormPanel::Kind::PrivacyOptions);
    EXPECT_TRUE(ConsentService::AnswerForm(true));
    Step();
    EXPECT_TRUE(p.done);
    EXPECT_FALSE(p.error);
    EXPECT_EQ(rw::PlayerPrefs::GetString(ConsentService::kPurposeConsentsKey), "1111111111");
}

TEST_F(ConsentTest, FailuresComeBackAsErrorsAndChangeNothing) {
    // Both counts are set together but are used up separately: the first update takes one, and the
    // other waits until a form is requested.
    Apply(R"({"consent":{"geography":"EEA","failNextUpdates":1,"failNextForms":1}})");
    EXPECT_TRUE(Update());
    EXPECT_EQ(ConsentService::GetConsentStatus(), ConsentStatus::Unknown);
    Apply(R"({"internetReachable":false})");
    // The single update failure is already spent, so this error comes from the missing network.
    EXPECT_TRUE(Update());
    Apply(R"({"internetReachable":true})");
    // An update has to succeed before the form is requested, so that the error below belongs to
    // the form and not to the region check.
    EXPECT_FALSE(Update());
    Form f;
    ShowForm(f);
    StepSeconds(0.35f);
    EXPECT_TRUE(f.done);
    ASSERT_TRUE(f.error);
    EXPECT_FALSE(ConsentService::IsFormShowing());
    EXPECT_FALSE(rw::PlayerPrefs::HasKey(ConsentService::kPurposeConsentsKey));
    // Privacy options outside the EEA are not required: an error, no form.
    Apply(R"({"consent":{"geography":"NotEEA"}})");
    EXPECT_FALSE(Update());
    Form p;
    ConsentService::ShowPrivacyOptionsForm([&](std::optional<ConsentError> e) {
        p.done = true;
        p.error = e;
    });
    Step();
    EXPECT_TRUE(p.done && p.error);
}

TEST_F(ConsentTest, AnAnswerIsRememberedOnTheNextRun) {
    // Both runs use file preferences, since the answer has to survive the second Restart.
    Restart(/*filePrefs=*/true);
    Apply(R"({"consent":{"geography":"EEA","answer":"accept","answerDelay":0}})");
    EXPECT_FALSE(Update());
    Form f;
    ShowForm(f);
    StepSeconds(0.5f);
    ASSERT_TRUE(f.done);
    Restart(/*filePrefs=*/true);
    // This run sets only the region and shows no form, so Obtained and the ten ones can come only
    // from the first run's answer.
    Apply(R"({"consent":{"geography":"EEA"}})");
    EXPECT_FALSE(Update());
    EXPECT_EQ(ConsentService::GetConsentStatus(), ConsentStatus::Obtained);
    EXPECT_TRUE(ConsentService::CanRequestAds());
    EXPECT_EQ(rw::PlayerPrefs::GetString(ConsentService::kPurposeConsentsKey), "1111111111");
}

} // namespace
} // namespace rwtest
