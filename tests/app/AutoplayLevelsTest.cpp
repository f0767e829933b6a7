// The autoplay bot through a gameplay scene's panels, on a tiny career level of two
// tasks (two small dirty walls): it washes task 1, goes on with Next, washes task 2,
// and prints one line per completion; at the required-gun panel it buys the gun when
// the coins cover its price and tries it otherwise. Everything it does is a touch.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Autoplay.h"
#include "content/GameplayScenes.h"
#include "content/Place.h"
#include "content/Props.h"
#include "content/Scenes.h"
#include "engine/BoxCollider.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ProceduralMesh.h"
#include "engine/QualitySettings.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameData.h"
#include "game/economy/GunsInventoryData.h"
#include "game/economy/InGameShop.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/Paint3D_AlphaChannelOutput.h"
#include "kits/fps/FixedJoystick.h"
#include "kits/fps/TouchButton.h"
#include "kits/fps/TouchPad.h"
#include "kits/services/AdNetworkService.h"
#include "kits/services/AdPanel.h"
#include "kits/services/FullScreenAd.h"
#include "support/Headless.h"

namespace {

namespace InputFeed = rw::InputFeed;
using rw::GameObject;

// ---- the in-game interface, as small as the bot needs it ------------------------------

GameObject* Node(const std::string& name, GameObject* parent, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                 bool active = true) {
    // Both anchors sit on one point of the parent, so the rect does not stretch with it: position
    // is the offset of the centre from that point and size is the full extent. SprayToggleBtn,
    // anchored at the bottom right with {-130, 130}, is centred at (1150, 130) on a 1280 x 720
    // canvas.
    GameObject* go = GameObject::Create(name, parent->transform());
    auto* rt = go->AddComponent<rw::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    go->AddComponent<rw::Image>()->color = {0.2f, 0.2f, 0.2f, 0.5f};
    go->SetActive(active);
    return go;
}

// Covers its whole parent and starts inactive, so its buttons cannot be pressed until something
// activates it. Children may be added while it is hidden.
GameObject* Panel(const std::string& name, GameObject* parent) {
    GameObject* go = GameObject::Create(name, parent->transform());
    go->AddComponent<rw::RectTransform>()->Stretch();
    go->AddComponent<rw::Image>()->color = {0.0f, 0.0f, 0.0f, 0.8f};
    go->SetActive(false);
    return go;
}

// Centred on the panel and shifted sideways by x. At 200 units wide, the offsets -300, 0 and 300
// used below leave gaps of 100 units, so a touch at the middle of one button cannot land on its
// neighbour.
rw::Button* PanelButton(const std::string& name, GameObject* panel, float x, std::function<void()> onClick) {
    auto* b = Node(name, panel, {0.5f, 0.5f}, {x, 0.0f}, {200.0f, 80.0f})->AddComponent<rw::Button>();
    b->onClick.AddListener(std::move(onClick));
    return b;
}

// The text is taken out of raycasts: a label lying over a button must not take the touch meant for
// the button.
rw::Text* Label(GameObject* parent, const std::string& name) {
    GameObject* go = GameObject::Create(name, parent->transform());
    go->AddComponent<rw::RectTransform>();
    auto* t = go->AddComponent<rw::Text>();
    t->raycastTarget = false;
    return t;
}

std::vector<std::string> g_forbidden;  // presses on buttons the bot must leave alone

// The reference resolution equals the screen size the fixture sets, so one canvas unit is one
// pixel and the positions in BuildCanvas can be read as pixels. The canvas gets a raycaster of its
// own, so one canvas can stop taking touches while the other still does.
rw::Canvas* MakeCanvas(const char* name, int sortOrder) {
    GameObject* go = GameObject::Create(name);
    auto* canvas = go->AddComponent<rw::Canvas>();
    canvas->referenceResolution = {1280.0f, 720.0f};
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortOrder = sortOrder;
    go->AddComponent<rw::GraphicRaycaster>();
    return canvas;
}

// The controls on a canvas of their own (switched off at level complete and under the
// gun panel), the panels on another above it.
void BuildCanvas(rw::Scene) {
    rw::Canvas* fast = MakeCanvas("FastCanvas", 0);
    GameObject* root = MakeCanvas("GameCanvas", 10)->gameObject();
    auto* ui = root->AddComponent<UIManager>();
    ui->FastCanvas = fast;
    // This is the raycaster of the controls alone. Turning it off leaves the panels on GameCanvas
    // open to presses.
    ui->ControlsRaycasting = fast->GetComponent<rw::GraphicRaycaster>();

    GameObject* controls = GameObject::Create("ControlsPanel", fast->transform());
    controls->AddComponent<rw::RectTransform>()->Stretch();
    ui->ControlsPanel = controls;
    GameObject* field = GameObject::Create("TouchField", controls->transform());
    auto* fieldRect = field->AddComponent<rw::RectTransform>();
    // From 35 % of the width to the right edge: x 448 to 1280 on the test screen. The joystick
    // spans x 60 to 280 and so stays clear of it, while the spray button, a later sibling, lies
    // inside this area.
    fieldRect->SetAnchors({0.35f, 0.0f}, {1.0f, 1.0f});
    fieldRect->sizeDelta = {0.0f, 0.0f};
    // Fully transparent: the image is there to give the field something a touch can hit, not to be
    // seen.
    field->AddComponent<rw::Image>()->color = {0, 0, 0, 0};
    ui->TouchField = field->AddComponent<rw::fps::TouchPad>();
    ui->JoyStick = Node("JoyStick", controls, {0, 0}, {170, 170}, {220, 220})->AddComponent<rw::fps::FixedJoystick>();
    GameObject* spray = Node("SprayToggleBtn", controls, {1, 0}, {-130, 130}, {160, 160});
    ui->SprayToggleBtn = spray->AddComponent<rw::fps::TouchButton>();
    ui->SprayOFF = GameObject::Create("SprayOFF", spray->transform());
    ui->SprayON = GameObject::Create("SprayON", spray->transform());
    ui->ChangeSpraySprite(true);
    // Never to be pressed by the bot: pause and the skip offers (shown at 50 and 80 %).
    ui->PauseButton = Node("PauseButton", root, {0, 1}, {80, -80}, {100, 100});
    ui->SkipLevel_VideoAd = Node("SkipLevel_VideoAd", root, {0.5f, 1}, {-150, -80}, {200, 80}, false)->AddComponent<rw::Button>();
    ui->SkipLevel_Btn = Node("SkipLevel_Btn", root, {0.5f, 1}, {150, -80}, {200, 80}, false)->AddComponent<rw::Button>();
    // The pause node gets its Button here, while the two skip nodes already have theirs. Each
    // listener holds its own copy of the name, so recording a press does not depend on the loop
    // variable or the widget.
    for (rw::Button* b : {ui->PauseButton->AddComponent<rw::Button>(), ui->SkipLevel_VideoAd.Get(), ui->SkipLevel_Btn.Get()})
        b->onClick.AddListener([name = b->gameObject()->name()] { g_forbidden.push_back(name); });
    ui->WarningButton = Node("WarningButton", root, {1, 1}, {-80, -80}, {100, 100});

    ui->GameCoinsTxt = Label(root, "GameCoinsTxt");
    ui->TravelTicketsTxt = Label(root, "TravelTicketsTxt");
    ui->TotalCoins = Label(root, "TotalCoins");
    ui->TotalTickets = Label(root, "TotalTickets");
    ui->MidGameCoinsTxt = Label(root, "MidGameCoinsTxt");
    ui->MidTravelTicketsTxt = Label(root, "MidTravelTicketsTxt");
    ui->CleaningPointsTxt = Label(root, "CleaningPointsTxt");
    GameObject* readout = GameObject::Create("Readout", root->transform());
    readout->AddComponent<rw::RectTransform>();
    auto* out = readout->AddComponent<Paint3D_AlphaChannelOutput>();
    out->total_PercentTxt = Label(readout, "Total");
    out->ObjectsStatsPanel = GameObject::Create("Stats", readout->transform());
    out->objectName = Label(out->ObjectsStatsPanel.Get(), "Name");
    out->percentageText = Label(out->ObjectsStatsPanel.Get(), "Pct");
    out->m_UseText = true;
    ui->paint3D_Output = out;

    // The listeners outlive this function, so they capture the handle by value and not a local by
    // reference.
    const rw::Ref<UIManager> self(ui);
    GameObject* done = Panel("LevelCompletePanel", root);
    ui->LevelCompletePanel = done;
    ui->OnLevelCompleteCoinsTxt = Label(done, "OnLevelCompleteCoinsTxt");
    ui->OnLevelCompleteTicketsTxt = Label(done, "OnLevelCompleteTicketsTxt");
    ui->OnLevelCompleteXpsTxt = Label(done, "OnLevelCompleteXpsTxt");
    PanelButton("MainMenuBtn", done, -300, [self] { self->MainMenuBtn(); });
    // The rewarded advert's stand-in: the reward at once.
    PanelButton("DoubleRewardBtn", done, 0, [self] { self->DoubleTheReward(); });
    PanelButton("NextBtn", done, 300, [self] { self->NextBtn(); });

    GameObject* gunPanel = Panel("RequiredGunPanel", root);
    ui->RequiredGunPanel = gunPanel;
    // The shop sits beside the gun panel and not inside it, because the panel starts inactive and
    // would hold the component inactive with it.
    auto* shop = GameObject::Create("InGameShop", root->transform())->AddComponent<InGameShop>();
    const rw::Ref<InGameShop> shopRef(shop);
    PanelButton("BuyGunBtn", gunPanel, -300, [shopRef] { shopRef->BuyGun(); });
    PanelButton("TryGunBtn", gunPanel, 0, [shopRef] { shopRef->TryGun(); });
    PanelButton("SelectGunBtn", gunPanel, 300, [shopRef] { shopRef->SelectGun(); });
    shop->ShopPanel = Node("ShopPanel", gunPanel, {0.5f, 1}, {0, -100}, {400, 100}, false);
    shop->GunPriceText = Label(gunPanel, "GunPriceText");
    shop->GunName = Label(gunPanel, "GunName");
    shop->TotalCoins = Label(gunPanel, "TotalCoins");
    for (int i = 0; i < 5; ++i) shop->AllGuns.push_back(GameObject::Create("Gun" + std::to_string(i), gunPanel->transform()));
}

// ---- the level: two small dirty walls on a slab, one per task ---------------------------

InventoryType g_taskGun = InventoryType::WideAngle_Gun1;

// Reads g_taskGun while it builds, so a test that wants another gun must set it before Start. Each
// pass of the loop adds one wall and the one task that washes it.
void BuildTinyCareerLevel(rw::Scene) {
    using namespace content;
    GameObject* ground = Props::Solid("Ground", rw::ProceduralMesh::Plane(20.0f, 20.0f, 2),
                                      Props::Coloured("Slab", {0.7f, 0.7f, 0.7f, 1.0f}), {0, 0, 0});
    auto* box = ground->AddComponent<rw::BoxCollider>();
    // The box is 0.2 thick and centred at -0.1, so it reaches from -0.2 to 0 and its top is level
    // with the visible plane. Moving one without the other would make the player float or sink.
    box->SetSize({20.0f, 0.2f, 20.0f});
    box->SetCenter({0.0f, -0.1f, 0.0f});
    Place place;
    place.name = "Tiny";
    for (int i = 0; i < 2; ++i) {
        // The walls are 1.6 wide, so they span x -2.0 to -0.4 and 0.4 to 2.0. The gap of 0.8 keeps
        // the two tasks' dirt apart.
        const float x = i == 0 ? -1.2f : 1.2f;
        GameObject* wall = Props::Solid(i == 0 ? "Left Wall" : "Right Wall", rw::ProceduralMesh::Plane(1.6f, 1.0f, 1),
                                        Props::Grimy("Wall Render", {0.9f, 0.9f, 0.85f, 1}, {0.3f, 0.3f, 0.2f, 1}, 0.1f,
                                                     static_cast<uint32_t>(5 + i), 1.0f),
                                        {x, 1.1f, 2.5f});
        wall->transform()->SetEulerAngles({-90.0f, 0.0f, 0.0f});  // its face towards the player (-Z)
        // Pushed in loop order, so the wall's index in washables is i, the number the task below
        // lists in wash. Adding another washable ahead of these would shift the indices. The seeds
        // differ per wall as well.
        place.washables.push_back(MakeWashable(
            wall, {.name = wall->name(), .surface = "Concrete", .target = 70.0f, .maskWidth = 128, .maskHeight = 64,
                   .seed = static_cast<uint32_t>(3 + i), .coverage = 0.9f}));
        // The start shares the wall's x and stands at z 0.3 against the wall's 2.5, which puts the
        // player 2.2 units in front of the wall to be washed.
        place.tasks.push_back({.wash = {i}, .start = {{x, 0.02f, 0.3f}, 0.0f, 6.0f}, .gun = g_taskGun});
    }
    BuildGameplayScene("GamePlay_Career_1", place, true, 1);
}

// Tests call Start to load the level, then build a bot and drive it with Play. The bot's output
// collects in printed, where Lines picks out the reports to check and All supplies the whole log
// for failure messages.
class AutoplayLevelsTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        rw::Screen::SetResolution(1280, 720, false);
        InputFeed::Reset();
        rw::Input::SetPointerCaptured(false);
        InputFeed::MouseMove({-50, -50}, {0, 0});  // the mouse off every widget
        content::RegisterScenes();
        // These two come after RegisterScenes, so the small builders are the last ones registered
        // under their names.
        rw::SceneManager::Register("GameCanvas", BuildCanvas);
        rw::SceneManager::Register("GamePlay_Career_1", BuildTinyCareerLevel);
        // Both globals outlive a test, so they are put back here. Otherwise the gun chosen by one
        // test or the presses recorded in it would carry over into the next.
        g_taskGun = InventoryType::WideAngle_Gun1;
        g_forbidden.clear();
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        InputFeed::Reset();
    }

    static GameData& Data() { return DataBase<GameData>::Instance(); }

    void Start() {
        Data().SelectedMode = GameModes::Career;
        rw::SceneManager::LoadScene("GamePlay_Career_1");
    }

    // Frames of play (the bot ticks after each, as in the app) until it is done or
    // `until` holds; at most `seconds` of game time.
    void Play(app::Autoplay& bot, float seconds, const std::function<bool()>& until = {}) {
        // The limit counts frames at 60 to the second and does not read the game clock, so the
        // loop ends even when time is stopped. A bot that finishes returns before `until` is
        // asked, and an empty `until` is never called.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            Step();
            if (bot.Tick() || (until && until())) return;
        }
    }

    app::AutoplayOptions Options(int levels) {
        app::AutoplayOptions o;
        o.levels = levels;
        o.timeLimit = 120.0f;
        // The callback writes into this fixture, so a bot made with these options must not outlive
        // the test.
        o.print = [this](const std::string& line) { printed.push_back(line); };
        return o;
    }

    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : printed)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    std::string All() const {
        std::string s;
        for (const std::string& l : printed) s += l + "\n";
        return s;
    }

    std::vector<std::string> printed;
};

