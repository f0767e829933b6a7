// Builds the AdsLab scene, the no-internet popup template, and the lab's buttons.
#include "content/AdsLab.h"

#include "content/GameServices.h"
#include "content/look/Style.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>

#include <glm/glm.hpp>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RoundedRect.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdConstants.h"
#include "game/ads/AdNetworkAdmob.h"
#include "game/ads/AdNetworkAppLovin.h"
#include "game/ads/AdmobConsentController.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AnalyticsManager.h"
#include "game/ads/EventAnalyticsSetup.h"
#include "game/ads/InternetPanelManager.h"
#include "game/ads/NoInternetPanel.h"
#include "kits/services/AdMediationService.h"
#include "kits/services/ConsentService.h"
#include "kits/services/ServiceEventLog.h"
#include "kits/services/ServiceOptions.h"
#include "kits/services/ServiceStatus.h"

namespace content {

namespace {

using rw::GameObject;

constexpr int kPopupOrder = 30000;  // above the game, below the stand-ins' banners and ads

// Reuses the RectTransform if the object already has one, so it can follow a helper that may have
// added it. On an axis where both anchors are equal, size is the real size; where they run from 0
// to 1, size is added to the parent's, so a negative value is an inset.
rw::RectTransform* Place(GameObject* go, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position,
                         glm::vec2 size) {
    auto* rt = go->GetComponent<rw::RectTransform>();
    if (!rt) rt = go->AddComponent<rw::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

// Adds its own RectTransform without Place's look-up and stretches it over the whole parent. The
// returned image lets the caller change the defaults, as BuildAdsLab does for its background.
rw::Image* Panel(rw::Transform* parent, const char* name, glm::vec4 color) {
    GameObject* go = GameObject::Create(name, parent);
    auto* image = go->AddComponent<rw::Image>();
    image->color = color;
    go->AddComponent<rw::RectTransform>()->Stretch();
    return image;
}

// Sets up the text but gives it no rectangle: the caller must follow with Place, or add a
// stretched RectTransform as the buttons do.
rw::Text* Label(rw::Transform* parent, const char* name, const std::string& text, int size, rw::TextAnchor alignment,
                bool bold = false) {
    GameObject* go = GameObject::Create(name, parent);
    auto* label = go->AddComponent<rw::Text>();
    label->text = text;
    label->fontSize = size;
    label->alignment = alignment;
    label->fontStyle = bold ? rw::FontStyle::Bold : rw::FontStyle::Normal;
    // Words lie on top of button faces; as a raycast target the text would take the press meant
    // for the graphic under it.
    label->raycastTarget = false;
    return label;
}

// Anchors and pivot are all the parent's top-left corner, so position is the button's own top-left
// corner and y must be negative to go down. The handler is moved into the click event, which then
// owns it.
rw::Button* MakeButton(rw::Transform* parent, const std::string& text, glm::vec2 position, glm::vec2 size,
                       glm::vec4 face, std::function<void()> onClick) {
    GameObject* go = GameObject::Create("Button " + text, parent);
    rw::RoundedRect* image = content::look::Panel(go, face, 10.0f, false, true);
    Place(go, {0, 1}, {0, 1}, {0, 1}, position, size);
    auto* button = go->AddComponent<rw::Button>();
    // The button tints this graphic with the colours set below as it is hovered and pressed, so it
    // has to be the face and not the label.
    button->targetGraphic = image;
    button->colors = content::look::ButtonColors();
    button->onClick.AddListener(std::move(onClick));
    rw::Text* label = Label(go->transform(), "Label", text, 14, rw::TextAnchor::MiddleCenter, true);
    label->gameObject()->AddComponent<rw::RectTransform>()->Stretch();
    return button;
}

// Both the lab and the popup are laid out in 1280 x 720 units, with the scale weighing width and
// height equally. The raycaster is what lets presses reach the buttons on this canvas.
rw::Canvas* MakeCanvas(GameObject* go, int sortOrder) {
    auto* canvas = go->AddComponent<rw::Canvas>();
    canvas->referenceResolution = {1280.0f, 720.0f};
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortOrder = sortOrder;
    go->AddComponent<rw::GraphicRaycaster>();
    return canvas;
}


std::string YesNo(bool v) { return v ? "yes" : "no"; }

// One decimal is enough for a countdown: 12.34 gives "12.3 s". snprintf cuts at the buffer's end
// rather than running past it.
std::string Seconds(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

} // namespace

// ==== the no-internet popup template ================================================

void RegisterAdsPrefabs() {
    // The builder captures nothing and makes a complete new popup under the given parent on each
    // call, so no copy shares objects with another. The key is the manager's own constant, which
    // keeps both sides on the same path.
    rw::Resources::RegisterPrefab(InternetPanelManager::DefaultResourcePath, [](rw::Transform* parent) {
        GameObject* root = GameObject::Create("InternetPanel", parent);
        MakeCanvas(root, kPopupOrder);
        auto* panel = root->AddComponent<NoInternetPanel>();
        panel->PauseTimeScale = true;
        panel->MuteAudioListner = true;

        Panel(root->transform(), "Dim", {0.0f, 0.0f, 0.0f, 0.75f});  // blocks presses to the game
        // Created after Dim, because later siblings draw above earlier ones; the other way round
        // the shade would cover the box and its Retry button.
        GameObject* box = GameObject::Create("Box", root->transform());
        content::look::Panel(box, content::look::kSurfaceSolid, content::look::kRadiusPanel, true, true);
        Place(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 300});
        rw::Text* title = Label(box->transform(), "Title", "No Internet Connection", 34, rw::TextAnchor::MiddleCenter, true);
        Place(title->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-40, 50});
        rw::Text* body = Label(box->transform(), "Body", "Please check your connection and try again.", 22,
                               rw::TextAnchor::MiddleCenter);
        // Measured from the top of the 300-high box, the title takes 30 to 80, this text 100 to
        // 180 and the Retry button 210 to 270. Changing one height or offset means checking the
        // other two. The width is 560 - 60 = 500.
        Place(body->gameObject(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 10}, {-60, 80});

        GameObject* retry = GameObject::Create("Retry", box->transform());
        rw::RoundedRect* retryFace =
            content::look::Panel(retry, content::look::kAccent, content::look::kRadiusButton, false, true);
        Place(retry, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 30}, {220, 60});
        auto* button = retry->AddComponent<rw::Button>();
        button->targetGraphic = retryFace;
        button->colors = content::look::ButtonColors();
        // The click handler keeps a Ref and tests it when pressed, so a press that arrives after
        // the panel is destroyed does nothing.
        const rw::Ref<NoInternetPanel> target(panel);
        button->onClick.AddListener([target] {
            if (target) target->Panel_RetryBtn();
        });
        rw::Text* label = Label(retry->transform(), "Label", "Retry", 26, rw::TextAnchor::MiddleCenter, true);
        label->color = content::look::kTextOnLight;
        label->gameObject()->AddComponent<rw::RectTransform>()->Stretch();
        return root;
    });
}

