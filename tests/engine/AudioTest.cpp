// Audio on the null output: playback timing against real frame time (pitch, loops,
// pause, seeks, the listener's pause), the mix itself (sums, volumes, overlapping
// one-shots), what stops a source, the voice pool, and reading WAV files.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AudioClip.h"
#include "engine/AudioListener.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "support/Headless.h"

using namespace rw;

namespace {

constexpr int kRate = AudioMixer::kSampleRate;
// The product is kept in double because the tests multiply it by step counts and by pitch before
// comparing times to 1e-4.
constexpr double kFrameOut = 1.0 / 60.0 * kRate;  // output frames per test frame (800)

// The callback gets the frame index and the frame count but no channel, so each channel of a frame
// holds the same value. Samples are stored interleaved. lround keeps a float product that falls
// just under a whole number from losing a frame.
std::shared_ptr<AudioClip> MakeClip(float seconds, int rate, const std::function<float(int, int)>& sample,
                                    int channels = 1) {
    int frames = static_cast<int>(std::lround(seconds * rate));
    std::vector<float> pcm(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) pcm[static_cast<std::size_t>(i * channels + c)] = sample(i, frames);
    return AudioClip::Create("test", channels, rate, std::move(pcm));
}

// The clip is made at the mixer's own rate, so at volume 1 its value appears unchanged in the mix.
// The default half second is 24000 frames, or 30 test steps.
std::shared_ptr<AudioClip> Constant(float value, float seconds = 0.5f) {
    return MakeClip(seconds, kRate, [value](int, int) { return value; });
}

// Sample i of n holds i/n, so the mix tells where playback is.
std::shared_ptr<AudioClip> Ramp(float seconds, int rate = kRate) {
    // The last sample is (n-1)/n, so a ramp never reaches 1. For 24000 frames it ends at
    // 23999/24000.
    return MakeClip(seconds, rate, [](int i, int n) { return static_cast<float>(i) / static_cast<float>(n); });
}

class AudioTest : public rwtest::HeadlessTest {
protected:
    // The mixer is reached through Instance() and outlives a single test, so whatever the previous
    // test left on it is cleared here. With no device set, the mix goes to the null output, which
    // is where the capture helpers read it.
    void SetUp() override {
        HeadlessTest::SetUp();
        mixer().SetOutput(nullptr);
        mixer().nullOutput().Reset();
        mixer().nullOutput().StopCapture();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so leftover voices are
        // reported here and not as wrong levels further on.
        ASSERT_EQ(mixer().activeVoiceCount(), 0) << "a voice outlived the previous runtime";
    }
    void TearDown() override {
        mixer().nullOutput().StopCapture();
        HeadlessTest::TearDown();
    }

    static AudioMixer& mixer() { return AudioMixer::Instance(); }

    // Each call makes its own GameObject, so sources can be destroyed independently. The clip is
    // assigned only after AddComponent returns, and tests start playback themselves with Play or
    // PlayOneShot.
    AudioSource* Source(std::shared_ptr<AudioClip> clip, bool loop = false) {
        auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        s->loop = loop;
        return s;
    }

