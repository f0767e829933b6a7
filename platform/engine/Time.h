// Time: game time (scaled, capped) and real time, per frame and in total.
//
// Usage:
//   transform()->Translate(velocity * rw::Time::deltaTime());
//   rw::Time::SetTimeScale(0.0f);       // pause: game-time waits and delayed calls freeze
//
// Contract:
// - deltaTime = min(frame time, maximumDeltaTime) * timeScale; maximumDeltaTime is
//   1/3 s by default so a stall does not teleport the game.
// - unscaledDeltaTime and realtimeSinceStartup follow the real clock (in tests, the
//   frame times given to Runtime::Step), unaffected by timeScale.
// - time and unscaledTime are the sums of the per-frame values; frameCount counts
//   frames stepped.
// - Application::targetFrameRate: -1 means the platform default (the display's
//   refresh, 60 when unknown); the windowed loop paces to it.
// - fixedDeltaTime is the fixed simulation step of the current runtime (0.02 s by
//   default); nothing in the runtime steps on it yet, it is kept for what will.
// - Application::lowMemory is the platform's low-memory warning: NotifyLowMemory
//   (called on the main thread by the platform layer, a tool or a test) calls its
//   listeners there, in the order added. Process-wide; listeners remove themselves.
// - Application::ReleaseFreeMemory hands heap memory already freed back to the
//   system: the nearest thing to a full collection a native runtime has.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/Callback.h"
#include "engine/DeviceInfo.h"

namespace rw {

struct TimeState {
    double time = 0.0;
    double unscaledTime = 0.0;
    double realtime = 0.0;
    double timeSinceLevelLoadStart = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    uint64_t frameCount = 0;
    int targetFrameRate = -1;
    float fixedDeltaTime = 0.02f;
};

namespace Time {
float deltaTime();
float unscaledDeltaTime();
float time();
double timeAsDouble();
float unscaledTime();
float realtimeSinceStartup();
float timeSinceLevelLoad();
float timeScale();
void SetTimeScale(float scale);
float maximumDeltaTime();
void SetMaximumDeltaTime(float seconds);
int frameCount();
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds);  // <= 0 or NaN keeps the current step
} // namespace Time

namespace Application {
int targetFrameRate();
void SetTargetFrameRate(int fps);
// The frame rate the loop paces to: targetFrameRate, or the platform default.
int EffectiveFrameRate();
void SetPlatformDefaultFrameRate(int fps);
std::string version();
NetworkReachability internetReachability();
SystemLanguage systemLanguage();
std::filesystem::path persistentDataPath();
bool isFocused();
void Quit();
bool QuitRequested();
Callback<>& lowMemory();
void NotifyLowMemory();
void ReleaseFreeMemory();
} // namespace Application

// Sleeps the rest of a frame's budget for the windowed loop.
class FramePacer {
public:
    // Waits until 1/fps seconds have passed since the previous call's end.
    void Wait(int fps);

private:
    std::chrono::steady_clock::time_point m_next{};
};

} // namespace rw
