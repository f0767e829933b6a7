// The audio mixer: the main thread's voice bookkeeping, the command ring, the
// render-side voices and the mix itself, and the null output.
#include "engine/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioListener.h"
#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace rw {

namespace {
// Sits just above the two low bits that hold a snapshot index, so masking with 3 removes it: 6
// means snapshot 2, unread.
constexpr uint32_t kFresh = 4;  // in m_latest: the slot holds a snapshot not yet read
} // namespace

// =============================================================================
// Command ring (single producer: main thread; single consumer: render side)
// =============================================================================

bool AudioMixer::CommandRing::Push(const Command& c) {
    // Head and tail only count upwards and are reduced modulo the capacity when indexing, so their
    // difference is the number of waiting commands. The producer owns the tail and can read it
    // relaxed; the acquire on the head makes sure the consumer has finished copying a slot before
    // it is reused.
    std::size_t tail = m_tail.load(std::memory_order_relaxed);
    if (tail - m_head.load(std::memory_order_acquire) >= kCapacity) return false;
    m_items[tail % kCapacity] = c;
    // Published after the item is written, so a consumer that sees the new tail also sees the
    // whole command.
    m_tail.store(tail + 1, std::memory_order_release);
    return true;
}

bool AudioMixer::CommandRing::Pop(Command& c) {
    std::size_t head = m_head.load(std::memory_order_relaxed);
    if (head == m_tail.load(std::memory_order_acquire)) return false;
    c = m_items[head % kCapacity];
    // Moving the head gives the slot back to Push, so the copy has to be finished first.
    m_head.store(head + 1, std::memory_order_release);
    return true;
}

// =============================================================================
// Null output
// =============================================================================

NullAudioOutput::NullAudioOutput() : m_scratch(static_cast<std::size_t>(AudioMixer::kBlockFrames) * AudioMixer::kChannels) {}

// Turns elapsed time into whole sample frames and carries the remainder, so rounding does not add
// up to drift. At 800.4 frames per step it renders 800, 800, then 801 as the carry passes one.
void NullAudioOutput::OnFrame(AudioMixer& mixer, double realDeltaSeconds) {
    double wanted = m_fraction + std::max(0.0, realDeltaSeconds) * AudioMixer::kSampleRate;
    double whole = std::floor(wanted);
    m_fraction = wanted - whole;
    auto frames = static_cast<uint64_t>(whole);
    if (frames == 0) mixer.Render(nullptr, 0);  // still takes this frame's commands
    while (frames > 0) {
        int n = static_cast<int>(std::min<uint64_t>(frames, AudioMixer::kBlockFrames));
        mixer.Render(m_scratch.data(), n);
        if (m_capturing) {
            // Once the capture is full, room is 0 and nothing more is appended, but rendering goes
            // on so that voices keep advancing.
            std::size_t room = m_captureMax - capturedFrames();
            std::size_t keep = std::min<std::size_t>(room, static_cast<std::size_t>(n));
            m_capture.insert(m_capture.end(), m_scratch.begin(),
                             m_scratch.begin() + static_cast<std::ptrdiff_t>(keep * AudioMixer::kChannels));
        }
        m_framesRendered += static_cast<uint64_t>(n);
        frames -= static_cast<uint64_t>(n);
    }
}

void NullAudioOutput::StartCapture(std::size_t maxFrames) {
    m_capture.clear();
    // Reserved up front so that appending during the capture does not reallocate.
    m_capture.reserve(maxFrames * AudioMixer::kChannels);
    m_captureMax = maxFrames;
    m_capturing = true;
}

void NullAudioOutput::StopCapture() { m_capturing = false; }

// =============================================================================
// Construction, outputs, joining a runtime
// =============================================================================

AudioMixer& AudioMixer::Instance() {
    static AudioMixer mixer;
    return mixer;
}

AudioMixer::AudioMixer() {
    m_output = &m_null;
    m_free.reserve(kMaxVoices);
    // Filled in descending order because StartVoice takes from the back, so voice 0 is handed out
    // first.
    for (int v = kMaxVoices - 1; v >= 0; --v) m_free.push_back(v);
    m_staged.reserve(1024);
    m_sources.reserve(256);
}

AudioMixer::~AudioMixer() = default;