    // Starting a capture again makes index 0 the next frame rendered, so a test calls this right
    // before the steps it wants to look at. The default holds four seconds.
    void Capture(std::size_t frames = 48000 * 4) { mixer().nullOutput().StartCapture(frames); }
    // Captured samples are interleaved left and right, so frame f sits at 2f and 2f + 1. at()
    // throws when the frame was not captured.
    float Left(std::size_t frame) const { return mixer().nullOutput().captured().at(frame * 2); }
    float Right(std::size_t frame) const { return mixer().nullOutput().captured().at(frame * 2 + 1); }
    // Every captured frame in [from, to) has this value on both channels.
    void ExpectLevel(std::size_t from, std::size_t to, float level, const char* what) const {
        // The length is checked first so that a short capture fails with a message before at() can
        // throw. A fatal assertion leaves only this helper; the calling test goes on.
        ASSERT_LE(to, mixer().nullOutput().capturedFrames()) << what;
        for (std::size_t f = from; f < to; ++f) {
            ASSERT_NEAR(Left(f), level, 1e-6f) << what << " at frame " << f;
            ASSERT_NEAR(Right(f), level, 1e-6f) << what << " at frame " << f;
        }
    }
};

// =============================================================================
// Timing
// =============================================================================

TEST_F(AudioTest, ClipPlaysForItsLengthOverPitchThenStops) {
    // framesToEnd is seconds / |pitch| * 60, whatever the clip's rate: 0.5 s at pitch 1.5 gives
    // 20, even at 96000 Hz.
    struct Case {
        int clipRate;
        float pitch;
        float seconds;
        int framesToEnd;  // test frames of 1/60 s
    };
    const Case cases[] = {
        {48000, 1.0f, 0.5f, 30},  {48000, 2.0f, 0.5f, 15},  // pitch 2 halves the duration
        {48000, 0.5f, 0.25f, 30}, {24000, 1.0f, 0.5f, 30},  // a clip at its own rate is resampled
        {24000, 2.0f, 0.5f, 15},  {96000, 1.5f, 0.5f, 20},
        {48000, -1.0f, 0.5f, 30},                          // backwards, from the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.clipRate << " pitch " << c.pitch);
        AudioSource* s = Source(Ramp(c.seconds, c.clipRate));
        s->pitch = c.pitch;
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        // Capture starts after Play but before the first Step, so captured frame 0 is the first
        // frame of the clip.
        Capture();
        // Stopping one step short lets the test see the source still playing near its end; the
        // single Step further down must then finish it.
        Step(c.framesToEnd - 1);
        if (c.pitch > 0) {
            // Linear interpolation of a ramp is the ramp: each output frame tells the
            // exact fractional position it was read at.
            double step = c.pitch * static_cast<double>(c.clipRate) / kRate;
            // For the 24000 Hz clip at pitch 2, step is 2 * 24000 / 48000 = 1 and clipFrames is
            // 12000, so output frame 1001 should read 1001/12000. That frame lies beyond the first
            // 800, so it also shows that the position carries over from one step to the next.
            double clipFrames = c.seconds * c.clipRate;
            for (std::size_t f : {1u, 2u, 3u, 1001u})
                EXPECT_NEAR(Left(f), f * step / clipFrames, 1e-6) << "output frame " << f;
        }
        // This is clip time, not real time: 14 steps at pitch 2 cover 14 * 800 * 2 / 48000 = 0.467
        // s. Backwards, the time counts down from the length, so 29 steps at pitch -1 leave 0.5 -
        // 0.483 = 0.017 s.
        double played = (c.framesToEnd - 1) * kFrameOut * std::abs(c.pitch) / kRate;
        double expected = c.pitch > 0 ? played : c.seconds - played;
        EXPECT_TRUE(s->isPlaying());
        EXPECT_NEAR(s->time(), expected, 1e-4);
        Step();
        EXPECT_FALSE(s->isPlaying());
        // Reaching the end returns the time to 0 in either direction; a backwards clip does not go
        // back to its length.
        EXPECT_EQ(s->time(), 0.0f);
        EXPECT_EQ(mixer().activeVoiceCount(), 0);
        // The Step after Destroy lets the removal take place, so the next case starts without the
        // old source.
        Object::Destroy(s->gameObject());
        Step();
    }
}

TEST_F(AudioTest, LoopWrapsTimeAndEndsThePassWhenLoopingStops) {
    AudioSource* s = Source(Ramp(0.5f), /*loop=*/true);
    Capture();
    s->Play();
    Step(40);  // 32000 frames of a 24000-frame clip
    EXPECT_TRUE(s->isPlaying());
    // 40 steps render 32000 frames, and one pass takes 24000 of them, leaving 8000 frames into the
    // second pass.
    EXPECT_NEAR(s->time(), 8000.0 / kRate, 1e-5);
    EXPECT_NEAR(Left(23999), 23999.0f / 24000.0f, 1e-4f) << "the last frame before the wrap";
    EXPECT_NEAR(Left(24000), 0.0f, 1e-6f) << "back to the start";
    EXPECT_NEAR(Left(24001), 1.0f / 24000.0f, 1e-6f);

    // Playback stands at frame 8000, and 16000 frames are 20 steps, so after 19 the source must
    // still be playing with 800 frames left.
    s->loop = false;  // this pass still plays to the end: 16000 frames more
    Step(19);
    EXPECT_TRUE(s->isPlaying());
    Step();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PauseKeepsTheTimeAndPlayResumes) {
    AudioSource* s = Source(Ramp(1.0f));
    s->Play();
    // 12 steps of 800 frames are 9600 frames, or 0.2 s. Each later group of 6 steps adds 0.1 s at
    // pitch 1.
    Step(12);
    float paused = s->time();
    EXPECT_NEAR(paused, 0.2f, 1e-5f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    Capture();
    Step(30);
    ExpectLevel(0, mixer().nullOutput().capturedFrames(), 0.0f, "paused");
    // Exact equality is meant: a paused position must not move at all, even over 30 steps.
    EXPECT_EQ(s->time(), paused);

    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    Step(6);
    EXPECT_NEAR(s->time(), 0.3f, 1e-5f);

    s->Pause();
    s->Play();  // resumes where it was, not from the start
    Step(6);
    EXPECT_NEAR(s->time(), 0.4f, 1e-5f);

    // A restart gives 0.1 s after six steps, whereas carrying on from 0.4 s would give 0.5 s, so
    // the two outcomes cannot be confused.
    s->Play();  // playing: restarts
    Step(6);
    EXPECT_NEAR(s->time(), 0.1f, 1e-5f);
}

TEST_F(AudioTest, ListenerPauseFreezesEverySourceButThoseThatIgnoreIt) {
    AudioSource* game = Source(Constant(0.1f), true);
    AudioSource* menu = Source(Constant(0.2f), true);
    menu->ignoreListenerPause = true;
    game->Play();
    menu->Play();
    // Both sources reach 0.1 s before the pause, so afterwards the frozen one still reads 0.1 s
    // while the other has moved on to 0.2 s.
    Step(6);

    AudioListener::pause = true;
    Capture();
    Step(6);
    EXPECT_NEAR(game->time(), 0.1f, 1e-5f);
    EXPECT_NEAR(menu->time(), 0.2f, 1e-5f);
    EXPECT_TRUE(game->isPlaying()) << "the listener's pause is not the source's";
    // The constant levels identify who is heard: 0.2 is the menu source alone, 0.1 would be the
    // game source and 0.3 both. 4800 is the six captured steps of 800 frames.
    ExpectLevel(0, 4800, 0.2f, "only the source that ignores the pause");

    AudioListener::pause = false;
    Capture();
    Step(6);
    EXPECT_NEAR(game->time(), 0.2f, 1e-5f);
    ExpectLevel(0, 4800, 0.3f, "both again");
}

TEST_F(AudioTest, WritingTimeSeeks) {
    AudioSource* s = Source(Ramp(1.0f));
    s->Play();
    Step(6);
    s->SetTime(0.5f);
    // No Step has run since the write, so the value read back is the requested time, not a
    // position reported by the mix.
    EXPECT_FLOAT_EQ(s->time(), 0.5f) << "reads back at once";
    Capture();
    Step(6);
    EXPECT_NEAR(s->time(), 0.6f, 1e-5f);
    EXPECT_NEAR(Left(0), 0.5f, 1e-5f) << "the mix continues from the new time";

    s->Pause();  // a paused clip seeks too and stays paused
    s->SetTime(0.25f);
    Step(3);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    EXPECT_FALSE(s->isPlaying());

    s->Stop();
    EXPECT_EQ(s->time(), 0.0f);
    s->SetTime(0.75f);  // stopped: where the next Play starts
    EXPECT_FLOAT_EQ(s->time(), 0.75f);
    s->Play();
    // From 0.75 s of a 1 s clip, 12000 frames remain, which is 15 steps. 14 leave the source
    // playing and the next one ends it.
    Step(14);
    EXPECT_TRUE(s->isPlaying());
    Step();
    EXPECT_FALSE(s->isPlaying()) << "a quarter of a second was left";

    s->SetTime(-1.0f);
    EXPECT_EQ(s->time(), 0.0f);
    s->SetTime(9.0f);
    EXPECT_FLOAT_EQ(s->time(), 1.0f) << "clamped to the length";
    // Playback that starts at the very end has nothing left to play, so a single Step finishes it.
    s->Play();
    Step();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlaybackFollowsRealTimeNotGameTime) {
    AudioSource* s = Source(Ramp(2.0f));
    s->Play();
    // A time scale of 0 halts game time, so any progress in the clip can only come from the real
    // length of the step.
    Time::SetTimeScale(0.0f);
    Step(1, 0.5f);  // also beyond the 1/3 s cap on game time
    EXPECT_NEAR(s->time(), 0.5f, 1e-5f);
    Time::SetTimeScale(1.0f);

    // Fractions of a frame carry over: the total is exact.
    uint64_t before = mixer().nullOutput().framesRendered();
    // At 48000 Hz this step is about 484.8 frames. Dropping the fraction on each of the 100 steps
    // would render only 48400 frames, where about 48480 are due. The small term inside the floor
    // absorbs rounding in the double product.
    const float dt = 0.0101f;
    Step(100, dt);
    EXPECT_EQ(mixer().nullOutput().framesRendered() - before,
              static_cast<uint64_t>(std::floor(100.0 * static_cast<double>(dt) * kRate + 1e-6)));
}

// =============================================================================
// The mix
// =============================================================================

TEST_F(AudioTest, TwoSourcesSumWithTheirVolumes) {
    // expected is (0.2 * volumeA + 0.3 * volumeB) * listenerVolume, with B left out when muted.
    // Volumes 1 and 0.5 give 0.2 + 0.15 = 0.35; volumeA 2 still gives 0.2, not 0.4.
    struct Case {
        float volumeA, volumeB;
        bool muteB;
        float listenerVolume;
        float expected;  // A plays 0.2, B 0.3
    };
    const Case cases[] = {
        {1.0f, 1.0f, false, 1.0f, 0.5f},   {1.0f, 0.5f, false, 1.0f, 0.35f}, {0.5f, 1.0f, true, 1.0f, 0.1f},
        {1.0f, 1.0f, false, 0.5f, 0.25f},  {2.0f, 0.0f, false, 1.0f, 0.2f},  // volume is clamped to 1
        {1.0f, 1.0f, false, 0.0f, 0.0f},
    };
    AudioSource* a = Source(Constant(0.2f), true);
    AudioSource* b = Source(Constant(0.3f), true);
    a->Play();
    b->Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volumeA << " " << c.volumeB << " " << c.muteB << " " << c.listenerVolume);
        a->volume = c.volumeA;
        b->volume = c.volumeB;
        b->mute = c.muteB;
        AudioListener::volume = c.listenerVolume;
        // A fresh capture for each case means the check from frame 0 also requires new volumes to
        // apply from the first frame of the next mix.
        Capture();
        Step();
        ExpectLevel(0, 800, c.expected, "mix");
    }
    // Six cases of one step each make 4800 frames, or 0.1 s. A time that stood still while B was
    // muted would fall 800 frames short.
    EXPECT_NEAR(b->time(), 6 * 800.0 / kRate, 1e-5) << "a muted source plays on";

