// FPSDisplay: an optional on-screen frame-time readout for tuning, one per process.
//
// Usage:
//   auto* fps = go->AddComponent<FPSDisplay>();
//   fps->fpsAnchor = rw::TextAnchor::UpperRight;
//
// Contract:
// - Awake: with SetCustomFrames, the target frame rate becomes frameRate. The readout
//   area is the full screen width by u = (2 * screen height) / 100 (integer) pixels at
//   the top-left; the label has alignment fpsAnchor, font size fontSize * u and color.
//   Each OnGUI lays it out again, so it follows a resized window and restyling.
// - Start: when another FPSDisplay is registered this one's object is destroyed;
//   otherwise it registers as Instance() and its object survives scene loads.
// - Update: deltaTime += (unscaled frame time - deltaTime) * 0.1.
// - OnGUI: draws Readout() in the area: `format` filled with deltaTime * 1000 (ms) and
//   1 / deltaTime (fps; 0 while deltaTime is 0). `format` takes {0} and {1}, each
//   optionally with a digit pattern ("{0:0.0}" one decimal, "{1:0.}" none); "{{" and
//   "}}" are literal braces; anything else is copied as it stands.
// - Main thread only.
#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/ui/Font.h"
#include "engine/ui/GUI.h"
#include "engine/ui/UIRect.h"

class FPSDisplay : public rw::Behaviour {
public:
    static FPSDisplay* Instance();

    rw::TextAnchor fpsAnchor = rw::TextAnchor::UpperLeft;
    glm::vec4 color{1.0f, 0.0f, 0.0f, 1.0f};
    int fontSize = 3;
    bool SetCustomFrames = false;
    int frameRate = 60;
    std::string format = "{0:0.0} ms ({1:0.} fps)";
    float deltaTime = 0.0f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

    // The text the next OnGUI draws, and where and how.
    std::string Readout() const;
    const rw::UIRect& area() const { return m_area; }
    const rw::GUIStyle& style() const { return m_style; }

    // `pattern` filled with the two values as described above.
    static std::string FormatReadout(std::string_view pattern, double milliseconds, double fps);

private:
    void Layout();

    rw::UIRect m_area;
    rw::GUIStyle m_style;
};
