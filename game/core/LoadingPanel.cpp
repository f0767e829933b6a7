// LoadingPanel: the cross-fading slideshow and the rotating tips of a loading screen.
#include "game/core/LoadingPanel.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "game/core/GameConstants.h"

namespace {
constexpr float kFirstPictureDelay = 2.5f;  // real seconds
constexpr float kFadeRate = 0.5f;           // per second of game time: a 2 s fade
constexpr float kPictureHold = 3.0f;        // real seconds
constexpr float kTipInterval = 4.5f;        // game seconds
constexpr int kAdNoticeFontSize = 30;

// The first choice skips index 0; a list too short for that falls back to 0 so it
// never points outside the list.
int32_t FirstChoice(std::size_t count) {
    return count >= 2 ? rw::Random::Range(1, static_cast<int>(count)) : 0;
}

int32_t NextIndex(int32_t index, std::size_t count) {
    if (count == 0) return 0;
    const int32_t next = index + 1;
    return next >= 0 && next < static_cast<int32_t>(count) ? next : 0;
}
} // namespace

void LoadingPanel::Awake() {
    if (AnimationSprites.size() < 2 || GameTips.size() < 2)
        rw::Log::Warning("LoadingPanel: " + std::to_string(AnimationSprites.size()) + " sprites and " +
                         std::to_string(GameTips.size()) + " tips; give it at least two of each");
    spriteIndex = FirstChoice(AnimationSprites.size());
    if (NextImg && !AnimationSprites.empty()) NextImg->sprite = AnimationSprites[static_cast<std::size_t>(spriteIndex)];
    tipIndex = FirstChoice(GameTips.size());
}

void LoadingPanel::Start() { RunScreen(); }

// Hiding the screen stops its routines and Start runs only once: a screen the menu shows
// again (or hid before this panel's first frame had passed) starts them afresh.
void LoadingPanel::OnEnable() {
    if (started()) RunScreen();
}

void LoadingPanel::RunScreen() {
    StopAllCoroutines();  // re-enabled without being hidden: its routines still run
    StartCoroutine(AnimateSprites());
    if (IsMainMenu && GameConstants::ShowInGameAd()) {
        // The picture routine has just shown a tip: the notice replaces it this frame.
        if (TipsTxt) {
            TipsTxt->fontSize = kAdNoticeFontSize;
            TipsTxt->text = "Ads will be shown during the game";
        }
    } else {
        StartCoroutine(RotateTips());
    }
}

void LoadingPanel::SwapSprites() {
    spriteIndex = NextIndex(spriteIndex, AnimationSprites.size());
    if (!PrevImg || !NextImg || AnimationSprites.empty()) return;
    PrevImg->sprite = NextImg->sprite;
    NextImg->sprite = AnimationSprites[static_cast<std::size_t>(spriteIndex)];
}

void LoadingPanel::ChangeTip() {
    tipIndex = NextIndex(tipIndex, GameTips.size());
    ShowTip();
}

void LoadingPanel::ShowTip() {
    if (!TipsTxt || tipIndex < 0 || tipIndex >= static_cast<int32_t>(GameTips.size())) return;
    TipsTxt->text = "Tip : " + GameTips[static_cast<std::size_t>(tipIndex)];
}

rw::Routine LoadingPanel::AnimateSprites() {
    ShowTip();
    co_await rw::WaitForSecondsRealtime{kFirstPictureDelay};
    for (;;) {
        float t = 0.0f;
        while (t < 1.0f) {
            t += rw::Time::deltaTime() * kFadeRate;
            const float amount = std::clamp(t, 0.0f, 1.0f);
            if (PrevImg) PrevImg->color = glm::mix(opaque, transparent, amount);
            if (NextImg) NextImg->color = glm::mix(transparent, opaque, amount);
            co_await rw::NextFrame{};
        }
        co_await rw::WaitForSecondsRealtime{kPictureHold};
        SwapSprites();
    }
}

rw::Routine LoadingPanel::RotateTips() {
    for (;;) {
        co_await rw::WaitForSeconds{kTipInterval};
        ChangeTip();
    }
}
