// Quality level and screen resolution state.
#include "engine/QualitySettings.h"

#include <algorithm>

#include "engine/Log.h"

namespace rw {

namespace {
struct DisplayState {
    int quality = 2;
    int windowW = 1280, windowH = 720;
    int renderW = 1280, renderH = 720;
    // Set by SetResolution and never cleared here, so once a size has been chosen, later window
    // resizes leave the render size alone.
    bool explicitResolution = false;
    bool fullScreen = false;
    float shadowDistance = 40.0f;
    Callback<int> levelChanged;
    Callback<int, int> resolutionChanged;
};
// The function-local static is built on first use, so code that runs during another file's static
// initialisation still gets a constructed state.
DisplayState& S() {
    static DisplayState s;
    return s;
}
} // namespace

namespace QualitySettings {
const std::vector<std::string>& names() {
    static const std::vector<std::string> n{"Low", "Medium", "High", "Ultra"};
    return n;
}
int count() { return static_cast<int>(names().size()); }
int GetQualityLevel() { return S().quality; }
void SetQualityLevel(int level, bool) {
    int clamped = std::clamp(level, 0, count() - 1);
    if (clamped != level)
        Log::Warning("Quality level " + std::to_string(level) + " does not exist; using " + std::to_string(clamped));
    // Compared after clamping: asking for level 7 while at 3 logs the warning, then returns
    // without notifying listeners.
    if (clamped == S().quality) return;
    // Stored before the callback runs, so a listener that calls GetQualityLevel() already reads
    // the new level.
    S().quality = clamped;
    S().levelChanged.Invoke(clamped);
}
Callback<int>& levelChanged() { return S().levelChanged; }
float shadowDistance() { return S().shadowDistance; }
void SetShadowDistance(float metres) { S().shadowDistance = std::max(metres, 0.0f); }
} // namespace QualitySettings

namespace Screen {
int width() { return S().renderW; }
int height() { return S().renderH; }
bool fullScreen() { return S().fullScreen; }
void SetResolution(int width, int height, bool fullScreen) {
    // At least 1 pixel each way, so code dividing by the size, as for an aspect ratio, never meets
    // zero.
    S().renderW = std::max(width, 1);
    S().renderH = std::max(height, 1);
    S().fullScreen = fullScreen;
    S().explicitResolution = true;
    // Invoked on every call, even when the size is unchanged; listeners must tolerate repeats.
    S().resolutionChanged.Invoke(S().renderW, S().renderH);
}
int windowWidth() { return S().windowW; }
int windowHeight() { return S().windowH; }
void SetWindowSize(int width, int height) {
    S().windowW = std::max(width, 1);
    S().windowH = std::max(height, 1);
    if (!S().explicitResolution) {
        S().renderW = S().windowW;
        S().renderH = S().windowH;
        S().resolutionChanged.Invoke(S().renderW, S().renderH);
    }
}
void ReportFullScreen(bool fullScreen) { S().fullScreen = fullScreen; }
Callback<int, int>& resolutionChanged() { return S().resolutionChanged; }
} // namespace Screen

} // namespace rw
