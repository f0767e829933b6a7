// The ad placements in a level: the in-level ad break (its sequence, its guards and
// every way out of the paused clock), the rewarded button, app-open arming, the
// privacy-policy button and the room made for the banner.
#include "AdsTestSupport.h"

#include <memory>

#include "engine/ui/RectTransform.h"
#include "game/ads/AnalyticsManager.h"
#include "game/ads/AppOpenAdapter.h"
#include "game/ads/GamePlayUIBanner.h"
#include "game/ads/InGameAdLevelLink.h"
#include "game/ads/InGameStaticAd.h"
#include "game/ads/PrivacyPolicyBtn.h"
#include "game/ads/RewardedAdAdapter.h"
#include "game/core/GameConstants.h"
#include "game/economy/GunSwitch_InGame.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/SpraySwitching.h"
#include "game/washing/WM_Attachment.h"
#include "game/washing/WM_Spray.h"
#include "kits/services/DeviceUtilities.h"
#include "kits/tween/TweenPlayer.h"

namespace adstest {
namespace {

// The gameplay controller's side of the break, as a test double.
class FakeLevel : public rw::Behaviour, public InGameAdLevelLink {
public:
    // The answer the break gets when it asks whether enough of the level remains. It starts true
    // so that Build leaves this guard open, and one refusal case turns it false.
    bool muchLeft = true;
    bool confetti = false;
    // Counts the calls with true and with false alike, so one whole break adds 2 (on at the start,
    // off at the end) and a refused one adds 0.
    int confettiCalls = 0;
    bool LevelHasMuchLeft() const override { return muchLeft; }
    void PlayConfetti(bool value) override {
        confetti = value;
        ++confettiCalls;
    }
};

// ==== in-level ad break ===============================================================

class InGameAdTest : public AdsTest {
protected:
    // An ads stack with the network side only (one interstitial loaded), the remote
    // switch on, a level with much left, a spraying gun, the in-game interface and the
    // break with `frames` animation frames.
    void Build(int frames) {
        // The remote switch has to be set before the break component starts, because its start
        // copies the value into GameConstants. Setting it later would leave the stored switch as
        // it was.
        AdsRemoteSettings remote;
        remote.ShowInGameAd = true;
        AdsManager::RemoteSettings(remote);
        manager = MakeStack(false);
        StartAdapters(manager);
        manager->ShowBanner();

        // AddComponent runs before the fields of a component can be assigned, so the whole scene
        // is put together inside one wake batch. The batch ends once the gun list, the panel, the
        // logo and the listener are wired.
        runtime->BeginWakeBatch();
        level = rw::GameObject::Create("GamePlayHandler")->AddComponent<FakeLevel>();
        rw::GameObject* rig = rw::GameObject::Create("WasherRig");
        auto* switching = rig->AddComponent<SpraySwitching>();
        rw::GameObject* gunObject = rw::GameObject::Create("Gun0", rig->transform());
        gun = gunObject->AddComponent<WM_Spray>();
        gun->m_Attachment = gunObject->AddComponent<WM_Attachment>();
        switching->SprayGuns.push_back(gun);
        rw::GameObject::Create("GunSwitch")->AddComponent<GunSwitch_InGame>();
        ui = rw::GameObject::Create("GameCanvas")->AddComponent<UIManager>();

        adObject = rw::GameObject::Create("InGameAd");
        ad = adObject->AddComponent<InGameStaticAd>();
        panel = rw::GameObject::Create("AdPanel", adObject->transform());
        ad->GifImg = rw::GameObject::Create("Gif", panel->transform())->AddComponent<rw::Image>();
        logo = rw::GameObject::Create("Logo", panel->transform());
        ad->logoTween = logo->AddComponent<rw::tween::TweenPlayer>();
        // A new texture is made for each frame because ShownFrame tells frames apart by texture
        // identity, not by name or pixels. Sharing one texture would make them all read as frame
        // 0.
        for (int i = 0; i < frames; ++i)
            ad->gifTextures.push_back(rw::Sprite{std::make_shared<rw::Texture2D>("Frame" + std::to_string(i), 2, 2), {}});
        ad->AdPanel = panel;
        panel->SetActive(false);
        logo->SetActive(false);
        // The interface outlives the break in the tests that destroy it, so the listener holds a
        // Ref and checks it before the call. A raw pointer would dangle there.
        ui->OnShowInGameAd.AddListener([a = rw::Ref<InGameStaticAd>(ad)] {
            if (a) a->ShowAd();
        });
        runtime->EndWakeBatch();
        // One frame lets the new components start before the gun is told to spray. The spraying
        // matters later: a break has to stop it and then bring it back, and a refused break must
        // leave it alone.
        Step(1);
        gun->ForceToSpray();
        Seconds(0.5f);
    }