// Passing null selects the built-in null output. When switching back to it, the device must no
// longer call Render, because the calls below make this thread the ring's only consumer.
void AudioMixer::SetOutput(AudioOutput* output) {
    AudioOutput* next = output ? output : &m_null;
    if (next == m_output) return;
    m_output = next;
    if (next == &m_null) {
        // The device has stopped: take what it reported last, then carry on here.
        m_null.Reset();
        ReadReports();
        FlushStaged();
        Render(nullptr, 0);
        ReadReports();
    }
}

// Joins each runtime once; repeated calls for the same one return early. Both callbacks compare
// the runtime they captured with m_runtime, so those of a runtime that has been replaced do
// nothing.
void AudioMixer::AttachToRuntime() {
    Runtime* rt = Runtime::TryCurrent();
    if (!rt || m_runtime == rt) return;
    m_runtime = rt;
    m_warnedFull = false;
    rt->AddLateSystem([this, rt] {
        if (m_runtime == rt) FrameStep();
    });
    rt->AtShutdown([this, rt] {
        if (m_runtime == rt) Shutdown();
    });
}

void AudioMixer::Shutdown() {
    // Sources have stopped in their OnDisable; this catches anything left and resets
    // the listener for the next runtime.
    Command stopAll;
    stopAll.type = CommandType::StopAll;
    Stage(stopAll);
    for (int v = 0; v < kMaxVoices; ++v)
        if (m_slots[static_cast<std::size_t>(v)].state == SlotState::Active) {
            UnlinkFromOwner(v);
            m_slots[static_cast<std::size_t>(v)].owner = nullptr;
            // Every slot waits for the StopAll staged above. Its clip stays held until a report
            // shows that command applied, since the render side may still be reading the samples.
            RetireSlot(v, m_commandsStaged);
        }
    m_sources.clear();
    AudioListener::pause = false;
    AudioListener::volume = 1.0f;
    Command listener;
    listener.type = CommandType::Listener;
    listener.paused = false;
    listener.gain = 1.0f;
    Stage(listener);
    m_sentListenerPause = false;
    m_sentListenerVolume = 1.0f;
    FlushStaged();
    // With a device thread, that thread consumes the ring, so rendering from here as well would
    // break the single-consumer rule. Slots then stay retiring until a later ReadReports.
    if (!m_output->rendersOnOwnThread()) {
        while (m_stagedHead < m_staged.size()) {
            Render(nullptr, 0);
            FlushStaged();
        }
        // The loop ends when the last commands have entered the ring, not when they are applied.
        // This call applies them and publishes the snapshot that lets ReadReports free the slots.
        Render(nullptr, 0);
        m_null.Reset();
    }
    ReadReports();
    m_runtime = nullptr;
}

// =============================================================================
// Main thread: the frame step
// =============================================================================

void AudioMixer::FrameStep() {
    // Clamped before the comparison, so a volume left at 1.5 matches the 1.0 already sent and does
    // not stage a command every frame.
    float listenerVolume = std::clamp(AudioListener::volume, 0.0f, 1.0f);
    if (AudioListener::pause != m_sentListenerPause || listenerVolume != m_sentListenerVolume) {
        m_sentListenerPause = AudioListener::pause;
        m_sentListenerVolume = listenerVolume;
        Command c;
        c.type = CommandType::Listener;
        c.paused = m_sentListenerPause;
        c.gain = listenerVolume;
        Stage(c);
    }
    // Sources stage their changes here, before the flush, so they can reach this frame's mix.
    // Indexing keeps the loop valid if a call adds a source and the vector reallocates.
    for (std::size_t i = 0; i < m_sources.size(); ++i) m_sources[i]->SyncToMixer();

    FlushStaged();
    if (!m_output->rendersOnOwnThread()) {
        // More commands than the ring holds: hand them over in turns before mixing.
        while (m_stagedHead < m_staged.size()) {
            Render(nullptr, 0);
            FlushStaged();
        }
    }
    m_output->OnFrame(*this, static_cast<double>(Time::unscaledDeltaTime()));
    // Read after OnFrame, so voices that ended in the null output's mix are noticed in the same
    // frame.
    ReadReports();
}