// ==== the scene =====================================================================

void BuildAdsLab(rw::Scene) {
    // Comes before EnsureAdsStack so that the popup's template is already registered when the ads
    // objects are made.
    RegisterAdsPrefabs();
    GameObject::Create("Main Camera")->AddComponent<rw::Camera>();
    EnsureAdsStack();

    GameObject* canvasObject = GameObject::Create("AdsLabCanvas");
    MakeCanvas(canvasObject, 0);
    // The component exists before its two text fields do; they are assigned at the end of this
    // function, and Update tests each one for null.
    auto* lab = canvasObject->AddComponent<AdsLab>();
    // Only a backdrop: unlike the popup's Dim, it must not catch presses.
    Panel(canvasObject->transform(), "Background", content::look::kSurfaceSolid)->raycastTarget = false;
    // Cards behind the readouts, clear of the bottom banner and the bottom-left MREC.
    GameObject* statusCard = GameObject::Create("StatusCard", canvasObject->transform());
    content::look::Panel(statusCard, content::look::kSurfaceRaised, content::look::kRadiusCard);
    // On a 1280-wide canvas the card is 1280 - 432 = 848 wide and runs from x 420 to 1268, leaving
    // 12 at the right. It covers 8 to 330 from the top.
    Place(statusCard, {0, 1}, {1, 1}, {0, 1}, {420, -8}, {-432, 322});
    GameObject* logCard = GameObject::Create("EventLogCard", canvasObject->transform());
    content::look::Panel(logCard, content::look::kSurfaceRaised, content::look::kRadiusCard);
    // Stretched both ways, so this card takes up the change when the canvas height differs. At 720
    // it is 720 - 434 = 286 high, from 96 to 382 above the bottom edge, which leaves a gap of 8
    // under the status card.
    Place(logCard, {0, 0}, {1, 1}, {0, 0}, {420, 96}, {-432, -434});

    rw::Text* title =
        Label(canvasObject->transform(), "Title", "Ads Lab", content::look::kHeading, rw::TextAnchor::UpperLeft, true);
    Place(title->gameObject(), {0, 1}, {0, 1}, {0, 1}, {20, -12}, {400, 40});

    // Actions take the lab as an argument instead of capturing it, so the test for a destroyed lab
    // is written once, in the loop below.
    struct Entry {
        const char* label;
        std::function<void(AdsLab*)> action;
        glm::vec4 face;
    };
    // One hue per group, dark enough for white words.
    const glm::vec4 stack{0.13f, 0.48f, 0.30f, 1}, consent{0.40f, 0.30f, 0.62f, 1},
        banner = content::look::kAccentPressed, full{0.70f, 0.40f, 0.12f, 1}, other = content::look::kSecondary;
    // The order here is the order on screen, three to a row. A new entry shifts all those after
    // it, and an eighth row would reach further down towards the MREC.
    const Entry entries[] = {
        {"Start stack", [](AdsLab* l) { l->StartStack(); }, stack},
        {"Enable logs", [](AdsLab* l) { l->EnableLogs(); }, stack},
        {"Consent: accept", [](AdsLab* l) { l->AnswerConsent(true); }, consent},
        {"Consent: refuse", [](AdsLab* l) { l->AnswerConsent(false); }, consent},
        {"Ask consent again", [](AdsLab* l) { l->AskConsentAgain(); }, consent},
        {"Region EEA / not", [](AdsLab* l) { l->ToggleRegion(); }, consent},
        {"Privacy options", [](AdsLab* l) { l->PrivacyOptions(); }, consent},
        {"Privacy policy", [](AdsLab* l) { l->VisitPrivacyPolicy(); }, consent},
        {"Show banner", [](AdsLab* l) { l->ShowBanner(); }, banner},
        {"Hide banner", [](AdsLab* l) { l->HideBanner(); }, banner},
        {"Destroy banner", [](AdsLab* l) { l->DestroyBanner(); }, banner},
        {"Move banner", [](AdsLab* l) { l->MoveBanner(); }, banner},
        {"Show MREC", [](AdsLab* l) { l->ShowMREC(); }, banner},
        {"Hide MREC", [](AdsLab* l) { l->HideMREC(); }, banner},
        {"Interstitial", [](AdsLab* l) { l->ShowInterstitial(); }, full},
        {"Reset pacing", [](AdsLab* l) { l->ResetPacing(); }, full},
        {"Rewarded", [](AdsLab* l) { l->ShowRewarded(); }, full},
        {"App-open", [](AdsLab* l) { l->ShowAppOpen(); }, full},
        {"Go offline", [](AdsLab* l) { l->SetInternet(false); }, other},
        {"Go online", [](AdsLab* l) { l->SetInternet(true); }, other},
        {"Clear event log", [](AdsLab* l) { l->ClearEventLog(); }, other},
    };
    const rw::Ref<AdsLab> target(lab);
    int index = 0;
    for (const Entry& e : entries) {
        // Three columns, kept above the bottom-left MREC and the bottom banner.
        const int column = index % 3, row = index / 3;
        // A copy, because the entries array is local and gone once the scene is built, while the
        // click handler lives as long as its button.
        auto action = e.action;
        // The steps of 133 and 48 leave gaps of 5 and 6 around a 128 x 42 button. The third column
        // ends at 20 + 266 + 128 = 414, just short of the cards at 420; the seventh row ends 60 +
        // 288 + 42 = 390 below the top.
        MakeButton(canvasObject->transform(), e.label, {20.0f + column * 133.0f, -60.0f - row * 48.0f}, {128, 42},
                   e.face, [target, action] {
                       if (target) action(target.Get());
                   });
        ++index;
    }

    rw::Text* status = Label(canvasObject->transform(), "Status", "", 15, rw::TextAnchor::UpperLeft);
    // Sits inside the status card with 16 free at each side. It ends 328 below the top and the
    // card at 330, so extra status lines need a taller card.
    Place(status->gameObject(), {0, 1}, {1, 1}, {0, 1}, {436, -18}, {-464, 310});
    rw::Text* events = Label(canvasObject->transform(), "EventLog", "", 13, rw::TextAnchor::UpperLeft);
    events->color = content::look::kTextDim;
    // Each event keeps to one line, so the number of events shown sets the height of the text;
    // EventLogText also limits the length of a line.
    events->wrap = false;
    Place(events->gameObject(), {0, 0}, {1, 1}, {0, 0}, {436, 104}, {-464, -450});  // above the banner
    lab->Status = status;
    lab->EventLog = events;
}