TEST_F(AutoplayLevelsTest, PressesNextAndPlaysTheNextTaskPrintingALineForEach) {
    Start();
    app::Autoplay bot(Options(2));
    Play(bot, 240.0f);
    ASSERT_TRUE(bot.finished()) << All();
    EXPECT_EQ(bot.exitCode(), 0) << bot.reason() << "\n" << All();
    EXPECT_EQ(bot.levelsCompleted(), 2);
    EXPECT_EQ(Data().GetModeData(GameModes::Career)->TasksCompleted, 2) << "two tasks advanced and saved";

    const std::vector<std::string> done = Lines("level complete:");
    ASSERT_EQ(done.size(), 2u) << All();
    // regex_match must take in the whole line, so a report with the "x2" of a doubled reward would
    // fail here.
    const std::regex format(
        R"(level complete: Career level 1 task (\d), reward (\d+) coins (\d+) tickets, balances (\d+) coins (\d+) tickets)");
    // Expected balances, carried from one line to the next and starting at 1250 coins. With
    // rewards of 510 and 540 the lines must report 1760 and then 2300.
    int coins = 1250, tickets = 0;
    for (size_t i = 0; i < done.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(done[i], m, format)) << done[i];
        EXPECT_EQ(std::stoi(m[1]), static_cast<int>(i) + 1) << "the task as played, before the advance";
        const int reward = std::stoi(m[2]), rewardTickets = std::stoi(m[3]);
        // The reward may vary within this range, so the amount the line itself reports is what
        // goes into the expected balance.
        EXPECT_GE(reward, 500);
        EXPECT_LE(reward, 574);
        coins += reward;
        tickets += rewardTickets;
        EXPECT_EQ(std::stoi(m[4]), coins) << "balances after the reward";
        EXPECT_EQ(std::stoi(m[5]), tickets);
    }
    // The stored balance must equal the last reported one, so nothing may be paid or spent after
    // the final line.
    EXPECT_EQ(Data().TotalGameCoins, coins);
    // The message is evaluated only when the check fails, which means the list has an entry, so
    // front() is not reached on an empty list.
    EXPECT_TRUE(g_forbidden.empty()) << "pressed " << g_forbidden.front();
}

