// The base of the two ad source adapters: whether the service has started, and the
// three questions every adapter answers.
//
// Contract: isInitialized is false until the service reports that it has started;
// until then HasInterstitial / HasRewarded answer false and request nothing.
#pragma once

#include "engine/Behaviour.h"

class AdNetworkBase : public rw::Behaviour {
public:
    bool isInitialized = false;

    virtual void Initialize() = 0;
    // True when an ad of the format is loaded and can be shown; when none is and
    // doRequest is true, a load is requested (the answer is then false).
    virtual bool HasInterstitial(bool doRequest) = 0;
    virtual bool HasRewarded(bool doRequest) = 0;

protected:
    AdNetworkBase() = default;
};
