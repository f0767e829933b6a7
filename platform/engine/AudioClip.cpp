// AudioClip: construction checks and the WAV reader.
#include "engine/AudioClip.h"

#include <cstring>

#include "engine/Log.h"
#include "engine/UntrustedInput.h"

namespace rw {

namespace {
// Mono or stereo at a sample rate the mixer can resample; logs what is wrong.
bool ValidFormat(std::string_view name, int channels, int frequency) {
    // Create and CreateLazy both call this before building a clip, so the later divisions and
    // products by channels only meet 1 or 2.
    if (channels != 1 && channels != 2) {
        Log::Warning("AudioClip '" + std::string(name) + "': " + std::to_string(channels) +
                     " channels; give mono (1) or stereo (2) samples");
        return false;
    }
    // Both ends are accepted. The lower bound also rejects zero and negative rates, and length()
    // divides by this number.
    if (frequency < 1000 || frequency > 384000) {
        Log::Warning("AudioClip '" + std::string(name) + "': sample rate " + std::to_string(frequency) +
                     " Hz is outside 1000..384000");
        return false;
    }
    return true;
}
} // namespace

// m_frames is declared before m_data, so it is computed from data while the vector is still full.
// Swapping the two members would count a moved-from buffer.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> data)
    : m_name(std::move(name)), m_channels(channels), m_frequency(frequency),
      m_frames(static_cast<int>(data.size() / static_cast<std::size_t>(channels))), m_data(std::move(data)) {}

AudioClip::AudioClip(std::string name, int channels, int frequency, int frames,
                     std::function<std::vector<float>()> make)
    : m_name(std::move(name)), m_channels(channels), m_frequency(frequency), m_frames(frames),
      m_make(std::move(make)) {
    // The flag defaults to true, so a clip built from a buffer never enters the call_once in
    // data(). Only this constructor turns it off.
    m_ready.store(false);
}

// Once the flag is set, a caller pays for one atomic load. Before that, callers meet in call_once:
// one runs the maker and the others wait for it. If the maker throws, call_once stays open and the
// next caller tries again.
const std::vector<float>& AudioClip::data() const {
    if (!m_ready.load(std::memory_order_acquire)) {
        std::call_once(m_made, [this] {
            std::vector<float> made = m_make ? m_make() : std::vector<float>{};
            // samples() has already promised m_frames, so the buffer must match it. With 100
            // stereo frames, 150 returned values are padded with zeros to 200, and 250 are cut to
            // 200.
            made.resize(static_cast<std::size_t>(m_frames) * static_cast<std::size_t>(m_channels), 0.0f);
            m_data = std::move(made);
            // Dropping the maker releases whatever it captured.
            m_make = nullptr;
            // This store comes last: a thread that reads true with acquire also sees the finished
            // m_data.
            m_ready.store(true, std::memory_order_release);
        });
    }
    return m_data;
}

// Only looks at the flag, so asking does not set off the maker.
bool AudioClip::ready() const { return m_ready.load(std::memory_order_acquire); }

std::shared_ptr<AudioClip> AudioClip::CreateLazy(std::string_view name, int channels, int frequency, int frames,
                                                 std::function<std::vector<float>()> make) {
    if (!ValidFormat(name, channels, frequency)) return nullptr;
    // Zero frames is allowed, but a maker is required even then.
    if (frames < 0 || !make) {
        Log::Warning("AudioClip '" + std::string(name) + "': a lazy clip needs a frame count >= 0 and a maker");
        return nullptr;
    }
    // The constructors are private, so make_shared could not reach them.
    return std::shared_ptr<AudioClip>(new AudioClip(std::string(name), channels, frequency, frames, std::move(make)));
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string_view name, int channels, int frequency,
                                             std::vector<float> interleavedSamples) {
    if (!ValidFormat(name, channels, frequency)) return nullptr;
    // Five values for a stereo clip leave a remainder of 1 and are refused. Mono passes for any
    // size.
    if (interleavedSamples.size() % static_cast<std::size_t>(channels) != 0) {
        Log::Warning("AudioClip '" + std::string(name) +
                     "': the sample count is not a whole number of stereo frames; pass L,R pairs");
        return nullptr;
    }
    // The frame count is stored in an int, so a larger one would not survive the cast in the
    // constructor.
    if (interleavedSamples.size() / static_cast<std::size_t>(channels) > 0x7fffffffu) {
        Log::Warning("AudioClip '" + std::string(name) + "': too long");
        return nullptr;
    }
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::string(name), channels, frequency, std::move(interleavedSamples)));
}

// =============================================================================
// WAV
// =============================================================================

