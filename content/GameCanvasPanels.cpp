// The in-game interface's panels: pause, level complete, the required-gun shop, the ad
// break and the loading screen, each built hidden, with the bindings of its buttons.
#include <string>

#include "content/GameCanvasParts.h"
#include "content/WasherGuns.h"
#include "engine/ui/Canvas.h"
#include "game/ads/InGameStaticAd.h"
#include "game/ads/RewardedAdAdapter.h"
#include "game/core/LoadingPanel.h"
#include "game/economy/InGameShop.h"
#include "game/gameplay/UIManager.h"
#include "kits/tween/TweenPlayer.h"

namespace content::canvas {

namespace {

using rw::GameObject;
using rw::Ref;

// Builds the full-screen panels as trees of nodes and hands the labels, objects and components
// that change later to UIManager, InGameShop, LoadingPanel or InGameStaticAd through their public
// fields. The loading screen has to be built before the pause and level-complete panels, because
// their builders take it as the object that their leaving buttons show. A button press runs a
// listener that holds Ref handles and tests them before it calls the manager, the shop or the ad.
// Each full-screen layer is switched off once its tree is in place, so showing it later is a
// single SetActive.
const glm::vec2 kCentre{0.5f, 0.5f};

// A full-screen layer that dims (or hides) the scene and takes every press on it.
GameObject* Screen(const char* name, rw::Transform* root, glm::vec4 color) {
    GameObject* go = Fill(name, root);
    // The last argument makes the layer a raycast target. Without it, presses beside a panel's
    // buttons could reach whatever lies beneath.
    Paint(go, color, true);
    return go;
}

// A card in the middle of a screen.
GameObject* Card(rw::Transform* parent, glm::vec2 size, glm::vec2 position = {0.0f, 0.0f}) {
    GameObject* card = Node("Card", parent, kCentre, kCentre, position, size);
    // The card's face does not take presses itself; the blocking Screen behind it already stops
    // them.
    Surface(card, look::kSurfaceSolid, 26.0f);
    return card;
}

// An icon and a number side by side; returns the number's label.
rw::Text* IconAmount(const char* name, rw::Transform* parent, glm::vec2 anchor, glm::vec2 position, rw::Sprite icon,
                     const std::string& caption, int size = kFontLarge) {
    // The parts add up to the row's 220 units: a 44-unit icon at the left edge, a 12-unit gap,
    // then 164 units for the number starting at 56. The number is left-aligned, so it grows away
    // from the icon as digits are added.
    GameObject* row = Node(name, parent, anchor, kCentre, position, {220.0f, 56.0f});
    GameObject* picture = Node("Icon", row->transform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {44.0f, 44.0f});
    // A white tint leaves the sprite's own colours unchanged.
    Paint(picture, glm::vec4(1.0f))->sprite = std::move(icon);
    GameObject* amount = Node("Amount", row->transform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {56.0f, 0.0f}, {164.0f, 56.0f});
    return Words(amount, caption, size, kText, rw::TextAnchor::MiddleLeft);
}

// A captioned score tile: caption above, value below; returns the value's label.
rw::Text* Tile(const char* name, rw::Transform* parent, glm::vec2 position, const std::string& caption,
               rw::Sprite icon) {
    GameObject* tile = Node(name, parent, {0.5f, 1.0f}, kCentre, position, {236.0f, 96.0f});
    Surface(tile, kPanelRaised, look::kRadiusCard, false);
    GameObject* top = Node("Caption", tile->transform(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -8.0f}, {220.0f, 30.0f});
    Words(top, caption, kFontSmall, kTextSoft, rw::TextAnchor::MiddleCenter, false);
    if (icon) {
        GameObject* picture = Node("Icon", tile->transform(), {0.5f, 0.0f}, kCentre, {-56.0f, 32.0f}, {38.0f, 38.0f});
        Paint(picture, glm::vec4(1.0f))->sprite = std::move(icon);
    }
    GameObject* value = Node("Value", tile->transform(), {0.5f, 0.0f}, kCentre, {icon ? 14.0f : 0.0f, 32.0f},
                             {150.0f, 44.0f});
    return Words(value, "0", kFontLarge, kText, icon ? rw::TextAnchor::MiddleLeft : rw::TextAnchor::MiddleCenter);
}

} // namespace

// Taking the action as a member pointer lets one binding serve Restart, Next and Main menu. The
// screen goes up before the action runs, so it is already active when the manager starts to leave.
// The two handles are tested separately at press time, as either object may be gone by then.
void BindLeave(rw::Button* button, GameObject* loading, UIManager* ui, void (UIManager::*leave)()) {
    button->onClick.AddListener([screen = Ref<GameObject>(loading), manager = Ref<UIManager>(ui), leave] {
        if (screen) screen->SetActive(true);
        if (UIManager* m = manager.Get()) (m->*leave)();
    });
}

// =============================================================================
// Loading screen
// =============================================================================

GameObject* BuildLoadingScreen(rw::Transform* root) {
    GameObject* screen = Screen("LoadingScreen", root, kPanelSolid);
    GameObject* title = Node("Title", screen->transform(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -28.0f}, {800.0f, 60.0f});
    Words(title, "Loading...", kFontTitle, kText);

    // The two stacked pictures of the cross-fade, framed, at their own aspect.
    const glm::vec2 frame{768.0f, 432.0f};
    // The holder is 16 units larger than the pictures each way, 784 x 448. The 8-unit inset of the
    // two fills below brings them back to exactly 768 x 432, which is 16:9 like the 320 x 180
    // slides, so nothing is stretched.
    GameObject* holder = Node("Pictures", screen->transform(), kCentre, kCentre, {0.0f, 20.0f}, frame + glm::vec2(16.0f));
    Surface(holder, kPanelRaised, 18.0f);
    const std::vector<rw::Sprite> slides = LoadingSlides();
    GameObject* prev = Fill("PrevImg", holder->transform(), 8.0f);
    rw::Image* prevImage = Paint(prev, glm::vec4(1.0f));
    // front() needs at least one slide; LoadingSlides returns three.
    prevImage->sprite = slides.front();
    GameObject* next = Fill("NextImg", holder->transform(), 8.0f);
    // Starts fully transparent and without a sprite, so only the first slide shows until
    // LoadingPanel begins a fade.
    rw::Image* nextImage = Paint(next, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));