TEST_F(AutoplayLevelsTest, TakesTheDoubledRewardWhenAskedAndSaysSo) {
    Start();
    app::AutoplayOptions options = Options(1);
    options.doubleReward = true;
    app::Autoplay bot(options);
    Play(bot, 120.0f);
    ASSERT_EQ(bot.exitCode(), 0) << bot.reason() << "\n" << All();
    const std::vector<std::string> done = Lines("level complete:");
    ASSERT_EQ(done.size(), 1u) << All();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(done[0], m, std::regex(R"(.*, reward (\d+) coins (\d+) tickets x2, balances (\d+) coins (\d+) tickets)")))
        << done[0];
    // The line reports the reward before doubling, while the balance holds it twice: a reward of
    // 510 gives 1250 + 1020 = 2270. Tickets start at zero, so their balance is just twice the
    // reward.
    EXPECT_EQ(std::stoi(m[3]), 1250 + 2 * std::stoi(m[1]));
    EXPECT_EQ(std::stoi(m[4]), 2 * std::stoi(m[2]));
}

TEST_F(AutoplayLevelsTest, AtTheRequiredGunPanelBuysWithEnoughCoinsElseTries) {
    struct Case {
        int coinsOverPrice;
        bool buys;
    };
    // The two sides of the boundary: a balance equal to the price must buy, and one coin less must
    // fall back to the trial.
    for (const Case c : {Case{0, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.buys ? "enough coins" : "one coin short");
        // The framework has already run SetUp once and will run TearDown after the body, so each
        // case closes the previous environment and opens a new one. The calls stay paired even if
        // an ASSERT leaves the loop early.
        TearDown();
        SetUp();
        // SetUp does not clear this member, as it normally starts empty with a new fixture. The
        // gun is chosen after SetUp because SetUp resets it.
        printed.clear();
        g_taskGun = InventoryType::MediumAngle_Gun2;
        InventoryData* gun = GunsInventoryData::Instance().GetGun(g_taskGun);
        ASSERT_NE(gun, nullptr);
        ASSERT_FALSE(gun->Purchased);
        Data().TotalGameCoins = gun->Price + c.coinsOverPrice;
        const int coinsBefore = Data().TotalGameCoins;
        Start();
        app::Autoplay bot(Options(1));
        bool opened = false;
        auto panel = [] {
            UIManager* ui = UIManager::Instance();
            return ui && ui->RequiredGunPanel && ui->RequiredGunPanel->activeInHierarchy();
        };
        // The panel is closed on the first frames too, before the level asks for its gun.
        // Remembering that it was once open makes this stop on the closing and not at once.
        Play(bot, 30.0f, [&] {
            opened = opened || panel();
            return opened && !panel();
        });
        ASSERT_TRUE(opened) << "the level asks for its gun";
        ASSERT_FALSE(panel()) << "the bot's press closes the panel\n" << All();
        // 90 frames are 1.5 seconds, enough to pass the trial's one second. The bot is not ticked
        // meanwhile, so the purchase and balance checks see only the result of its press.
        Step(90);  // a trial is taken back after a second
        gun = GunsInventoryData::Instance().GetGun(g_taskGun);
        EXPECT_EQ(gun->Purchased, c.buys);
        EXPECT_EQ(Data().TotalGameCoins, c.buys ? coinsBefore - gun->Price : coinsBefore);
        // The lent or bought gun washes the level to its end.
        Play(bot, 120.0f);
        EXPECT_EQ(bot.exitCode(), 0) << bot.reason() << "\n" << All();
    }
}

TEST_F(AutoplayLevelsTest, ClosesAnAdvertOnceItsCountdownAllowsAndPlaysOn) {
    using namespace rw::services;
    Start();
    AdNetworkService::Initialize({});
    Step(60);
    std::shared_ptr<InterstitialAd> ad;
    std::string error;
    InterstitialAd::Load("unit/i", {}, [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError> e) {
        ad = a;
        if (e) error = e->message;
    });
    // The answer comes through the callback during later frames, so step until it brings an advert
    // or an error, for 600 frames (10 seconds) at most.
    for (int i = 0; i < 600 && !ad && error.empty(); ++i) Step();
    ASSERT_TRUE(ad) << "the stand-in fills the request: " << error;
    bool closed = false;
    ad->OnAdFullScreenContentClosed.AddListener([&] { closed = true; });
    // Shown before the bot exists, so the bot meets the advert from its first tick.
    ad->Show();

    app::Autoplay bot(Options(1));
    float openFor = 0.0f;
    Play(bot, 30.0f, [&] {
        // The condition runs once a frame after the bot's tick, so adding one frame's length each
        // time measures how long the advert stays open in game time.
        if (AdPanel* panel = AdPanel::Instance(); panel && panel->IsOpen()) openFor += kFrame;
        return closed;
    });
    ASSERT_TRUE(closed) << "the bot closed the advert\n" << All();
    const float countdown = AdPanel::Instance()->GetContent().seconds;
    // The 0.05 allows for three frames of counting error at 60 frames a second. The upper bound
    // catches a bot that closes the advert but dawdles over it.
    EXPECT_GE(openFor, countdown - 0.05f) << "not before the countdown allows (the button does nothing then)";
    EXPECT_LT(openFor, countdown + 1.0f) << "soon after it does";
    Play(bot, 120.0f);
    EXPECT_EQ(bot.exitCode(), 0) << bot.reason() << "\n" << All();
}

TEST_F(AutoplayLevelsTest, AClockThatStandsStillEndsTheRunWithTheReason) {
    Start();
    app::Autoplay bot(Options(1));
    // Two seconds of normal play first, so the clock is seen to stop in the middle of a run and
    // not to have never started.
    Play(bot, 2.0f);
    rw::Time::SetTimeScale(0.0f);  // paused, with nothing the bot may press to resume
    // 130 seconds make 7800 frames, more than the bot's timeLimit of 120, so the loop should not
    // run out before the bot gives up.
    Play(bot, 130.0f);
    ASSERT_TRUE(bot.finished()) << "the bot does not wait for ever";
    EXPECT_EQ(bot.exitCode(), 1);
    EXPECT_NE(bot.reason().find("clock has stood still"), std::string::npos) << bot.reason();
}

} // namespace
