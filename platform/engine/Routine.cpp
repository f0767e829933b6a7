// Routine scheduling: one slot per live routine, resumed in place by the frame loop.
#include "engine/Routine.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace rw {

namespace {
// Game time sums float frame times; this keeps "0.5 s at 60 fps" at exactly 30 frames.
constexpr double kTimeSlack = 1e-5;
} // namespace

// Runs coroutines from a table of slots. Start places one in a slot and runs it to its first wait,
// where an awaiter records through Suspend, SuspendNextFrame or WaitFor what it waits for. The
// passes ResumeAfterUpdate and ResumeEndOfFrame then Resume the slots whose wait is over. A
// routine that is done or stopped goes through Finish, which frees the slot and wakes its waiter.
// Releasing a slot bumps its generation, so a handle to the old routine does not match the next
// one there.
bool RoutineHandle::IsRunning() const {
    RoutineScheduler* s = RoutineScheduler::Current();
    return s && s->IsRunning(*this);
}

// Returning normally takes the coroutine to its final suspend point, where Resume sees done() and
// calls Finish. Rethrowing would carry the exception out into the frame loop.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A routine ended with an unknown exception");
    }
}

bool Routine::ChildAwaiter::await_suspend(Handle waiter) {
    RoutineScheduler* sched = waiter.promise().scheduler;
    uint32_t waiterSlot = waiter.promise().slot;
    // The scheduler owns the child's frame from here on and destroys it in Finish or Clear.
    Handle c = std::exchange(child, {});
    started = sched->Start(sched->OwnerOf(waiterSlot), c);
    if (!sched->IsRunning(started)) return false;  // ended at once: go on without waiting
    return sched->WaitFor(waiterSlot, started);
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->Suspend(h.promise().slot, RoutineScheduler::Wait::GameTime, seconds);
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->Suspend(h.promise().slot, RoutineScheduler::Wait::RealTime, seconds);
}
void EndOfFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->Suspend(h.promise().slot, RoutineScheduler::Wait::EndOfFrame);
}
// Only the predicate's address is stored. It stays valid during the wait because the awaiter lives
// in the suspended coroutine's frame.
void WaitUntil::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->Suspend(h.promise().slot, RoutineScheduler::Wait::Until, 0.0, &predicate);
}
void WaitWhile::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->Suspend(h.promise().slot, RoutineScheduler::Wait::While, 0.0, &predicate);
}
bool RoutineWait::await_suspend(Routine::Handle h) const {
    return h.promise().scheduler->WaitFor(h.promise().slot, target);
}

RoutineScheduler::RoutineScheduler(Runtime& runtime) : m_runtime(runtime), m_frame(&runtime.TimeData().frameCount) {
    m_slots.reserve(256);
    m_free.reserve(256);
    m_slots.emplace_back();  // slot 0 is never live, so a default handle is none
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

Behaviour* RoutineScheduler::OwnerOf(uint32_t slot) const {
    return slot < m_slots.size() ? m_slots[slot].owner : nullptr;
}

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine::Handle handle) {
    if (!handle) return {};
    uint32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_slots.size());
        m_slots.emplace_back();
        // Keeps room in m_free for every slot, so the push in Finish does not allocate.
        if (m_free.capacity() < m_slots.size()) m_free.reserve(m_slots.capacity());
    }
    Slot& s = m_slots[slot];
    s.handle = handle;
    s.owner = owner;
    if (owner) ++owner->m_liveRoutines;
    s.live = true;
    s.running = false;
    s.stopRequested = false;
    s.wait = Wait::None;
    s.predicate = nullptr;
    s.waiter = {};
    handle.promise().scheduler = this;
    handle.promise().slot = slot;
    ++m_active;
    // Taken before Resume, which may grow the table and leave `s` dangling. If the routine ends in
    // there, the generation moves on and this handle correctly reads as not running.
    RoutineHandle result{slot, s.generation};
    Resume(slot);
    return result;
}

// A routine asked to stop counts as ended even while its code is still executing.
bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    if (h.slot == 0 || h.slot >= m_slots.size()) return false;
    const Slot& s = m_slots[h.slot];
    return s.live && s.generation == h.generation && !s.stopRequested;
}

void RoutineScheduler::Stop(RoutineHandle h) {
    if (!IsRunning(h)) return;
    Slot& s = m_slots[h.slot];
    // A coroutine must be suspended to be destroyed, so a running one is only marked and Resume
    // finishes it.
    if (s.running) s.stopRequested = true;  // ends when it next suspends
    else Finish(h.slot);
}

// A null owner selects the routines started without one; the shortcut on the live count needs a
// real owner.
void RoutineScheduler::StopAll(const Behaviour* owner) {
    if (owner && owner->m_liveRoutines == 0) return;
    for (uint32_t i = 1; i < m_slots.size(); ++i) {
        Slot& s = m_slots[i];
        if (!s.live || s.owner != owner) continue;
        if (s.running) s.stopRequested = true;
        else Finish(i);
    }
}

void RoutineScheduler::Suspend(uint32_t slot, Wait wait, double seconds, const std::function<bool()>* predicate) {
    Slot& s = m_slots[slot];
    const TimeState& t = m_runtime.TimeData();
    if (wait == Wait::EndOfFrame && s.wait != Wait::EndOfFrame) ++m_eofWaiting;
    s.wait = wait;
    s.frameStamp = t.frameCount;
    s.eofEpoch = m_eofEpoch;
    s.predicate = predicate;
    // With game time at 2.0, a wait of 0.5 gets the target 2.49999, so a summed time of 2.499995
    // is already due.
    if (wait == Wait::GameTime) s.target = t.time + seconds - kTimeSlack;
    else if (wait == Wait::RealTime) s.target = t.realtime + seconds - kTimeSlack;
}

