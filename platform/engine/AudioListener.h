// AudioListener: the ears of the scene, usually on the camera, and the global pause
// and volume of everything heard.
//
// Usage:
//   camera->AddComponent<rw::AudioListener>();
//   rw::AudioListener::pause = true;      // an advert is showing: the game goes quiet
//   rw::AudioListener::volume = 0.5f;     // the settings' master volume
//
// Contract:
// - pause: while true, sources mix silence and their time stands still, except
//   sources with ignoreListenerPause (menu and advert sounds), which play on. Their
//   isPlaying stays true; clearing pause resumes them where they were.
// - volume multiplies every source, clamped to 0..1.
// - Both are taken once a frame after LateUpdate, are process-wide, main thread only,
//   and return to false and 1 when a runtime shuts down.
// - Sources are heard with or without a listener component: sound is mixed flat
//   (no positions), so the component's only work is joining the frame's audio step.
#pragma once

#include "engine/Behaviour.h"

namespace rw {

class AudioListener final : public Behaviour {
public:
    static inline bool pause = false;
    static inline float volume = 1.0f;

    void Awake() override;
};

} // namespace rw
