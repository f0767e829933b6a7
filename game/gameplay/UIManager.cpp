// UIManager: the in-game interface — level completion, pause and the other buttons,
// the reward, the buy-gun panel and the washer-facing widget operations.
#include "game/gameplay/UIManager.h"

#include <string>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/ads/AdsManager.h"
#include "game/core/AllScenes.h"
#include "game/core/GameData.h"
#include "game/core/RuntimeScope.h"
#include "game/core/SceneHandler.h"
#include "game/economy/InGameShop.h"
#include "game/gameplay/GamePlayHandler.h"
#include "game/gameplay/LevelProgress.h"
#include "game/gameplay/SendAnalytics.h"
#include "game/presentation/AudioClipSources.h"
#include "game/presentation/AudioManager.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "game/washing/SpraySwitching.h"
#include "game/washing/WM_Spray.h"

namespace {

// Runs the in-game interface from the first labels to the choice of the next scene. Completion
// goes through OpenLevelComplete, then OnLevelComplete, which reports the level, advances the
// saved progress and pays the reward. UnlockNewLevel leaves WasLastTask and WasLastLevel behind
// for NextBtn, and UserReward leaves the amounts for DoubleTheReward, so those buttons depend on
// completion having run. Pausing freezes the global time scale, and m_paused remembers that this
// manager did it. Widgets, guns and ads are checked before use, so a scene may lack them.
RuntimeInstance<UIManager> s_instance;

void SetText(const rw::Ref<rw::Text>& label, const std::string& text) {
    if (rw::Text* t = label.Get()) t->text = text;
}

void Show(const rw::Ref<rw::GameObject>& object, bool visible) {
    if (rw::GameObject* go = object.Get()) go->SetActive(visible);
}

// Switches the component's whole object on or off, whereas Enable below toggles the component
// alone and leaves its object active.
template <class T>
void ShowOwner(const rw::Ref<T>& component, bool visible) {
    if (T* c = component.Get()) c->gameObject()->SetActive(visible);
}

template <class T>
void Enable(const rw::Ref<T>& component, bool enabled) {
    if (T* c = component.Get()) c->SetEnabled(enabled);
}

// Managers that outlive scenes may be absent (tests, tools): then nothing happens.
AdsManager* Ads() { return AdsManager::Instance(); }

// Null when there is no gun switcher or it has no selected gun; callers must check.
WM_Spray* SelectedGun() {
    SpraySwitching* guns = SpraySwitching::Instance();
    return guns ? guns->SelectedGun() : nullptr;
}

// The clip is passed as a pointer to a member of AudioClipSources, so callers can name a sound
// without first checking that the bank exists.
void PlaySfx(std::shared_ptr<rw::AudioClip> AudioClipSources::*clip, float volume) {
    AudioManager* audio = AudioManager::Instance();
    AudioClipSources* bank = AudioClipSources::Instance();
    if (audio && bank) audio->PlaySFXOneShot(bank->*clip, volume);
}

} // namespace

// =============================================================================
// Singleton
// =============================================================================

void UIManager::Register(UIManager* manager) {
    s_instance.Set(manager);
}

// The search covers callers that ask before Awake has registered a manager. A found one is
// registered, so later calls skip the search.
UIManager* UIManager::Instance() {
    if (UIManager* live = s_instance.Get()) return live;
    UIManager* found = rw::FindObjectOfType<UIManager>();
    if (found) Register(found);
    return found;
}

void UIManager::Awake() {
    // A manager that is already live keeps its place; a second one does not replace it.
    if (!s_instance) Register(this);
}

void UIManager::OnDestroy() {
    // Leaving the scene by any other road must not take the freeze along.
    if (m_paused) rw::Time::SetTimeScale(1.0f);
}

