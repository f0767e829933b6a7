// Routines and delayed calls: every wait kind, stopping rules, time scale.
#include <array>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "support/Headless.h"

using namespace rw;
using ::testing::ElementsAre;

namespace {

// Runs coroutines and delayed calls on a headless runtime and checks the exact frame in which each
// continues. Host's routines record an event as "name@frame" when they get past a wait, and its
// LateUpdate adds one for every frame it runs in. The tests start a routine, which runs to its
// first wait before StartCoroutine returns, then call Step for a number of frames and read the
// events back. A step counts as a sixtieth of a second, so 0.5 seconds is 30 frames. The
// frame-time test builds its own Runtime instead, to choose the length of each step.
class Host : public Behaviour {
public:
    std::vector<std::string> events;
    // Gives the frame of the first event with this name, or -1 if it hasn't happened. The "@"
    // belongs to the match, so "child" doesn't find "child-start@0". For "frame@1" the text from
    // position 6 on is "1", which gives 1.
    int frameAt(const std::string& e) const {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].rfind(e + "@", 0) == 0) return std::stoi(events[i].substr(e.size() + 1));
        return -1;
    }
    void Mark(const std::string& what) { events.push_back(what + "@" + std::to_string(Time::frameCount())); }

    // Waits before each mark, so Frames(3) started at frame 0 marks frames 1, 2 and 3.
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
            Mark("frame");
        }
    }
    Routine Seconds(float s) {
        co_await WaitForSeconds{s};
        Mark("game");
    }
    Routine Realtime(float s) {
        co_await WaitForSecondsRealtime{s};
        Mark("real");
    }
    // The lambda copies the pointer, not the flag, so each check sees the current value. The flag
    // must outlive the routine.
    Routine Until(bool* flag) {
        co_await WaitUntil{[flag] { return *flag; }};
        Mark("until");
    }
    Routine While(bool* flag) {
        co_await WaitWhile{[flag] { return *flag; }};
        Mark("while");
    }
    // Two waits lie between the marks, so a child started in frame 0 ends in frame 2.
    Routine Child() {
        Mark("child-start");
        co_await NextFrame{};
        co_await NextFrame{};
        Mark("child-end");
    }
    Routine Parent() {
        Mark("parent-start");
        co_await Child();
        Mark("parent-after-child");
    }
    // Can only end from outside. The guard lives in the coroutine's frame, so its destructor sets
    // localsDestroyed when a stop destroys that frame and not merely when the routine is no longer
    // resumed.
    Routine Forever() {
        struct Guard {
            bool* destroyed;
            ~Guard() { *destroyed = true; }
        } guard{&localsDestroyed};
        for (;;) co_await NextFrame{};
    }
    Routine EndOfFrameThenFrame() {
        co_await EndOfFrame{};
        Mark("eof");
        co_await NextFrame{};
        Mark("next");
    }
    // Adds an entry every frame while the host is enabled, so tests that compare the whole list
    // clear it first.
    void LateUpdate() override { events.push_back("late@" + std::to_string(Time::frameCount())); }
    bool localsDestroyed = false;
};

class RoutineTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        go = GameObject::Create("Host");
        host = go->AddComponent<Host>();
    }
    GameObject* go = nullptr;
    Host* host = nullptr;
};

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenOncePerFrame) {
    RoutineHandle h = host->StartCoroutine(host->Frames(3));
    EXPECT_TRUE(h.IsRunning());
    Step(3);
    EXPECT_EQ(host->frameAt("frame"), 1);
    Step(1);
    EXPECT_FALSE(h.IsRunning());
    int frames = 0;
    // Each comparison adds 0 or 1, which counts the "frame" marks and passes over the "late" ones.
    for (auto& e : host->events) frames += e.rfind("frame@", 0) == 0;
    EXPECT_EQ(frames, 3);
}