    GameObject* tipBox = Node("Tip", screen->transform(), {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 44.0f}, {960.0f, 96.0f});
    Surface(tipBox, kPanelRaised, 18.0f, false);
    rw::Text* tip = LabelIn(tipBox, "TipsTxt", "", kFontBody, kTextSoft);
    // LabelIn makes the label fill the box edge to edge. Stretching it again leaves a margin of 24
    // at the sides and 8 above and below, so a tip has 912 x 80 units to wrap in.
    tip->GetComponent<rw::RectTransform>()->Stretch({24.0f, 8.0f}, {24.0f, 8.0f});

    // LoadingPanel sits on the screen object itself, so it is switched on and off together with
    // the pictures it drives. It gets the same slide list whose first entry is already on show.
    auto* panel = screen->AddComponent<LoadingPanel>();
    panel->PrevImg = prevImage;
    panel->NextImg = nextImage;
    panel->TipsTxt = tip;
    panel->AnimationSprites = slides;
    panel->GameTips = LoadingTips();
    screen->SetActive(false);
    return screen;
}

// =============================================================================
// Pause
// =============================================================================

GameObject* BuildPausePanel(rw::Transform* root, UIManager* ui, GameObject* loading) {
    GameObject* panel = Screen("PausePanel", root, kScrim);
    GameObject* card = Card(panel->transform(), {460.0f, 440.0f});
    rw::Transform* c = card->transform();
    GameObject* title = Node("Title", c, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -22.0f}, {420.0f, 60.0f});
    Words(title, "PAUSED", kFontTitle);

    // The two balances are display only. UIManager keeps the label pointers and the "0" stands
    // until a real balance is written. The rows are centred 220 units apart, exactly one row
    // width, so they meet without overlapping.
    ui->TotalCoins = IconAmount("Coins", c, {0.5f, 1.0f}, {-80.0f, -120.0f}, CoinIcon(), "0");
    ui->TotalTickets = IconAmount("Tickets", c, {0.5f, 1.0f}, {140.0f, -120.0f}, TicketIcon(), "0");

    // Button positions are their centres, measured down from the card's top. The 84-unit step
    // leaves 18 units between buttons 66 high, and the last one ends at 378 + 33 = 411 of the
    // card's 440. Another button needs a taller card.
    rw::Button* resume = MakeIconButton("ResumeBtn", c, {0.5f, 1.0f}, {0.0f, -210.0f}, "RESUME", look::Icon::Play);
    rw::Button* restart =
        MakeIconButton("RestartBtn", c, {0.5f, 1.0f}, {0.0f, -294.0f}, "RESTART", look::Icon::Restart, kAccentDeep);
    rw::Button* menu =
        MakeIconButton("MainMenuBtn", c, {0.5f, 1.0f}, {0.0f, -378.0f}, "MAIN MENU", look::Icon::Home, kAccentDeep);

    // OpenPausePanel / ResumeBtn leave the panel alone: the bindings show and hide it.
    resume->onClick.AddListener([p = Ref<GameObject>(panel), manager = Ref<UIManager>(ui)] {
        if (p) p->SetActive(false);
        if (UIManager* m = manager.Get()) m->ResumeBtn();
    });
    BindLeave(restart, loading, ui, &UIManager::RestartBtn);
    BindLeave(menu, loading, ui, &UIManager::MainMenuBtn);
    panel->SetActive(false);
    return panel;
}