    // Finds the index of the texture now in the image, or -1 when it is none of the frames. With
    // an empty frame list the answer stays -1, which is why that case records logo entries alone.
    // It reads the sprite, so it also works while the panel is hidden.
    int ShownFrame() const {
        for (std::size_t i = 0; i < ad->gifTextures.size(); ++i)
            if (ad->GifImg->sprite.texture == ad->gifTextures[i].texture) return static_cast<int>(i);
        return -1;
    }

    // Steps until the break ends (at most `limit` s), recording every frame change and
    // the logo's appearances as -100 (shown) and -200 (hidden).
    std::vector<int> RunBreak(float limit = 20.0f) {
        std::vector<int> seen;
        // These starting values mean "no frame, logo off". A frame 0 that is already up when
        // RunBreak is called therefore counts as a change and opens the sequence.
        int frame = -1;
        bool logoOn = false;
        auto record = [&] {
            // The logo is looked at before the frame. When the logo goes and an earlier frame
            // appears in the same step, -200 is written first and the frame after it.
            if (logo->activeSelf() != logoOn) seen.push_back((logoOn = logo->activeSelf()) ? -100 : -200);
            if (const int f = ShownFrame(); f != frame) seen.push_back(frame = f);
        };
        record();
        // The state is recorded before IsRunning is tested, so a change made in the very step that
        // ends the break is still kept. The clock is checked just while the break runs, since the
        // end sets it back to 1. The result of Until is dropped: a break that outlasts the limit
        // shows up in the checks that follow.
        Until(
            [&] {
                record();
                if (ad->IsRunning()) {
                    EXPECT_EQ(rw::Time::timeScale(), 0.0f);
                }
                return !ad->IsRunning();
            },
            limit);
        return seen;
    }

    // Fails the show and not the load. The interstitial still counts as available, so the break
    // passes its guards and starts, but no ad then covers it. One show is affected, so a test that
    // runs a second break has to call this again.
    void FailNextInterstitialShow() {
        Options([](svc::ServiceOptions& o) { o.network.interstitial.failNextShows = 1; });
    }

