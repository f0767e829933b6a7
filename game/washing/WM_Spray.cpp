// WM_Spray: the per-frame spray control and the start / stop paths.
#include "game/washing/WM_Spray.h"

#include "engine/Log.h"
#include "game/core/AnimState.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/WM_Animation.h"
#include "game/washing/WM_Attachment.h"
#include "game/washing/WM_Events.h"
#include "game/washing/WM_Nozzle.h"
#include "game/washing/WM_Raycast.h"
#include "game/washing/WM_Sound.h"

// Turns button presses and the aim ray's findings into water, sound, pose and laser changes. A
// nozzle turn takes precedence over everything, then a gun held too close, and only then the spray
// button. isSpraying records whether water is on, so the normal start and stop paths do their
// one-time work only on a change, while isAutoSpraying records the player's toggle and survives
// temporary stops. The forced calls bypass the buttons.
void WM_Spray::SetAnim(AnimState state) {
    if (WM_Animation* anim = m_Animation.Get()) anim->SetState(state);
}

void WM_Spray::Start() {
    m_Animation = GetComponent<WM_Animation>();
    if (!m_Attachment) {
        rw::Log::Error("WM_Spray on '" + name() + "' has no m_Attachment: set it to the gun's WM_Attachment");
        return;
    }
    // Called directly because StopSpraying would return at once while isSpraying is still false.
    m_Attachment->UseWaterFX(false);
}

void WM_Spray::Update() {
    WM_Attachment* parts = m_Attachment.Get();
    if (!parts) return;
    WM_Nozzle* nozzle = parts->m_NozzleRot.Get();
    WM_Raycast* ray = parts->m_Raycast.Get();
    // A gun without an aim ray never counts as too close.
    const bool tooClose = ray && ray->MachineShouldHide;

    if (nozzle) {
        UIManager* ui = UIManager::Instance();
        if (nozzle->CanRotate && ui && ui->RotateNozzleBtn && ui->RotateNozzleBtn->WentDown() && !tooClose) {
            SetAnim(AnimState::Default);
            // RotateNozzle sets isRotating at once, so the check below already ends this frame.
            // StopSpraying leaves isAutoSpraying set, and toggled water therefore returns after
            // the turn.
            nozzle->RotateNozzle();
            StopSpraying();
        }
        // A spray press in a frame like this is lost: the turn owns the gun.
        if (nozzle->isRotating) return;
    }

    if (tooClose) {
        SetAnim(AnimState::Hold);
        StopSpraying();
    } else {
        SprayDecision();
    }

    // Runs whether or not water flows; feeding 0 eases the effect back to full size once the
    // surface is out of reach.
    if (nozzle && nozzle->CanShrink) nozzle->ShrinkFX(ray && ray->CanShrink() ? ray->FXShrinkValue() : 0.0f);
}

void WM_Spray::SprayDecision() {
    UIManager* ui = UIManager::Instance();
    rw::fps::TouchButton* button = ui ? ui->SprayToggleBtn.Get() : nullptr;
    bool wanted = false;
    if (CanAutoSpray) {
        // Reacts to the press alone, since testing a held button would flip the toggle every
        // frame.
        if (button && button->WentDown()) {
            isAutoSpraying = !isAutoSpraying;
            ui->ChangeSpraySprite(!isAutoSpraying);
        }
        // Read even without a button, so water started by ForceToSpray keeps running in toggle
        // mode.
        wanted = isAutoSpraying;
    } else {
        wanted = button && button->Held();
    }
    if (wanted) StartSpraying();
    else StopSpraying();
    // Uses isSpraying rather than wanted, because StartSpraying can decline when there is no
    // attachment.
    SetAnim(isSpraying ? AnimState::Shake : AnimState::Default);
}

void WM_Spray::ForceToSpray() {
    // Without this flag the next SprayDecision in toggle mode would stop the water again. In hold
    // mode the flag is not read, so water lasts only while the button is held.
    isAutoSpraying = true;
    if (UIManager* ui = UIManager::Instance()) ui->ChangeSpraySprite(false);
    StartSpraying();
    SetAnim(isSpraying ? AnimState::Shake : AnimState::Default);
}

void WM_Spray::StopSprayingForced() {
    isSpraying = false;
    isAutoSpraying = false;
    WM_Attachment* parts = m_Attachment.Get();
    // There is no isSpraying test here, so OnShakeStop listeners must accept a call with no
    // matching start.
    if (parts && parts->m_Events) parts->m_Events->OnShakeStop.Invoke();
    if (parts && parts->m_SoundFx) parts->m_SoundFx->StopSound();
    if (parts) parts->UseWaterFX(false);
    if (UIManager* ui = UIManager::Instance()) ui->ChangeSpraySprite(true);
    if (Laser) Laser->SetActive(false);
}

void WM_Spray::StartSpraying() {
    WM_Attachment* parts = m_Attachment.Get();
    if (!parts) return;
    WM_Sound* sound = parts->m_SoundFx.Get();
    if (!isSpraying) {
        isSpraying = true;
        parts->UseWaterFX(true);
        if (sound) sound->PlaySpraySound();
        if (parts->m_Events) parts->m_Events->OnShakeStart.Invoke();
        if (Laser) Laser->SetActive(true);
    }
    if (!sound) return;
    // Kept outside the block above because the aim can move on or off a surface while water is
    // already running.
    if (parts->m_Raycast && parts->m_Raycast->IsInWashingRange) sound->PlayDynamicSound();
    else sound->StopDynamicSound();
}

void WM_Spray::StopSpraying() {
    if (!isSpraying) return;
    // Cleared before the attachment check, so the state reads as off even if the parts are gone.
    isSpraying = false;
    WM_Attachment* parts = m_Attachment.Get();
    if (!parts) return;
    parts->UseWaterFX(false);
    if (parts->m_SoundFx) parts->m_SoundFx->StopSound();
    if (parts->m_Events) parts->m_Events->OnShakeStop.Invoke();
    if (Laser) Laser->SetActive(false);
}

void WM_Spray::OnDisable() {
    if (UIManager* ui = UIManager::Instance()) ui->ChangeSpraySprite(true);
    // Makes a gun in toggle mode come back with its water off when enabled again.
    isAutoSpraying = false;
    StopSpraying();
}
