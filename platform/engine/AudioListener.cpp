// AudioListener: joins the mixer to the frame so the global pause and volume are
// taken even in a scene whose sources come later.
#include "engine/AudioListener.h"

#include "engine/AudioMixer.h"

namespace rw {

void AudioListener::Awake() { AudioMixer::Instance().AttachToRuntime(); }

} // namespace rw