// False tells the awaiter to go on at once instead of suspending. A target has room for one
// waiter, and a waiter that has since ended may be replaced.
bool RoutineScheduler::WaitFor(uint32_t waiterSlot, RoutineHandle target) {
    if (!IsRunning(target)) return false;
    Slot& t = m_slots[target.slot];
    if (IsRunning(t.waiter)) {
        Log::Error("A routine is already being waited on by another routine; waiting on it twice is not supported");
        return false;
    }
    t.waiter = RoutineHandle{waiterSlot, m_slots[waiterSlot].generation};
    m_slots[waiterSlot].wait = Wait::Routine;
    return true;
}

bool RoutineScheduler::Due(const Slot& s) const {
    const TimeState& t = m_runtime.TimeData();
    // Holds a wait of 0 seconds until the next frame, although its target is already met, and
    // keeps predicates untested in the frame they were set.
    if (t.frameCount <= s.frameStamp) return false;
    switch (s.wait) {
    case Wait::NextFrame: return true;
    case Wait::GameTime: return t.time >= s.target;
    case Wait::RealTime: return t.realtime >= s.target;
    case Wait::Until: return (*s.predicate)();
    case Wait::While: return !(*s.predicate)();
    default: return false;
    }
}

void RoutineScheduler::Resume(uint32_t slot) {
    Routine::Handle h = m_slots[slot].handle;
    if (m_slots[slot].wait == Wait::EndOfFrame) --m_eofWaiting;
    m_slots[slot].running = true;
    // Cleared before resuming, because the routine may record its next wait during h.resume().
    m_slots[slot].wait = Wait::None;
    h.resume();
    Slot& s = m_slots[slot];  // the table may have grown meanwhile
    s.running = false;
    if (h.done() || s.stopRequested) Finish(slot);
}

// The slot is fully released before h.destroy(), since destructors in the frame may call back into
// the scheduler and even reuse the slot. `s` is not touched after that point.
void RoutineScheduler::Finish(uint32_t slot) {
    Slot& s = m_slots[slot];
    Routine::Handle h = s.handle;
    RoutineHandle waiter = s.waiter;
    if (s.owner) --s.owner->m_liveRoutines;
    s.live = false;
    s.handle = {};
    s.owner = nullptr;
    s.waiter = {};
    s.predicate = nullptr;
    s.stopRequested = false;
    if (s.wait == Wait::EndOfFrame) --m_eofWaiting;
    s.wait = Wait::None;
    ++s.generation;
    m_free.push_back(slot);
    --m_active;
    h.destroy();
    if (IsRunning(waiter)) {
        Slot& w = m_slots[waiter.slot];
        // The waiter runs right here, nested in this call, not in a later pass.
        if (w.wait == Wait::Routine && !w.running) Resume(waiter.slot);
    }
}

void RoutineScheduler::ResumeAfterUpdate() {
    const uint64_t frame = m_runtime.TimeData().frameCount;
    // The size is read anew each round because resumed routines can add slots. Waits set during
    // this pass carry the current frame number, so they stay put until a later frame.
    for (uint32_t i = 1; i < m_slots.size(); ++i) {
        const Slot& s = m_slots[i];
        if (!s.live || s.running) continue;
        if (s.wait == Wait::NextFrame) {
            if (frame > s.frameStamp) Resume(i);
            continue;
        }
        switch (s.wait) {
        case Wait::NextFrame:
        case Wait::GameTime:
        case Wait::RealTime:
        case Wait::Until:
        case Wait::While:
            if (Due(s)) Resume(i);
            break;
        default: break;
        }
    }
}

void RoutineScheduler::ResumeEndOfFrame() {
    // Separates waits set before this pass from those set during it. In pass 1 a wait stamped 1
    // resumes; if the routine awaits the end of frame again, it is stamped 2 and stays for the
    // next pass, so it cannot loop within one frame.
    const uint64_t epoch = m_eofEpoch++;
    if (m_eofWaiting == 0) return;
    for (uint32_t i = 1; i < m_slots.size(); ++i) {
        const Slot& s = m_slots[i];
        if (s.live && !s.running && s.wait == Wait::EndOfFrame && s.eofEpoch <= epoch) Resume(i);
    }
}

// Bypasses Finish, so no waiter is resumed during teardown. Generations count on instead of
// restarting, which keeps old handles stale.
void RoutineScheduler::Clear() {
    for (uint32_t i = 1; i < m_slots.size(); ++i) {
        Slot& s = m_slots[i];
        if (!s.live) continue;
        Routine::Handle h = s.handle;
        const uint32_t generation = s.generation + 1;
        s = Slot{};
        s.generation = generation;
        h.destroy();
    }
    m_free.clear();
    m_eofWaiting = 0;
    // Pushed from high to low because Start pops from the back, so slot 1 is handed out first.
    // Slot 0 stays out.
    for (uint32_t i = static_cast<uint32_t>(m_slots.size()) - 1; i >= 1; --i) m_free.push_back(i);
    m_active = 0;
}

} // namespace rw
