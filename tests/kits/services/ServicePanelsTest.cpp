// The stand-ins' panels on screen: the full-screen advert above every game canvas,
// pressed through the event system like a player would, surviving scene loads; the
// consent form's buttons; banners drawn where they are placed.
#include "engine/DrawList2D.h"
#include "engine/Input.h"
#include "engine/QualitySettings.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/PlayerPrefs.h"
#include "kits/services/AdNetworkService.h"
#include "kits/services/AdPanel.h"
#include "kits/services/ConsentFormPanel.h"
#include "kits/services/ConsentService.h"
#include "ServicesFixture.h"

namespace rwtest {
namespace {

using namespace rw::services;

// Puts the advert, the consent form and banners on a 1280x720 screen and operates them with fed
// mouse input. A test finds a button by its object's name, takes the centre of its pixel rectangle
// and clicks there, so layout, hit testing and event delivery are all exercised together. Each
// mouse event is followed by one runtime step, since that step is what handles the input. Service
// calls are followed by steps longer than the fixture's latencies before anything is looked up.
class ServicePanelsTest : public ServicesTest {
protected:
    // The base comes first because it creates the runtime. The pointer is then parked at (-50,
    // -50), outside the screen, so it rests on no button when a test begins.
    void SetUp() override {
        ServicesTest::SetUp();
        rw::Screen::SetResolution(1280, 720, false);
        rw::InputFeed::Reset();
        rw::InputFeed::BeginFrame();
        rw::InputFeed::MouseMove({-50, -50}, {0, 0});
    }
    // Input is cleared after the runtime has gone, so a held button or pointer position does not
    // reach the next test.
    void TearDown() override {
        ServicesTest::TearDown();
        rw::InputFeed::Reset();
    }

    // A positive button presses, a negative one releases and 0 just moves. The delta is worked out
    // from the old position before the move is fed in.
    void Mouse(glm::vec2 p, int button) {
        rw::InputFeed::BeginFrame();
        rw::InputFeed::MouseMove(p, p - rw::Input::mousePosition());
        if (button != 0) rw::InputFeed::MouseButtonEvent(rw::MouseButton::Left, button > 0);
        Step();
    }
    // Press and release go into separate frames at the same point, as with a real click.
    void Click(glm::vec2 p) {
        Mouse(p, 1);
        Mouse(p, -1);
    }
    // Returns the first match or null. Tests also use null as the sign that a panel or banner is
    // hidden.
    static rw::Button* FindButton(const std::string& name) {
        for (rw::Button* b : rw::FindObjectsOfType<rw::Button>())
            if (b->gameObject()->name() == name) return b;
        return nullptr;
    }
    // The component's object must have a RectTransform. The result is in screen pixels and goes to
    // the mouse feed unchanged.
    static glm::vec2 CenterOf(rw::Component* c) { return c->GetComponent<rw::RectTransform>()->pixelRect().center(); }

