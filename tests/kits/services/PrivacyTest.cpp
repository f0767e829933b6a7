// Nothing derived from a consent string, the advertising identifier or the hashed
// device id reaches the engine log or the event log (file and ring): not the value,
// not a hash of it, not its length.
#include <cstdio>

#include "kits/services/AdMediationService.h"
#include "kits/services/ConsentService.h"
#include "kits/services/ServiceStatus.h"
#include "ServicesFixture.h"

namespace rwtest {
namespace {

using namespace rw::services;

// The short hash the event log once carried: an unsalted 32-bit fold of FNV-1a. Next
// to the length of a 0/1 purpose text it is reversible by trying every text.
std::string OldRedaction(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "h:%08x", static_cast<unsigned>((h >> 32) ^ (h & 0xffffffffu)));
    return buf;
}

using PrivacyTest = ServicesTest;

TEST_F(PrivacyTest, NoLogHoldsAConsentStringOrADeviceIdentifierInAnyForm) {
    Restart(/*filePrefs=*/true);
    const std::string purposes = "1011011101";
    Apply(R"({"consent":{"geography":"EEA","acceptedPurposes":"1101101011"}})");
    const std::string id = DeviceUtilities::GetAdvertisingIdentifier();
    const std::string hashed = DeviceUtilities::HashedDeviceId();
    ASSERT_FALSE(id.empty());

    // A consent request that names this device, two answers, the mediation test device.
    ConsentRequestParameters p;
    p.debugSettings = ConsentDebugSettings{DebugGeography::EEA, {ConsentService::kSimulatorDeviceId, hashed}};
    ConsentService::RequestConsentInfoUpdate(p, {});
    StepSeconds(0.3f);
    ConsentService::LoadAndShowConsentFormIfRequired({});
    StepSeconds(0.4f);
    ASSERT_TRUE(ConsentService::AnswerFormWithPurposes(purposes));
    StepSeconds(0.1f);
    ConsentService::ShowPrivacyOptionsForm({});
    StepSeconds(0.4f);
    ASSERT_TRUE(ConsentService::AnswerForm(true));
    StepSeconds(0.1f);
    AdMediationService::SetTestDeviceAdvertisingIdentifiers({id});
    const std::vector<std::string> status = ServiceStatusLines();

    std::string ring;
    for (const ServiceEvent& e : EventLog::Recent()) ring += e.ToJsonLine() + "\n";
    EXPECT_EQ(EventLog::Last("Consent", "FormAnswered")->fields.value("answer", ""), "accept");
    EXPECT_EQ(EventLog::Last("Consent", "RequestConsentInfoUpdate")->fields["testDevices"],
              (nlohmann::json{ConsentService::kSimulatorDeviceId, kRedacted}));
    runtime.reset();
    const std::string file = FileText(kEventLogFileName);
    ASSERT_NE(file.find("FormAnswered"), std::string::npos);
    std::string engine;
    for (const rw::LogRecord& r : log.Records()) engine += r.text + "\n";
    for (const std::string& line : status) engine += line + "\n";

    const std::string forbidden[] = {
        purposes, OldRedaction(purposes), "1101101011", OldRedaction("1101101011"), "\"purposes\":10",
        id, OldRedaction(id), hashed, OldRedaction(hashed),
    };
    for (const std::string& f : forbidden) {
        SCOPED_TRACE(f);
        EXPECT_EQ(file.find(f), std::string::npos);
        EXPECT_EQ(ring.find(f), std::string::npos);
        EXPECT_EQ(engine.find(f), std::string::npos);
    }
    // No short hash of anything at all.
    EXPECT_EQ(file.find("\"h:"), std::string::npos);
}

} // namespace
} // namespace rwtest
