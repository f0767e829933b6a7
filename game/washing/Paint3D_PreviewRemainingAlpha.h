// Paint3D_PreviewRemainingAlpha: makes every washable object that is not yet clean
// glow for a moment, so the player sees where dirt is left — on the preview button,
// every previewDelay seconds when previewAuto, and once at level start.
//
// Contract:
// - Preview(duration, delay) starts unless one runs or no objects are set: waits
//   delay s of game time, "EMISSION" and "DECAL_EMISSION" on for the objects not
//   clean, "_EmissionColor" rises from startEmission to previewEmission over duration
//   and falls back, then both keywords off. Objects clean meanwhile are skipped.
// - Update: the interface's PreviewDirtBtn going down starts Preview(0.5, 0); with
//   previewAuto, a preview starts when none runs and autoTimer > previewDelay.
// - Deactivation during a preview (which stops its routine) ends it: keywords off,
//   isWorking false, so the next preview can start.
#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"

class Paint3D_PreviewRemainingAlpha : public rw::Behaviour {
public:
    std::vector<rw::Ref<Paint3D_ObjectToBeWashed>> m_WashingObjects;
    float previewDelay = 5.0f;
    std::string ColorEmissionID = "_EmissionColor";
    bool previewAuto = false;
    bool isWorking = false;
    float autoTimer = 0.0f;

    void Preview(float duration, float delay);
    void EnableKeywords(bool value);

    void Update() override;
    void OnDisable() override;

private:
    void SetGlow(size_t count, float t);
    rw::Routine PreviewRoutine(float duration, float delay);
};
