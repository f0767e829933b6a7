// Quality levels (0 lowest .. 3 highest) and the screen's render resolution. The
// renderer reads both and reacts to their change callbacks.
//
// Usage:
//   rw::QualitySettings::SetQualityLevel(1, true);
//   rw::Screen::SetResolution(rw::Screen::width() / 2, rw::Screen::height() / 2, true);
//
// What each level buys in the GL renderer (read every frame, so a change shows at once):
//   0 "Low"    the 3D scene at half the render resolution (scaled up; the 2D overlay
//              stays sharp), no anti-aliasing, no shadows, bilinear filtering from the
//              nearest mip level, Auto lights computed per vertex
//   1 "Medium" full resolution, otherwise as 0 but with per-pixel Auto lights
//   2 "High"   as 1 with the sun's shadows (1024 texel map, one filtered tap), 4x
//              multisample anti-aliasing and trilinear filtering
//   3 "Ultra"  as 2 with 8x anisotropic filtering and sharper shadows (2048 texel
//              map, soft lights filtered over four taps)
// On software GL (no GPU, two render threads) the Sandbox at 1280 x 720 measured
// about 9 ms a frame at level 0 and 16 ms at 1, 45 ms at 2 (5 of them shadows) and
// 100 ms at 3: multisampling and anisotropy are shaded on the CPU there (see
// bench_RenderBench). A GPU makes all of them cheap.
//
// shadowDistance: shadows are drawn out to this distance from the camera (default 40 m).
//
// Contract: a level outside 0..count-1 is clamped (and logged). Screen width/height
// are the render resolution; the window reports its own size with SetWindowSize,
// which resets the render resolution unless one was set explicitly.
#pragma once

#include <string>
#include <vector>

#include "engine/Callback.h"

namespace rw {

namespace QualitySettings {
int GetQualityLevel();
void SetQualityLevel(int level, bool applyExpensiveChanges = true);
const std::vector<std::string>& names();
int count();
Callback<int>& levelChanged();
float shadowDistance();
void SetShadowDistance(float metres);
} // namespace QualitySettings

namespace Screen {
int width();
int height();
bool fullScreen();
void SetResolution(int width, int height, bool fullScreen);
// Window size in pixels (set by the window backend); headless: 1280 x 720.
int windowWidth();
int windowHeight();
void SetWindowSize(int width, int height);
// The window's actual mode as the backend switched it (F11): fullScreen() follows it,
// the resolution stays and nothing is announced.
void ReportFullScreen(bool fullScreen);
Callback<int, int>& resolutionChanged();
} // namespace Screen

} // namespace rw