    // Both waits exceed the 0.5 s latency, so the load callback has filled in the ad before it is
    // returned. A failed load gives null, which the caller has to check.
    std::shared_ptr<InterstitialAd> LoadedInterstitial() {
        AdNetworkService::Initialize({});
        StepSeconds(0.6f);
        std::shared_ptr<InterstitialAd> ad;
        InterstitialAd::Load("unit/i", {}, [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError>) { ad = a; });
        StepSeconds(0.6f);
        return ad;
    }
};

TEST_F(ServicePanelsTest, AdvertIsOnTopTakesPressesAndClosesFromItsButton) {
    // A game canvas with its own button underneath.
    rw::SceneManager::Register("Level", [](rw::Scene) {
        rw::GameObject* go = rw::GameObject::Create("GameCanvas");
        // A high sort order gives the advert a canvas it really has to beat.
        go->AddComponent<rw::Canvas>()->sortOrder = 100;
    });
    rw::SceneManager::LoadScene("Level");
    Step();
    auto ad = LoadedInterstitial();
    ASSERT_TRUE(ad);
    int clicks = 0, closed = 0;
    ad->OnAdClicked.AddListener([&] { ++clicks; });
    ad->OnAdFullScreenContentClosed.AddListener([&] { ++closed; });
    ad->Show();
    Step();

    std::vector<rw::Canvas*> canvases;
    // The list runs from back to front, so its last entry is the canvas on top.
    rw::Canvas::RootCanvasesInDrawOrder(canvases);
    ASSERT_FALSE(canvases.empty());
    EXPECT_EQ(canvases.back()->gameObject()->name(), "AdPanel") << "the advert draws above everything";
    bool titled = false;
    for (rw::Text* t : rw::FindObjectsOfType<rw::Text>()) titled = titled || t->text == "Advertisement";
    EXPECT_TRUE(titled);
    rw::DrawList2D dl;
    rw::Overlay2D::Collect(dl, 1280, 720);
    EXPECT_FALSE(dl.vertices.empty());

    // Scene loads do not take the advert away.
    rw::SceneManager::LoadScene("Level");
    // Loading the same scene again replaces the game's objects, while the panel must stay open.
    Step();
    ASSERT_TRUE(AdPanel::Instance()->IsOpen());

    rw::Button* close = FindButton("Close");
    ASSERT_TRUE(close);
    // Clicked before the countdown has run out, so the press must have no effect.
    Click(CenterOf(close));
    EXPECT_TRUE(AdPanel::Instance()->IsOpen()) << "closing waits for the countdown";
    Click(CenterOf(FindButton("LearnMore")));
    EXPECT_EQ(clicks, 1);
    // Carries the advert past its countdown, after which the same button works.
    StepSeconds(5.1f);
    Click(CenterOf(close));
    EXPECT_FALSE(AdPanel::Instance()->IsOpen());
    // The panel is already closed here; one more frame is stepped before the closed event is
    // expected.
    Step();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(runtime->HasFocus());
    EXPECT_FALSE(FindButton("Close")) << "the panel is hidden";
}

TEST_F(ServicePanelsTest, ConsentFormButtonsAnswer) {
    // The EEA setting is what makes a form required, so it has to be applied before the update
    // request.
    Apply(R"({"consent":{"geography":"EEA"}})");
    ConsentService::RequestConsentInfoUpdate({}, {});
    // 0.3 s covers the 0.2 s update latency, and the 0.35 s further down covers the 0.3 s form
    // latency.
    StepSeconds(0.3f);
    bool done = false;
    // done turns true when the callback arrives without an error, so a failed form would not pass
    // as an answer.
    ConsentService::LoadAndShowConsentFormIfRequired([&](std::optional<ConsentError> e) { done = !e; });
    StepSeconds(0.35f);
    ASSERT_TRUE(ConsentService::IsFormShowing());
    rw::Button* refuse = FindButton(ConsentFormPanel::kRefuseText);
    ASSERT_TRUE(refuse);
    Click(CenterOf(refuse));
    Step();
    EXPECT_TRUE(done);
    // The answer must also be stored in the preferences, not just reported through the callback.
    EXPECT_EQ(rw::PlayerPrefs::GetString(ConsentService::kPurposeConsentsKey), "0000000000");
}

TEST_F(ServicePanelsTest, BannersAreDrawnWhereTheyArePlacedAndClickable) {
    AdNetworkService::Initialize({});
    StepSeconds(0.6f);
    auto view = BannerView::Create("unit/b", AdSize::Banner(), AdPosition::Bottom);
    int clicks = 0;
    view->OnAdClicked.AddListener([&] { ++clicks; });
    view->LoadAd({});
    StepSeconds(0.6f);
    rw::Button* strip = FindButton("Banner");
    ASSERT_TRUE(strip);
    const auto rect = strip->GetComponent<rw::RectTransform>()->pixelRect();
    EXPECT_FLOAT_EQ(rect.width, 320);
    EXPECT_FLOAT_EQ(rect.height, 50);
    EXPECT_FLOAT_EQ(rect.y, 0) << "bottom of the screen (y up)";
    // Centred across the screen: (1280 - 320) / 2 = 480 pixels from the left.
    EXPECT_FLOAT_EQ(rect.x, (1280 - 320) / 2);
    Click(rect.center());
    EXPECT_EQ(clicks, 1);
    view->Hide();
    Step();
    EXPECT_FALSE(FindButton("Banner"));
}

} // namespace
} // namespace rwtest