// ==== the lab's operations ==========================================================

void AdsLab::Update() {
    // Counts in unscaled time, so the readouts go on refreshing while the game's time scale is
    // zero. The texts are rebuilt only when the countdown runs out, not on every frame.
    m_refresh -= rw::Time::unscaledDeltaTime();
    if (m_refresh > 0.0f) return;
    m_refresh = RefreshSeconds;
    if (Status) Status->text = StatusText();
    if (EventLog) EventLog->text = EventLogText();
}

// Reads the live state afresh at each refresh and stores nothing, so it can't drift from the ads
// code. Without an AdsManager the last action and the service lines are still shown.
std::string AdsLab::StatusText() const {
    std::ostringstream out;
    AdsManager* m = AdsManager::Instance();
    out << "Last: " << lastAction << "\n";
    if (m) {
        // The interstitial and app-open timers are compared with this clock as moments, not as
        // remaining time. With a timer at 42.5 and now at 30 the text reads "12.5 s"; a moment
        // already past is held at 0.0.
        const float now = rw::Time::time();
        out << "Stack: " << (m->HasStartedInitializing() ? (m->IsInitializing() ? "starting" : "running") : "not started")
            << ", consent " << (m->IsGatheringConsent() ? "being gathered" : "idle")
            << ", personalized " << YesNo(AdmobConsentController::isPersonalized()) << ", EU "
            << YesNo(AdmobConsentController::isEurArea()) << "\n";
        // "Wanted" is what was asked of the manager, while the values in brackets are what each ad
        // source reports, so the two may differ. Each pointer is tested before use, and a missing
        // one reads as "no".
        out << "Banner wanted " << YesNo(m->BannerStatus) << " (mediation " << YesNo(m->Applovin && m->Applovin->bannerLoaded)
            << ", network " << YesNo(m->Admob && m->Admob->bannerView && m->Admob->bannerView->IsOnScreen())
            << "), MREC wanted " << YesNo(m->MrecStatus) << "\n";
        out << "Interstitial ready " << YesNo(m->HasInterstitial()) << ", next in "
            << Seconds(std::max(0.0f, m->InterstitialTimer - now)) << "; rewarded ready " << YesNo(m->HasRewarded())
            << "; app-open in " << Seconds(std::max(0.0f, m->AppOpenTimer - now)) << "\n";
        out << "Rewards earned: " << rewardsEarned << ", placement \"" << AnalyticsManager::PlacementName << "\"\n";
    } else {
        out << "No AdsManager\n";
    }
    for (const std::string& line : rw::services::ServiceStatusLines()) out << line << "\n";
    return out.str();
}