void UIManager::Start() {
    const GameData& data = DataBase<GameData>::Instance();
    const std::string coins = std::to_string(data.TotalGameCoins);
    const std::string tickets = std::to_string(data.TravelTickets);
    SetText(GameCoinsTxt, coins);
    SetText(TotalCoins, coins);
    SetText(TravelTicketsTxt, tickets);
    SetText(TotalTickets, tickets);
    if (Paint3D_AlphaChannelOutput* output = paint3D_Output.Get()) output->SetObjectToBeWashed(false, nullptr);
    if (GamePlayHandler* gameplay = GamePlayHandler::Instance()) {
        // GameCamera holds the whole player object, so hiding it in OpenBuyGunPanel switches the
        // player off, not just a camera.
        GameCamera = gameplay->Player();
        // The controller kit takes its input from these widgets; the gameplay scene is
        // built before this canvas, so they are joined here.
        if (rw::fps::FirstPersonController* fp = gameplay->FPSPlayer.Get()) {
            // Only empty inputs are filled; widgets already assigned to the controller are kept.
            if (!fp->moveInput) fp->moveInput = JoyStick;
            if (!fp->lookInput) fp->lookInput = TouchField;
        }
    }
}

// =============================================================================
// Level completion
// =============================================================================

void UIManager::OpenLevelComplete(float timer) {
    // The flag is set before the delay starts, so a second call during the wait cannot book
    // another completion and another reward.
    if (m_levelCompleted) return;
    if (AdsManager* ads = Ads()) ads->DestroyBanner();
    m_levelCompleted = true;
    // A zero or negative timer completes at once, within this call.
    if (timer > 0.0f) Invoke("OnLevelComplete", timer, [this] { OnLevelComplete(); });
    else OnLevelComplete();
}

void UIManager::OnLevelComplete() {
    if (AdsManager* ads = Ads()) ads->DestroyBanner();
    Enable(FastCanvas, false);
    Show(LevelCompletePanel, true);
    ShowOwner(SkipLevel_Btn, false);
    ShowOwner(SkipLevel_VideoAd, false);
    Show(ControlsPanel, false);
    if (WM_Spray* gun = SelectedGun()) gun->StopSprayingForced();
    PlaySfx(&AudioClipSources::Victory, 0.5f);
    if (AudioManager* audio = AudioManager::Instance()) audio->StopMusic();
    // Must come before UnlockNewLevel: with TasksCompleted 1 the event says task 2, while after
    // the advance it would say task 3 or a new level.
    SendAnalytics::ReportLevelEvent(GameAction::Complete);
    if (GamePlayUIBanner* banner = BannerUI.Get()) ShowOwner(banner->AdPopup, false);
    UnlockNewLevel();
    UserReward();
    // The ad comes last, when progress and reward are already saved.
    if (AdsManager* ads = Ads()) {
        ads->ResetInterstitialTime();
        ads->ShowInterstitial("GamePlay_LevelComplete");
    }
}

// Relies on LevelProgress keeping both counters below their maxima, so adding one can at most
// reach the maximum and the equality tests suffice. Example with MaxLevels 5 and MaxTasks 3, at
// LevelsCompleted 4 and TasksCompleted 2: tasks reach 3, so WasLastTask is set, levels become 5
// and tasks 0; 5 equals MaxLevels, so WasLastLevel is set and the mode starts over at 0.
void UIManager::UnlockNewLevel() {
    ModesData* mode = LevelProgress::ActiveMode();
    if (!mode) {
        rw::Log::Error("UIManager: no active mode, so the level's progress is not advanced");
        return;
    }
    if (mode->MaxTasks >= 1) {
        mode->TasksCompleted += 1;
        WasLastTask = mode->TasksCompleted == mode->MaxTasks;
        if (WasLastTask) {
            mode->LevelsCompleted += 1;
            mode->TasksCompleted = 0;
        }
        WasLastLevel = mode->LevelsCompleted == mode->MaxLevels;
        if (WasLastLevel) {
            mode->LevelsCompleted = 0;
            mode->TasksCompleted = 0;
        }
    } else {
        // WasLastTask is not touched here; NextBtn looks at it only in a mode with tasks.
        mode->LevelsCompleted += 1;
        WasLastLevel = mode->LevelsCompleted == mode->MaxLevels;
        if (WasLastLevel) mode->LevelsCompleted = 0;
    }
    DataBase<GameData>::Save();
}

