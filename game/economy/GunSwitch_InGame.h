// GunSwitch_InGame: the in-game gun switch. It offers the owned guns on a rotating
// circle (three or more owned), on two buttons (exactly two) or not at all (one),
// and shows the chosen gun's washer while hiding the others. The choice holds for
// this level play only: GunIndex and the inventory are never written.
//
// Usage:
//   gunSwitch->Gundata = {...};                      // per gun: button, icon
//   gunSwitch->GunbtnPosRotion = {slot0, slot1, ...}; // where the k-th owned gun's button goes
//   Gundata[i].GunButton->onClick.AddListener([=] { gunSwitch->SwitchCricleGun(i); });
//   gunSwitch->SetupGuns();                          // again after a gun is granted
//
// Contract:
// - Instance(): the first GunSwitch_InGame created while none is live; forgotten when
//   the runtime shuts down.
// - SetupGuns() (also before the first frame): hides every washer of
//   SpraySwitching::Instance(); hides the buttons of guns not owned; the k-th owned
//   gun's button moves to slot k (transform position and local rotation, and the
//   slot's anchors and anchored position when both are user-interface rects) and the
//   circle points at 45 k degrees for it; shows washer GunIndex (the first owned gun,
//   or 0, when GunIndex is outside the inventory), selects it, then ShowCircleOrRect().
// - SwitchRectGun(0) selects gun 0, any other value the second owned gun;
//   SwitchCricleGun(i) selects gun i and turns RotateCircle to its angle over
//   0.25 s, showing selectedSprite on arrival.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "game/economy/GunsData.h"

class GunSwitch_InGame : public rw::Behaviour {
public:
    static constexpr float kCircleTurnSeconds = 0.25f;
    static GunSwitch_InGame* Instance();

    rw::Ref<rw::GameObject> CircleSelection;
    rw::Ref<rw::GameObject> RectangleSelection;
    rw::Ref<rw::GameObject> RotateCircle;
    rw::Ref<rw::GameObject> selectedSprite;
    rw::Ref<rw::Button> Gun1btn;
    rw::Ref<rw::Button> Gun2btn;
    std::vector<GunsData> Gundata;
    int selectedGun = 0;
    int Rect2ndGun = 0;
    int PurchasedCheck = 0;
    std::vector<rw::Ref<rw::Transform>> GunbtnPosRotion;

    void SetupGuns();
    void ShowCircleOrRect();
    void SwitchRectGun(int GunNo);
    void SwitchCricleGun(int GunNo);

    void Awake() override;
    void Start() override;

private:
    rw::Routine LerpFunction(glm::quat endValue, float duration);
    static void SetWasherActive(int index, bool active);
    void SetButtonInteractable(int index, bool interactable);
};
