// The diagnostics overlay of a first launch: for its first 10 seconds an invisible
// button in the top-right corner of the screen switches the ads logs on when a tester
// taps it five times within three seconds.
//
// Usage (the privacy-policy gate does this on a first launch):
//   rw::GameObject::Create("MonetizationDebugger")->AddComponent<MonetizationDebugger>();
//
// Contract: the overlay's object destroys itself LifeSeconds of real time after it is
// created. TapsNeeded taps whose first and last lie within TapWindowSeconds of real
// time call AdConstants::EnableLogs() once. The invisible button sits on its own
// canvas above everything (sort order 32000), CornerSize canvas units square.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"

class MonetizationDebugger : public rw::Behaviour {
public:
    float LifeSeconds = 10.0f;
    int TapsNeeded = 5;
    float TapWindowSeconds = 3.0f;
    float CornerSize = 120.0f;

    rw::Ref<rw::Button> CornerButton;

    void Awake() override;
    void Update() override;

    // One tap on the hidden corner (the button calls it).
    void RegisterTap();
    bool LogsEnabledHere() const { return m_enabled; }

private:
    float m_age = 0.0f;
    bool m_enabled = false;
    std::vector<float> m_taps;
};
