// The game window on SDL2: an OpenGL 3.3 core context, and the event pump that
// feeds rw::Input, the runtime's focus and quit requests, and rw::Screen's size.
//
// Usage:
//   auto window = rw::sdl::SdlWindow::Create({.title = "Rinseworks"});
//   if (!window) return 1;                     // logged: no display, no GL 3.3
//   while (!runtime.QuitRequested()) {
//       window->PumpEvents();                  // before stepping the frame
//       runtime.Step(dt);                      // the render callback swaps
//   }
//
// Contract:
// - Create initialises SDL's video and game-controller subsystems, opens a resizable,
//   high-DPI aware window and makes its GL context current (swap interval 0: the
//   frame loop paces itself). SDL_VIDEODRIVER=offscreen renders with no display.
//   Null (logged) on failure. One window at a time.
// - PumpEvents: InputFeed::BeginFrame, then every pending event:
//   keys (repeats ignored) -> InputFeed::Key; mouse -> one pointer in render-target
//   pixels, origin bottom-left (touch-synthesised mouse events are dropped, so touches
//   are not counted twice); fingers -> touches (normalised positions scaled to the
//   render target; small ids, lowest free first); game controllers are opened when
//   added and feed buttons and axes (y up is +); F11 toggles full screen; window
//   close / SDL_QUIT -> Runtime::RequestQuit; focus gained / lost ->
//   Runtime::SendApplicationFocus (and InputFeed::Reset on loss); minimise / restore
//   -> SendApplicationPause; size changes -> Screen::SetWindowSize(drawable pixels).
//   Afterwards the cursor follows Input::pointerCaptured() (relative mouse mode).
// - Screen::SetResolution(..., fullScreen) from the game switches full screen too.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/Callback.h"

namespace rw::sdl {

struct WindowOptions {
    std::string title = "Rinseworks";
    int width = 1280;   // in screen points (the drawable may be larger on high-DPI)
    int height = 720;
    bool fullScreen = false;
    bool hidden = false;
};

class SdlWindow {
public:
    static std::unique_ptr<SdlWindow> Create(const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void PumpEvents();
    void Swap();

    int drawableWidth() const { return m_drawableW; }
    int drawableHeight() const { return m_drawableH; }
    bool fullScreen() const;
    void SetFullScreen(bool fullScreen);
    SDL_Window* native() const { return m_window; }
    // The display's refresh rate in Hz, 0 when unknown.
    int refreshRate() const;

private:
    SdlWindow() = default;
    void HandleEvent(const SDL_Event& e);
    void UpdateSize();
    int TouchIdFor(int64_t finger, bool create);
    void ReleaseTouchId(int64_t finger);

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    int m_drawableW = 0, m_drawableH = 0;
    int m_pointsW = 1, m_pointsH = 1;
    bool m_relative = false;
    std::map<int64_t, int> m_touchIds;
    std::vector<SDL_GameController*> m_controllers;
    ListenerId m_resolutionListener = kNoListener;
};

} // namespace rw::sdl