    // Compares with the state Build left behind: clock at 1, panel and logo down, gun spraying,
    // banner wanted. It holds for a break that ran to its end and reads the objects directly, so
    // it must not be called once one of them has been destroyed.
    void ExpectPlayResumed() {
        EXPECT_FALSE(ad->IsRunning());
        EXPECT_EQ(rw::Time::timeScale(), 1.0f);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_FALSE(logo->activeSelf());
        EXPECT_FALSE(level->confetti);
        EXPECT_TRUE(gun->isAutoSpraying);
        EXPECT_TRUE(manager->BannerStatus);
    }

public:  // reached by the tables of cases below
    AdsManager* manager = nullptr;
    FakeLevel* level = nullptr;
    WM_Spray* gun = nullptr;
    UIManager* ui = nullptr;
    rw::GameObject* adObject = nullptr;
    InGameStaticAd* ad = nullptr;
    rw::GameObject* panel = nullptr;
    rw::GameObject* logo = nullptr;
};

struct BreakLength {
    int frames;
    std::vector<int> sequence;  // frames shown, -100 logo on, -200 logo off
    // Real seconds from the start to the end of a break without an ad. The values fit 4.5 s of
    // fixed waits plus 0.05 s per frame step, with n steps forward and n - 1 back: for 10 frames,
    // 4.5 + 19 * 0.05 = 5.45.
    float seconds;
};

class InGameAdLengthTest : public InGameAdTest, public ::testing::WithParamInterface<BreakLength> {};

// Starts the break through the interface event, as play does, and compares the recorded sequence
// and the real time taken with the case. Real time is needed because game time stands still while
// timeScale is 0.
TEST_P(InGameAdLengthTest, FramesForwardLogoAdFramesBackwardThenPlayResumes) {
    const BreakLength& c = GetParam();
    Build(c.frames);
    ASSERT_TRUE(manager->HasInterstitial());
    ASSERT_TRUE(ad->AdAvailable());
    FailNextInterstitialShow();  // no ad covers the break: its own length shows

    ui->ShowInGameAd();  // what a washable object does when it comes clean
    // Read straight after the call, with no step between, so the measured length starts in the
    // same frame as the break.
    const double began = rw::Time::realtimeSinceStartup();
    ASSERT_TRUE(ad->IsRunning());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(level->confetti);
    EXPECT_FALSE(gun->isAutoSpraying);
    EXPECT_FALSE(manager->BannerStatus);
    EXPECT_EQ(rw::Time::timeScale(), 0.0f);

    EXPECT_EQ(RunBreak(), c.sequence);
    EXPECT_NEAR(rw::Time::realtimeSinceStartup() - began, c.seconds, 1.5 * kFrame);
    // The placement is named even though the show failed, so this checks that the break got as far
    // as asking for its ad.
    EXPECT_EQ(AnalyticsManager::PlacementName, "GamePlay_DuringPlaying");
    EXPECT_FALSE(AdOnScreen());
    ExpectPlayResumed();
    EXPECT_EQ(level->confettiCalls, 2);
}

// The last frame isn't repeated after the logo, because RunBreak notes changes only: with 10
// frames, 9 stays in the image under the logo and the next entry is 8. One frame has no way back,
// so its list ends with the logo going.
INSTANTIATE_TEST_SUITE_P(
    Frames, InGameAdLengthTest,
    ::testing::Values(BreakLength{10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -100, -200, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 5.45f},
                      BreakLength{1, {0, -100, -200}, 4.55f}, BreakLength{0, {-100, -200}, 4.5f}),
    [](const auto& info) { return std::to_string(info.param.frames) + "Frames"; });

// The counterpart of the length test: here the interstitial does show, and the break has to wait
// for it to close instead of running on its own timing.
TEST_F(InGameAdTest, TheInterstitialOnScreenHoldsTheBreakAndHidesTheLogo) {
    Build(3);
    ui->ShowInGameAd();
    ASSERT_TRUE(Until([] { return AdOnScreen(); }, 5.0f));
    EXPECT_EQ(Panel()->GetContent().format, "Interstitial");
    Step(1);  // the panel's focus loss reaches the game
    EXPECT_FALSE(logo->activeSelf());  // hidden on the focus change, not at the end
    EXPECT_TRUE(panel->activeSelf());

    // However long the ad stays up, the break waits under it with the clock frozen.
    Seconds(8.0f);
    // Left to itself, a break of 3 frames would last 4.5 + 5 * 0.05 = 4.75 s. Still running after
    // 8 s, it can only be waiting for the ad.
    EXPECT_TRUE(ad->IsRunning());
    EXPECT_EQ(rw::Time::timeScale(), 0.0f);
    ASSERT_TRUE(CloseAd());
    const double closed = rw::Time::realtimeSinceStartup();
    RunBreak();
    // 1.5 s after the ad, then frames 1 and 0.
    EXPECT_NEAR(rw::Time::realtimeSinceStartup() - closed, 1.5 + 0.1, 3.5 * kFrame);
    // The backward run ends on the first frame, and the image keeps it after the panel goes down.
    EXPECT_EQ(ShownFrame(), 0);
    ExpectPlayResumed();
    // Other placement events may be in the list as well, so the test looks for one exact entry
    // instead of comparing the whole list.
    bool reported = false;
    for (const auto& data : CustomEvents("Placements"))
        if (data == R"({"Interstitial":"GamePlay_DuringPlaying"})") reported = true;
    EXPECT_TRUE(reported);
}

// The parameter says whether the layout has its panel. A panel that is already up is itself a
// reason to refuse a break, so the case without one proves that a running break is enough to block
// another.
class InGameAdOverlapTest : public InGameAdTest, public ::testing::WithParamInterface<bool> {};

TEST_P(InGameAdOverlapTest, ACleanObjectDuringABreakStartsNoSecondOne) {
    Build(2);
    const bool withPanel = GetParam();
    if (!withPanel) ad->AdPanel = {};  // a layout without the panel still gets one break at a time
    FailNextInterstitialShow();
    ui->ShowInGameAd();
    Seconds(1.0f);
    ASSERT_TRUE(ad->IsRunning());
    EXPECT_FALSE(ad->AdAvailable());
    // Clears the pacing between interstitials, so that the refusal of the next two calls has to
    // come from the running break and not from the timer.
    manager->ResetInterstitialTime();
    ui->ShowInGameAd();
    // A break of 2 frames lasts 4.5 + 3 * 0.05 = 4.65 s. The repeated calls come at about 1 s and
    // 3 s, both well inside it.
    Seconds(2.0f);
    ui->ShowInGameAd();
    RunBreak();
    EXPECT_EQ(rw::Time::timeScale(), 1.0f);
    EXPECT_TRUE(gun->isAutoSpraying);
    // A break that had been queued rather than dropped would start in this extra second and show
    // in the checks below.
    Seconds(1.0f);
    EXPECT_FALSE(ad->IsRunning());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(level->confettiCalls, 2);  // one break only
}

INSTANTIATE_TEST_SUITE_P(Layouts, InGameAdOverlapTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "WithPanel" : "WithoutPanel"); });

