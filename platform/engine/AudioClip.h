// AudioClip: a sound as PCM floats, mono or stereo, at its own sample rate. Clips are
// made from generated buffers (content/Sounds) or read from WAV files.
//
// Usage:
//   std::vector<float> pcm = ...;                       // interleaved when stereo
//   auto clip = rw::AudioClip::Create("Click", 1, 48000, std::move(pcm));
//   float seconds = clip->length();
//   auto loaded = rw::AudioClip::LoadWav("sounds/door.wav");   // null on failure
//
// Contract:
// - samples() is the length in sample frames (one value per channel per frame);
//   length() = samples() / frequency() seconds.
// - A clip never changes once made: the audio thread reads its samples without a lock
//   while sources that play it keep it alive through their shared_ptr.
// - Create refuses (logs, returns null) a channel count other than 1 or 2, a rate
//   outside 1000..384000 Hz, or a buffer that is not a whole number of frames.
// - CreateLazy makes a clip whose samples are made by `make` the first time data() is
//   asked for (once, whichever thread asks first; a long generated track then costs
//   nothing until it plays). Its length is known at once: `frames` sample frames; what
//   `make` returns is cut or padded with silence to that. Same checks as Create.
// - LoadWav reads RIFF/WAVE PCM (8, 16, 24, 32-bit integer) and 32-bit float, mono or
//   stereo; anything else logs a warning naming the file and returns null.
#pragma once

#include <cstdint>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rw {

class AudioClip {
public:
    static std::shared_ptr<AudioClip> Create(std::string_view name, int channels, int frequency,
                                             std::vector<float> interleavedSamples);
    static std::shared_ptr<AudioClip> CreateLazy(std::string_view name, int channels, int frequency, int frames,
                                                 std::function<std::vector<float>()> make);
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file);
    // The same from bytes already in memory; `name` is used for the clip and in warnings.
    static std::shared_ptr<AudioClip> FromWavBytes(std::string_view name, std::span<const std::uint8_t> bytes);

    const std::string& name() const { return m_name; }
    int channels() const { return m_channels; }
    int frequency() const { return m_frequency; }
    int samples() const { return m_frames; }
    float length() const { return static_cast<float>(m_frames) / static_cast<float>(m_frequency); }
    // Interleaved PCM, samples() * channels() values, nominally in -1..1.
    const std::vector<float>& data() const;
    // False for a lazy clip whose samples are not made yet.
    bool ready() const;

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

private:
    AudioClip(std::string name, int channels, int frequency, std::vector<float> data);
    AudioClip(std::string name, int channels, int frequency, int frames, std::function<std::vector<float>()> make);

    std::string m_name;
    int m_channels = 1;
    int m_frequency = 48000;
    int m_frames = 0;
    mutable std::vector<float> m_data;
    mutable std::function<std::vector<float>()> m_make;  // empty once made
    mutable std::once_flag m_made;
    mutable std::atomic<bool> m_ready{true};
};

} // namespace rw
