// Remote configuration: a fetch served from the options and remote-config.json, the
// fetch-completed event and its status, failures that keep the served values, the
// typed getters, and the cache for the next run.
#include "kits/services/RemoteConfigService.h"
#include "ServicesFixture.h"

namespace rwtest {
namespace {

using namespace rw::services;

class RemoteConfigTest : public ServicesTest {
protected:
    // Runs one fetch and checks its timing on the way: pending at once, no event after 0.3
    // seconds, exactly one after 0.5. The simulated latency must therefore lie between the two.
    // The listener writes to locals, so it is removed before they go.
    ConfigResponse Fetch() {
        ConfigResponse got;
        int answers = 0;
        const auto id = RemoteConfigService::FetchCompleted().AddListener([&](const ConfigResponse& r) {
            got = r;
            ++answers;
        });
        RemoteConfigService::FetchConfigs(nlohmann::json::object(), nlohmann::json::object());
        EXPECT_EQ(RemoteConfigService::LastStatus(), ConfigRequestStatus::Pending);
        StepSeconds(0.3f);
        EXPECT_EQ(answers, 0) << "the event comes after the latency";
        StepSeconds(0.2f);
        EXPECT_EQ(answers, 1);
        RemoteConfigService::FetchCompleted().RemoveListener(id);
        return got;
    }
};

// The phases build on each other: the first fetch fills the served values and the cache, the
// failures must change neither, and the restart reads the cache back.
TEST_F(RemoteConfigTest, FetchServesOptionsAndTheLocalFileThenFailuresKeepThem) {
    Restart(/*filePrefs=*/true);
    EXPECT_EQ(RemoteConfigService::GetJson("AdsSettings", "{}"), "{}") << "nothing before the first fetch";
    Apply(R"({"remoteConfig":{"values":{"AdsSettings":{"NextInterstitialDelay":20},"Level":3,"Name":"from options"}}})");
    // The file is laid over the options key by key: Name is replaced and Broken added, while Level
    // and AdsSettings still come from the options.
    WriteFile(kRemoteConfigFileName, R"({"Name":"from file","Broken":"{not json"})");
    ConfigResponse r = Fetch();
    EXPECT_EQ(r.requestStatus, ConfigRequestStatus::Success);
    EXPECT_EQ(r.requestOrigin, ConfigOrigin::Remote);
    EXPECT_EQ(RemoteConfigService::GetJson("AdsSettings"), R"({"NextInterstitialDelay":20})");
    EXPECT_EQ(RemoteConfigService::GetString("Name"), "from file");
    EXPECT_EQ(RemoteConfigService::GetJson("Broken"), "{not json") << "a text value is served as it stands";
    EXPECT_EQ(RemoteConfigService::GetInt("Level", -1), 3);
    EXPECT_EQ(RemoteConfigService::GetInt("Name", -1), -1);
    EXPECT_EQ(RemoteConfigService::GetJson("Missing", "{}"), "{}");

    // Failures: injected, offline, a file that is not a JSON object.
    const char* failures[] = {R"({"remoteConfig":{"failNextFetches":1}})", R"({"internetReachable":false})", nullptr};
    for (const char* f : failures) {
        SCOPED_TRACE(f ? f : "bad file");
        if (f) Apply(f);
        else WriteFile(kRemoteConfigFileName, "[1, 2");
        r = Fetch();
        EXPECT_EQ(r.requestStatus, ConfigRequestStatus::Failed);
        EXPECT_EQ(r.requestOrigin, ConfigOrigin::Cached);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(RemoteConfigService::GetString("Name"), "from file");
        // Undoes the offline case, so that the next failure is caused by the file and not by the
        // missing connection.
        Apply(R"({"internetReachable":true})");
    }

    // The next run starts with what was fetched last.
    Restart(/*filePrefs=*/true);
    // No fetch has run since the restart, so these values can come from the cache alone.
    EXPECT_EQ(RemoteConfigService::Origin(), ConfigOrigin::Cached);
    EXPECT_EQ(RemoteConfigService::GetString("Name"), "from file");
    EXPECT_EQ(RemoteConfigService::GetInt("Level"), 3);
}

// Both leftovers share the cache's name and ".tmp-", so matching that prefix would delete too
// much. The suffix decides: "a1B2c3" has six characters and goes, "notours" has seven and stays.
TEST_F(RemoteConfigTest, TheCacheWriteClearsTemporariesOfAKilledEarlierWrite) {
    Restart(/*filePrefs=*/true);
    WriteFile(std::string(RemoteConfigService::kCacheFileName) + ".tmp-a1B2c3", "{\"half\":");
    WriteFile(std::string(RemoteConfigService::kCacheFileName) + ".tmp-notours", "kept");
    Apply(R"({"remoteConfig":{"values":{"Level":3}}})");
    // The clean-up belongs to writing the cache, and a successful fetch is what causes that write.
    EXPECT_EQ(Fetch().requestStatus, ConfigRequestStatus::Success);
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(RemoteConfigService::kCacheFileName) + ".tmp-a1B2c3")));
    EXPECT_TRUE(std::filesystem::exists(dir / (std::string(RemoteConfigService::kCacheFileName) + ".tmp-notours")));
    EXPECT_NE(FileText(RemoteConfigService::kCacheFileName).find("\"Level\""), std::string::npos);
}

// A number or flag may be stored as text, but the whole text has to parse: "42x" gives the
// default, not 42.
TEST_F(RemoteConfigTest, TypedGettersTakeOnlyWhatParsesCompletely) {
    Apply(R"({"remoteConfig":{"values":{"i":"42","bad":"42x","f":"0.5","b":"true","n":7.0,"big":99999999999,"flag":false}}})");
    Fetch();
    EXPECT_EQ(RemoteConfigService::GetInt("i"), 42);
    EXPECT_EQ(RemoteConfigService::GetInt("bad", -1), -1);
    EXPECT_FLOAT_EQ(RemoteConfigService::GetFloat("f"), 0.5f);
    EXPECT_TRUE(RemoteConfigService::GetBool("b"));
    // The default is true here, so false can come only from the stored value.
    EXPECT_FALSE(RemoteConfigService::GetBool("flag", true));
    // 7.0 is stored as a floating-point number but is whole, so it is accepted as an int.
    EXPECT_EQ(RemoteConfigService::GetInt("n"), 7);
    EXPECT_EQ(RemoteConfigService::GetInt("big", -1), -1) << "out of range for an int";
    EXPECT_EQ(RemoteConfigService::GetLong("big"), 99999999999LL);
    EXPECT_EQ(RemoteConfigService::GetJson("n"), "7.0");
}

} // namespace
} // namespace rwtest