TEST_F(RoutineTest, GameTimeWaitsFreezeAtTimeScaleZeroRealTimeWaitsGoOn) {
    host->StartCoroutine(host->Seconds(0.5f));
    host->StartCoroutine(host->Realtime(0.5f));
    Time::SetTimeScale(0.0f);
    Step(60);
    EXPECT_EQ(host->frameAt("game"), -1);
    EXPECT_EQ(host->frameAt("real"), 30);
    Time::SetTimeScale(1.0f);
    Step(30);
    // 60 frames at scale 0 add nothing to game time, then 30 at scale 1 make up the half second:
    // 60 + 30 = 90.
    EXPECT_EQ(host->frameAt("game"), 90);
}

TEST_F(RoutineTest, WaitForSecondsCountsFramesExactlyAndZeroWaitsOneFrame) {
    host->StartCoroutine(host->Seconds(0.5f));
    // A sixtieth has no exact float value, so a plain running sum could miss 0.5 by a hair and
    // slip a frame. Checking at 29 and again at 30 rules out both early and late.
    Step(29);
    EXPECT_EQ(host->frameAt("game"), -1);
    Step(1);
    EXPECT_EQ(host->frameAt("game"), 30);

    host->events.clear();
    host->StartCoroutine(host->Seconds(0.0f));
    EXPECT_EQ(host->frameAt("game"), -1);
    Step(1);
    // The zero wait began after frame 30, so the next frame is 31; it doesn't continue within the
    // call that started it.
    EXPECT_EQ(host->frameAt("game"), 31);
}

TEST_F(RoutineTest, PredicateWaits) {
    bool untilFlag = false, whileFlag = true;
    host->StartCoroutine(host->Until(&untilFlag));
    host->StartCoroutine(host->While(&whileFlag));
    Step(5);
    EXPECT_TRUE(host->events.empty() || host->frameAt("until") == -1);
    // Both flags change between steps, after five frames of waiting, so the first check that can
    // pass is in frame 6.
    untilFlag = true;
    whileFlag = false;
    Step(1);
    EXPECT_EQ(host->frameAt("until"), 6);
    EXPECT_EQ(host->frameAt("while"), 6);
}

TEST_F(RoutineTest, PredicatesWithLargeCapturesAreDestroyedOnce) {
    // A capture too big for std::function's small buffer lives on the heap: a second
    // destruction of the awaiter would free it twice (the sanitizer build catches it).
    struct Waiter : Behaviour {
        Routine Wait(bool* flag) {
            std::array<int, 16> pad{};
            // pad is all zeros, so flag alone decides the outcome; reading pad[0] also touches the
            // captured copy at every check.
            co_await WaitUntil{[flag, pad] { return *flag && pad[0] == 0; }};
            done = true;
        }
        bool done = false;
    };
    auto* w = go->AddComponent<Waiter>();
    bool flag = false;
    w->StartCoroutine(w->Wait(&flag));
    Step(2);
    flag = true;
    Step(1);
    EXPECT_TRUE(w->done);
}

TEST_F(RoutineTest, EndOfFrameComesAfterLateUpdate) {
    // Moves past frame 0 first, so the routine starts between frames 1 and 2 and its end-of-frame
    // wait falls in frame 2. In frame 3 it resumes from NextFrame before LateUpdate, hence "next"
    // ahead of "late".
    Step(1);
    host->events.clear();
    host->StartCoroutine(host->EndOfFrameThenFrame());
    Step(2);
    EXPECT_THAT(host->events, ElementsAre("late@2", "eof@2", "next@3", "late@3"));
}

TEST_F(RoutineTest, AwaitingARoutineWaitsForItsEnd) {
    host->StartCoroutine(host->Parent());
    // No step has run yet: starting the parent also runs the child up to its first wait.
    EXPECT_THAT(host->events, ElementsAre("parent-start@0", "child-start@0"));
    Step(2);
    EXPECT_EQ(host->frameAt("child-end"), 2);
    EXPECT_EQ(host->frameAt("parent-after-child"), 2) << "the waiter resumes the moment the child ends";
}

TEST_F(RoutineTest, StopsOnDeactivationNotOnDisable) {
    RoutineHandle h = host->StartCoroutine(host->Forever());
    host->SetEnabled(false);
    Step(2);
    EXPECT_TRUE(h.IsRunning()) << "disabling a behaviour keeps its routines";
    go->SetActive(false);
    // Checked without a step in between, since deactivation stops the routine and destroys its
    // locals on the spot.
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(host->localsDestroyed);

    // Starting on an inactive object gives back a handle that isn't running and logs an error.
    RoutineHandle refused = host->StartCoroutine(host->Forever());
    EXPECT_FALSE(refused.IsRunning());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "inactive"));
}