// The amounts stay in CoinsReward and TicketsReward after the payout, because DoubleTheReward pays
// the same sums again.
void UIManager::UserReward() {
    CoinsReward = 500 + rw::Random::Range(0, 75);
    TicketsReward = 20 + rw::Random::Range(0, 15);
    GameData& data = DataBase<GameData>::Instance();
    data.TotalGameCoins += CoinsReward;
    data.TravelTickets += TicketsReward;
    DataBase<GameData>::Save();
    const std::string coins = std::to_string(CoinsReward);
    const std::string tickets = std::to_string(TicketsReward);
    SetText(MidGameCoinsTxt, coins);
    SetText(OnLevelCompleteCoinsTxt, coins);
    SetText(MidTravelTicketsTxt, tickets);
    SetText(OnLevelCompleteTicketsTxt, tickets);
    SetText(CleaningPointsTxt, std::to_string(10 + rw::Random::Range(0, 10)));
    SetText(OnLevelCompleteXpsTxt, std::to_string(10 + rw::Random::Range(0, 10)));
}

// Needs UserReward to have run, as it adds the remembered amounts a second time. With CoinsReward
// 530 the total has grown by 1060 altogether, and the completion label shows 1060.
void UIManager::DoubleTheReward() {
    GameData& data = DataBase<GameData>::Instance();
    data.TotalGameCoins += CoinsReward;
    data.TravelTickets += TicketsReward;
    DataBase<GameData>::Save();
    SetText(OnLevelCompleteCoinsTxt, std::to_string(2 * CoinsReward));
    SetText(OnLevelCompleteTicketsTxt, std::to_string(2 * TicketsReward));
    CoinsRewards();
    TicketsRewards();
}

// Shows the player's total, not the reward of this level.
void UIManager::CoinsRewards() { SetText(GameCoinsTxt, std::to_string(DataBase<GameData>::Instance().TotalGameCoins)); }

void UIManager::TicketsRewards() {
    SetText(TravelTicketsTxt, std::to_string(DataBase<GameData>::Instance().TravelTickets));
}

// =============================================================================
// Buttons
// =============================================================================

void UIManager::PlayClick() { PlaySfx(&AudioClipSources::UIClick, 0.5f); }

// Clearing the flag as well keeps OnDestroy from resetting a time scale this manager no longer
// holds.
void UIManager::Unpause() {
    rw::Time::SetTimeScale(1.0f);
    m_paused = false;
}

void UIManager::OpenPausePanel() {
    if (AdsManager* ads = Ads()) {
        ads->ShowMREC();
        ads->HideBanner();
    }
    // The gun is stopped before time freezes, so it does not stay spraying under the panel;
    // ResumeBtn starts it again.
    if (WM_Spray* gun = SelectedGun()) gun->StopSprayingForced();
    Enable(FastCanvas, false);
    PlayClick();
    rw::Time::SetTimeScale(0.0f);
    m_paused = true;
    if (AdsManager* ads = Ads()) ads->ShowInterstitial("GamePlay_Pause");
}

void UIManager::ResumeBtn() {
    Enable(FastCanvas, true);
    Unpause();
    PlayClick();
    if (AdsManager* ads = Ads()) {
        ads->HideMREC();
        ads->ShowBanner();
    }
    if (WM_Spray* gun = SelectedGun()) gun->ForceToSpray();
}

// Time is released before the restart, since the time scale is global and the freeze would
// otherwise carry over. Without a gameplay controller the scene is reloaded directly.
void UIManager::RestartBtn() {
    PlayClick();
    Unpause();
    if (AdsManager* ads = Ads()) ads->HideMREC();
    if (GamePlayHandler* gameplay = GamePlayHandler::Instance()) gameplay->RestartGameplay();
    else SceneHandler::ReloadActiveScene();
}

// Runs after UnlockNewLevel, so LevelsCompleted is already the index of the level to load. With
// tasks left in the level the same scene is reloaded, and the advanced TasksCompleted selects the
// next task. After the last task of level index 1 the counter is 2 and that mode scene loads;
// after the last level WasLastLevel leads to the main menu instead.
void UIManager::NextBtn() {
    PlayClick();
    Unpause();
    if (AdsManager* ads = Ads()) ads->HideMREC();
    const ModesData* mode = LevelProgress::ActiveMode();
    if (!mode) {
        SceneHandler::LoadNewScene(AllScenes::MainMenu);
        return;
    }
    if (mode->MaxTasks > 0 && !WasLastTask) SceneHandler::ReloadActiveScene();
    else if (WasLastLevel) SceneHandler::LoadNewScene(AllScenes::MainMenu);
    else SceneHandler::LoadModeScene(DataBase<GameData>::Instance().SelectedMode, mode->LevelsCompleted);
}