// =============================================================================
// Level complete
// =============================================================================

GameObject* BuildLevelCompletePanel(rw::Transform* root, UIManager* ui, GameObject* loading) {
    GameObject* panel = Screen("LevelCompletePanel", root, kScrim);
    GameObject* card = Card(panel->transform(), {580.0f, 560.0f});
    rw::Transform* c = card->transform();
    GameObject* title = Node("Title", c, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -22.0f}, {540.0f, 60.0f});
    Words(title, "LEVEL COMPLETE!", kFontTitle, kAccent);
    GameObject* sub = Node("Subtitle", c, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -82.0f}, {540.0f, 32.0f});
    Words(sub, "Sparkling clean. Here is your pay:", kFontSmall, kTextSoft, rw::TextAnchor::MiddleCenter, false);

    // The tiles form a grid with 12-unit gaps: 236 wide at x = -124 and 124 they cover -242 to -6
    // and 6 to 242, and rows 108 apart hold tiles 96 high. UIManager receives the value labels,
    // which read "0" until it fills them.
    ui->OnLevelCompleteCoinsTxt = Tile("CoinsReward", c, {-124.0f, -172.0f}, "Coins", CoinIcon());
    ui->OnLevelCompleteTicketsTxt = Tile("TicketsReward", c, {124.0f, -172.0f}, "Tickets", TicketIcon());
    ui->CleaningPointsTxt = Tile("CleaningPoints", c, {-124.0f, -280.0f}, "Cleaning points", {});
    ui->OnLevelCompleteXpsTxt = Tile("Xp", c, {124.0f, -280.0f}, "XP", {});

    // 484 wide is two 236-unit buttons plus their 12-unit gap, so this button lines up with the
    // tiles above and the pair below.
    rw::Button* twice = MakeButton("DoubleRewardBtn", c, {0.5f, 1.0f}, {0.0f, -394.0f}, "x2 REWARD  (watch an ad)",
                                   kCoin, {484.0f, kButtonHeight});
    rw::Button* next = MakeIconButton("NextBtn", c, {0.5f, 1.0f}, {124.0f, -480.0f}, "NEXT", look::Icon::Play, kAccent,
                                      {236.0f, kButtonHeight});
    rw::Button* menu = MakeIconButton("MainMenuBtn", c, {0.5f, 1.0f}, {-124.0f, -480.0f}, "MAIN MENU", look::Icon::Home,
                                      kAccentDeep, {236.0f, kButtonHeight});

    // The x2 is a rewarded ad: the reward doubles once, then the offer goes away.
    auto* rewarded = twice->gameObject()->AddComponent<RewardedAdAdapter>();
    rewarded->PlacementName = "LevelComplete_x2";
    // The doubling hangs on the ad's completion event and not on the click, so merely pressing the
    // button earns nothing. Hiding the button afterwards removes the way to ask for a second ad;
    // nothing in this builder shows it again.
    rewarded->OnRewardComplete.AddListener([manager = Ref<UIManager>(ui), button = Ref<GameObject>(twice->gameObject())] {
        if (UIManager* m = manager.Get()) m->DoubleTheReward();
        if (button) button->SetActive(false);
    });
    // The press only requests the ad; the listener above pays out.
    twice->onClick.AddListener([ad = Ref<RewardedAdAdapter>(rewarded)] {
        if (ad) ad->CallRewardedAd();
    });
    BindLeave(next, loading, ui, &UIManager::NextBtn);
    BindLeave(menu, loading, ui, &UIManager::MainMenuBtn);
    panel->SetActive(false);
    return panel;
}

