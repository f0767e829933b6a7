// Paint3D_PreviewRemainingAlpha: the glow that shows where dirt is left.
#include "game/washing/Paint3D_PreviewRemainingAlpha.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/Material.h"
#include "engine/Time.h"
#include "game/core/GameConstants.h"
#include "game/gameplay/UIManager.h"

// Pulses a glow over the objects still dirty. Preview takes isWorking and starts a coroutine that
// switches the keywords on, lets SetGlow blend the colour up and back once a frame, and switches
// them off. The flag is held from the call on, through the delay too, so the button and the timer
// cannot start a second pulse over the first.
void Paint3D_PreviewRemainingAlpha::Preview(float duration, float delay) {
    if (isWorking || m_WashingObjects.empty()) return;
    autoTimer = 0.0f;
    isWorking = true;
    StartCoroutine(PreviewRoutine(duration, delay));
}

void Paint3D_PreviewRemainingAlpha::EnableKeywords(bool value) {
    for (const auto& ref : m_WashingObjects) {
        Paint3D_ObjectToBeWashed* object = ref.Get();
        // A cleaned object's shine uses the same emission keyword and colour, so switching them
        // here would disturb it.
        if (!object || object->isCleaned()) continue;
        rw::Material* material = object->SurfaceMaterial();
        if (!material) continue;
        if (value) {
            material->EnableKeyword(GameConstants::ShaderKeyword_Emission);
            material->EnableKeyword(GameConstants::ShaderKeyword_DecalEmission);
        } else {
            material->DisableKeyword(GameConstants::ShaderKeyword_Emission);
            material->DisableKeyword(GameConstants::ShaderKeyword_DecalEmission);
        }
    }
}

void Paint3D_PreviewRemainingAlpha::Update() {
    if (UIManager* ui = UIManager::Instance())
        if (ui->PreviewDirtBtn && ui->PreviewDirtBtn->WentDown()) Preview(0.5f, 0.0f);
    if (previewAuto) {
        // The timer restarts when a preview begins and keeps counting during it, so a previewDelay
        // of 5 is measured from start to start.
        if (!isWorking && autoTimer > previewDelay) Preview(0.5f, 0.0f);
        autoTimer += rw::Time::deltaTime();
    }
}

void Paint3D_PreviewRemainingAlpha::OnDisable() {
    // A routine stopped by deactivation never reaches its end: do its last step here.
    // (Merely disabled, the routine goes on and ends the preview itself.)
    if (!isWorking || gameObject()->activeInHierarchy()) return;
    isWorking = false;
    EnableKeywords(false);
}

void Paint3D_PreviewRemainingAlpha::SetGlow(size_t count, float t) {
    // The ramps overshoot their ends, for example to 1.03 or -0.02, and the clamp keeps the blend
    // between the two colours.
    const float k = std::clamp(t, 0.0f, 1.0f);
    for (size_t i = 0; i < count && i < m_WashingObjects.size(); ++i) {
        Paint3D_ObjectToBeWashed* object = m_WashingObjects[i].Get();
        if (!object || object->isCleaned()) continue;
        if (rw::Material* material = object->SurfaceMaterial())
            material->SetColor(ColorEmissionID, glm::mix(object->startEmission, object->previewEmission, k));
    }
}

rw::Routine Paint3D_PreviewRemainingAlpha::PreviewRoutine(float duration, float delay) {
    if (delay > 0.0f) co_await rw::WaitForSeconds{delay};
    // A zero or negative duration would break the division below, so it becomes a one-millisecond
    // ramp.
    const float span = duration > 0.0f ? duration : 1e-3f;
    float timer = 0.0f;
    // Objects appended during the pulse stay out of the colour sweep; SetGlow also checks the
    // current size in case the list shrinks.
    const size_t count = m_WashingObjects.size();
    EnableKeywords(true);
    while (timer < 1.0f) {
        // With duration 0.5 and 0.1 s frames each step is 0.2: about five frames up and five down,
        // so the pulse lasts twice the duration.
        timer += rw::Time::deltaTime() / span;
        SetGlow(count, timer);
        co_await rw::NextFrame{};
    }
    while (timer > 0.0f) {
        timer -= rw::Time::deltaTime() / span;
        SetGlow(count, timer);
        co_await rw::NextFrame{};
    }
    isWorking = false;
    EnableKeywords(false);
}
