// On-screen toasts of the stand-ins: a short line of text near the bottom of the
// screen for 2 s (short) or 3.5 s (long), one after another.
//
// Usage:
//   rw::services::DeviceUtilities::ShowToast("No Internet Connection!", ToastLength::Short);
//   auto* toasts = rw::services::ToastPanel::Instance();
//   if (toasts && toasts->IsShowing()) EXPECT_EQ(toasts->CurrentText(), "No Internet Connection!");
//
// Contract: lives on the stand-ins' survivor object; Instance() is null while no
// service has been used on this runtime. Time is real (unscaled) time. A toast is on screen from the drain after
// ShowToast until its time is up; queued toasts follow in order. Drawn with the
// engine's UI widgets (ToastPanelView.cpp).
#pragma once

#include <deque>
#include <string>

#include "engine/Behaviour.h"
#include "kits/services/DeviceUtilities.h"

namespace rw::services {

class ToastPanel final : public rw::Behaviour {
public:
    static ToastPanel* Instance();

    bool IsShowing() const { return m_showing; }
    const std::string& CurrentText() const { return m_text; }
    float RemainingSeconds() const { return m_remaining; }
    std::size_t QueuedCount() const { return m_queue.size(); }

    void Enqueue(std::string text, ToastLength length);
    void Update() override;
    void OnDestroy() override;

private:
    void ShowNext();
    void BuildView();
    void DestroyView();
    void RefreshView();

    struct Item {
        std::string text;
        ToastLength length;
    };
    std::deque<Item> m_queue;
    bool m_showing = false;
    std::string m_text;
    float m_remaining = 0.0f;
    struct View;
    View* m_view = nullptr;
};

} // namespace rw::services
