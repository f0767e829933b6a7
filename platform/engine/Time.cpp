// Time and Application facades over the current runtime; frame pacing.
#include "engine/Time.h"

#include <malloc.h>

#include <thread>

#include "engine/Runtime.h"

namespace rw {

namespace {
// Accessors fetch the current runtime's TimeState on every call, so changing the current runtime
// also changes the clock and frame-rate target they see. The setters range-check values before
// storing them, while the running totals are only read here. The default frame rate and the
// low-memory callback are shared by the whole process instead. FramePacer is separate: it keeps
// its own deadline and is told the rate.
TimeState& T() { return Runtime::Current().TimeData(); }
int g_platformDefaultFps = 60;
} // namespace

namespace Time {
float deltaTime() { return T().deltaTime; }
float unscaledDeltaTime() { return T().unscaledDeltaTime; }
float time() { return static_cast<float>(T().time); }
double timeAsDouble() { return T().time; }
float unscaledTime() { return static_cast<float>(T().unscaledTime); }
float realtimeSinceStartup() { return static_cast<float>(T().realtime); }
// Subtracts in double and narrows last, so a short time in the level stays precise late in a long
// session.
float timeSinceLevelLoad() { return static_cast<float>(T().time - T().timeSinceLevelLoadStart); }
float timeScale() { return T().timeScale; }
void SetTimeScale(float scale) { T().timeScale = scale < 0.0f ? 0.0f : scale; }
float maximumDeltaTime() { return T().maximumDeltaTime; }
void SetMaximumDeltaTime(float seconds) { T().maximumDeltaTime = seconds > 0.0f ? seconds : T().maximumDeltaTime; }
int frameCount() { return static_cast<int>(T().frameCount); }
float fixedDeltaTime() { return T().fixedDeltaTime; }
void SetFixedDeltaTime(float seconds) {
    if (seconds > 0.0f) T().fixedDeltaTime = seconds;
}
} // namespace Time

namespace Application {
int targetFrameRate() { return T().targetFrameRate; }
void SetTargetFrameRate(int fps) { T().targetFrameRate = fps <= 0 ? -1 : fps; }
int EffectiveFrameRate() { return T().targetFrameRate > 0 ? T().targetFrameRate : g_platformDefaultFps; }
void SetPlatformDefaultFrameRate(int fps) { g_platformDefaultFps = fps > 0 ? fps : 60; }
std::string version() { return DeviceInfo::Current().AppVersion(); }
NetworkReachability internetReachability() { return DeviceInfo::Current().InternetReachability(); }
SystemLanguage systemLanguage() { return DeviceInfo::Current().Language(); }
std::filesystem::path persistentDataPath() { return Runtime::Current().DataDir(); }
bool isFocused() { return Runtime::Current().HasFocus(); }
void Quit() { Runtime::Current().RequestQuit(); }
bool QuitRequested() { return Runtime::Current().QuitRequested(); }
Callback<>& lowMemory() {
    // Built on first use, so listeners can be added even during static initialisation.
    static Callback<> callback;
    return callback;
}
void NotifyLowMemory() { lowMemory().Invoke(); }
void ReleaseFreeMemory() { malloc_trim(0); }
} // namespace Application

void FramePacer::Wait(int fps) {
    using clock = std::chrono::steady_clock;
    if (fps <= 0) return;
    auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto now = clock::now();
    // A zero deadline marks the first call. More than four periods late, the schedule restarts
    // from now, so a stall is not followed by a burst of unpaced frames: at 50 fps the limit is 80
    // ms.
    if (m_next.time_since_epoch().count() == 0 || now - m_next > period * 4) m_next = now;  // after a stall
    // Steps from the old deadline, not the wake-up time, so oversleeping shortens the next wait
    // instead of accumulating.
    m_next += period;
    if (m_next > now) std::this_thread::sleep_until(m_next);
}

} // namespace rw
