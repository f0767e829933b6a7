// The GameCanvas scene: the two canvases, the play-time interface (pause button,
// progress readout, balances, skip offers, crosshair, aimed-object stats, banner room)
// and the panels of content/GameCanvasPanels.cpp; and the CanvasLab development scene.
#include "content/GameCanvas.h"

#include <string>

#include "content/CanvasLabCycler.h"
#include "content/GameCanvasParts.h"
#include "content/ProceduralTextures.h"
#include "content/WasherGuns.h"
#include "content/look/ControlsLook.h"
#include "engine/Camera.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ProceduralMesh.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "game/ads/GamePlayUIBanner.h"
#include "game/ads/InGameStaticAd.h"
#include "game/ads/RewardedAdAdapter.h"
#include "game/economy/InGameShop.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/Paint3D_AlphaChannelOutput.h"

namespace content {

namespace {

using namespace canvas;
using rw::GameObject;
using rw::Ref;

// Anchor and pivot points as fractions of a rectangle, with y running upwards: {0, 1} is the
// top-left corner. An offset from a top anchor therefore needs a negative y to move into the
// screen, hence the -kMargin values below.
const glm::vec2 kTopLeft{0.0f, 1.0f};
const glm::vec2 kTopCentre{0.5f, 1.0f};
const glm::vec2 kCentre{0.5f, 0.5f};

// Also sets where the readout starts (kMargin + 72 + 12 across) and how far down the wallet hangs,
// so a change here moves all three.
constexpr float kPauseSize = 72.0f;
constexpr float kStatsWidth = 300.0f;  // with the pause button, clear of the skip offers on 4:3
constexpr float kSkipWidth = 300.0f;

// The controls' canvas, the panels' canvas and the lab's caption canvas all come through here, so
// a size in units is scaled by the same settings on each. Only the sort order differs.
rw::Canvas* MakeCanvas(GameObject* go, int sortOrder) {
    auto* canvas = go->AddComponent<rw::Canvas>();
    canvas->referenceResolution = {1280.0f, 720.0f};
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortOrder = sortOrder;
    return canvas;
}

// A filled image over a faint track of the same shape.
rw::Image* FilledOver(GameObject* parent, const char* name, rw::Sprite sprite, rw::Image::FillMethod method, int origin) {
    // The track is made before the fill because siblings draw in order; made the other way round,
    // the faint track would lie over the coloured part.
    GameObject* track = Fill("Track", parent->transform());
    Paint(track, {1.0f, 1.0f, 1.0f, 0.16f})->sprite = sprite;
    GameObject* fill = Fill(name, parent->transform());
    rw::Image* image = Paint(fill, kAccent);
    // The track took its copy of the sprite above, so it can be moved from here. Moving it any
    // earlier would leave the track without its shape.
    image->sprite = std::move(sprite);
    image->type = rw::Image::Type::Filled;
    image->fillMethod = method;
    image->fillOrigin = origin;
    // Starts empty, to match the "0%" that the readout's number starts with.
    image->fillAmount = 0.0f;
    return image;
}

// Takes the finished pause panel because the click handler holds a reference to it, so the panel
// has to be built first. The button is handed to both the manager and the banner, which keep
// separate fields for it.
void BuildPauseButton(rw::Transform* root, UIManager* ui, GameObject* pausePanel, GamePlayUIBanner* banner) {
    GameObject* go = Node("PauseButton", root, kTopLeft, kTopLeft, {kMargin, -kMargin}, {kPauseSize, kPauseSize});
    // A corner radius of half the side, 36 of 72, turns the square into a circle.
    rw::RoundedRect* face = Surface(go, kPanel, kPauseSize * 0.5f, false, true);
    GameObject* glyph = Node("Icon", go->transform(), kCentre, kCentre, {0.0f, 0.0f}, {34.0f, 34.0f});
    Paint(glyph, kText)->sprite = look::IconSprite(look::Icon::Pause);
    auto* button = go->AddComponent<rw::Button>();
    button->targetGraphic = face;
    button->colors = look::ButtonColors();
    // The panel is made active before the manager is told. Each reference is tested by itself, so
    // if one object is gone the other half of the click still happens.
    button->onClick.AddListener([panel = Ref<GameObject>(pausePanel), manager = Ref<UIManager>(ui)] {
        if (panel) panel->SetActive(true);
        if (UIManager* m = manager.Get()) m->OpenPausePanel();
    });
    ui->PauseButton = go;
    banner->PauseBtn = go->GetComponent<rw::RectTransform>();
}

// The overall progress: a ring with its number inside (the main readout), the caption
// and a slim bar beside it; below it, the balances.
void BuildReadout(rw::Transform* root, UIManager* ui, GamePlayUIBanner* banner) {
    // 300 x 92 units: 20 taller than the pause button beside it, to make room for the 80-unit
    // ring.
    const glm::vec2 size{kStatsWidth, kPauseSize + 20.0f};
    GameObject* stats = Node("WashingStats", root, kTopLeft, kTopLeft, {kMargin + kPauseSize + 12.0f, -kMargin}, size);
    Surface(stats, kPanel, 20.0f);
    // One output component serves both this readout and the aimed object's panel. BuildAim fetches
    // it back through ui->paint3D_Output and fills in the remaining fields, so this function must
    // run before BuildAim.
    auto* out = stats->AddComponent<Paint3D_AlphaChannelOutput>();
    ui->paint3D_Output = out;
    banner->WashingStats = stats->GetComponent<rw::RectTransform>();

    // Leaves (92 - 80) / 2 = 6 units above and below the ring, the same as its 6-unit offset from
    // the left edge.
    constexpr float kRing = 80.0f;
    GameObject* circle = Node("Circle", stats->transform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {6.0f, 0.0f}, {kRing, kRing});
    out->total_CircleImg =
        FilledOver(circle, "total_CircleImg", Ring(), rw::Image::FillMethod::Radial360, static_cast<int>(rw::Image::Origin360::Top));
    GameObject* number = Node("total_PercentTxt", circle->transform(), kCentre, kCentre, {0.0f, 0.0f}, {kRing, 40.0f});
    out->total_PercentTxt = Words(number, "0%", kFontSmall + 2, kText, rw::TextAnchor::MiddleCenter);
    // Keeps the number on one line inside the ring, however many digits it gets.
    out->total_PercentTxt->wrap = false;
    GameObject* caption = Node("Caption", stats->transform(), kTopLeft, kTopLeft, {kRing + 20.0f, -16.0f}, {180.0f, 30.0f});
    Words(caption, "CLEANED", kFontSmall, kTextSoft, rw::TextAnchor::MiddleLeft);
    // Starts at 80 + 20 = 100 and is 300 - 80 - 40 = 180 wide, so it ends 20 units short of the
    // panel's right edge.
    GameObject* bar = Node("Bar", stats->transform(), {0.0f, 0.0f}, {0.0f, 0.0f}, {kRing + 20.0f, 26.0f},
                           {kStatsWidth - kRing - 40.0f, 10.0f});
    // The sprite is made at the bar's own size, with a radius of half its height (5 of 10) for
    // fully round ends. The width is written out here and in the node above; change both together.
    out->total_PercentImg = FilledOver(bar, "total_PercentImg", RoundedBox({kStatsWidth - kRing - 40.0f, 10.0f}, 5.0f),
                                       rw::Image::FillMethod::Horizontal, static_cast<int>(rw::Image::OriginHorizontal::Left));

    // Balances, with the reward just earned beside each.
    const glm::vec2 walletSize{380.0f, 56.0f};  // ends clear of the skip offers on 4:3
    // The top edge lies 72 + 34 = 106 units below the margin. The readout ends 92 below it, which
    // leaves a gap of 14.
    GameObject* wallet = Node("Wallet", root, kTopLeft, kTopLeft, {kMargin, -kMargin - kPauseSize - 34.0f}, walletSize);
    Surface(wallet, kPanel, 18.0f);
    // Builds one balance and writes its two labels straight into the manager's fields, which are
    // passed by reference. Those fields must belong to `ui`, not to a local copy, or the manager
    // would never see the labels.
    auto counter = [&](const char* name, float x, rw::Sprite icon, glm::vec4 midColor, rw::Ref<rw::Text>& total,
                       rw::Ref<rw::Text>& mid) {
        // Inside a slot the icon takes 0 to 36, the amount 42 to 120 and the reward 120 to 180.
        // For the second slot, at x = 200, the reward ends at 380, exactly the wallet's right
        // edge, so nothing can be widened without widening the wallet.
        GameObject* slot = Node(name, wallet->transform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {x, 0.0f}, {176.0f, 56.0f});
        GameObject* picture = Node("Icon", slot->transform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {36.0f, 36.0f});
        Paint(picture, glm::vec4(1.0f))->sprite = std::move(icon);
        GameObject* amount = Node("Amount", slot->transform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {42.0f, 0.0f}, {78.0f, 56.0f});
        total = Words(amount, "0", kFontBody, kText, rw::TextAnchor::MiddleLeft);
        GameObject* earned = Node("Earned", slot->transform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {120.0f, 0.0f}, {60.0f, 56.0f});
        // Blank rather than "0", so nothing shows beside the balance until a reward is written.
        mid = Words(earned, "", kFontSmall, midColor, rw::TextAnchor::MiddleLeft);
        total->wrap = false;
        mid->wrap = false;
    };
    counter("Coins", 12.0f, CoinIcon(), kCoin, ui->GameCoinsTxt, ui->MidGameCoinsTxt);
    counter("Tickets", 200.0f, TicketIcon(), kTicket, ui->TravelTicketsTxt, ui->MidTravelTicketsTxt);
}

// The two skip offers, top centre (the gun switch holds the top-right corner).
void BuildSkipOffers(rw::Transform* root, UIManager* ui, GamePlayUIBanner* banner) {
    // Both offers end in the same OpenLevelComplete(0.0f) call: this one after the ad's reward,
    // the plain one at once.
    rw::Button* video = MakeButton("SkipLevel_VideoAd", root, kTopCentre, {0.0f, -kMargin - 32.0f},
                                   "SKIP  (watch an ad)", kCoin, {kSkipWidth, 60.0f}, kFontSmall);
    video->GetComponentInChildren<rw::Text>()->color = kPanelSolid;
    // 72 units lower than the ad offer: its 60 of height plus a gap of 12.
    rw::Button* skip = MakeIconButton("SkipLevel_Btn", root, kTopCentre, {0.0f, -kMargin - 32.0f - 72.0f}, "SKIP LEVEL",
                                      look::Icon::Play, kAccent, {kSkipWidth, 60.0f}, kFontBody);
    auto* rewarded = video->gameObject()->AddComponent<RewardedAdAdapter>();
    rewarded->PlacementName = "GamePlay_SkipLevel";
    // The level is completed from the reward event and not from the click, so starting the ad is
    // not enough to skip.
    rewarded->OnRewardComplete.AddListener([manager = Ref<UIManager>(ui)] {
        if (UIManager* m = manager.Get()) m->OpenLevelComplete(0.0f);
    });
    // The click only asks for the ad; what follows is left to the reward listener above.
    video->onClick.AddListener([ad = Ref<RewardedAdAdapter>(rewarded)] {
        if (ad) ad->CallRewardedAd();
    });
    skip->onClick.AddListener([manager = Ref<UIManager>(ui)] {
        if (UIManager* m = manager.Get()) m->OpenLevelComplete(0.0f);
    });
    // Both offers start hidden, though their listeners are already attached, so showing one later
    // needs nothing more than SetActive(true).
    video->gameObject()->SetActive(false);
    skip->gameObject()->SetActive(false);
    ui->SkipLevel_VideoAd = video;
    ui->SkipLevel_Btn = skip;
    banner->WatchAd = video->GetComponent<rw::RectTransform>();
    banner->TapToSkip = skip->GetComponent<rw::RectTransform>();
}

// The crosshair and, under it, the aimed object's name, fill and percentage.
GameObject* BuildAim(rw::Transform* root, UIManager* ui) {
    // A light ring over a dark one a little wider: readable on sky, wall and grime.
    GameObject* cross = Node("Crosshair", root, kCentre, kCentre, {0.0f, 0.0f}, {30.0f, 30.0f});
    Paint(cross, {0.0f, 0.0f, 0.0f, 0.55f})->sprite = look::IconSprite(look::Icon::Ring);
    GameObject* light = Node("Light", cross->transform(), kCentre, kCentre, {0.0f, 0.0f}, {27.0f, 27.0f});
    Paint(light, {1.0f, 1.0f, 1.0f, 0.92f})->sprite = look::IconSprite(look::Icon::RingThin);
    // A 7-unit dark disc under the 4-unit dot leaves a rim of 1.5 units, which keeps the dot
    // visible on bright surfaces. It must be made before the dot to lie beneath it.
    GameObject* shade = Node("DotShade", cross->transform(), kCentre, kCentre, {0.0f, 0.0f}, {7.0f, 7.0f});
    Paint(shade, {0.0f, 0.0f, 0.0f, 0.6f})->sprite = Disc();
    GameObject* dot = Node("Dot", cross->transform(), kCentre, kCentre, {0.0f, 0.0f}, {4.0f, 4.0f});
    Paint(dot, kText)->sprite = Disc();

    const glm::vec2 size{380.0f, 88.0f};
    // Anchored to the screen's centre but hung from its own top edge, so a taller panel grows
    // downwards. The top sits 44 below the centre and the crosshair reaches 15, leaving 29 units
    // clear.
    GameObject* panel = Node("ObjectsStatsPanel", root, kCentre, {0.5f, 1.0f}, {0.0f, -44.0f}, size);
    Surface(panel, kPanel, 18.0f);
    GameObject* name = Node("objectName", panel->transform(), kTopLeft, kTopLeft, {14.0f, -6.0f}, {250.0f, 36.0f});
    // Spans 266 to 366 in the 380-unit panel, while the name spans 14 to 264. The two boxes miss
    // each other by 2 units, so widening either makes them overlap.
    GameObject* pct = Node("percentageText", panel->transform(), {1.0f, 1.0f}, {1.0f, 1.0f}, {-14.0f, -6.0f},
                           {100.0f, 36.0f});
    // 380 - 28 = 352 wide and centred, which gives the same 14-unit side margins as the texts
    // above.
    GameObject* bar = Node("Fill", panel->transform(), {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 16.0f}, {size.x - 28.0f, 14.0f});
    // Set by BuildReadout and used below without a check, so calling this function first would
    // dereference null.
    Paint3D_AlphaChannelOutput* out = ui->paint3D_Output.Get();
    out->objectName = Words(name, "Object Required!", kFontBody, kText, rw::TextAnchor::MiddleLeft);
    out->objectName->wrap = false;
    out->percentageText = Words(pct, "", kFontSmall, kAccent, rw::TextAnchor::MiddleRight);
    out->fillingImg = FilledOver(bar, "fillingImg", RoundedBox({size.x - 28.0f, 14.0f}, 7.0f),
                                 rw::Image::FillMethod::Horizontal, static_cast<int>(rw::Image::OriginHorizontal::Left));
    out->ObjectsStatsPanel = panel;
    out->m_UseImage = true;
    out->m_UseText = true;
    // Shown only while a washable object is aimed at.
    ui->OnObjectToBeWashed.AddListener([p = Ref<GameObject>(panel)](bool show, Paint3D_ObjectToBeWashed* target) {
        // Needs both the flag and an object: a call with show = true and a null target hides the
        // panel.
        if (p) p->SetActive(show && target);
    });
    panel->SetActive(false);
    return panel;
}

} // namespace

// =============================================================================
// The scene
// =============================================================================

GameCanvasObjects BuildGameCanvasObjects() {
    // Builds in order of need, not of drawing: the loading screen before the panels that take it,
    // the pause panel before its button, the readout before the aim panel. Drawing order comes
    // from the layers instead.
    GameCanvasObjects out;
    rw::Runtime& runtime = rw::Runtime::Current();
    // Stays open until every object is built and linked. There is no return before EndWakeBatch,
    // and a new early exit would have to close the batch too. BuildCanvasLab calls this inside a
    // batch of its own, so the pairs nest.
    runtime.BeginWakeBatch();

    // The controls' canvas first: under the panels (lower sort order), its own presses.
    GameObject* fast = GameObject::Create("FastCanvas");
    rw::Canvas* fastCanvas = MakeCanvas(fast, kControlsSortOrder);
    auto* controlsRaycaster = fast->AddComponent<rw::GraphicRaycaster>();

    GameObject* root = GameObject::Create("GameCanvas");
    MakeCanvas(root, kCanvasSortOrder);
    root->AddComponent<rw::GraphicRaycaster>();
    auto* ui = root->AddComponent<UIManager>();
    auto* shop = root->AddComponent<InGameShop>();
    auto* banner = root->AddComponent<GamePlayUIBanner>();
    // Set before BuildWasherControls, which receives this same manager.
    ui->FastCanvas = fastCanvas;
    ui->ControlsRaycasting = controlsRaycaster;
    ui->BannerUI = banner;

    WasherControlsStyle style;
    // The same lift goes to StyleWasherControls below; if the two differed, building and styling
    // would work from different heights above the banner.
    style.bottomInset = kControlsLift;
    style.gunSwitchPosition = {-170.0f, -160.0f};
    style.gunButtonSize = 64.0f;
    style.gunLabelSize = kFontSmall;
    style.gunLabelWidth = 96.0f;
    const WasherControls controls = BuildWasherControls(fast->transform(), ui, style);
    // Works on the controls that BuildWasherControls returned, so it can only follow that call.
    look::StyleWasherControls(controls, ui, {kControlsLift});

    rw::Transform* r = root->transform();
    // The banner's room along the bottom (drawn by the banner itself, nothing here).
    GameObject* bannerRoom = GameObject::Create("BannerSpace", r);
    auto* roomRect = bannerRoom->AddComponent<rw::RectTransform>();
    // The anchors span the parent's full width, so the zero width in sizeDelta means "as wide as
    // the parent". With the pivot on the bottom edge, kBannerSpace is measured upwards from there.
    roomRect->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    roomRect->pivot = {0.5f, 0.0f};
    roomRect->sizeDelta = {0.0f, kBannerSpace};
    // The banner background and the ad popup share this one rectangle, so resizing it changes
    // both.
    banner->BannerBg = roomRect;
    banner->AdPopup = roomRect;

    // Layers in drawing order: play-time widgets, the panels over them, the loading
    // screen over everything. (Filled below in the order the bindings need.)
    auto layer = [r](const char* name) {
        // Each layer covers the whole canvas, so anchors given to widgets inside it act as if they
        // were placed on the canvas itself.
        GameObject* go = GameObject::Create(name, r);
        go->AddComponent<rw::RectTransform>()->Stretch();
        return go->transform();
    };
    rw::Transform* hud = layer("Hud");
    rw::Transform* panels = layer("Panels");
    rw::Transform* top = layer("LoadingLayer");

    // Built first because the pause and level-complete panels take it, yet it still draws over
    // them, since its layer was created last.
    GameObject* loading = BuildLoadingScreen(top);
    GameObject* pausePanel = BuildPausePanel(panels, ui, loading);
    ui->LevelCompletePanel = BuildLevelCompletePanel(panels, ui, loading);
    ui->RequiredGunPanel = BuildRequiredGunPanel(panels, ui, shop);
    BuildAdBreak(panels, ui);

    BuildReadout(hud, ui, banner);
    GameObject* statsPanel = BuildAim(hud, ui);
    BuildSkipOffers(hud, ui, banner);
    // Although made after the panels, the button lives in the Hud layer and so is drawn beneath
    // them.
    BuildPauseButton(hud, ui, pausePanel, banner);

    out.root = root;
    out.fastCanvas = fast;
    out.ui = ui;
    out.shop = shop;
    out.pausePanel = pausePanel;
    out.statsPanel = statsPanel;
    out.loadingScreen = loading;
    runtime.EndWakeBatch();
    return out;
}

// The scene argument is unused, as the builder already creates its objects in the scene being
// built. The returned pointers are for callers such as the lab and are dropped here.
void BuildGameCanvas(rw::Scene) { BuildGameCanvasObjects(); }

// =============================================================================
// CanvasLab: every state of the interface over a floor
// =============================================================================

void BuildCanvasLab(rw::Scene) {
    // This outer batch encloses the one in BuildGameCanvasObjects and closes only after the cycler
    // has its pages and listener.
    rw::Runtime& runtime = rw::Runtime::Current();
    runtime.BeginWakeBatch();
    GameObject* cam = GameObject::Create("Main Camera");
    auto* camera = cam->AddComponent<rw::Camera>();
    camera->backgroundColor = {0.55f, 0.72f, 0.9f, 1.0f};
    cam->transform()->SetPosition({0.0f, 1.6f, -4.0f});
    cam->transform()->SetEulerAngles({8.0f, 0.0f, 0.0f});
    GameObject* sun = GameObject::Create("Sun");
    auto* light = sun->AddComponent<rw::Light>();
    light->type = rw::LightType::Directional;
    sun->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});

    GameObject* floor = GameObject::Create("Floor");
    auto* floorRenderer = floor->AddComponent<rw::MeshRenderer>();
    floorRenderer->mesh = rw::ProceduralMesh::Plane(30.0f, 30.0f, 1);
    auto floorMat = std::make_shared<rw::Material>("Lab Floor");
    floorMat->SetTexture("_MainTex",
                         ProceduralTextures::Checker("Lab Floor", 256, 8, {150, 152, 156, 255}, {118, 120, 126, 255}));
    floorRenderer->SetSharedMaterial(floorMat);
    GameObject* van = GameObject::Create("Van");
    // Half of the box's 1.8 height, so the van stands on the floor at y = 0.
    van->transform()->SetPosition({0.0f, 0.9f, 2.0f});
    auto* vanRenderer = van->AddComponent<rw::MeshRenderer>();
    vanRenderer->mesh = rw::ProceduralMesh::Box({2.6f, 1.8f, 1.6f});
    auto vanMat = std::make_shared<rw::Material>("Lab Van");
    vanMat->SetColor({0.62f, 0.52f, 0.36f, 1.0f});
    vanRenderer->SetSharedMaterial(vanMat);

    const GameCanvasObjects ui = BuildGameCanvasObjects();
    UIManager* m = ui.ui;
    GameObject* labRoot = GameObject::Create("CanvasLabUi");
    // Ten above the interface's own order, so the caption stays readable over the panels and the
    // loading screen.
    MakeCanvas(labRoot, kCanvasSortOrder + 10);
    GameObject* captionBox = Node("Caption", labRoot->transform(), {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 8.0f}, {520.0f, 34.0f});
    rw::Text* caption = Words(captionBox, "", kFontSmall, {1.0f, 1.0f, 1.0f, 0.75f}, rw::TextAnchor::MiddleCenter, false);

    // Reads the manager's and the shop's fields without checks, which works only after
    // BuildGameCanvasObjects has filled them.
    const Ref<GameObject> pause = m->PauseButton, video = m->SkipLevel_VideoAd->gameObject(),
                          skip = m->SkipLevel_Btn->gameObject(), stats = ui.statsPanel, pausePanel = ui.pausePanel,
                          complete = m->LevelCompletePanel, gun = m->RequiredGunPanel, shopWarn = ui.shop->ShopPanel,
                          adPanel = m->InGameAd->AdPanel, logo = m->InGameAd->logoTween->gameObject(),
                          loading = ui.loadingScreen;
    auto* cycler = labRoot->AddComponent<CanvasLabCycler>();
    // Holds exactly the objects that the pages below name between them. An object added to a page
    // belongs in this list as well.
    cycler->managed = {pause, video, skip, stats, pausePanel, complete, gun, shopWarn, adPanel, logo, loading};
    cycler->pages = {
        {"Play (skip offers shown)", {pause, video, skip, stats}, true},
        {"Paused", {pause, pausePanel}, false},
        {"Level complete", {complete}, false},
        {"Required gun", {gun}, false},
        {"Required gun: not enough coins", {gun, shopWarn}, false},
        {"Ad break", {pause, adPanel, logo}, false},
        {"Loading screen", {loading}, false},
    };
    cycler->controlsCanvas = m->FastCanvas;
    cycler->caption = caption;
    // Sample values, so every label has something to show (the real ones are written
    // at Start: coins from the save, the readout reset).
    cycler->onPage.AddListener([manager = Ref<UIManager>(m), shopRef = Ref<InGameShop>(ui.shop)](int) {
        // This `ui` is the manager and hides the outer `ui`, the struct of built objects. Both
        // references are looked up again on each page change, and nothing is written if either
        // object has gone.
        UIManager* ui = manager.Get();
        InGameShop* shop = shopRef.Get();
        if (!ui || !shop) return;
        Paint3D_AlphaChannelOutput* out = ui->paint3D_Output.Get();
        out->total_PercentTxt->text = "64%";
        // Text and fill are set separately, so a sample must be changed in both places: "64%" goes
        // with 0.64 here, "72.40%" with 0.724 below.
        out->total_PercentImg->fillAmount = out->total_CircleImg->fillAmount = 0.64f;
        out->objectName->text = "Van";
        out->percentageText->text = "72.40%";
        out->fillingImg->fillAmount = 0.724f;
        ui->GameCoinsTxt->text = "1250";
        ui->TravelTicketsTxt->text = "48";
        ui->MidGameCoinsTxt->text = "+536";
        ui->MidTravelTicketsTxt->text = "+27";
        ui->TotalCoins->text = "1250";
        ui->TotalTickets->text = "48";
        ui->OnLevelCompleteCoinsTxt->text = "536";
        ui->OnLevelCompleteTicketsTxt->text = "27";
        ui->CleaningPointsTxt->text = "14";
        ui->OnLevelCompleteXpsTxt->text = "17";
        shop->TotalCoins->text = "1250";
        // Leaves only the gun at GunIndex active: with an index of 2, entry 2 is switched on and
        // the others off. An index outside the list switches them all off. The cast lets a
        // negative index compare as a plain int.
        for (size_t i = 0; i < shop->AllGuns.size(); ++i) shop->AllGuns[i]->SetActive(static_cast<int>(i) == shop->GunIndex);
    });
    runtime.EndWakeBatch();
}

} // namespace content
