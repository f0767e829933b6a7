// The audio mixer: a fixed pool of voices mixed to 48 kHz stereo float, fed by the
// main thread through a lock-free queue and pulled by an output — the null output on
// the main thread (headless, tests), or a sound device's own thread.
//
// Usage (components do this for you; see AudioSource.h):
//   rw::AudioMixer& mixer = rw::AudioMixer::Instance();
//   mixer.nullOutput().StartCapture(48000);      // tests: keep what was mixed
//   runtime.Step(1.0f / 60.0f);                 // the audio step mixes 800 frames
//   const std::vector<float>& lr = mixer.nullOutput().captured();
//   // a device backend: mixer.SetOutput(&device) before its thread starts calling
//   // mixer.Render(buffer, frames); SetOutput(nullptr) after that thread has stopped.
//
// Contract:
// - Threads. Everything but Render/RenderS16 is main-thread only. The main thread
//   never waits on the render thread: commands (start, stop, pause, seek, gain,
//   pitch, loop, listener state) go through a single-producer single-consumer ring,
//   and voice positions come back through a triple-buffered snapshot, both free of
//   locks. Render never allocates, never locks, never logs.
// - Timing. Once a frame, after LateUpdate (a runtime late system), the mixer takes
//   this frame's source and listener changes, hands all pending commands over, lets
//   the null output mix unscaledDeltaTime x 48000 frames (fractions carried to the
//   next frame, so the total is exact), and reads back positions and ended voices. So
//   after Step(dt) n times a playing source's time has moved n*dt*pitch seconds —
//   headless exactly as a device would move it, game time scale notwithstanding.
//   With a device, positions are as of the device's latest buffer.
// - Voices. kMaxVoices voices are shared by all sources; when all are busy a new
//   sound is refused with a warning (once per runtime). A voice freed by Stop is
//   reused only after the render side has taken the stop, so a clip is never read
//   after its last holder let go of it.
// - The mixer outlives runtimes: at a runtime's shutdown every voice stops and the
//   listener's pause and volume return to their defaults.
// - Steady-state frames allocate nothing on the main thread (pools are pre-sized).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/AudioClip.h"

namespace rw {

class AudioMixer;
class AudioSource;

// Who pulls mixed audio out of the mixer.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual const char* name() const = 0;
    // True when a thread of the output's own calls AudioMixer::Render.
    virtual bool rendersOnOwnThread() const = 0;
    // Once a frame on the main thread with the frame's real time (seconds).
    virtual void OnFrame(AudioMixer& mixer, double realDeltaSeconds) {}
};

// Headless output: mixes the frame's share of real time on the main thread and
// throws it away, or keeps it for tests.
class NullAudioOutput final : public AudioOutput {
public:
    NullAudioOutput();
    const char* name() const override { return "null"; }
    bool rendersOnOwnThread() const override { return false; }
    void OnFrame(AudioMixer& mixer, double realDeltaSeconds) override;

    // Keeps up to `maxFrames` of the mix from now on (interleaved L,R).
    void StartCapture(std::size_t maxFrames);
    void StopCapture();
    const std::vector<float>& captured() const { return m_capture; }
    std::size_t capturedFrames() const { return m_capture.size() / 2; }
    uint64_t framesRendered() const { return m_framesRendered; }
    // Forgets the carried fraction of a frame.
    void Reset() { m_fraction = 0.0; }

private:
    double m_fraction = 0.0;
    uint64_t m_framesRendered = 0;
    std::vector<float> m_scratch;
    std::vector<float> m_capture;
    std::size_t m_captureMax = 0;
    bool m_capturing = false;
};

class AudioMixer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kMaxVoices = 128;
    static constexpr int kBlockFrames = 1024;  // the null output mixes in blocks of at most this
    static constexpr float kMinPitch = -3.0f;
    static constexpr float kMaxPitch = 3.0f;

    static AudioMixer& Instance();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // ---- outputs (main thread) ----
    // Switches who pulls; null selects the built-in null output. A device output must
    // not call Render before this returns, and the previous device must have stopped.
    void SetOutput(AudioOutput* output);
    AudioOutput& output() const { return *m_output; }
    NullAudioOutput& nullOutput() { return m_null; }

    // ---- the render side (the output's thread) ----
    // Takes pending commands, mixes `frames` interleaved stereo frames into `out`
    // (overwriting it, clamped to -1..1) and publishes voice positions.
    void Render(float* out, int frames);
    // The same as 16-bit integers, for devices that only take those (mixed in blocks
    // of kBlockFrames through a scratch buffer of the render side's own).
    void RenderS16(int16_t* out, int frames);

    // ---- state as the main thread sees it ----
    int activeVoiceCount() const { return kMaxVoices - static_cast<int>(m_free.size()); }
    uint64_t framesMixed() const { return m_framesMixedSeen; }

    // Joins the current runtime's frame (idempotent). Sources and listeners call it.
    void AttachToRuntime();

