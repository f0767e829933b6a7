// Internal to the stand-ins (not for game code): the behaviours on their survivor
// object — the focus watcher that turns application focus into app-state events, and
// the banner layer that draws loaded banners.
#pragma once

#include "engine/Behaviour.h"

namespace rw::services {

class ServiceHost final : public rw::Behaviour {
public:
    void OnApplicationFocus(bool hasFocus) override;
};

// Draws every banner that is on screen (network banner views and mediation banners)
// as a labelled strip; the drawing lives in BannerLayerView.cpp.
class BannerLayer final : public rw::Behaviour {
public:
    void LateUpdate() override;
    void OnDestroy() override;
    struct View;
    View* m_view = nullptr;
};

} // namespace rw::services