// One reason not to start a break. The arrange step gets the built fixture and spoils a single
// condition; it takes the base class, so the members it touches must be public there.
struct Refusal {
    const char* name;
    std::function<void(InGameAdTest&)> arrange;
};

class InGameAdRefusalTest : public InGameAdTest, public ::testing::WithParamInterface<Refusal> {};

// Build leaves the guards open, so what arrange changes is the one thing that can stop the break.
// ShowAd is called even though AdAvailable has said no, because it has to apply the guards itself:
// the interface event calls it without asking first.
TEST_P(InGameAdRefusalTest, PlayIsNotInterrupted) {
    Build(4);
    GetParam().arrange(*this);
    Step(1);
    // Remembered instead of assumed to be false, since in one case the panel is up beforehand. A
    // refused break must leave it as it found it, up or down.
    const bool panelBefore = panel->activeSelf();
    EXPECT_FALSE(ad->AdAvailable());
    ad->ShowAd();
    Seconds(0.5f);
    EXPECT_FALSE(ad->IsRunning());
    EXPECT_EQ(rw::Time::timeScale(), 1.0f);
    EXPECT_EQ(panel->activeSelf(), panelBefore);
    EXPECT_TRUE(gun->isAutoSpraying);
    EXPECT_EQ(level->confettiCalls, 0);
    EXPECT_FALSE(AdOnScreen());
}

