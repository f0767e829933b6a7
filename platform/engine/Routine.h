// Routines: C++20 coroutines owned by a behaviour, stepped by the frame loop.
//
// Usage:
//   rw::Routine WM_Nozzle::TurnRoutine() {
//       co_await rw::EndOfFrame{};
//       co_await rw::WaitForSeconds{0.5f};          // game time: frozen at time scale 0
//       co_await rw::WaitForSecondsRealtime{1.0f};  // real time: goes on when paused
//       co_await rw::WaitUntil{[this] { return m_Ready; }};
//       co_await OtherRoutine();                    // runs it, waits for it to end
//   }
//   m_turn = StartCoroutine(TurnRoutine());
//
// Contract:
// - StartCoroutine runs the routine at once up to its first wait.
// - NextFrame resumes in the next frame, after Update. WaitForSeconds resumes in the
//   first later frame whose game time has reached the target (0 s = next frame);
//   WaitForSecondsRealtime the same on real time. WaitUntil / WaitWhile test their
//   predicate once a frame from the next frame on. EndOfFrame resumes after this
//   frame's rendering. Awaiting a Routine starts it under the same owner and resumes
//   the waiter the moment it ends; awaiting a RoutineHandle waits for that routine
//   (at once if it has already ended).
// - A routine stops when its owner is destroyed or its object deactivated, on
//   StopCoroutine / StopAllCoroutines, or when it returns. Stopping destroys its frame
//   (its locals' destructors run). A routine waited on that stops releases its waiter.
// - An exception escaping a routine is logged as an error and ends that routine.
// - Resuming allocates nothing.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace rw {

class Behaviour;
class RoutineScheduler;

struct RoutineHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint32_t slot = 0;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(m_handle); }
    Handle Release() { return std::exchange(m_handle, {}); }

    // `co_await Child()` inside a routine.
    struct ChildAwaiter {
        Handle child;
        RoutineHandle started;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle waiter);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release(), {}}; }

private:
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

// ---- wait kinds ----------------------------------------------------------------

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Capture only pointers and plain values in a predicate written inside `co_await`:
// GCC 12 destroys such temporaries twice, which is harmless only for trivially
// destructible captures. For anything else name the awaiter first:
//   rw::WaitUntil ready{[name] { return Lookup(name); }}; co_await ready;
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// `co_await handle` waits for a routine started elsewhere.
struct RoutineWait {
    RoutineHandle target;
    bool await_ready() const noexcept { return !target.IsRunning(); }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
inline RoutineWait operator co_await(RoutineHandle h) { return RoutineWait{h}; }

// ---- the scheduler (owned by the runtime) ----------------------------------------

class RoutineScheduler {
public:
    enum class Wait : uint8_t { None, NextFrame, GameTime, RealTime, EndOfFrame, Until, While, Routine };

    explicit RoutineScheduler(class Runtime& runtime);
    ~RoutineScheduler();

    RoutineHandle Start(Behaviour* owner, Routine::Handle handle);
    void Stop(RoutineHandle handle);
    void StopAll(const Behaviour* owner);
    bool IsRunning(RoutineHandle handle) const;
    Behaviour* OwnerOf(uint32_t slot) const;

    // Frame-loop steps.
    void ResumeAfterUpdate();
    void ResumeEndOfFrame();
    void Clear();

    std::size_t ActiveCount() const { return m_active; }

    // Called by the awaiters.
    void SuspendNextFrame(uint32_t slot) {
        Slot& s = m_slots[slot];
        s.wait = Wait::NextFrame;
        s.frameStamp = *m_frame;
    }
    void Suspend(uint32_t slot, Wait wait, double seconds = 0.0, const std::function<bool()>* predicate = nullptr);
    bool WaitFor(uint32_t waiterSlot, RoutineHandle target);

    static RoutineScheduler* Current() { return s_current; }
    static void SetCurrent(RoutineScheduler* s) { s_current = s; }

private:
    struct Slot {
        Routine::Handle handle;
        Behaviour* owner = nullptr;
        uint32_t generation = 1;
        bool live = false;
        bool running = false;
        bool stopRequested = false;
        Wait wait = Wait::None;
        uint64_t frameStamp = 0;
        uint64_t eofEpoch = 0;
        double target = 0.0;
        const std::function<bool()>* predicate = nullptr;
        RoutineHandle waiter;  // resumed when this one ends
    };

    bool Due(const Slot& s) const;
    void Resume(uint32_t slot);
    void Finish(uint32_t slot);

    Runtime& m_runtime;
    const uint64_t* m_frame;
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_free;
    std::size_t m_active = 0;
    uint64_t m_eofEpoch = 1;
    std::size_t m_eofWaiting = 0;
    static inline RoutineScheduler* s_current = nullptr;
};

inline void NextFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->SuspendNextFrame(h.promise().slot);
}

} // namespace rw