// Shows the tail of the recent events, in the order the log holds them. The number in the heading
// is the log's total, which can be larger than the number of lines below it.
std::string AdsLab::EventLogText() const {
    const auto& recent = rw::services::EventLog::Recent();
    const std::size_t count = recent.size();
    // The sizes are unsigned, so subtracting without the test would wrap round to a huge index
    // when there are few events. With EventLogLines at 20, 25 events start at index 5 and 8 events
    // start at 0.
    const std::size_t first = count > static_cast<std::size_t>(EventLogLines) ? count - EventLogLines : 0;
    std::string out = "Event log (" + std::to_string(rw::services::EventLog::TotalRecorded()) + " recorded";
    const std::string file = rw::services::EventLog::FilePath();
    out += file.empty() ? ", not written to a file)\n" : ", " + file + ")\n";
    for (std::size_t i = first; i < count; ++i) {
        const auto& e = recent[i];
        char time[32];
        std::snprintf(time, sizeof time, "%8.2f ", e.time);
        std::string line = time + e.service + " " + e.kind + " " + e.name + " " + e.fields.dump();
        // 147 characters plus the three dots make 150, so a cut line is as long as the longest
        // uncut one.
        if (line.size() > 150) line = line.substr(0, 147) + "...";
        out += line + "\n";
    }
    return out;
}

