// InGameStaticAd: the ad break routine and its ways out.
#include "game/ads/InGameStaticAd.h"

#include "engine/Runtime.h"
#include "engine/Time.h"
#include "game/ads/AdsManager.h"
#include "game/ads/InGameAdLevelLink.h"
#include "game/core/GameConstants.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/SpraySwitching.h"
#include "game/washing/WM_Spray.h"

namespace {
WM_Spray* SelectedGun() {
    SpraySwitching* guns = SpraySwitching::Instance();
    return guns ? guns->SelectedGun() : nullptr;
}
} // namespace

void InGameStaticAd::Start() { GameConstants::ShowInGameAd(AdsManager::RemoteSettings().ShowInGameAd); }

bool InGameStaticAd::AdAvailable() {
    AdsManager* ads = AdsManager::Instance();
    if (!ads || !ads->HasInterstitial()) return false;
    if (!GameConstants::ShowInGameAd()) return false;
    if (AdPanel && AdPanel->activeSelf()) return false;
    // A break that is still winding down (panel already off) must not overlap a new one.
    if (m_inBreak) return false;
    const InGameAdLevelLink* level = InGameAdLevelLink::Find();
    return level && level->LevelHasMuchLeft();
}

void InGameStaticAd::ShowAd() {
    if (!AdAvailable()) return;
    m_routine = StartCoroutine(InGameAdRoutine());
}

void InGameStaticAd::ShowFrame(int index) {
    if (GifImg) GifImg->sprite = gifTextures[static_cast<size_t>(index)];
}

void InGameStaticAd::SetLogo(bool visible) {
    if (logoTween) logoTween->gameObject()->SetActive(visible);
}

rw::Routine InGameStaticAd::InGameAdRoutine() {
    m_inBreak = true;
    if (InGameAdLevelLink* level = InGameAdLevelLink::Find()) level->PlayConfetti(true);
    if (AdPanel) AdPanel->SetActive(true);
    if (WM_Spray* gun = SelectedGun()) gun->StopSprayingForced();
    if (UIManager* ui = UIManager::Instance()) ui->StopTouchInput();
    if (AdsManager* ads = AdsManager::Instance()) ads->HideBanner();
    // Play stops: game time is frozen, so every wait below is on real time.
    rw::Time::SetTimeScale(0.0f);
    co_await rw::WaitForSecondsRealtime{kLeadInSeconds};

    const int frames = static_cast<int>(gifTextures.size());
    for (int i = 0; i < frames; ++i) {
        ShowFrame(i);
        co_await rw::WaitForSecondsRealtime{kFrameSeconds};
    }

    SetLogo(true);
    co_await rw::WaitForSecondsRealtime{kLogoSeconds};

    if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitial(PlacementName);
    // The interstitial covers the game and takes its focus; only time with focus
    // counts, so the break never winds down (and play never resumes) under the ad.
    for (double left = kAfterAdSeconds; left > 1e-4;) {
        co_await rw::NextFrame{};
        if (rw::Runtime::Current().HasFocus()) left -= rw::Time::unscaledDeltaTime();
    }

    SetLogo(false);
    for (int i = frames - 2; i >= 0; --i) {
        ShowFrame(i);
        co_await rw::WaitForSecondsRealtime{kFrameSeconds};
    }

    if (AdPanel) AdPanel->SetActive(false);
    if (InGameAdLevelLink* level = InGameAdLevelLink::Find()) level->PlayConfetti(false);
    if (WM_Spray* gun = SelectedGun()) gun->ForceToSpray();
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowBanner();
    rw::Time::SetTimeScale(1.0f);
    m_inBreak = false;
}

void InGameStaticAd::Interrupt() {
    if (!m_inBreak) return;
    m_inBreak = false;
    StopCoroutine(m_routine);
    // A frozen clock would outlive this object and stall whatever scene comes next.
    rw::Time::SetTimeScale(1.0f);
    SetLogo(false);
    if (AdPanel) AdPanel->SetActive(false);
}

void InGameStaticAd::OnDisable() {
    // Merely disabling keeps the routine running; deactivation stops it.
    if (!gameObject()->activeInHierarchy()) Interrupt();
}

void InGameStaticAd::OnDestroy() { Interrupt(); }

void InGameStaticAd::OnApplicationFocus(bool) {
    if (AdPanel && AdPanel->activeSelf() && logoTween && logoTween->gameObject()->activeSelf()) SetLogo(false);
}
