// Checks internet reachability once a second of unscaled time and reports changes.
//
// Contract: status starts false, so a first check that finds the internet reports
// true and a first check that finds none reports nothing; later only changes are
// reported.
#pragma once

#include <functional>

#include "engine/Behaviour.h"

class CheckInternetOverTime : public rw::Behaviour {
public:
    std::function<void(bool)> statusChanged;
    float timer = 0.0f;
    bool status = false;

    void SetCallback(std::function<void(bool)> callback) { statusChanged = std::move(callback); }
    void Update() override;
};