// The ads are destroyed rather than hidden, unlike in the other buttons, because gameplay is being
// left.
void UIManager::MainMenuBtn() {
    Unpause();
    if (AdsManager* ads = Ads()) {
        ads->DestroyBanner();
        ads->DestroyMREC();
    }
    SceneHandler::LoadNewScene(AllScenes::MainMenu);
}

// =============================================================================
// Buy-gun panel
// =============================================================================

void UIManager::OpenBuyGunPanel() {
    if (SpraySwitching* guns = SpraySwitching::Instance()) guns->TurnOffAllGuns();
    Enable(ControlsRaycasting, false);
    Show(ControlsPanel, false);
    Show(PauseButton, false);
    Enable(FastCanvas, false);
    Show(RequiredGunPanel, true);
    if (InGameShop* shop = InGameShop::Instance()) shop->ShowReruiredGun();
    Show(GameCamera, false);
    // The controls vanish while a finger may still be on them, so the release is sent by hand.
    StopTouchInput();
    if (AdsManager* ads = Ads()) ads->HideBanner();
}

// Restores the controls, pause button and player object that OpenBuyGunPanel hid. It does not
// itself select or switch on a gun.
void UIManager::CloseBuyGunPanel() {
    Enable(ControlsRaycasting, true);
    Show(ControlsPanel, true);
    Show(PauseButton, true);
    Enable(FastCanvas, true);
    Show(RequiredGunPanel, false);
    Show(GameCamera, true);
    if (AdsManager* ads = Ads()) ads->ShowBanner();
}

// =============================================================================
// Widgets the washer and the washable objects use
// =============================================================================

void UIManager::ChangeSpraySprite(bool defaultSP) {
    rw::GameObject* on = SprayON.Get();
    rw::GameObject* off = SprayOFF.Get();
    // Both sprites are needed: changing just one could show the two states together or neither. A
    // true defaultSP means the OFF sprite is shown.
    if (!on || !off) return;
    off->SetActive(defaultSP);
    on->SetActive(!defaultSP);
}

void UIManager::StopTouchInput() {
    if (JoyStick) JoyStick->OnPointerUp(nullptr);
    if (TouchField) TouchField->OnPointerUp(nullptr);
}

// Changes the readout alone; the aimed object and the listeners are left as they are. Use
// SetObjectToBeWashed to update all three.
void UIManager::Activate_Paint3D_Output(bool value, Paint3D_ObjectToBeWashed* toBeWashed) {
    if (Paint3D_AlphaChannelOutput* output = paint3D_Output.Get()) output->SetObjectToBeWashed(value, toBeWashed);
}

void UIManager::Banner_Show() {
    if (AdsManager* ads = Ads()) ads->ShowBanner();
}

void UIManager::Banner_Destroy() {
    if (AdsManager* ads = Ads()) ads->DestroyBanner();
}

void UIManager::SetObjectToBeWashed(bool activatePanel, Paint3D_ObjectToBeWashed* targetObj) {
    Activate_Paint3D_Output(activatePanel, targetObj);
    // The aim is stored before the event fires, so a listener that calls AimedObject gets the new
    // target.
    m_aimed = rw::Ref<Paint3D_ObjectToBeWashed>(targetObj);
    // An open panel without a target does not count as aiming.
    m_aimPanel = activatePanel && targetObj;
    OnObjectToBeWashed.Invoke(activatePanel, targetObj);
}

void UIManager::ShowInGameAd() {
    if (InGameStaticAd* ad = InGameAd.Get()) ad->ShowAd();
    // Listeners are told even when there is no InGameAd to show.
    OnShowInGameAd.Invoke();
}

// Null while the panel is closed, even if a target was passed with it, and also once the target is
// gone.
Paint3D_ObjectToBeWashed* UIManager::AimedObject() const { return m_aimPanel ? m_aimed.Get() : nullptr; }
