// The SDL sound device on SDL's "dummy" driver (a real audio thread, no sound card):
// it pulls the mixer in real time, hands playback back to the null output when it
// closes, and a machine without any device stays on the null output with a warning.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AudioClip.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "sdl/SdlAudio.h"
#include "support/Headless.h"

using namespace rw;

namespace {

// The driver variable and the running device belong to the whole process, so this fixture restores
// the one and stops the other after each test.
class AudioDeviceTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Copied into a string, because a later setenv may invalidate the pointer from getenv.
        if (const char* d = std::getenv("SDL_AUDIODRIVER")) m_savedDriver = d;
    }
    void TearDown() override {
        // Runs even when an assertion ended the test early, so no device thread is left pulling
        // the mixer while the base fixture tears down.
        sdl::StopAudioDevice();
        if (m_savedDriver) setenv("SDL_AUDIODRIVER", m_savedDriver->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
        HeadlessTest::TearDown();
    }

    // Makes a mono clip of constant samples at 48000 Hz: 0.25 seconds is 12000 samples.
    AudioSource* Source(float seconds) {
        auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        s->clip = AudioClip::Create("tone", 1, 48000, std::vector<float>(static_cast<std::size_t>(seconds * 48000), 0.1f));
        return s;
    }

    // Empty means the variable was not set, which differs from being set to nothing.
    std::optional<std::string> m_savedDriver;
};

TEST_F(AudioDeviceTest, TheDummyDevicePullsTheMixerInRealTime) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(sdl::StartAudioDevice()) << "SDL's dummy audio driver should open anywhere";
    EXPECT_TRUE(sdl::AudioDeviceRunning());
    EXPECT_STREQ(AudioMixer::Instance().output().name(), "sdl:dummy");
    EXPECT_TRUE(sdl::StartAudioDevice()) << "already running";

    AudioSource* s = Source(0.25f);
    s->Play();
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now(), last = start;
    float furthest = 0.0f;
    // The five-second limit turns a device that stalls into a failure instead of an endless loop.
    while (s->isPlaying() && Clock::now() - start < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto now = Clock::now();
        // Each step is given the wall time that really passed, so game time keeps pace with the
        // device thread.
        Step(1, std::chrono::duration<float>(now - last).count());
        last = now;
        furthest = std::max(furthest, s->time());
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_FALSE(s->isPlaying()) << "the device thread should have played the clip to its end";
    EXPECT_GT(furthest, 0.0f) << "positions come back from the device";
    // The limit is a little under the clip's 0.25 seconds to allow for audio the device pulls
    // ahead.
    EXPECT_GE(elapsed, 0.2) << "a quarter-second clip cannot end much sooner on a real-time device";
    EXPECT_GT(AudioMixer::Instance().framesMixed(), 0u);

    sdl::StopAudioDevice();
    EXPECT_FALSE(sdl::AudioDeviceRunning());
    EXPECT_STREQ(AudioMixer::Instance().output().name(), "null");
    s->Play();  // playback carries on headless
    // Six steps of 1/60 second make the 0.1 expected below.
    Step(6);
    EXPECT_NEAR(s->time(), 0.1f, 1e-5f);
}

TEST_F(AudioDeviceTest, WithoutADeviceTheNullOutputPlaysOnAndSaysWhy) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(sdl::StartAudioDevice());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sound device"));
    EXPECT_STREQ(AudioMixer::Instance().output().name(), "null");
    AudioSource* s = Source(0.25f);
    s->Play();
    // Fifteen steps of 1/60 second are 0.25, exactly the clip's length.
    Step(15);
    EXPECT_FALSE(s->isPlaying());
}

} // namespace