namespace {
// Assembles little-endian bytes one at a time, so neither host byte order nor alignment matters.
// The top byte is widened to unsigned first because shifting it as an int could reach the sign
// bit.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
} // namespace

// Walks the chunks and only notes the format and where the samples lie, then decodes after the
// loop. The data chunk may therefore come before fmt, and if a chunk type repeats, the last one
// counts.
std::shared_ptr<AudioClip> AudioClip::FromWavBytes(std::string_view name, std::span<const uint8_t> bytes) {
    auto fail = [&](std::string_view why) {
        Log::Warning("AudioClip: cannot read WAV '" + std::string(name) + "': " + std::string(why));
        return std::shared_ptr<AudioClip>();
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");

    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* pcm = nullptr;
    std::size_t pcmSize = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        uint32_t size = ReadU32(chunk + 4);
        std::size_t bodyAt = at + 8;
        std::size_t available = bytes.size() - bodyAt;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16) return fail("short fmt chunk");
            format = ReadU16(chunk + 8);
            channels = ReadU16(chunk + 10);
            rate = ReadU32(chunk + 12);
            bits = ReadU16(chunk + 22);
            // The extensible format keeps the real format code in the first two bytes of its
            // subformat field, 24 bytes into the chunk body.
            if (format == 0xFFFE && size >= 40 && available >= 40) format = ReadU16(chunk + 32);  // extensible
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = chunk + 8;
            pcmSize = std::min<std::size_t>(size, available);  // a truncated file keeps what it has
        }
        // Chunks are padded to an even length, so a body of 5 bytes advances by 6. A size that
        // runs past the end simply ends the loop.
        at = bodyAt + size + (size & 1u);
    }
    // Zero doubles as the sign that no fmt chunk was seen, so this must come before the mono or
    // stereo check.
    if (channels == 0) return fail("no fmt chunk");
    if (!pcm) return fail("no data chunk");
    if (channels != 1 && channels != 2) return fail(std::to_string(channels) + " channels (mono or stereo only)");
    bool isFloat = format == 3 && bits == 32;
    bool isInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!isFloat && !isInt)
        return fail("sample format " + std::to_string(format) + " with " + std::to_string(bits) +
                    " bits (PCM 8/16/24/32 or float 32 only)");

    std::size_t bytesPerSample = bits / 8u;
    std::size_t count = pcmSize / bytesPerSample;
    // Drops a partial last frame: 7 stereo samples become 6, which lets the buffer pass the
    // whole-frame check in Create.
    count -= count % channels;
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* p = pcm + i * bytesPerSample;
        float v = 0.0f;
        if (isFloat) {
            uint32_t u = ReadU32(p);
            std::memcpy(&v, &u, 4);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1.0 and 255 about
            // 0.992.
            v = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<int16_t>(ReadU16(p)) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes go into the top of the word so that the shift back down extends the
            // sign: 00 00 80 becomes -8388608, which is -1.0.
            int32_t s = static_cast<int32_t>((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24)) >> 8;
            v = static_cast<float>(s) / 8388608.0f;
        } else {
            // The division is done in double, since a float cannot hold every 32-bit integer
            // exactly.
            v = static_cast<float>(static_cast<int32_t>(ReadU32(p)) / 2147483648.0);
        }
        out[i] = v;
    }
    // Names the clip after the file without folder or last extension: "sounds/door.wav" gives
    // "door".
    std::string_view stem = name;
    if (auto slash = stem.find_last_of('/'); slash != std::string_view::npos) stem.remove_prefix(slash + 1);
    if (auto dot = stem.find_last_of('.'); dot != std::string_view::npos) stem = stem.substr(0, dot);
    // A rate too large for an int turns negative in the cast, and Create then refuses it as out of
    // range.
    return Create(stem, channels, static_cast<int>(rate), std::move(out));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file) {
    // Never blocks (a pipe in the file's place is refused) and never reads without end.
    constexpr std::size_t kMaxWavBytes = 256u << 20;
    untrusted::FileRead read = untrusted::ReadRegularFile(file, kMaxWavBytes);
    if (read.status != untrusted::FileStatus::Ok) {
        Log::Warning("AudioClip: cannot open WAV " + untrusted::PathForLog(file) + ": " +
                     (read.status == untrusted::FileStatus::NotRegular ? read.what + ", not a file" : read.what));
        return nullptr;
    }
    // Only a view of the read buffer. FromWavBytes copies the samples into its own vector, so the
    // buffer may go when this returns.
    const auto* bytes = reinterpret_cast<const uint8_t*>(read.text.data());
    return FromWavBytes(untrusted::ToValidUtf8(file.native()), std::span<const uint8_t>(bytes, read.text.size()));
}

} // namespace rw