private:
    friend class AudioSource;

    AudioMixer();

    // ---- the command stream ----
    enum class CommandType : uint8_t { Start, Stop, Pause, Seek, Params, Listener, StopAll };
    struct Command {
        CommandType type = CommandType::Stop;
        bool loop = false;
        bool ignoreListenerPause = false;
        bool paused = false;
        int16_t voice = -1;
        int32_t frames = 0;       // Start: clip length in frames
        int32_t channels = 1;
        const float* data = nullptr;
        double rateRatio = 1.0;   // clip frequency / output rate
        double position = 0.0;    // Start, Seek: clip frames
        float gain = 1.0f;        // Params, Start; Listener: master volume
        float pitch = 1.0f;
    };

    // Fixed-capacity lock-free ring: the main thread pushes, the render side pops.
    class CommandRing {
    public:
        static constexpr std::size_t kCapacity = 4096;
        bool Push(const Command& c);
        bool Pop(Command& c);

    private:
        std::array<Command, kCapacity> m_items{};
        alignas(64) std::atomic<std::size_t> m_head{0};  // next to pop
        alignas(64) std::atomic<std::size_t> m_tail{0};  // next to push
    };

    // ---- what the render side reports back ----
    enum class VoiceState : uint8_t { Idle, Playing, Ended };
    struct VoiceReport {
        double position = 0.0;  // clip frames
        VoiceState state = VoiceState::Idle;
    };
    struct Snapshot {
        uint64_t appliedCommands = 0;  // commands taken before this mix
        uint64_t framesMixed = 0;
        std::array<VoiceReport, kMaxVoices> voices{};
    };

    // ---- render-side voices (touched only by the render thread) ----
    struct Voice {
        bool active = false;
        bool paused = false;
        bool loop = false;
        bool ignoreListenerPause = false;
        const float* data = nullptr;
        int32_t frames = 0;
        int32_t channels = 1;
        double rateRatio = 1.0;
        float pitch = 1.0f;
        float gain = 1.0f;
        double position = 0.0;
    };

    // ---- main-thread mirror of each voice ----
    enum class SlotState : uint8_t { Free, Active, Retiring };
    struct Slot {
        SlotState state = SlotState::Free;
        bool mainVoice = false;        // the source's Play() voice (not a one-shot)
        bool paused = false;
        AudioSource* owner = nullptr;  // cleared before the owner goes away
        int prevOfOwner = -1;
        int nextOfOwner = -1;
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1.0f;      // PlayOneShot's scale
        uint64_t syncCommand = 0;      // reports taken before this command are stale
        uint64_t retireCommand = 0;
        double position = 0.0;         // clip frames, last known
    };

    // Main thread, used by AudioSource.
    int StartVoice(AudioSource* owner, bool mainVoice, const std::shared_ptr<AudioClip>& clip, double startFrames,
                   float volumeScale);
    void StopVoice(int voice);
    void PauseVoice(int voice, bool paused);
    void SeekVoice(int voice, double frames);
    void SendParams(int voice);
    double VoicePositionFrames(int voice) const { return m_slots[static_cast<std::size_t>(voice)].position; }
    void RegisterSource(AudioSource* source);
    void UnregisterSource(AudioSource* source);

    void Stage(const Command& c);
    void FlushStaged();
    void FrameStep();
    void ReadReports();
    void RetireSlot(int voice, uint64_t command);
    void FreeSlot(int voice);
    void LinkToOwner(int voice);
    void UnlinkFromOwner(int voice);
    void Shutdown();

    // Render thread.
    void ApplyCommands();
    void Apply(const Command& c);
    void MixVoice(Voice& v, float* out, int frames);
    void Publish();

    // Main-thread state.
    AudioOutput* m_output = nullptr;
    NullAudioOutput m_null;
    std::array<Slot, kMaxVoices> m_slots{};
    std::vector<int> m_free;
    std::vector<Command> m_staged;
    std::size_t m_stagedHead = 0;
    uint64_t m_commandsStaged = 0;
    uint64_t m_framesMixedSeen = 0;
    std::vector<AudioSource*> m_sources;
    bool m_sentListenerPause = false;
    float m_sentListenerVolume = 1.0f;
    bool m_warnedFull = false;
    void* m_runtime = nullptr;  // the runtime whose frame we are in (identity only)
    std::size_t m_snapshotRead = 1;  // the slot the main thread reads

    // Shared between the threads.
    CommandRing m_ring;
    std::array<Snapshot, 3> m_snapshots{};
    alignas(64) std::atomic<uint32_t> m_latest{2};  // slot index | kFresh

    // Render-thread state.
    std::array<Voice, kMaxVoices> m_voices{};
    uint64_t m_commandsApplied = 0;
    uint64_t m_framesMixed = 0;
    bool m_listenerPaused = false;
    float m_listenerVolume = 1.0f;
    std::size_t m_snapshotWrite = 0;  // the slot the render side fills
    std::array<float, kBlockFrames * kChannels> m_s16Scratch{};
};

} // namespace rw
