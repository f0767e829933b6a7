// Looks after the no-internet popup: shows it (from the template at resourcePath,
// kept across scene loads) when the internet is gone and removes it when it is back,
// checked on every active-scene change or once a second, as Visibility says.
//
// Usage:
//   manager->InternetPanel->Initialize();     // from AdsManager::Initialize_AdNetworks
//   InternetPanel->Hide(AdConstants::InternetAvailable());
//
// Contract:
// - OnSceneChange: while enabled, every active-scene change calls Hide(reachable).
//   OnUpdateLoop: Initialize adds a CheckInternetOverTime beside it with Hide as its
//   callback (once). NeverShow: neither.
// - Hide(true) destroys the popup when there is one. Hide(false) creates one when
//   ShowInternetPopup (remote settings) is on and none exists. A template that cannot
//   be loaded is logged once per manager and no popup appears.
#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Callback.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/ads/PopupStatus.h"

class InternetPanelManager : public rw::Behaviour {
public:
    static constexpr const char* DefaultResourcePath = "Prefabs/InternetPanel";

    PopupStatus Visibility = PopupStatus::OnSceneChange;
    std::string resourcePath = DefaultResourcePath;
    rw::Ref<rw::GameObject> Panel;

    void OnEnable() override;
    void OnDisable() override;

    void Initialize();
    void Hide(bool internetStatus);

private:
    rw::ListenerId m_sceneListener = rw::kNoListener;
    bool m_checkerAdded = false;
    bool m_reportedMissingTemplate = false;
};
