// Toast queue: one toast on screen at a time, for 2 s or 3.5 s of real time.
// Drawing is ToastPanelView.cpp.
#include "kits/services/ToastPanel.h"

#include <algorithm>

#include "engine/Time.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

// Shows queued toasts one after another. Enqueue starts a toast at once if none is showing;
// otherwise it waits until Update has counted the current one down and calls ShowNext. ShowNext
// also ends the run: on an empty queue it clears the text and hides the view.
ToastPanel* ToastPanel::Instance() {
    detail::Hub* hub = detail::Hub::Existing();
    return hub ? hub->Toasts() : nullptr;
}

void ToastPanel::Enqueue(std::string text, ToastLength length) {
    m_queue.push_back({std::move(text), length});
    if (!m_showing) ShowNext();
}

void ToastPanel::ShowNext() {
    if (m_queue.empty()) {
        m_showing = false;
        m_text.clear();
        RefreshView();
        return;
    }
    Item item = std::move(m_queue.front());
    m_queue.pop_front();
    m_showing = true;
    m_text = std::move(item.text);
    m_remaining = item.length == ToastLength::Long ? DeviceUtilities::kLongToastSeconds : DeviceUtilities::kShortToastSeconds;
    if (detail::Hub* hub = detail::Hub::Existing())
        hub->Record("Device", "event", "Toast.Shown",
                    {{"text", m_text}, {"length", item.length == ToastLength::Long ? "long" : "short"}});
    BuildView();
    RefreshView();
}

void ToastPanel::Update() {
    if (!m_showing) return;
    // Overshoot is not carried over: ShowNext sets m_remaining afresh for the next toast.
    m_remaining -= rw::Time::unscaledDeltaTime();
    if (m_remaining <= 0.0f) {
        // Recorded before ShowNext, which replaces or clears m_text.
        if (detail::Hub* hub = detail::Hub::Existing()) hub->Record("Device", "event", "Toast.Hidden", {{"text", m_text}});
        ShowNext();
    }
}

void ToastPanel::OnDestroy() {
    m_showing = false;
    m_queue.clear();
    DestroyView();
}

} // namespace rw::services
