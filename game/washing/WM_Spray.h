// WM_Spray: the washer's spray state machine. Once a frame it reads the spray and
// rotate-nozzle buttons, stops the water while the nozzle turns or while the gun is
// too close to a surface, starts and stops the water effects, the spray sounds and
// the shake pose, and feeds the nozzle's spray-effect shrink.
//
// Usage:
//   spray->m_Attachment = attachment;           // the gun's parts
//   spray->CanAutoSpray = true;                 // a press toggles; false: hold to spray
//   spray->ForceToSpray();                      // level start, resume, end of an ad break
//   spray->StopSprayingForced();                // pause, level complete, ad break
//
// Contract:
// - Update, in order: (1) a rotate press (went down this frame, nozzle can rotate,
//   gun not too close) sets Default, turns the nozzle and stops the water; while the
//   nozzle turns nothing else happens this frame. (2) Too close (MachineShouldHide):
//   Hold and stop; otherwise the spray decision: toggle mode flips isAutoSpraying on a
//   spray press (and the button's look), hold mode wants water while the button is
//   held (no user-interface manager: no water); wanted starts, else stops; the pose
//   is Shake while spraying, else Default. (3) With the nozzle's CanShrink, it shrinks
//   by the aim ray's FXShrinkValue() when CanShrink(), else by 0.
// - StartSpraying turns water on once (effects, machine sound, OnShakeStart, laser)
//   and on every call keeps the surface sound in step with the washing range.
//   StopSpraying does nothing when water is off; isAutoSpraying is left alone.
//   StopSprayingForced always runs all its steps and clears isAutoSpraying.
// - Start looks up m_Animation and stops the water effects. Disabling shows the idle
//   spray look, clears isAutoSpraying and stops the water.
// - Without m_Attachment the gun does nothing (logged once at Start).
#pragma once

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/core/AnimState.h"

class WM_Attachment;
class WM_Animation;

class WM_Spray : public rw::Behaviour {
public:
    rw::Ref<WM_Attachment> m_Attachment;
    rw::Ref<WM_Animation> m_Animation;
    bool isSpraying = false;
    bool CanAutoSpray = true;
    bool isAutoSpraying = false;
    rw::Ref<rw::GameObject> Laser;

    void ForceToSpray();
    void StopSprayingForced();
    void StartSpraying();
    void StopSpraying();

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void SprayDecision();
    void SetAnim(AnimState state);
};
