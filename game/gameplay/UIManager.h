// UIManager: the controller of the in-game user interface. Other components reach
// its widgets through Instance(): the washer reads the spray and rotate-nozzle
// buttons, the preview reads its button, the player rig takes the joystick and the
// touch pad.
//
// Usage:
//   if (UIManager* ui = UIManager::Instance(); ui && ui->SprayToggleBtn && ui->SprayToggleBtn->WentDown()) ...
//   UIManager::Instance()->ChangeSpraySprite(false);    // the "spraying" look
//
// Contract:
// - On creation a UIManager registers itself unless a live one is registered (the
//   first wins). Instance() returns the registered one; when there is none (or it has
//   been destroyed) it searches the loaded scenes for an active UIManager, registers
//   it and returns it; null when there is none. The registration is forgotten when
//   the runtime shuts down.
// - ChangeSpraySprite(true) shows SprayOFF (idle) and hides SprayON; false the
//   reverse; nothing when either is missing.
// - StopTouchInput() releases the joystick and the touch pad at once (held movement
//   and look end in this frame).
// - As the washable objects' link to the interface: SetObjectToBeWashed remembers
//   the object being aimed at (AimedObject) and tells OnObjectToBeWashed's listeners
//   (the progress readout); ShowInGameAd tells OnShowInGameAd's (the in-game ad break).
#pragma once

#include "engine/Behaviour.h"
#include "engine/Callback.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "kits/fps/FixedJoystick.h"
#include "kits/fps/TouchButton.h"
#include "kits/fps/TouchPad.h"
#include "game/washing/WashableLinks.h"

class UIManager : public rw::Behaviour, public WashableUiLink {
public:
    static UIManager* Instance();

    rw::Ref<rw::fps::FixedJoystick> JoyStick;
    rw::Ref<rw::fps::TouchPad> TouchField;

    rw::Ref<rw::fps::TouchButton> RotateNozzleBtn;
    rw::Ref<rw::fps::TouchButton> PreviewDirtBtn;
    rw::Ref<rw::fps::TouchButton> SprayToggleBtn;

    rw::Ref<rw::GameObject> SprayON;
    rw::Ref<rw::GameObject> SprayOFF;

    void ChangeSpraySprite(bool defaultSP);
    void StopTouchInput();

    rw::Callback<bool, Paint3D_ObjectToBeWashed*> OnObjectToBeWashed;
    rw::Callback<> OnShowInGameAd;
    void SetObjectToBeWashed(bool activatePanel, Paint3D_ObjectToBeWashed* targetObj) override;
    void ShowInGameAd() override;
    // The object under the aim with its panel shown, or null.
    Paint3D_ObjectToBeWashed* AimedObject() const;

    void Awake() override;

private:
    static void Register(UIManager* manager);

    rw::Ref<Paint3D_ObjectToBeWashed> m_aimed;
    bool m_aimPanel = false;
};