// Starts the stack at most once: a further press only changes the message. The policy and the
// app-open setting come before Initialize_AdNetworks so that they hold from its first step.
void AdsLab::StartStack() {
    AdsManager* m = AdsManager::Instance();
    if (!m) return;
    if (m->HasStartedInitializing()) {
        lastAction = "The stack is already started.";
        return;
    }
    AdConstants::AcceptPolicy();  // the lab stands in for the privacy-policy gate
    m->SetAppOpenAutoShow(true);
    m->Initialize_AdNetworks();
    lastAction = "Stack starting: remote settings, consent, SDKs, one second apart.";
}

// AnswerForm's result picks the message: true means that an open form took the answer.
void AdsLab::AnswerConsent(bool accept) {
    if (rw::services::ConsentService::AnswerForm(accept))
        lastAction = accept ? "Consent accepted." : "Consent refused.";
    else
        lastAction = "No consent form is open (\"Ask consent again\" brings one in the EEA).";
}

// The reset comes first so that the request doesn't meet the earlier answer. The callback captures
// nothing, so it may run after the lab is gone; the message is set when the request is made, not
// when it is answered.
void AdsLab::AskConsentAgain() {
    AdsManager* m = AdsManager::Instance();
    if (!m || !m->ConsentSettings) return;
    rw::services::ConsentService::Reset();
    m->ConsentSettings->GatherConsent(m->TestAds, m->IsForFamily, [](std::optional<std::string> error) {
        if (error) rw::Log::Info("AdsLab: consent error: " + *error);
    });
    lastAction = "Consent asked again.";
}

// Changes one field in a copy of the current options and applies the whole, which keeps the other
// settings. Any region other than EEA switches to EEA, so only a press made in EEA selects NotEEA.
void AdsLab::ToggleRegion() {
    auto o = rw::services::CurrentOptions();
    const bool eea = o.consent.geography != rw::services::DebugGeography::EEA;
    o.consent.geography = eea ? rw::services::DebugGeography::EEA : rw::services::DebugGeography::NotEEA;
    rw::services::ApplyOptions(o);
    lastAction = std::string("Consent region: ") + (eea ? "EEA" : "not EEA") + " (acts on the next consent request).";
}

// The message records the press, not its outcome; the banner line of the status text shows what
// came of it.
void AdsLab::ShowBanner() {
    if (AdsManager* m = AdsManager::Instance()) m->ShowBanner();
    lastAction = "ShowBanner";
}

void AdsLab::HideBanner() {
    if (AdsManager* m = AdsManager::Instance()) m->HideBanner();
    lastAction = "HideBanner";
}

void AdsLab::DestroyBanner() {
    if (AdsManager* m = AdsManager::Instance()) m->DestroyBanner();
    lastAction = "DestroyBanner";
}

