// CanvasLabCycler: the CanvasLab development scene's page turner. It shows the in-game
// interface one state at a time (play, pause, level complete, required gun, ...) so
// each can be looked at, on screen or in a headless screenshot.
//
// Contract:
// - Every `interval` seconds of real time it shows the next page (after the last, the
//   first again), so frame N of a run at fixed 1/60 s steps shows page
//   (N / (60 x interval)) modulo the page count. Keys 1..9 pick a page and stop the
//   turning; Tab turns it on again.
// - Showing a page activates its objects and deactivates every other managed object,
//   and enables the controls' canvas only on pages that say so.
// - onPage fires after each page is shown (the lab writes its sample values there,
//   after the interface's own Start has written the real ones).
// - Real time, so a page that sets the time scale to 0 does not stop it.
#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Callback.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace content {

class CanvasLabCycler : public rw::Behaviour {
public:
    struct Page {
        std::string name;
        std::vector<rw::Ref<rw::GameObject>> show;
        bool controls = false;
    };

    std::vector<Page> pages;
    std::vector<rw::Ref<rw::GameObject>> managed;  // everything a page may show
    rw::Ref<rw::Canvas> controlsCanvas;
    rw::Ref<rw::Text> caption;                      // names the page shown (optional)
    rw::Callback<int> onPage;                       // after a page is shown (its index)
    float interval = 2.0f;
    bool cycling = true;

    int page() const { return m_page; }
    void ShowPage(int index);

    void Start() override;
    void Update() override;

private:
    int m_page = 0;
    double m_shownAt = 0.0;
};

} // namespace content
