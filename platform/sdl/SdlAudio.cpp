// The SDL sound device: an AudioOutput whose SDL audio-thread callback pulls the mixer.
#include "sdl/SdlAudio.h"

#include <SDL.h>

#include <string>

#include "engine/AudioMixer.h"
#include "engine/Log.h"

namespace rw::sdl {

namespace {

class SdlAudioOutput final : public AudioOutput {
public:
    const char* name() const override { return m_name.c_str(); }
    bool rendersOnOwnThread() const override { return true; }

    // SDL's audio thread. The mixer neither locks nor allocates here.
    static void SDLCALL Callback(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<SdlAudioOutput*>(user);
        AudioMixer& mixer = AudioMixer::Instance();
        if (self->format == AUDIO_S16SYS)
            mixer.RenderS16(reinterpret_cast<int16_t*>(stream), bytes / static_cast<int>(sizeof(int16_t) * AudioMixer::kChannels));
        else
            mixer.Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * AudioMixer::kChannels));
    }

    SDL_AudioDeviceID device = 0;
    SDL_AudioFormat format = AUDIO_F32SYS;
    std::string m_name = "sdl";
};

struct DeviceState {
    SdlAudioOutput output;
    bool subsystemUp = false;
    ~DeviceState() { StopAudioDevice(); }  // at exit, before the mixer goes
};

DeviceState& State() {
    AudioMixer::Instance();  // made first, so it is destroyed after the device closes
    static DeviceState state;
    return state;
}

SDL_AudioDeviceID Open(SdlAudioOutput& out, SDL_AudioSpec& have, int allowedChanges) {
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = &out;
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowedChanges);
}

} // namespace

bool StartAudioDevice() {
    DeviceState& s = State();
    if (s.output.device) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("Audio: no sound device (") + SDL_GetError() + "); playing on the null output");
        return false;
    }
    s.subsystemUp = true;

    // Take the device's own sample type when it is one we mix to, else let SDL convert.
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = Open(s.output, have, SDL_AUDIO_ALLOW_FORMAT_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device && have.format != AUDIO_F32SYS && have.format != AUDIO_S16SYS) {
        SDL_CloseAudioDevice(device);
        device = Open(s.output, have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    }
    if (!device) {
        Log::Warning(std::string("Audio: no sound device (") + SDL_GetError() + "); playing on the null output");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.subsystemUp = false;
        return false;
    }
    s.output.device = device;
    s.output.format = have.format;
    const char* driver = SDL_GetCurrentAudioDriver();
    s.output.m_name = std::string("sdl:") + (driver ? driver : "?");

    // The device is paused until here, so the mixer switches before the first callback.
    AudioMixer::Instance().SetOutput(&s.output);
    SDL_PauseAudioDevice(device, 0);
    Log::Info("Audio: " + s.output.m_name + " device, " + std::to_string(have.freq) + " Hz, " +
              std::to_string(have.channels) + " channels, " + (have.format == AUDIO_S16SYS ? "16-bit" : "float") +
              ", " + std::to_string(have.samples) + "-frame buffers");
    return true;
}

void StopAudioDevice() {
    DeviceState& s = State();
    if (s.output.device) {
        SDL_CloseAudioDevice(s.output.device);  // returns once the callback has finished
        s.output.device = 0;
        AudioMixer::Instance().SetOutput(nullptr);
    }
    if (s.subsystemUp) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.subsystemUp = false;
    }
}

bool AudioDeviceRunning() { return State().output.device != 0; }

} // namespace rw::sdl