// =============================================================================
// Required gun
// =============================================================================

GameObject* BuildRequiredGunPanel(rw::Transform* root, UIManager* ui, InGameShop* shop) {
    // Opaque: the player (and so the camera) is hidden while it is open.
    GameObject* panel = Screen("RequiredGunPanel", root, kPanelSolid);
    rw::Transform* p = panel->transform();
    GameObject* title = Node("Title", p, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -30.0f}, {760.0f, 60.0f});
    Words(title, "This level needs another gun", kFontTitle);
    // Its right edge is pinned 8 units left of the title's box, so it follows the title if that
    // moves. UIManager gets the whole object, disc and mark together, and can switch both at once.
    GameObject* warning = Node("WarningButton", title->transform(), {0.0f, 0.5f}, {1.0f, 0.5f}, {-8.0f, 0.0f},
                               {52.0f, 52.0f});
    Paint(warning, kWarn)->sprite = Disc();
    LabelIn(warning, "Mark", "!", kFontLarge);
    ui->WarningButton = warning;

    GameObject* coins = Node("YourCoins", p, {1.0f, 1.0f}, {1.0f, 1.0f}, {-kMargin, -kMargin - 80.0f}, {250.0f, 60.0f});
    Surface(coins, kPanelRaised, look::kRadiusCard, false);
    // This balance label belongs to the shop and is separate from the pause panel's, which
    // UIManager holds. Each has to be updated through its own owner.
    shop->TotalCoins = IconAmount("Coins", coins->transform(), {0.5f, 0.5f}, {10.0f, 0.0f}, CoinIcon(), "0", kFontBody);

    const glm::vec2 stage{620.0f, 300.0f};
    GameObject* display = Node("GunDisplay", p, kCentre, kCentre, {0.0f, 60.0f}, stage);
    Surface(display, kPanelRaised, 28.0f);
    // Pictures are appended in InventoryType order, so an index into AllGuns equals the type's
    // value, provided the list was empty before. The cast relies on the types being numbered from
    // 0 without gaps. All pictures share the same rect, so just one should be active at a time;
    // the first starts that way.
    for (int32_t i = 0; i < kInventoryTypeCount; ++i) {
        const auto type = static_cast<InventoryType>(i);
        GameObject* gun = Fill(ToString(type), display->transform(), 16.0f);
        rw::Image* picture = Paint(gun, glm::vec4(1.0f));
        picture->sprite = GunPicture(type);
        picture->preserveAspect = true;
        gun->SetActive(i == 0);
        shop->AllGuns.push_back(gun);
    }
    GameObject* name = Node("GunName", p, kCentre, kCentre, {0.0f, -126.0f}, {620.0f, 50.0f});
    shop->GunName = Words(name, "", kFontLarge);
    GameObject* price = Node("Price", p, kCentre, kCentre, {0.0f, -178.0f}, {300.0f, 48.0f});
    // Icon and price sit either side of the row's middle: the icon's right edge is at -46 and the
    // text's left edge at -36, which leaves 10 units between them whatever the length of the
    // price.
    GameObject* priceIcon = Node("Icon", price->transform(), {0.5f, 0.5f}, {1.0f, 0.5f}, {-46.0f, 0.0f}, {40.0f, 40.0f});
    Paint(priceIcon, glm::vec4(1.0f))->sprite = CoinIcon();
    GameObject* priceText = Node("GunPriceText", price->transform(), {0.5f, 0.5f}, {0.0f, 0.5f}, {-36.0f, 0.0f},
                                 {180.0f, 48.0f});
    shop->GunPriceText = Words(priceText, "0", kFontLarge, kCoin, rw::TextAnchor::MiddleLeft);

    // Three 300-unit buttons centred 320 apart leave gaps of 20 and span -470 to 470.
    rw::Button* buy = MakeIconButton("BuyGunBtn", p, {0.5f, 0.0f}, {-320.0f, 84.0f}, "BUY", look::Icon::Shop);
    rw::Button* tryIt = MakeButton("TryGunBtn", p, {0.5f, 0.0f}, {0.0f, 84.0f}, "TRY FOR THIS LEVEL", kAccentDeep);
    rw::Button* select =
        MakeIconButton("SelectGunBtn", p, {0.5f, 0.0f}, {320.0f, 84.0f}, "SELECT", look::Icon::Play, kAccentDeep);
    // Each listener copies this handle and tests it on every press, so a press after the shop is
    // gone does nothing.
    const Ref<InGameShop> shopRef(shop);
    buy->onClick.AddListener([shopRef] {
        if (shopRef) shopRef->BuyGun();
    });
    tryIt->onClick.AddListener([shopRef] {
        if (shopRef) shopRef->TryGun();
    });
    select->onClick.AddListener([shopRef] {
        if (shopRef) shopRef->SelectGun();
    });

    // "Not enough coins": over the buttons for the 3 s the shop keeps it up.
    GameObject* warn = Node("ShopPanel", p, kCentre, kCentre, {0.0f, 60.0f}, {480.0f, 130.0f});
    // The last argument makes the notice take presses itself while it is up. Its centre is the
    // same point as the gun display's.
    rw::RoundedRect* warnFace = Surface(warn, kPanelSolid, 22.0f, true, true);
    warnFace->borderWidth = 3.0f;
    warnFace->borderColor = kWarn;
    GameObject* warnTitle = Node("Title", warn->transform(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -16.0f}, {440.0f, 48.0f});
    Words(warnTitle, "Not enough coins", kFontLarge, kWarn);
    GameObject* warnText = Node("Text", warn->transform(), {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 16.0f}, {440.0f, 40.0f});
    Words(warnText, "Finish levels to earn more, or try the gun.", kFontSmall, kText, rw::TextAnchor::MiddleCenter, false);
    warn->SetActive(false);
    // The shop controls when the notice appears; here it is only built and left hidden.
    shop->ShopPanel = warn;

    panel->SetActive(false);
    return panel;
}

