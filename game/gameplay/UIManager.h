// UIManager: the controller of the in-game user interface (the GameCanvas scene,
// loaded over every gameplay scene). It owns the level-complete flow (advance and save
// the progress, grant the reward, report the completion, ask for an interstitial), the
// pause, resume, restart, next and main-menu buttons, the doubling of the reward, the
// buy-gun panel, the spray button's two looks and the banner wrappers. Other
// components reach its widgets through Instance().
//
// Usage:
//   if (UIManager* ui = UIManager::Instance(); ui && ui->SprayToggleBtn && ui->SprayToggleBtn->WentDown()) ...
//   UIManager::Instance()->OpenLevelComplete(1.5f);
//
// Contract:
// - On creation a UIManager registers itself unless a live one is registered (the
//   first wins). Instance() returns the registered one; when there is none (or it has
//   been destroyed) it searches the loaded scenes for an active UIManager, registers
//   it and returns it; null when there is none. Forgotten when the runtime shuts down.
// - Start writes the balances into GameCoinsTxt/TotalCoins and TravelTicketsTxt/
//   TotalTickets, resets the readout (SetObjectToBeWashed(false, none)) and sets
//   GameCamera to the gameplay controller's Player.
// - OpenLevelComplete(timer) runs once per level: banner destroyed, LevelCompleted,
//   OnLevelComplete after timer s of game time (now when timer <= 0). OnLevelComplete
//   shows the panel, stops the water, plays Victory, stops the music, reports
//   Complete, hides the banner popup, advances the progress (UnlockNewLevel), grants
//   the reward (UserReward) and asks for the "GamePlay_LevelComplete" interstitial.
// - Pause sets the time scale to 0; resume, restart, next and main menu set it to 1,
//   and so does the manager's destruction while it holds the game paused.
// - The progress is read through LevelProgress (a damaged record is put right first);
//   level completion saves it (and the reward) with DataBase<GameData>::Save.
// - Start also joins the player's controller to JoyStick / TouchField when unset.
// - Absent managers (ads, audio, guns, shop) are skipped.
// - ChangeSpraySprite(true) shows SprayOFF (idle) and hides SprayON; false the
//   reverse; nothing when either is missing.
// - StopTouchInput() releases the joystick and the touch pad at once.
// - As the washable objects' link: SetObjectToBeWashed forwards to the readout
//   (Activate_Paint3D_Output) and remembers the object (AimedObject, for the bot);
//   ShowInGameAd asks InGameAd for its break. Both also tell their callbacks.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Callback.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Text.h"
#include "game/ads/GamePlayUIBanner.h"
#include "game/ads/InGameStaticAd.h"
#include "game/washing/Paint3D_AlphaChannelOutput.h"
#include "game/washing/WashableLinks.h"
#include "kits/fps/FixedJoystick.h"
#include "kits/fps/TouchButton.h"
#include "kits/fps/TouchPad.h"

class UIManager : public rw::Behaviour, public WashableUiLink {
public:
    static UIManager* Instance();

    rw::Ref<rw::Canvas> FastCanvas;
    rw::Ref<rw::fps::FixedJoystick> JoyStick;
    rw::Ref<rw::fps::TouchPad> TouchField;
    rw::Ref<InGameStaticAd> InGameAd;
    rw::Ref<rw::fps::TouchButton> RotateNozzleBtn;
    rw::Ref<rw::fps::TouchButton> PreviewDirtBtn;
    rw::Ref<rw::fps::TouchButton> SprayToggleBtn;
    rw::Ref<rw::GameObject> PauseButton;
    rw::Ref<rw::GraphicRaycaster> ControlsRaycasting;
    rw::Ref<rw::GameObject> LevelCompletePanel;
    rw::Ref<rw::GameObject> RequiredGunPanel;
    rw::Ref<rw::GameObject> WarningButton;
    rw::Ref<Paint3D_AlphaChannelOutput> paint3D_Output;
    rw::Ref<GamePlayUIBanner> BannerUI;
    bool WasLastTask = false;
    bool WasLastLevel = false;
    rw::Ref<rw::Text> GameCoinsTxt;
    rw::Ref<rw::Text> TravelTicketsTxt;
    rw::Ref<rw::Text> TotalCoins;
    rw::Ref<rw::Text> TotalTickets;
    rw::Ref<rw::Text> MidGameCoinsTxt;
    rw::Ref<rw::Text> MidTravelTicketsTxt;
    rw::Ref<rw::Text> OnLevelCompleteCoinsTxt;
    rw::Ref<rw::Text> OnLevelCompleteTicketsTxt;
    rw::Ref<rw::Text> CleaningPointsTxt;
    rw::Ref<rw::Text> OnLevelCompleteXpsTxt;
    rw::Ref<rw::Button> SkipLevel_VideoAd;
    rw::Ref<rw::Button> SkipLevel_Btn;
    rw::Ref<rw::GameObject> ControlsPanel;
    rw::Ref<rw::GameObject> SprayON;
    rw::Ref<rw::GameObject> SprayOFF;
    rw::Ref<rw::GameObject> GameCamera;
    int32_t CoinsReward = 0;
    int32_t TicketsReward = 0;

    bool LevelCompleted() const { return m_levelCompleted; }
    void LevelCompleted(bool value) { m_levelCompleted = value; }

    void OpenLevelComplete(float timer);
    void OpenBuyGunPanel();
    void CloseBuyGunPanel();
    void ChangeSpraySprite(bool defaultSP);
    void StopTouchInput();
    void DoubleTheReward();
    void CoinsRewards();
    void TicketsRewards();
    void OpenPausePanel();
    void ResumeBtn();
    void RestartBtn();
    void NextBtn();
    void MainMenuBtn();
    void Activate_Paint3D_Output(bool value, Paint3D_ObjectToBeWashed* toBeWashed);
    void Banner_Show();
    void Banner_Destroy();

    // WashableUiLink
    rw::Callback<bool, Paint3D_ObjectToBeWashed*> OnObjectToBeWashed;
    rw::Callback<> OnShowInGameAd;
    void SetObjectToBeWashed(bool activatePanel, Paint3D_ObjectToBeWashed* targetObj) override;
    void ShowInGameAd() override;
    // The object under the aim with its panel shown, or null.
    Paint3D_ObjectToBeWashed* AimedObject() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static void Register(UIManager* manager);
    void OnLevelComplete();
    void UnlockNewLevel();
    void UserReward();
    void PlayClick();
    void Unpause();

    bool m_levelCompleted = false;
    bool m_paused = false;  // this manager set the time scale to 0
    rw::Ref<Paint3D_ObjectToBeWashed> m_aimed;
    bool m_aimPanel = false;
};