// The count is a command's ticket. Commands are applied in the order staged and counted again in
// ApplyCommands, so an applied count of 11 means the eleventh staged command has taken effect.
void AudioMixer::Stage(const Command& c) {
    m_staged.push_back(c);
    ++m_commandsStaged;
}

void AudioMixer::FlushStaged() {
    while (m_stagedHead < m_staged.size() && m_ring.Push(m_staged[m_stagedHead])) ++m_stagedHead;
    // The list is cleared only when everything has been sent. If the ring fills up, m_stagedHead
    // marks where the next flush continues, which preserves the order.
    if (m_stagedHead == m_staged.size()) {
        m_staged.clear();
        m_stagedHead = 0;
    }
}

void AudioMixer::ReadReports() {
    if (!(m_latest.load(std::memory_order_acquire) & kFresh)) return;
    // Trades the snapshot read last time for the newest one and clears the fresh flag. The render
    // side may then write into the returned one, so neither side waits for the other.
    uint32_t previous = m_latest.exchange(static_cast<uint32_t>(m_snapshotRead), std::memory_order_acq_rel);
    m_snapshotRead = previous & 3u;
    const Snapshot& s = m_snapshots[m_snapshotRead];
    m_framesMixedSeen = s.framesMixed;
    for (int v = 0; v < kMaxVoices; ++v) {
        Slot& slot = m_slots[static_cast<std::size_t>(v)];
        if (slot.state == SlotState::Free) continue;
        if (slot.state == SlotState::Retiring) {
            // The render side has now dropped its pointer to the samples, so the clip can be
            // released and the voice number reused.
            if (s.appliedCommands >= slot.retireCommand) FreeSlot(v);
            continue;
        }
        if (s.appliedCommands < slot.syncCommand) continue;  // the render side has not seen our start or seek yet
        const VoiceReport& r = s.voices[static_cast<std::size_t>(v)];
        slot.position = r.position;
        if (r.state != VoiceState::Playing) {
            // Copied out because FreeSlot clears the owner. The slot is freed before the callback
            // so that OnVoiceEnded can start a sound in the same slot; that start's syncCommand is
            // newer than this snapshot, so the old report cannot end it.
            AudioSource* owner = slot.owner;
            bool mainVoice = slot.mainVoice;
            UnlinkFromOwner(v);
            FreeSlot(v);
            if (owner) owner->OnVoiceEnded(v, mainVoice);
        }
    }
}

// =============================================================================
// Main thread: voices for sources
// =============================================================================

int AudioMixer::StartVoice(AudioSource* owner, bool mainVoice, const std::shared_ptr<AudioClip>& clip,
                           double startFrames, float volumeScale) {
    // Warns once per runtime, as AttachToRuntime resets the flag. The caller gets -1 and no slot
    // has been touched.
    if (m_free.empty()) {
        if (!m_warnedFull) {
            m_warnedFull = true;
            Log::Warning("AudioMixer: all " + std::to_string(kMaxVoices) +
                         " voices are playing; a sound was dropped (stop or shorten sounds that pile up)");
        }
        return -1;
    }
    int v = m_free.back();
    m_free.pop_back();
    Slot& slot = m_slots[static_cast<std::size_t>(v)];
    slot.state = SlotState::Active;
    slot.mainVoice = mainVoice;
    slot.paused = false;
    slot.owner = owner;
    // The slot's reference keeps the samples alive while the render side works with the raw
    // pointer sent below.
    slot.clip = clip;
    slot.volumeScale = volumeScale;
    slot.position = startFrames;
    LinkToOwner(v);

    Command c;
    c.type = CommandType::Start;
    c.voice = static_cast<int16_t>(v);
    // For a lazy clip this is where the samples get made if nobody asked before, so the main
    // thread does that work, not the render side.
    c.data = clip->data().data();
    c.frames = clip->samples();
    c.channels = clip->channels();
    // Clip frames per output frame at normal pitch: a clip at half the mixer's rate gives 0.5, so
    // each of its frames spans two output frames.
    c.rateRatio = static_cast<double>(clip->frequency()) / kSampleRate;
    c.position = startFrames;
    c.gain = owner->EffectiveGain() * volumeScale;
    c.pitch = std::clamp(owner->pitch, kMinPitch, kMaxPitch);
    // Only the main voice can loop; other voices of a looping source play once.
    c.loop = mainVoice && owner->loop;
    c.ignoreListenerPause = owner->ignoreListenerPause;
    Stage(c);
    // Taken after Stage, so it is the ticket of the Start itself. Until a report reaches it, the
    // snapshot may still describe the slot's previous sound.
    slot.syncCommand = m_commandsStaged;
    return v;
}

