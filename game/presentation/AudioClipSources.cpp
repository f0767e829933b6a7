// AudioClipSources: the registered clip bank.
#include "game/presentation/AudioClipSources.h"

#include "engine/Object.h"
#include "game/core/RuntimeScope.h"

namespace {
// Holds the single registered clip bank; the setter itself checks nothing, so AudioManager::Awake
// tests for a registered bank before calling it.
RuntimeInstance<AudioClipSources> s_instance;
} // namespace

AudioClipSources* AudioClipSources::Instance() { return s_instance.Get(); }

void AudioClipSources::Instance(AudioClipSources* bank) {
    s_instance.Set(bank);
}