// Any position other than Top goes to Top, and Top goes to Bottom. The current size is passed back
// unchanged.
void AdsLab::MoveBanner() {
    AdsManager* m = AdsManager::Instance();
    if (!m) return;
    const bool top = m->BannerPos != AdsManager::AdPosition::Top;
    m->RepositionBanner(top ? AdsManager::AdPosition::Top : AdsManager::AdPosition::Bottom, m->BannerSize);
    lastAction = std::string("Banner moved to the ") + (top ? "top" : "bottom") + "; ShowBanner builds it there.";
}

void AdsLab::ShowMREC() {
    if (AdsManager* m = AdsManager::Instance()) m->ShowMREC();
    lastAction = "ShowMREC";
}

void AdsLab::HideMREC() {
    if (AdsManager* m = AdsManager::Instance()) m->HideMREC();
    lastAction = "HideMREC";
}

void AdsLab::ShowInterstitial() {
    AdsManager* m = AdsManager::Instance();
    if (!m) return;
    // Read before the call, since showing an ad can restart the pacing and the answer would then
    // be about the next one. The request is made either way.
    const bool paced = !m->ReadyForNextInterstitial();
    m->ShowInterstitial("AdsLab_Interstitial");
    lastAction = paced ? "Interstitial asked for, but paced out (see \"next in\")." : "Interstitial asked for.";
}

void AdsLab::ResetPacing() {
    if (AdsManager* m = AdsManager::Instance()) m->ResetInterstitialTime();
    lastAction = "Interstitial pacing reset.";
}

void AdsLab::ShowRewarded() {
    AdsManager* m = AdsManager::Instance();
    if (!m) return;
    // The reward callback can come long after the press, when the scene may have changed, so it
    // holds a Ref and tests it. The count goes up only there, never at the request.
    const rw::Ref<AdsLab> self(this);
    m->ShowRewarded(
        [self] {
            if (!self) return;
            ++self->rewardsEarned;
            self->lastAction = "Reward earned.";
        },
        "AdsLab_Rewarded");
    lastAction = "Rewarded asked for (watch it to the end for the reward).";
}

void AdsLab::ShowAppOpen() {
    if (AdsManager* m = AdsManager::Instance()) m->ShowAppOpen();
    lastAction = "ShowAppOpen (not within 5 s of another ad or the policy page).";
}

// Only the reachability flag is changed, so a region chosen with ToggleRegion survives going
// offline and back.
void AdsLab::SetInternet(bool reachable) {
    auto o = rw::services::CurrentOptions();
    o.internetReachable = reachable;
    rw::services::ApplyOptions(o);
    lastAction = reachable ? "Online." : "Offline: the popup comes within a second once the stack runs.";
}

void AdsLab::VisitPrivacyPolicy() {
    if (AdsManager* m = AdsManager::Instance()) m->VisitPrivacyPolicy();
    lastAction = "VisitPrivacyPolicy";
}

// The message changes only when the form reports back, so until then the status keeps showing the
// previous action.
void AdsLab::PrivacyOptions() {
    AdsManager* m = AdsManager::Instance();
    if (!m || !m->ConsentSettings) return;
    const rw::Ref<AdsLab> self(this);
    m->ConsentSettings->ShowPrivacyOptionsForm([self](std::optional<std::string> error) {
        if (!self) return;
        if (error) {
            self->lastAction = "Privacy options: " + *error;
            return;
        }
        // Reached only when the form ended without an error: the new choice is then handed on to
        // attribution and analytics.
        AdsManager::PassAttributionConsentParameters();
        EventAnalyticsSetup::UpdateConsentStatus();
        self->lastAction = "Privacy options answered.";
    });
}

void AdsLab::EnableLogs() {
    AdConstants::EnableLogs();
    lastAction = "Ads logs enabled.";
}

void AdsLab::ClearEventLog() {
    rw::services::EventLog::ClearRecent();
    lastAction = "Event log view cleared (the file keeps everything).";
}

} // namespace content