void AudioMixer::StopVoice(int voice) {
    Slot& slot = m_slots[static_cast<std::size_t>(voice)];
    if (slot.state != SlotState::Active) return;
    // Unlinking needs the owner to find the head of its list, so the owner is cleared afterwards.
    // With no owner left, a stopped voice makes no OnVoiceEnded call.
    UnlinkFromOwner(voice);
    slot.owner = nullptr;
    Command c;
    c.type = CommandType::Stop;
    c.voice = static_cast<int16_t>(voice);
    Stage(c);
    RetireSlot(voice, m_commandsStaged);
}

void AudioMixer::PauseVoice(int voice, bool paused) {
    Slot& slot = m_slots[static_cast<std::size_t>(voice)];
    // The slot mirrors the last state sent, so repeating the same request stages nothing.
    if (slot.state != SlotState::Active || slot.paused == paused) return;
    slot.paused = paused;
    Command c;
    c.type = CommandType::Pause;
    c.voice = static_cast<int16_t>(voice);
    c.paused = paused;
    Stage(c);
}

void AudioMixer::SeekVoice(int voice, double frames) {
    Slot& slot = m_slots[static_cast<std::size_t>(voice)];
    if (slot.state != SlotState::Active) return;
    slot.position = frames;
    Command c;
    c.type = CommandType::Seek;
    c.voice = static_cast<int16_t>(voice);
    c.position = frames;
    Stage(c);
    // Reports older than the seek are skipped, otherwise they would put the previous position
    // back.
    slot.syncCommand = m_commandsStaged;
}

void AudioMixer::SendParams(int voice) {
    Slot& slot = m_slots[static_cast<std::size_t>(voice)];
    if (slot.state != SlotState::Active || !slot.owner) return;
    const AudioSource& owner = *slot.owner;
    Command c;
    c.type = CommandType::Params;
    c.voice = static_cast<int16_t>(voice);
    // The scale fixed when the voice started is applied again here, so a change of the source's
    // volume keeps each shot's own level.
    c.gain = owner.EffectiveGain() * slot.volumeScale;
    c.pitch = std::clamp(owner.pitch, kMinPitch, kMaxPitch);
    c.loop = slot.mainVoice && owner.loop;
    c.ignoreListenerPause = owner.ignoreListenerPause;
    Stage(c);
}

void AudioMixer::RetireSlot(int voice, uint64_t command) {
    Slot& slot = m_slots[static_cast<std::size_t>(voice)];
    slot.state = SlotState::Retiring;
    slot.retireCommand = command;
}

void AudioMixer::FreeSlot(int voice) {
    Slot& slot = m_slots[static_cast<std::size_t>(voice)];
    slot.state = SlotState::Free;
    slot.owner = nullptr;
    slot.clip.reset();
    slot.prevOfOwner = slot.nextOfOwner = -1;
    m_free.push_back(voice);
}

// Each source's voices form a doubly linked list through slot indices, with -1 as the end. New
// voices go to the front, so linking takes constant time and needs no allocation.
void AudioMixer::LinkToOwner(int voice) {
    Slot& slot = m_slots[static_cast<std::size_t>(voice)];
    AudioSource* owner = slot.owner;
    slot.prevOfOwner = -1;
    slot.nextOfOwner = owner->m_firstVoice;
    if (owner->m_firstVoice >= 0) m_slots[static_cast<std::size_t>(owner->m_firstVoice)].prevOfOwner = voice;
    owner->m_firstVoice = voice;
}

