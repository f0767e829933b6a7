// The AdsLab scene driven through its buttons, as a tester would: start the stack,
// answer consent, show a banner, get an interstitial, earn a reward, go offline.
#include <string>

#include <gtest/gtest.h>

#include "content/AdsLab.h"
#include "content/Scenes.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/ads/AdsManager.h"
#include "kits/services/ServiceOptions.h"
#include "support/Headless.h"

namespace {

class AdsLabTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        content::RegisterScenes();
        // Full fill, short latency and full-screen ads that close themselves, so the
        // flows finish within a few seconds of game time.
        ASSERT_TRUE(rw::services::ApplyOptionsJson(
            R"({"latency":{"min":0.1,"max":0.2},"autoCloseAds":true,"consent":{"answer":"none"}})"));
        rw::SceneManager::LoadScene("AdsLab");
        Step(2);
        lab = rw::FindObjectOfType<content::AdsLab>();
        ASSERT_NE(lab, nullptr);
    }

    void Click(const std::string& label) {
        rw::GameObject* go = rw::GameObject::Find("Button " + label);
        ASSERT_NE(go, nullptr) << label;
        go->GetComponent<rw::Button>()->onClick.Invoke();
    }
    void Seconds(float s) { Step(static_cast<int>(s * 60.0f)); }
    bool Shows(const std::string& fragment) const { return lab->StatusText().find(fragment) != std::string::npos; }

    content::AdsLab* lab = nullptr;
};

TEST_F(AdsLabTest, EveryMainFlowWorksFromTheButtons) {
    EXPECT_TRUE(Shows("Stack: not started"));
    Click("Start stack");
    Seconds(3.0f);
    // The lab runs in the EEA debug geography: the consent form waits for an answer.
    Click("Consent: accept");
    Seconds(8.0f);
    EXPECT_TRUE(Shows("Stack: running")) << lab->StatusText();

    Click("Show banner");
    Seconds(3.0f);
    EXPECT_TRUE(Shows("Banner wanted yes")) << lab->StatusText();

    Seconds(25.0f);  // past the interstitial pacing
    Click("Interstitial");
    Seconds(8.0f);
    EXPECT_NE(lab->EventLogText().find("Interstitial"), std::string::npos) << lab->EventLogText();

    const int before = lab->rewardsEarned;
    Click("Rewarded");
    Seconds(40.0f);  // the whole video: the reward comes only at its end
    EXPECT_EQ(lab->rewardsEarned, before + 1) << lab->StatusText();

    Click("Go offline");
    Seconds(2.0f);
    rw::GameObject* popup = rw::GameObject::Find("InternetPanel");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->activeInHierarchy());
    Click("Go online");
    Seconds(1.0f);
    EXPECT_EQ(log.Count(rw::LogLevel::Error), 0u);
}

} // namespace
