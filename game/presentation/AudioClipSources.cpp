// AudioClipSources: the registered clip bank.
#include "game/presentation/AudioClipSources.h"

#include "engine/Object.h"
#include "game/core/RuntimeScope.h"

namespace {
rw::Ref<AudioClipSources> s_instance;
bool s_resetHooked = false;
} // namespace

AudioClipSources* AudioClipSources::Instance() { return s_instance.Get(); }

void AudioClipSources::Instance(AudioClipSources* bank) {
    s_instance = bank;
    // A handle from an earlier runtime would resolve against the next one's objects.
    ForgetOnceWithRuntime(s_resetHooked, [] { s_instance.Reset(); });
}
