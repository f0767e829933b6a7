// The game's process-wide services, made once before the first scene and kept across
// scene loads: the device profile (PerformanceSettings), the music and sound player
// (AudioManager with its clip bank), and the ads stack. The start-up scene will own
// them; until it exists, the app makes them here before it loads a gameplay scene.
//
// Usage:
//   content::StartGameServices();   // safe to call again: it makes what is missing
//
// Contract:
// - "GameServices" (surviving loads) carries PerformanceSettings, AudioClipSources
//   (the effects and the music tracks, generated) and AudioManager; "AdsManager"
//   (surviving loads) the ads stack with its networks, consent and no-internet popup,
//   as the start-up scene carries it. Existing live managers are left as they are.
// - The ads stack is not started here: networks start once the privacy policy is
//   accepted, which the start-up scene asks.
#pragma once

namespace content {

void StartGameServices();
// Just the ads stack (the ads lab uses it on its own).
void EnsureAdsStack();

} // namespace content