// Leaves slot.owner set, so the caller must clear it or free the slot. A second call with the
// owner still set would find no previous voice and overwrite the head of the list.
void AudioMixer::UnlinkFromOwner(int voice) {
    Slot& slot = m_slots[static_cast<std::size_t>(voice)];
    if (!slot.owner) return;
    if (slot.prevOfOwner >= 0) m_slots[static_cast<std::size_t>(slot.prevOfOwner)].nextOfOwner = slot.nextOfOwner;
    else slot.owner->m_firstVoice = slot.nextOfOwner;
    if (slot.nextOfOwner >= 0) m_slots[static_cast<std::size_t>(slot.nextOfOwner)].prevOfOwner = slot.prevOfOwner;
    slot.prevOfOwner = slot.nextOfOwner = -1;
}

void AudioMixer::RegisterSource(AudioSource* source) {
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end()) m_sources.push_back(source);
}

void AudioMixer::UnregisterSource(AudioSource* source) {
    auto it = std::find(m_sources.begin(), m_sources.end(), source);
    if (it == m_sources.end()) return;
    *it = m_sources.back();
    m_sources.pop_back();
}

// =============================================================================
// Render side
// =============================================================================

void AudioMixer::ApplyCommands() {
    Command c;
    while (m_ring.Pop(c)) {
        Apply(c);
        // Counted even when Apply ignores the command; otherwise the tickets would fall behind and
        // slots would never be freed.
        ++m_commandsApplied;
    }
}

void AudioMixer::Apply(const Command& c) {
    // Listener and StopAll address no single voice, so they are handled before the range check on
    // the index.
    if (c.type == CommandType::Listener) {
        m_listenerPaused = c.paused;
        m_listenerVolume = c.gain;
        return;
    }
    if (c.type == CommandType::StopAll) {
        for (Voice& v : m_voices) v = Voice{};
        return;
    }
    if (c.voice < 0 || c.voice >= kMaxVoices) return;
    Voice& v = m_voices[static_cast<std::size_t>(c.voice)];
    switch (c.type) {
    case CommandType::Start:
        // Starts from a blank voice so that a pause or other setting from the slot's last sound
        // does not carry over.
        v = Voice{};
        v.active = true;
        v.data = c.data;
        v.frames = c.frames;
        v.channels = c.channels;
        v.rateRatio = c.rateRatio;
        v.position = c.position;
        v.gain = c.gain;
        v.pitch = c.pitch;
        v.loop = c.loop;
        v.ignoreListenerPause = c.ignoreListenerPause;
        break;
    case CommandType::Stop: v = Voice{}; break;
    case CommandType::Pause: v.paused = c.paused; break;
    case CommandType::Seek:
        // A voice that ended or was stopped has no data, so a seek that arrives late does not move
        // it.
        if (v.data) v.position = c.position;
        break;
    case CommandType::Params:
        v.gain = c.gain;
        v.pitch = c.pitch;
        v.loop = c.loop;
        v.ignoreListenerPause = c.ignoreListenerPause;
        break;
    default: break;
    }
}

namespace {
// One voice into the mix, linear interpolation between neighbouring frames. Returns
// false when a one-shot ran off either end of its clip.
template <int Channels, bool Loop>
bool MixInto(const float* data, int32_t length, double& position, double step, float gain, float* out, int frames) {
    const double end = static_cast<double>(length);
    double pos = position;
    for (int i = 0; i < frames; ++i) {
        auto i0 = static_cast<int32_t>(pos);
        // Rounding can bring a wrapped position to exactly the length: a tiny negative value plus
        // 100 may give 100.0. The index becomes 99 and t becomes 1, which in a loop yields frame 0
        // as intended.
        if (i0 >= length) i0 = length - 1;
        auto t = static_cast<float>(pos - i0);
        int32_t i1 = i0 + 1;
        bool hasNext = true;
        if (i1 >= length) {
            // A loop blends its last frame into its first. A one-shot blends into silence: halfway
            // past a last value of 0.8 it gives 0.4.
            if (Loop) i1 = 0;
            else hasNext = false;
        }
        if (Channels == 1) {
            float a = data[i0];
            float b = hasNext ? data[i1] : 0.0f;
            float s = (a + (b - a) * t) * gain;
            out[2 * i] += s;
            out[2 * i + 1] += s;
        } else {
            float al = data[2 * i0], ar = data[2 * i0 + 1];
            float bl = hasNext ? data[2 * i1] : 0.0f, br = hasNext ? data[2 * i1 + 1] : 0.0f;
            out[2 * i] += (al + (bl - al) * t) * gain;
            out[2 * i + 1] += (ar + (br - ar) * t) * gain;
        }
        pos += step;
        if (pos >= end) {
            if (!Loop) {
                position = end;
                return false;
            }
            // Subtracting keeps the overshoot, so the loop stays in time: at length 100, position
            // 100.5 becomes 0.5, not 0. The fmod handles a step longer than the whole clip.
            pos -= end;
            if (pos >= end) pos = std::fmod(pos, end);
        } else if (pos < 0.0) {
            if (!Loop) {
                position = 0.0;
                return false;
            }
            pos += end;
            // For backward steps longer than the clip: at length 4, -9 becomes -5 after the
            // addition, fmod gives -1, and adding 4 lands on 3.
            if (pos < 0.0) pos = std::fmod(pos, end) + end;
        }
    }
    position = pos;
    return true;
}
} // namespace

