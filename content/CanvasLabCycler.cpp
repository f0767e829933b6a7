// CanvasLabCycler: turns the CanvasLab's interface pages by time or by key.
#include "content/CanvasLabCycler.h"

#include "engine/Input.h"
#include "engine/Time.h"

namespace content {

// Update picks a page by key or elapsed time; ShowPage does the switching and restarts the
// interval, whichever way it was called.
void CanvasLabCycler::ShowPage(int index) {
    if (pages.empty()) return;
    const int count = static_cast<int>(pages.size());
    // The second % folds negatives: with 5 pages, -1 becomes (-1 + 5) % 5 = 4, and 5 becomes 0.
    m_page = ((index % count) + count) % count;
    m_shownAt = rw::Time::unscaledTime();
    const Page& p = pages[static_cast<size_t>(m_page)];
    // Everything goes off first, so an object both managed and on this page ends up active.
    for (const auto& object : managed)
        if (object) object->SetActive(false);
    for (const auto& object : p.show)
        if (object) object->SetActive(true);
    if (controlsCanvas) controlsCanvas->SetEnabled(p.controls);
    if (caption) caption->text = std::to_string(m_page + 1) + "/" + std::to_string(count) + "  " + p.name;
    onPage.Invoke(m_page);
}

void CanvasLabCycler::Start() { ShowPage(0); }

void CanvasLabCycler::Update() {
    // Number keys past the last page do nothing.
    for (int k = 0; k < 9 && k < static_cast<int>(pages.size()); ++k)
        if (rw::Input::GetKeyDown(static_cast<rw::KeyCode>(static_cast<int32_t>(rw::KeyCode::Alpha1) + k))) {
            cycling = false;
            ShowPage(k);
            return;
        }
    if (rw::Input::GetKeyDown(rw::KeyCode::Tab)) cycling = true;
    // Exact page per frame count at fixed steps: compare against whole intervals.
    if (cycling && rw::Time::unscaledTime() - m_shownAt >= static_cast<double>(interval) - 1e-6) ShowPage(m_page + 1);
}

} // namespace content
