// The sound device on SDL2: opens SDL's default output (48 kHz stereo float, 1024
// frames a buffer) and lets its audio thread pull the engine's mixer.
//
// Usage:
//   if (!headless) rw::sdl::StartAudioDevice();   // false: no device, the null output plays on
//   ...
//   rw::sdl::StopAudioDevice();                    // before exit
//
// Contract:
// - StartAudioDevice opens the device and switches the mixer to it; playback carries
//   on from where the null output had it. When SDL cannot open a device it logs a
//   warning naming SDL's reason, leaves the mixer on the null output (which keeps
//   playback time moving) and returns false. Calling it while running returns true.
// - StopAudioDevice waits for the audio thread to finish its buffer, closes the
//   device and switches the mixer back to the null output. It does nothing when no
//   device is open; it also runs by itself at process exit.
// - SDL_AUDIODRIVER chooses the driver as usual ("dummy" has no sound card and still
//   runs the audio thread in real time). Main thread only.
#pragma once

namespace rw::sdl {

bool StartAudioDevice();
void StopAudioDevice();
// True while a device is open and pulling the mixer.
bool AudioDeviceRunning();

} // namespace rw::sdl