// The switch is turned off in GameConstants and not in the remote settings, because the component
// has already copied those when it started. In the case without a level the object is merely
// inactive, so the fake can still be read for its confetti count.
INSTANTIATE_TEST_SUITE_P(
    Guards, InGameAdRefusalTest,
    ::testing::Values(
        Refusal{"PacingNotElapsed", [](InGameAdTest& t) { t.manager->ExtendInterstitialTime(); }},
        Refusal{"SwitchOff", [](InGameAdTest&) { GameConstants::ShowInGameAd(false); }},
        Refusal{"LessThanFivePercentLeft", [](InGameAdTest& t) { t.level->muchLeft = false; }},
        Refusal{"NoLevel", [](InGameAdTest& t) { t.level->gameObject()->SetActive(false); }},
        Refusal{"PanelAlreadyUp", [](InGameAdTest& t) { t.panel->SetActive(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The load failure has to be set before Build, which starts the adapters and with them the first
// load. Unlike a failed show, a failed load keeps the break from starting at all.
TEST_F(InGameAdTest, NoInterstitialLoadedMeansNoBreak) {
    Options([](svc::ServiceOptions& o) { o.network.interstitial.alwaysFailLoads = true; });
    Build(2);
    ASSERT_FALSE(manager->HasInterstitial());
    ad->ShowAd();
    EXPECT_FALSE(ad->IsRunning());
    EXPECT_EQ(rw::Time::timeScale(), 1.0f);
}

enum class WayOut { DestroyComponent, DestroyObject, DeactivateObject };

class InGameAdInterruptTest : public InGameAdTest, public ::testing::WithParamInterface<WayOut> {};

// While a break runs the whole game's clock is at 0, so a break that vanishes halfway must still
// put it back. The clock is checked for the three ways out, the rest of the state just for the one
// that leaves the component alive.
TEST_P(InGameAdInterruptTest, TheClockRunsAgainWhenTheBreakIsCutShort) {
    Build(6);
    FailNextInterstitialShow();
    ui->ShowInGameAd();
    Seconds(2.2f);  // in the forward frames
    ASSERT_TRUE(ad->IsRunning());
    ASSERT_EQ(rw::Time::timeScale(), 0.0f);
    switch (GetParam()) {
    case WayOut::DestroyComponent: rw::Object::Destroy(ad); break;
    case WayOut::DestroyObject: rw::Object::Destroy(adObject); break;
    case WayOut::DeactivateObject: adObject->SetActive(false); break;
    }
    // Gives the engine a frame to carry out the removal before the clock is read.
    Step(1);
    EXPECT_EQ(rw::Time::timeScale(), 1.0f);
    // A break of 6 frames lasts 4.5 + 11 * 0.05 = 5.05 s, so about 2.85 s were left at the cut.
    // Waiting 6 s passes the point where a leftover step could have touched the clock.
    Seconds(6.0f);
    EXPECT_EQ(rw::Time::timeScale(), 1.0f);  // nothing left behind freezes it again
    // In the other two cases the component is gone and ad must not be used, so the second break is
    // tried for the deactivated object alone.
    if (GetParam() == WayOut::DeactivateObject) {
        // Back on, the panel is down and a later clean object gets its break.
        EXPECT_FALSE(ad->IsRunning());
        adObject->SetActive(true);
        EXPECT_FALSE(panel->activeSelf());
        manager->ResetInterstitialTime();
        // The first break was cut in its forward frames, before its ad was due, so the earlier
        // failure may still be unused. The call sets the count to 1 and doesn't add to it, so one
        // show fails either way.
        FailNextInterstitialShow();
        ad->ShowAd();
        ASSERT_TRUE(ad->IsRunning());
        RunBreak();
        ExpectPlayResumed();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, InGameAdInterruptTest,
                         ::testing::Values(WayOut::DestroyComponent, WayOut::DestroyObject, WayOut::DeactivateObject),
                         [](const auto& info) {
                             // GoogleTest wants each suffix unique and made of letters, digits or
                             // underscores, so the enum values are spelled out. The default branch
                             // makes the lambda return on every path.
                             switch (info.param) {
                             case WayOut::DestroyComponent: return std::string("DestroyComponent");
                             case WayOut::DestroyObject: return std::string("DestroyObject");
                             default: return std::string("DeactivateObject");
                             }
                         });

// The contrast to deactivating the object: switching off the component alone doesn't cut the break
// short, so the break itself still has to restore the clock, the gun and the banner.
TEST_F(InGameAdTest, MerelyDisablingTheComponentLetsTheBreakFinish) {
    Build(2);
    FailNextInterstitialShow();
    ui->ShowInGameAd();
    Seconds(0.5f);
    ad->SetEnabled(false);
    EXPECT_TRUE(ad->IsRunning());
    RunBreak();
    ExpectPlayResumed();
}

TEST_F(InGameAdTest, StartCopiesTheRemoteSwitch) {
    // Default remote settings keep the break off until the remote configuration turns it on.
    AdsManager::RemoteSettings(AdsRemoteSettings{});
    ASSERT_TRUE(GameConstants::ShowInGameAd());  // no key stored: true
    // The two defaults differ: the stored switch reads true while it has no key, the remote one is
    // false. The component's start has to write the remote value over it, or breaks would be on by
    // default.
    rw::GameObject::Create("InGameAd")->AddComponent<InGameStaticAd>();
    Step(1);
    EXPECT_FALSE(GameConstants::ShowInGameAd());
    // The fallback of -1 tells a stored 0 from a missing key, so this proves that the value was
    // written.
    EXPECT_EQ(rw::PlayerPrefs::GetInt("ShowInGameAd", -1), 0);

    AdsRemoteSettings on;
    on.ShowInGameAd = true;
    AdsManager::RemoteSettings(on);
    // A new component is needed because the copy is made at the start. The one created above has
    // already started and would not pick up the changed setting.
    rw::GameObject::Create("InGameAd")->AddComponent<InGameStaticAd>();
    Step(1);
    EXPECT_TRUE(GameConstants::ShowInGameAd());
}

// ==== rewarded button =================================================================

class RewardedButtonTest : public AdsTest {
protected:
    // The base SetUp comes first, since the stack and the button are built on what it prepares.
    // The listener counts calls instead of setting a flag, so a reward paid twice would be
    // noticed.
    void SetUp() override {
        AdsTest::SetUp();
        manager = MakeStack(false);
        StartAdapters(manager);
        adapter = rw::GameObject::Create("DoubleRewardBtn")->AddComponent<RewardedAdAdapter>();
        adapter->PlacementName = "LevelComplete_x2";
        adapter->OnRewardComplete.AddListener([this] { ++rewards; });
    }
    AdsManager* manager = nullptr;
    RewardedAdAdapter* adapter = nullptr;
    int rewards = 0;
};

TEST_F(RewardedButtonTest, AWatchedVideoFiresTheRewardOnceUnderItsPlacement) {
    adapter->CallRewardedAd();
    EXPECT_EQ(AnalyticsManager::PlacementName, "LevelComplete_x2");
    ASSERT_TRUE(Until([] { return AdOnScreen(); }, 2.0f));
    EXPECT_EQ(Panel()->GetContent().format, "Rewarded");
    ASSERT_TRUE(CloseAd());
    Seconds(0.5f);
    EXPECT_EQ(rewards, 1);
    bool reported = false;
    for (const auto& data : CustomEvents("Placements"))
        if (data == R"({"Rewarded":"LevelComplete_x2"})") reported = true;
    EXPECT_TRUE(reported);
    // The reward arrives shortly after the ad closes. The longer wait then checks that it isn't
    // delivered a second time in later frames.
    Seconds(2.0f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(RewardedButtonTest, NoRewardWhenTheAdIsSkippedOrFailsToShow) {
    adapter->CallRewardedAd();
    ASSERT_TRUE(Until([] { return AdOnScreen(); }, 2.0f));
    ASSERT_TRUE(Panel()->Skip());
    Seconds(1.0f);
    EXPECT_EQ(rewards, 0);

    // Without this wait the second half could pass simply because no rewarded ad was there, and
    // the failed show would go untested.
    ASSERT_TRUE(Until([this] { return manager->HasRewarded(); }, 10.0f));  // the next one loads
    // Both formats are made to fail, so the screen stays empty whichever of them the manager
    // tries.
    Options([](svc::ServiceOptions& o) {
        o.network.rewarded.failNextShows = 1;
        o.network.interstitial.failNextShows = 1;
    });
    adapter->CallRewardedAd();
    Seconds(1.0f);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(rewards, 0);
    // The callback left with the manager has to be cleared after a failed show. If it stayed, a
    // later ad could pay out for this request.
    EXPECT_FALSE(manager->OnRewardComplete);
}

TEST_F(RewardedButtonTest, ARewardForADestroyedButtonIsDropped) {
    adapter->CallRewardedAd();
    ASSERT_TRUE(Until([] { return AdOnScreen(); }, 2.0f));
    // The ad isn't closed here. The flag means that the reward has been earned but not yet handed
    // over, which is the moment the button has to disappear.
    ASSERT_TRUE(Until([this] { return manager->invokeReward; }, 10.0f));
    rw::Object::Destroy(adapter->gameObject());  // the scene changes before delivery
    Seconds(0.5f);
    // The pending flag is cleared although nobody received the reward, so it can't be delivered to
    // a later button.
    EXPECT_FALSE(manager->invokeReward);
    EXPECT_EQ(rewards, 0);
}

// The fixture's own button, which does have a listener, is still in the scene. A count of 0 also
// shows that the reward isn't passed to the wrong button.
TEST_F(RewardedButtonTest, WithoutListenersTheRewardIsHarmless) {
    auto* bare = rw::GameObject::Create("SpinBtn")->AddComponent<RewardedAdAdapter>();
    bare->PlacementName = "Spin";
    bare->CallRewardedAd();
    ASSERT_TRUE(Until([] { return AdOnScreen(); }, 2.0f));
    ASSERT_TRUE(CloseAd());
    Seconds(0.5f);
    EXPECT_FALSE(manager->invokeReward);
    EXPECT_EQ(rewards, 0);
}

// ==== app-open arming, policy button ==================================================

TEST_F(AdsTest, AppOpenAdsAreArmedWhileTheAdapterLives) {
    rw::PlayerPrefs::SetInt(AdsManager::FirstLaunchKey, 1);  // a returning launch
    AdsManager* manager = MakeStack(false);
    // The adapters are deliberately not started: an app-open ad that loaded while armed would show
    // at once and clear the flag this test watches.
    ASSERT_FALSE(manager->Admob->ShowAppOpenOnLoad);
    rw::GameObject* holder = rw::GameObject::Create("MainMenuAppOpen");
    holder->AddComponent<AppOpenAdapter>();
    EXPECT_FALSE(manager->Admob->ShowAppOpenOnLoad);  // armed before its first frame
    Step(1);
    EXPECT_TRUE(manager->Admob->ShowAppOpenOnLoad);
    // More frames pass to show that the arming lasts as long as the holder does; destroying it is
    // what takes the flag back.
    Step(10);
    EXPECT_TRUE(manager->Admob->ShowAppOpenOnLoad);
    rw::Object::Destroy(holder);
    Step(1);
    EXPECT_FALSE(manager->Admob->ShowAppOpenOnLoad);
}

TEST_F(AdsTest, PolicyButtonOpensThePolicyPage) {
    std::vector<std::vector<std::string>> spawned;
    svc::DeviceUtilities::SetSpawner([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    });
    // Launching outside programs has to be allowed for the request to reach the spawner, which
    // records the command instead of opening a browser.
    Options([](svc::ServiceOptions& o) { o.device.allowExternalLaunch = true; });
    AdsManager* manager = MakeStack(false);
    manager->PrivacyPolicy = "https://rinseworks.example/privacy-policy";
    auto* button = rw::GameObject::Create("PolicyBtn")->AddComponent<PrivacyPolicyBtn>();
    const float before = rw::Time::time();
    button->VisitWebsite();
    // The spawner holds a reference to the local list, so it's removed before the first ASSERT. A
    // failing ASSERT returns at once and would leave the service with a dangling reference.
    svc::DeviceUtilities::SetSpawner({});
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", "https://rinseworks.example/privacy-policy"}));
    // The visit moves the app-open timer to 5 s after the click, so that coming back from the
    // browser isn't met with an ad.
    EXPECT_FLOAT_EQ(manager->AppOpenTimer, before + 5.0f);
}

TEST_F(AdsTest, PlacementButtonsWithoutAnAdsManagerDoNothing) {
    std::vector<std::vector<std::string>> spawned;
    svc::DeviceUtilities::SetSpawner([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    });
    rw::GameObject* go = rw::GameObject::Create("Buttons");
    go->AddComponent<PrivacyPolicyBtn>()->VisitWebsite();
    go->AddComponent<RewardedAdAdapter>()->CallRewardedAd();
    go->AddComponent<AppOpenAdapter>();
    auto* ad = go->AddComponent<InGameStaticAd>();
    // Two frames let the components start and update with no manager in the scene. Destroying them
    // afterwards runs their clean-up under the same condition.
    Step(2);
    EXPECT_FALSE(ad->AdAvailable());
    ad->ShowAd();
    rw::Object::Destroy(go);
    Step(1);
    svc::DeviceUtilities::SetSpawner({});
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(rw::Time::timeScale(), 1.0f);
}

// ==== banner space ====================================================================

TEST_F(AdsTest, BannerSpaceLowersThePauseWatchAndSkipButtonsEachCall) {
    rw::GameObject* canvas = rw::GameObject::Create("GameCanvas");
    auto* banner = canvas->AddComponent<GamePlayUIBanner>();
    auto rect = [&](const char* name, glm::vec2 at) {
        auto* r = rw::GameObject::Create(name, canvas->transform())->AddComponent<rw::RectTransform>();
        r->anchoredPosition = at;
        return r;
    };
    banner->PauseBtn = rect("PauseBtn", {-60, -40});
    banner->WatchAd = rect("WatchAd", {0, -150});
    banner->TapToSkip = rect("TapToSkip", {200, 30});
    banner->InfoBtn = rect("InfoBtn", {60, -40});
    banner->WashingStats = rect("WashingStats", {0, -20});
    banner->CreateSpaceforBannerAd();
    // The shift adds up and isn't checked for having been made: each call lowers the three buttons
    // by 110, so the pause button goes from -40 to -150 and then to -260. Whoever calls this must
    // do so once per banner space wanted.
    banner->CreateSpaceforBannerAd();
    EXPECT_EQ(banner->PauseBtn->anchoredPosition, glm::vec2(-60, -260));
    EXPECT_EQ(banner->WatchAd->anchoredPosition, glm::vec2(0, -370));
    EXPECT_EQ(banner->TapToSkip->anchoredPosition, glm::vec2(200, -190));
    EXPECT_EQ(banner->InfoBtn->anchoredPosition, glm::vec2(60, -40));
    EXPECT_EQ(banner->WashingStats->anchoredPosition, glm::vec2(0, -20));
    // Hiding the background doesn't undo the shift; the buttons stay where the two calls put them.
    banner->HideBannerBG();
    EXPECT_EQ(banner->PauseBtn->anchoredPosition, glm::vec2(-60, -260));

    // A button missing from the layout is skipped; the others still move.
    rw::Object::Destroy(banner->WatchAd->gameObject());
    // The destroyed button has to be gone before the next call. The pause button then moves one
    // more step, from -260 to -370.
    Step(1);
    banner->CreateSpaceforBannerAd();
    EXPECT_EQ(banner->PauseBtn->anchoredPosition, glm::vec2(-60, -370));
}

} // namespace
} // namespace adstest