    // Loud sums are clipped, not wrapped.
    AudioListener::volume = 1.0f;
    b->mute = false;
    // The last case left both volumes at 1, so the sum is 0.2 + 0.3 + 0.9 = 1.4, which must come
    // out as exactly 1.
    AudioSource* loud = Source(Constant(0.9f), true);
    loud->Play();
    Capture();
    Step();
    ExpectLevel(0, 800, 1.0f, "clipped");
}

TEST_F(AudioTest, StereoClipsKeepTheirChannels) {
    // MakeClip's callback cannot tell the channels apart, so this silent clip only supplies a
    // buffer of the right size. Its data is copied and then filled with a different value per
    // channel.
    auto clip = MakeClip(0.5f, kRate, [](int i, int) { return 0.0f; }, 2);
    std::vector<float> pcm(clip->data());
    for (std::size_t i = 0; i < pcm.size(); i += 2) {
        pcm[i] = 0.25f;
        pcm[i + 1] = -0.5f;
    }
    AudioSource* s = Source(AudioClip::Create("stereo", 2, kRate, pcm), true);
    s->volume = 0.5f;
    s->Play();
    Capture();
    Step();
    EXPECT_NEAR(Left(100), 0.125f, 1e-6f);
    EXPECT_NEAR(Right(100), -0.25f, 1e-6f);
}

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheClip) {
    AudioSource* s = Source(Constant(0.1f));
    Capture();
    // Play is never called in this first part, so both voices are one-shots and the source's own
    // time must stay at 0.
    s->PlayOneShot(s->clip);
    Step(10);  // 8000 frames in
    s->PlayOneShot(s->clip, 0.5f);
    EXPECT_EQ(mixer().activeVoiceCount(), 2);
    // That makes 39 steps, or 31200 frames. The second one-shot ends at 32000, so it keeps
    // isPlaying true for one more step although the first ended at 24000.
    Step(29);
    EXPECT_TRUE(s->isPlaying());
    Step();  // the second ends at 8000 + 24000 = 32000 frames
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f) << "one-shots do not move the clip's time";
    ExpectLevel(0, 8000, 0.1f, "first alone");
    ExpectLevel(8000, 24000, 0.15f, "both");
    ExpectLevel(24000, 32000, 0.05f, "second alone");
    EXPECT_EQ(mixer().activeVoiceCount(), 0);

    // Alongside the clip itself, and stopped with it.
    s->loop = true;
    s->Play();
    s->PlayOneShot(Constant(0.2f));
    Capture();
    Step();
    ExpectLevel(0, 800, 0.3f, "clip and one-shot");
    s->Stop();
    // The capture begins after Stop, so the whole range must be silent. The 0.2 one-shot lasts
    // half a second and could not have ended by itself yet.
    Capture();
    Step();
    ExpectLevel(0, 800, 0.0f, "Stop ends the one-shots too");
}

