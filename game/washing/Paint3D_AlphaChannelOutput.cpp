// Paint3D_AlphaChannelOutput: the overall progress readout and the aimed object's panel.
#include "game/washing/Paint3D_AlphaChannelOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/Time.h"

namespace {

// Writes only when the text differs, so a steady frame allocates nothing.
void SetLabel(rw::Text* label, const char* text) {
    // A null label is accepted, so callers can pass an unset reference's pointer without checking
    // it.
    if (label && label->text != text) label->text = text;
}

// Covers a share of the remaining distance, so the motion slows near its end, and the clamp keeps
// a long frame from overshooting. At a rate of 2.5, a frame of 0.02 s covers 5% of the way and one
// of 0.4 s or more lands on the target.
float Glide(float from, float to, float rate) {
    return from + (to - from) * std::clamp(rw::Time::deltaTime() * rate, 0.0f, 1.0f);
}

} // namespace

// Clears the flag, so Activate has to come after Awake or its effect is lost.
void Paint3D_AlphaChannelOutput::Awake() { isInitialized = false; }

void Paint3D_AlphaChannelOutput::Activate(std::shared_ptr<Paint3D_OurMainObjective> objective) {
    mainObjective = std::move(objective);
    isInitialized = true;
}

void Paint3D_AlphaChannelOutput::SetObjectToBeWashed(bool activatePanel, Paint3D_ObjectToBeWashed* targetObj) {
    if (!ObjectsStatsPanel) return;
    objectToBeWashed = targetObj;
    // With the panel active, the labels are left for the next Refresh to fill from the new target.
    if (activatePanel) return;
    SetLabel(objectName.Get(), "Object Required!");
    SetLabel(percentageText.Get(), "");
    if (rw::Image* fill = fillingImg.Get()) fill->fillAmount = 0.0f;
}

void Paint3D_AlphaChannelOutput::LateUpdate() {
    if (!isInitialized) return;
    // Paused: the level stands still, thresholds included.
    if (rw::Time::timeScale() == 0.0f) return;
    if (!m_LerpAnimation) {
        // The frame that fills the interval only adds its time; the refresh comes on the next one.
        // At a rate of 0.5 with frames of 0.25 s, two frames add up and the third refreshes.
        if (lastUpdated < UI_RefreshRate) {
            lastUpdated += rw::Time::deltaTime();
            return;
        }
        lastUpdated = 0.0f;
    }
    Refresh();
}

void Paint3D_AlphaChannelOutput::Refresh() {
    char buffer[32];
    if (mainObjective) {
        // Read before any label or bar is checked, so the objective is still evaluated when those
        // are unset.
        totalPercentage = mainObjective->Overall_Percentage();
        // The cast drops the fraction: 99.9 shows as 99%, so 100% appears only when it is really
        // reached.
        std::snprintf(buffer, sizeof buffer, "%d%%", static_cast<int>(totalPercentage));
        SetLabel(total_PercentTxt.Get(), buffer);
        if (rw::Image* bar = total_PercentImg.Get()) {
            const float target = totalPercentage / 100.0f;
            bar->fillAmount = m_LerpAnimation ? Glide(bar->fillAmount, target, m_LerpSpeed) : target;
            // The circle copies the bar's fill after the glide, so the two stay in step; without a
            // bar the circle is not updated.
            if (rw::Image* circle = total_CircleImg.Get()) circle->fillAmount = bar->fillAmount;
        }
    }

    rw::GameObject* panel = ObjectsStatsPanel.Get();
    Paint3D_ObjectToBeWashed* object = objectToBeWashed.Get();
    if (!panel || !panel->activeSelf() || !object) return;
    if (rw::Text* label = objectName.Get(); label && label->text != object->ObjectName) label->text = object->ObjectName;
    Paint3D_AlphaChannelCounter* counter = object->alphaCounter.Get();
    // An object without a counter reads 0 whatever m_Inverse says.
    const float p = counter ? counter->GetAlphaPercentage(m_Inverse) : 0.0f;
    if (m_UseImage)
        if (rw::Image* fill = fillingImg.Get())
            fill->fillAmount = m_LerpAnimation ? Glide(fill->fillAmount, p / 100.0f, m_LerpSpeed) : p / 100.0f;
    if (m_UseText) {
        std::snprintf(buffer, sizeof buffer, "%.2f%%", p);
        SetLabel(percentageText.Get(), buffer);
    }
}
