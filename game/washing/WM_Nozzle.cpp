// WM_Nozzle: the nozzle turn routine, the spray-effect shrink and the rotate button.
#include "game/washing/WM_Nozzle.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/WM_Animation.h"

namespace {
// Keeps a curve that overshoots 0..1 from turning the nozzle beyond either end rotation.
glm::quat NlerpClamped(const glm::quat& a, const glm::quat& b, float t) {
    return WM_Animation::NlerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
}
} // namespace

void WM_Nozzle::OnEnable() {
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->RotateNozzleBtn) return;
    rw::GameObject* button = ui->RotateNozzleBtn->gameObject();
    if (button->activeSelf() != CanRotate) button->SetActive(CanRotate);
}

void WM_Nozzle::OnDisable() {
    if (!isRotating) return;
    // The routine is stopped first so it cannot resume and finish the same turn again. If
    // isRotating stayed set, RotateNozzle would refuse every later request.
    StopCoroutine(m_turn);
    FinishTurn(true);
}

void WM_Nozzle::RotateNozzle() {
    if (isRotating) return;
    isRotating = true;
    // Flipped before the routine starts, because TurnRoutine and FinishTurn read isVertical as the
    // orientation being turned to.
    isVertical = !isVertical;
    m_turn = StartCoroutine(TurnRoutine());
}

rw::Routine WM_Nozzle::TurnRoutine() {
    co_await rw::EndOfFrame{};
    const glm::quat from = isVertical ? defaultRotation : nozzleFinalRot;
    const glm::quat to = isVertical ? nozzleFinalRot : defaultRotation;
    float timer = 0.0f;
    do {
        // With m_Duration 0.3 and 0.2 s frames the timer goes 0.67, then 1.33. The curve holds its
        // last value past its end, so the last step lands on the end pose without clamping the
        // timer.
        timer += rw::Time::deltaTime() / m_Duration;
        if (rw::Transform* nozzle = m_Nozzle.Get())
            nozzle->SetLocalRotation(NlerpClamped(from, to, m_rotBehave.Evaluate(timer)));
        co_await rw::NextFrame{};
    } while (timer < 1.0f);
    FinishTurn(false);
}

void WM_Nozzle::FinishTurn(bool cutShort) {
    // A turn cut short (the gun put away) jumps to where it was going.
    if (rw::Transform* nozzle = m_Nozzle.Get(); nozzle && cutShort)
        nozzle->SetLocalRotation(isVertical ? nozzleFinalRot : defaultRotation);
    if (rw::Transform* fx = m_FxRoot.Get()) {
        if (isVertical) fx->SetLocalEulerAngles(m_ParticleFinalRot);
        else fx->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    isRotating = false;
}

void WM_Nozzle::ShrinkFX(float value) {
    // The clamp stops a long frame from overshooting: at speed 5, 0.02 s closes a tenth of the
    // gap, while 0.3 s gives 1.5, cut to 1, and lands on value.
    smoothShrink += (value - smoothShrink) * std::clamp(rw::Time::deltaTime() * m_ShrinkSpeed, 0.0f, 1.0f);
    const float s = std::clamp(smoothShrink, 0.0f, 1.0f);
    if (rw::Transform* fx = m_FxRoot.Get()) fx->SetLocalScale(initScale + (ShrinkScale - initScale) * s);
}

// Call this only while the effect is at full size; a scale taken mid-shrink would become the new
// full size.
void WM_Nozzle::GetShrinkScale() {
    if (rw::Transform* fx = m_FxRoot.Get()) initScale = fx->localScale();
}
