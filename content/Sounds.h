// The game's sounds, made in code from noise, tones, sweeps and envelopes: no audio
// files ship with the game.
//
// Usage:
//   hum->clip = content::Sounds::Get("MachineHum");   // a seamless loop
//   button->PlayOneShot(content::Sounds::Get("Click"));
//
// Clips: "WaterHiss" (filtered noise, loop), "MachineHum" (low tone with harmonics,
// loop), "Click", "Coin", "Fanfare", "Fireworks", "Whoosh", and the washer guns'
// loops: "WideFanSpray" (broad, soft), "MediumFanSpray" (narrower, hissier),
// "SmallFanSpray" (thin, sharp hiss), "BeamJet" (hard, bright jet), "RotorJet" (a
// jet that swirls 2.5 times a second) and "BeamPump" (the beams' pulsing pump; the
// fans run on "MachineHum"). All are 48 kHz mono,
// identical on every run (fixed seeds), with peaks below 1; the loops join without
// a click and the one-shots start and end at silence.
//
// Contract: Get makes a clip on first use and then returns the same shared clip; an
// unknown name logs a warning listing the known ones and returns null. Main thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AudioClip.h"

namespace content::Sounds {

std::shared_ptr<rw::AudioClip> Get(std::string_view name);
// The samples of a clip made afresh, bypassing the shared clip (empty for an
// unknown name, without a warning): for checking that a recipe repeats exactly.
std::vector<float> Render(std::string_view name);
// Every name Get knows, in a fixed order.
const std::vector<std::string>& Names();

} // namespace content::Sounds