TEST_F(AudioTest, ChangesWhilePlayingTakeEffectInTheNextMix) {
    AudioSource* s = Source(Ramp(2.0f));
    s->Play();
    Step(6);
    // Doubling the pitch makes the next six steps cover 0.2 s of the clip, which brings the time
    // from 0.1 to 0.3 s.
    s->pitch = 2.0f;
    Step(6);
    EXPECT_NEAR(s->time(), 0.1f + 0.2f, 1e-5f);

    s->pitch = 1.0f;
    s->volume = 0.5f;
    Capture();
    Step();
    EXPECT_NEAR(Left(0), 0.5f * 0.3f / 2.0f, 1e-5f) << "half the volume of the ramp at 0.3 s of 2 s";

    s->clip = Ramp(1.0f);  // a different clip stops the one playing
    Step();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    s->Play();
    Step(6);
    EXPECT_NEAR(s->time(), 0.1f, 1e-5f);
}

// =============================================================================
// What stops a source
// =============================================================================

TEST_F(AudioTest, DisablingDeactivatingOrDestroyingStopsTheSource) {
    struct Case {
        const char* name;
        std::function<void(AudioSource*)> act;
    };
    const Case cases[] = {
        {"disable the source", [](AudioSource* s) { s->SetEnabled(false); }},
        {"deactivate the object", [](AudioSource* s) { s->gameObject()->SetActive(false); }},
        {"destroy the source", [](AudioSource* s) { Object::Destroy(s); }},
        {"destroy the object", [](AudioSource* s) { Object::Destroy(s->gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSource* s = Source(Constant(0.1f), true);
        s->Play();
        // This adds a second voice beside the looping one. It lasts 24000 frames and the case runs
        // only three steps, so silence at the end means it was stopped, not that it ran out.
        s->PlayOneShot(s->clip);
        Step();
        EXPECT_EQ(mixer().activeVoiceCount(), 2);
        // Two of the actions destroy the source, so s must not be used after this call. The first
        // Step lets the action take effect, and only the second is captured.
        c.act(s);
        Step();
        Capture();
        Step();
        ExpectLevel(0, 800, 0.0f, "silent");
        EXPECT_EQ(mixer().activeVoiceCount(), 0);
    }
}

TEST_F(AudioTest, PlayOnADisabledSourceWarnsAndPlayOnAwakePlaysOnEnable) {
    AudioSource* s = Source(Constant(0.1f), true);
    s->SetEnabled(false);
    s->Play();
    // The refused Play is also not remembered: the source stays silent over the next Step.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "enable it first"));
    Step();
    EXPECT_FALSE(s->isPlaying());

    // SetEnabled starts playback directly, with no Step in between. Once playOnAwake is cleared,
    // the same disable and enable leaves the source stopped.
    s->SetEnabled(true);  // playOnAwake is on by default
    EXPECT_TRUE(s->isPlaying());
    s->playOnAwake = false;
    s->SetEnabled(false);
    s->SetEnabled(true);
    EXPECT_FALSE(s->isPlaying());

    // The source is enabled at this point, so the warning can only be about the absent clip.
    s->clip = nullptr;
    s->Play();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "assign clip first"));
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenASceneWakes) {
    auto clip = Constant(0.1f);
    // The builder sets clip and playOnAwake after AddComponent, and both still count, so the
    // objects must wake only once it has finished. The clip is captured by value, which keeps it
    // alive for as long as the registered function exists.
    SceneManager::Register("Yard", [clip](Scene) {
        auto* hum = GameObject::Create("Hum")->AddComponent<AudioSource>();
        hum->clip = clip;
        hum->loop = true;
        auto* quiet = GameObject::Create("Quiet")->AddComponent<AudioSource>();
        quiet->clip = clip;
        quiet->playOnAwake = false;
    });
    SceneManager::LoadScene("Yard");
    Step();
    EXPECT_TRUE(GameObject::Find("Hum")->GetComponent<AudioSource>()->isPlaying());
    EXPECT_FALSE(GameObject::Find("Quiet")->GetComponent<AudioSource>()->isPlaying());
    Step(3);
    EXPECT_GT(GameObject::Find("Hum")->GetComponent<AudioSource>()->time(), 0.0f);
}

TEST_F(AudioTest, AFullVoicePoolRefusesWithOneWarningAndRecovers) {
    // The clip lasts 0.1 s, or six steps, so the full pool empties within the Step(6) below.
    AudioSource* s = Source(Constant(0.001f, 0.1f));
    // The last ten requests find no free voice. They must neither push out a playing voice nor log
    // ten times.
    for (int i = 0; i < AudioMixer::kMaxVoices + 10; ++i) s->PlayOneShot(s->clip);
    EXPECT_EQ(mixer().activeVoiceCount(), AudioMixer::kMaxVoices);
    int warnings = 0;
    for (const LogRecord& r : log.Records())
        if (r.text.find("voices are playing") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    Step(6);
    EXPECT_EQ(mixer().activeVoiceCount(), 0);
    s->PlayOneShot(s->clip);
    EXPECT_EQ(mixer().activeVoiceCount(), 1);
}

TEST_F(AudioTest, ARuntimesShutdownStopsEverythingAndResetsTheListener) {
    AudioSource* s = Source(Constant(0.1f), true);
    s->Play();
    AudioListener::pause = true;
    AudioListener::volume = 0.25f;
    Step();
    // Destroying the runtime takes the scene's objects with it, so s is not touched after this
    // line.
    runtime.reset();
    EXPECT_EQ(mixer().activeVoiceCount(), 0);
    EXPECT_FALSE(AudioListener::pause);
    EXPECT_EQ(AudioListener::volume, 1.0f);

    RuntimeOptions options;
    options.inMemoryPrefs = true;
    // The fixture's runtime is put back so that Source and Step have one to work with for the rest
    // of the test.
    runtime = std::make_unique<Runtime>(options);
    AudioSource* next = Source(Constant(0.1f), true);
    next->Play();
    Capture();
    Step();
    // A leftover listener volume would give 0.1 * 0.25 = 0.025, and a leftover pause would give 0.
    ExpectLevel(0, 800, 0.1f, "the next runtime plays at full volume, unpaused");
}

// =============================================================================
// A device that pulls on its own schedule
// =============================================================================

// Stands in for a sound card's thread: the test decides when it pulls, which shows
// what the main thread sees while the device lags behind the frame.
class ManualDevice final : public AudioOutput {
public:
    const char* name() const override { return "manual"; }
    // Returning true means Step no longer renders the mix itself: positions move only after
    // someone calls Render, here through Pull.
    bool rendersOnOwnThread() const override { return true; }
    // Render fills interleaved stereo, so the buffer needs two floats per frame. The samples are
    // thrown away, as these tests look only at positions and voices.
    void Pull(int frames) {
        std::vector<float> buffer(static_cast<std::size_t>(frames) * 2);
        AudioMixer::Instance().Render(buffer.data(), frames);
    }
};

TEST_F(AudioTest, ADeviceOutputReportsPositionsAsOfItsLatestBuffer) {
    // The mixer is given a plain pointer to this local, so it must be detached before the test
    // returns. The body uses only EXPECT checks, which do not return early, so the
    // SetOutput(nullptr) at the end is always reached.
    ManualDevice device;
    mixer().SetOutput(&device);
    AudioSource* s = Source(Ramp(1.0f));
    s->Play();
    Step();
    EXPECT_EQ(s->time(), 0.0f) << "nothing pulled yet";
    EXPECT_TRUE(s->isPlaying());
    // Commands and reports each need a turn: a Step hands changes to the device, a Pull mixes with
    // them, and the next Step reads back the position. 4800 frames are 0.1 s.
    device.Pull(4800);
    Step();
    EXPECT_NEAR(s->time(), 0.1f, 1e-6f);

    // A seek the device has not taken yet is not undone by the device's older report.
    s->SetTime(0.5f);
    device.Pull(480);  // mixed before the seek reached the device
    Step();            // hands the seek over; reads the report from before it
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    // This pull is the first to start from the new time, and its 480 frames add 0.01 s to 0.5 s.
    device.Pull(480);
    Step();
    EXPECT_NEAR(s->time(), 0.51f, 1e-6f);

    // A stopped voice is reused only once the device has let go of its clip.
    std::weak_ptr<AudioClip> held = s->clip;
    s->Stop();
    // The source gives up its reference, so from here on the weak pointer shows whether the mixer
    // still holds the clip.
    s->clip = nullptr;
    device.Pull(480);  // mixed before the stop reached the device
    Step();
    EXPECT_FALSE(held.expired()) << "the device may still be reading it";
    EXPECT_EQ(mixer().activeVoiceCount(), 1);
    // This pull takes the stop, and the Step after it gets the voice back and lets the clip go.
    device.Pull(480);
    Step();
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(mixer().activeVoiceCount(), 0);
    mixer().SetOutput(nullptr);
}

TEST_F(AudioTest, ARenderThreadAndTheMainThreadShareNothingButTheQueues) {
    struct ThreadDevice final : AudioOutput {
        const char* name() const override { return "thread"; }
        bool rendersOnOwnThread() const override { return true; }
    } device;
    mixer().SetOutput(&device);
    std::atomic<bool> run{true};
    // The device object has no Pull; this thread calls Render in a tight loop, so mixing can
    // overlap the main thread's work at any point. The thread must be joined before its object
    // goes out of scope, or the program terminates, so no fatal assertion belongs before the join.
    std::thread audio([&run] {
        std::vector<float> buffer(256 * 2);
        while (run.load()) AudioMixer::Instance().Render(buffer.data(), 256);
    });
    // Churn: fresh clips that only the mixer holds, seeks, stops, pitch and volume.
    AudioSource* s = Source(Constant(0.1f, 0.05f), true);
    s->Play();
    for (int frame = 0; frame < 300; ++frame) {
        // The lengths run from 0.02 to 0.026 s, so one-shots end at varying points. The test keeps
        // no reference to these clips, which puts their release under test as well.
        s->PlayOneShot(Constant(0.01f, 0.02f + 0.001f * static_cast<float>(frame % 7)));
        s->pitch = 0.5f + 0.01f * static_cast<float>(frame % 100);
        if (frame % 5 == 0) s->SetTime(0.01f);
        // Stops fall on frames 49, 99 and so on, and the next frame plays again, so every stop is
        // followed at once by a restart.
        if (frame % 50 == 49) s->Stop();
        if (frame % 50 == 0) s->Play();
        Step();
    }
    s->Stop();
    Step();
    // The thread is joined before the device is detached, so Render is never called from two
    // threads at once. The Step after that runs on the null output and must leave no voice behind.
    run = false;
    audio.join();
    mixer().SetOutput(nullptr);
    Step();
    EXPECT_EQ(mixer().activeVoiceCount(), 0);
    EXPECT_GT(mixer().framesMixed(), 0u);
}

// =============================================================================
// Clips and WAV files
// =============================================================================

std::vector<uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& pcm) {
    // The result is a 44-byte header followed by the samples. Nothing is validated, so the refusal
    // test can use it to build files with three channels or 12 bits.
    std::vector<uint8_t> out;
    // WAV numbers are little-endian. Shifting the bytes out one by one gives the same file on any
    // host.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after itself: 4 bytes for WAVE, 24 for the fmt chunk, 8 for
    // the data header, then the samples. Four sample bytes give 40.
    put32(static_cast<uint32_t>(36 + pcm.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(static_cast<uint16_t>(format));
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    // This is bytes per second, and the next field is bytes per frame. Stereo 16-bit at 22050 Hz
    // gives 88200 and 4.
    put32(static_cast<uint32_t>(rate * channels * bits / 8));
    put16(static_cast<uint16_t>(channels * bits / 8));
    put16(static_cast<uint16_t>(bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(static_cast<uint32_t>(pcm.size()));
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

TEST_F(AudioTest, WavFilesLoadInEverySupportedFormat) {
    float half = 0.5f;
    uint8_t f[4];
    std::memcpy(f, &half, 4);
    struct Case {
        const char* name;
        int format, channels, bits;
        std::vector<uint8_t> pcm;  // two samples: the first is +0.5, the second -0.5 (or 0 for 8-bit)
        float first, second;
    };
    // Each row encodes one half at its own scale: 0x4000 is 16384 of 32768, the unsigned byte 0xC0
    // is (192 - 128) / 128, and 0x400000 is half of 0x800000. Format 1 is integer PCM and 3 is
    // floating point.
    const Case cases[] = {
        {"s16 stereo", 1, 2, 16, {0x00, 0x40, 0x00, 0xC0}, 0.5f, -0.5f},
        {"u8 mono", 1, 1, 8, {0xC0, 0x80}, 0.5f, 0.0f},
        {"s24 mono", 1, 1, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, 0.5f, -0.5f},
        {"f32 mono", 3, 1, 32, {f[0], f[1], f[2], f[3], f[0], f[1], f[2], f[3]}, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = AudioClip::FromWavBytes("sounds/door.wav", Wav(c.format, c.channels, 22050, c.bits, c.pcm));
        ASSERT_TRUE(clip);
        // The clip's name is the file name without its folder or extension.
        EXPECT_EQ(clip->name(), "door");
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), 22050);
        // samples() counts frames, not single values, so two values in a stereo clip make one.
        EXPECT_EQ(clip->samples(), 2 / c.channels);
        EXPECT_FLOAT_EQ(clip->data()[0], c.first);
        EXPECT_FLOAT_EQ(clip->data()[1], c.second);
    }

    auto dir = std::filesystem::temp_directory_path() / "rw_audio_test";
    std::filesystem::create_directories(dir);
    auto wav = Wav(1, 1, 48000, 16, std::vector<uint8_t>(48000 * 2, 0));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadWav opens the file.
    std::ofstream(dir / "tone.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                           static_cast<std::streamsize>(wav.size()));
    auto loaded = AudioClip::LoadWav(dir / "tone.wav");
    ASSERT_TRUE(loaded);
    EXPECT_FLOAT_EQ(loaded->length(), 1.0f);
    std::filesystem::remove_all(dir);
}

TEST_F(AudioTest, BadClipsAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<AudioClip>()> make;
        const char* reason;
    };
    // Each row breaks a single rule. The three-channel file, for example, carries 6 bytes, exactly
    // one whole 16-bit frame, so only its channel count can be refused.
    const Case cases[] = {
        {"not RIFF", [] { return AudioClip::FromWavBytes("x", std::vector<uint8_t>(40, 0)); }, "not a RIFF/WAVE"},
        {"three channels", [] { return AudioClip::FromWavBytes("x", Wav(1, 3, 48000, 16, {0, 0, 0, 0, 0, 0})); },
         "3 channels"},
        {"12-bit", [] { return AudioClip::FromWavBytes("x", Wav(1, 1, 48000, 12, {0, 0})); }, "12 bits"},
        {"missing file", [] { return AudioClip::LoadWav("/nonexistent/none.wav"); }, "cannot open"},
        {"odd stereo", [] { return AudioClip::Create("x", 2, 48000, {0.0f, 0.0f, 0.0f}); }, "whole number"},
        {"bad rate", [] { return AudioClip::Create("x", 1, 10, {0.0f}); }, "outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the log ties the warning to this case; an earlier row's message cannot satisfy
        // the check.
        log.Clear();
        EXPECT_FALSE(c.make());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.reason));
    }
}

// =============================================================================
// Lazy clips
// =============================================================================

TEST_F(AudioTest, ALazyClipIsMadeOnceWhenPlayedAndSoundsLikeTheEagerOne) {
    int made = 0;
    auto ramp = [] {
        std::vector<float> pcm(24000);
        for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<float>(i) / 24000.0f;
        return pcm;
    };
    // The maker captures by reference, so made and ramp must stay alive until the clip has been
    // made.
    auto lazy = AudioClip::CreateLazy("lazy", 1, kRate, 24000, [&] {
        ++made;
        return ramp();
    });
    ASSERT_TRUE(lazy);
    EXPECT_FALSE(lazy->ready());
    EXPECT_EQ(lazy->samples(), 24000) << "its length is known before it is made";
    EXPECT_FLOAT_EQ(lazy->length(), 0.5f);
    EXPECT_EQ(made, 0);

    AudioSource* s = Source(lazy);
    s->Play();
    EXPECT_EQ(made, 1) << "made when it starts playing";
    EXPECT_TRUE(lazy->ready());
    Capture();
    Step(10);
    // The samples are copied out because the second Capture below reuses the null output's buffer.
    std::vector<float> lazyMix = mixer().nullOutput().captured();
    Object::Destroy(s->gameObject());
    // The Step after Destroy removes the lazy source, so the eager clip is mixed alone and both
    // captures can be compared exactly.
    Step(30);

    AudioSource* e = Source(AudioClip::Create("eager", 1, kRate, ramp()));
    e->Play();
    Capture();
    Step(10);
    EXPECT_EQ(mixer().nullOutput().captured(), lazyMix) << "the same samples out";
    EXPECT_EQ(lazy->data(), ramp());
    EXPECT_EQ(made, 1) << "made once";
}

TEST(AudioClipLazy, IsCutOrPaddedToItsLengthAndRefusesWhatCreateRefuses) {
    // The length is in frames, so 3 stereo frames keep 6 of the 10 values. No source plays the
    // clip here: asking for data() is enough to have it made.
    auto longer = AudioClip::CreateLazy("long", 2, 48000, 3, [] { return std::vector<float>(10, 0.5f); });
    EXPECT_EQ(longer->data(), std::vector<float>(6, 0.5f));
    auto shorter = AudioClip::CreateLazy("short", 1, 48000, 4, [] { return std::vector<float>{1.0f}; });
    EXPECT_EQ(shorter->data(), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
    // The maker is valid, so each of the first three refusals comes from the one argument changed:
    // channels, rate or length. The last row passes no maker at all.
    auto maker = [] { return std::vector<float>(4); };
    EXPECT_FALSE(AudioClip::CreateLazy("x", 3, 48000, 4, maker));
    EXPECT_FALSE(AudioClip::CreateLazy("x", 1, 500, 4, maker));
    EXPECT_FALSE(AudioClip::CreateLazy("x", 1, 48000, -1, maker));
    EXPECT_FALSE(AudioClip::CreateLazy("x", 1, 48000, 4, nullptr));
}

} // namespace
