// AppOpenAdapter: arms app-open ads for as long as its scene object lives. While one
// exists, an app-open ad that finishes loading is shown at once.
//
// Contract:
// - Start: AdsManager::Instance()->SetAppOpenAutoShow(true); OnDestroy:
//   SetAppOpenAutoShow(false) (only when it armed them). Nothing without an ads
//   manager.
// - Main thread only.
#pragma once

#include "engine/Behaviour.h"

class AppOpenAdapter : public rw::Behaviour {
public:
    void Start() override;
    void OnDestroy() override;

private:
    bool m_armed = false;
};
