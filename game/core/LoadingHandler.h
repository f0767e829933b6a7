// LoadingHandler: the loading screen's holder in a menu. It only hides its loading
// panel before its first frame; the menus show it when they start loading.
//
// Usage (the content builder binds the objects):
//   handler->SelectionPanel = modeCards;  handler->LoadingPanel = loadingScreen;
//   handler->AdImg = adNotice;  handler->loadingImg = loadingBar;  handler->loadDuration = 5;
//
// Contract: Start deactivates LoadingPanel when it is set; nothing else.
#pragma once

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"

class LoadingHandler : public rw::Behaviour {
public:
    rw::Ref<rw::GameObject> SelectionPanel;
    rw::Ref<rw::GameObject> LoadingPanel;
    rw::Ref<rw::Image> AdImg;
    rw::Ref<rw::Image> loadingImg;
    float loadDuration = 5.0f;  // seconds

    void Start() override;
};
