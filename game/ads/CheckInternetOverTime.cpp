// Once-a-second reachability check.
#include "game/ads/CheckInternetOverTime.h"

#include "engine/Time.h"
#include "game/ads/AdConstants.h"

void CheckInternetOverTime::Update() {
    timer += rw::Time::unscaledDeltaTime();
    if (timer <= 1.0f) return;
    timer = 0.0f;
    const bool reachable = AdConstants::InternetAvailable();
    if (reachable == status) return;
    status = reachable;
    if (statusChanged) statusChanged(reachable);
}