// =============================================================================
// Ad break
// =============================================================================

InGameStaticAd* BuildAdBreak(rw::Transform* root, UIManager* ui) {
    // The component lives on a holder that stays active, and only the AdPanel child is hidden.
    // Putting it on the panel would switch it off together with what it has to show.
    GameObject* holder = Fill("InGameAd", root);
    auto* ad = holder->AddComponent<InGameStaticAd>();
    GameObject* panel = Screen("AdPanel", holder->transform(), {0.02f, 0.05f, 0.1f, 0.88f});
    GameObject* gif = Node("GifImg", panel->transform(), kCentre, kCentre, {0.0f, 50.0f}, {240.0f, 240.0f});
    rw::Image* gifImage = Paint(gif, glm::vec4(1.0f));
    ad->gifTextures = AdBreakFrames();
    // The first of the ten frames is set now, so the image is never an untextured white square
    // before the animation starts.
    gifImage->sprite = ad->gifTextures.front();
    GameObject* note = Node("Note", panel->transform(), kCentre, kCentre, {0.0f, -110.0f}, {700.0f, 40.0f});
    Words(note, "Nice work! A short break...", kFontBody, kTextSoft, rw::TextAnchor::MiddleCenter, false);

    GameObject* logo = Node("Logo", panel->transform(), kCentre, kCentre, {0.0f, -190.0f}, {420.0f, 90.0f});
    Surface(logo, kAccent, 26.0f);
    LabelIn(logo, "Name", "RINSEWORKS", kFontTitle);
    auto* tween = logo->AddComponent<rw::tween::TweenPlayer>();
    // The logo grows from 60% to full size in 0.35 s. It starts inactive, and InGameStaticAd
    // receives the tween to bring it in during the break.
    tween->duration = 0.35f;
    tween->useUnscaledTime = true;  // the break holds game time at 0
    tween->animations.push_back(
        rw::tween::TweenAnimation::LocalScale(logo->transform(), {0.6f, 0.6f, 1.0f}, {1.0f, 1.0f, 1.0f}));
    logo->SetActive(false);
    ad->AdPanel = panel;
    ad->GifImg = gifImage;
    ad->logoTween = tween;
    panel->SetActive(false);
    ui->InGameAd = ad;  // UIManager::ShowInGameAd asks it for the break
    return ad;
}

} // namespace content::canvas
