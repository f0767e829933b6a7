// Paint3D_AlphaChannelOutput: the in-game progress readout — the level's overall
// percentage as a number, a bar and a circle, and the stats panel of the washable
// object under the aim. Its refresh is the read that fires the objective's thresholds.
//
// Usage (content, on the in-game canvas):
//   out->total_PercentImg = bar; out->total_CircleImg = circle; out->total_PercentTxt = label;
//   out->ObjectsStatsPanel = panel; out->fillingImg = fill; out->percentageText = pct; out->objectName = name;
//   // the level script binds the objective: out->mainObjective = objective; out->isInitialized = true;
//
// Contract:
// - LateUpdate, once isInitialized: with m_LerpAnimation refreshes every frame, else
//   every UI_RefreshRate seconds. A refresh reads mainObjective->Overall_Percentage(),
//   writes "{0}%" of its integer part, moves the bar (glide: by clamp(dt*m_LerpSpeed,0,1)
//   of the way; else jumps) and mirrors it on the circle; then, when the stats panel is
//   active and an object is set, its name, fill (m_UseImage) and "%.2f%%" (m_UseText)
//   of GetAlphaPercentage(m_Inverse).
// - SetObjectToBeWashed(false, ...) also resets the panel: "Object Required!", empty
//   text, fill 0. Without ObjectsStatsPanel no target is taken.
// - Labels are written only when their text changes (no allocation in a steady frame).
#pragma once

#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "game/washing/Paint3D_OurMainObjective.h"

class Paint3D_AlphaChannelOutput : public rw::Behaviour {
public:
    rw::Ref<Paint3D_ObjectToBeWashed> objectToBeWashed;
    std::shared_ptr<Paint3D_OurMainObjective> mainObjective;
    rw::Ref<rw::Image> total_PercentImg;
    rw::Ref<rw::Image> total_CircleImg;
    rw::Ref<rw::Text> total_PercentTxt;
    bool m_LerpAnimation = true;
    float m_LerpSpeed = 2.5f;
    float UI_RefreshRate = 0.5f;
    rw::Ref<rw::GameObject> ObjectsStatsPanel;
    rw::Ref<rw::Image> fillingImg;
    rw::Ref<rw::Text> percentageText;
    rw::Ref<rw::Text> objectName;
    bool m_Inverse = false;
    bool m_UseImage = false;
    bool m_UseText = false;
    float totalPercentage = 0.0f;
    float lastUpdated = 0.0f;
    bool isInitialized = false;

    void Activate(std::shared_ptr<Paint3D_OurMainObjective> objective);
    void SetObjectToBeWashed(bool activatePanel, Paint3D_ObjectToBeWashed* targetObj);

    void Awake() override;
    void LateUpdate() override;

private:
    void Refresh();
};