TEST_F(RoutineTest, StopsOnDestructionAndOnRequest) {
    RoutineHandle a = host->StartCoroutine(host->Forever());
    RoutineHandle b = host->StartCoroutine(host->Frames(100));
    host->StopCoroutine(b);
    EXPECT_FALSE(b.IsRunning());
    EXPECT_TRUE(a.IsRunning());
    Object::Destroy(go);
    // The step lets the destruction take place. From here host and go must not be used, while the
    // handle can still be asked.
    Step();
    EXPECT_FALSE(a.IsRunning());
    EXPECT_EQ(runtime->Routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, DelayedCallsUseGameTimeAndCanBeCancelled) {
    int once = 0, repeated = 0, cancelled = 0;
    // In 30 frames "Once" is due at frame 30 and "Tick" at frames 15 and 30, hence 1 and 2.
    // "Doomed" would have been due at frame 6, so its zero comes from the cancelling.
    host->Invoke("Once", 0.5f, [&] { ++once; });
    host->InvokeRepeating("Tick", 0.25f, 0.25f, [&] { ++repeated; });
    InvokeId doomed = host->Invoke("Doomed", 0.1f, [&] { ++cancelled; });
    host->CancelInvoke(doomed);
    EXPECT_TRUE(host->IsInvoking("Once"));
    Step(30);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 2);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(host->IsInvoking("Once"));

    Time::SetTimeScale(0.0f);
    Step(60);
    EXPECT_EQ(repeated, 2) << "time scale 0 freezes delayed calls";
    Time::SetTimeScale(1.0f);
    // Cancels by name, where the call above used an id. The 60 frames that follow would otherwise
    // bring four more ticks.
    host->CancelInvoke("Tick");
    Step(60);
    EXPECT_EQ(repeated, 2);
}

TEST_F(RoutineTest, DelayedCallsGoOnWhileDisabledAndEndWithTheBehaviour) {
    int calls = 0;
    host->InvokeRepeating("Tick", 0.1f, 0.1f, [&] { ++calls; });
    host->SetEnabled(false);
    // 0.1 seconds is 6 frames, so 12 frames give two calls although the behaviour is disabled.
    Step(12);
    EXPECT_EQ(calls, 2);
    Object::Destroy(host);
    Step(60);
    EXPECT_EQ(calls, 2);
}

TEST_F(RoutineTest, ExceptionInARoutineIsLoggedAndEndsIt) {
    struct Thrower : Behaviour {
        Routine Boom() {
            co_await NextFrame{};
            throw std::runtime_error("nozzle jammed");
        }
    };
    auto* t = go->AddComponent<Thrower>();
    RoutineHandle h = t->StartCoroutine(t->Boom());
    // The throw happens inside a frame; that Step returns normally shows it doesn't reach the
    // caller.
    Step(2);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "nozzle jammed"));
}

TEST(TimeCapTest, FrameTimeIsCappedAndScaled) {
    RuntimeOptions options;
    options.inMemoryPrefs = true;
    Runtime rt(options);
    rt.Step(5.0f);
    // The 5 second step counts as a third of a second of game time, while the unscaled time keeps
    // all 5. The next step adds 0.1 * 0.5 = 0.05, so game time ends near 0.383 and real time at
    // 5.1.
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 5.0f, 1e-6);
    Time::SetTimeScale(0.5f);
    rt.Step(0.1f);
    EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-6);
    EXPECT_NEAR(Time::time(), 1.0f / 3.0f + 0.05f, 1e-5);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 5.1f, 1e-5);
    EXPECT_EQ(Time::frameCount(), 2);
    Application::SetTargetFrameRate(-1);
    EXPECT_EQ(Application::EffectiveFrameRate(), 60);
    Application::SetTargetFrameRate(30);
    EXPECT_EQ(Application::EffectiveFrameRate(), 30);
}

} // namespace