void AudioMixer::MixVoice(Voice& v, float* out, int frames) {
    // Returns before the position moves, so a paused voice resumes where it stood. It stays active
    // and is still reported as playing.
    if (v.paused || (m_listenerPaused && !v.ignoreListenerPause)) return;
    // Gain and step are fixed for the whole block, so new parameters take effect from one Render
    // call to the next.
    float gain = v.gain * m_listenerVolume;
    double step = v.rateRatio * static_cast<double>(v.pitch);
    bool playing;
    if (v.channels == 1)
        playing = v.loop ? MixInto<1, true>(v.data, v.frames, v.position, step, gain, out, frames)
                         : MixInto<1, false>(v.data, v.frames, v.position, step, gain, out, frames);
    else
        playing = v.loop ? MixInto<2, true>(v.data, v.frames, v.position, step, gain, out, frames)
                         : MixInto<2, false>(v.data, v.frames, v.position, step, gain, out, frames);
    if (!playing) {
        v.active = false;  // ended: reported once, then the main thread frees the slot
        v.data = nullptr;
    }
}

// With no buffer or no frames it still applies commands and publishes, which is how the main
// thread drains the ring without advancing any voice.
void AudioMixer::Render(float* out, int frames) {
    ApplyCommands();
    if (out && frames > 0) {
        std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kChannels, 0.0f);
        for (Voice& v : m_voices)
            if (v.active) MixVoice(v, out, frames);
        // Limited only after all voices are added: 0.8 and 0.7 sum to 1.5 and come out as 1.0.
        for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
        m_framesMixed += static_cast<uint64_t>(frames);
    }
    Publish();
}

void AudioMixer::RenderS16(int16_t* out, int frames) {
    while (frames > 0) {
        int n = std::min(frames, kBlockFrames);
        // Each block is a full Render, so a long request also picks up new commands between
        // blocks. The clamp there keeps the product below within -32767..32767.
        Render(m_s16Scratch.data(), n);
        for (int i = 0; i < n * kChannels; ++i)
            out[i] = static_cast<int16_t>(std::lrint(m_s16Scratch[static_cast<std::size_t>(i)] * 32767.0f));
        out += static_cast<std::ptrdiff_t>(n) * kChannels;
        frames -= n;
    }
}

void AudioMixer::Publish() {
    Snapshot& s = m_snapshots[m_snapshotWrite];
    s.appliedCommands = m_commandsApplied;
    s.framesMixed = m_framesMixed;
    for (std::size_t i = 0; i < m_voices.size(); ++i) {
        const Voice& v = m_voices[i];
        s.voices[i].position = v.position;
        // MixVoice leaves frames set when a one-shot runs out, and that is what marks it as Ended
        // here.
        s.voices[i].state = v.active ? VoiceState::Playing : (v.frames > 0 ? VoiceState::Ended : VoiceState::Idle);
    }
    // Offers the finished snapshot and takes back whichever one was there: either the one the
    // reader returned, or an unread older one that is then overwritten. The reader therefore gets
    // the newest state and may miss those in between, which is why reports carry running totals
    // and not events.
    uint32_t previous = m_latest.exchange(static_cast<uint32_t>(m_snapshotWrite) | kFresh, std::memory_order_acq_rel);
    m_snapshotWrite = previous & 3u;
}

} // namespace rw
