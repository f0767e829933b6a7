// Behaviour: enabling, routines and delayed calls, all through the runtime.
#include "engine/Behaviour.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace rw {

// Forwards each request to the current Runtime, passing the behaviour itself as owner so that
// stopping, cancelling and querying are limited to its own entries. One-time and repeating calls
// share AddInvoke, and the cancel overloads share CancelInvokes, told apart by their arguments.
void Behaviour::SetEnabled(bool enabled) { Runtime::Current().SetEnabled(this, enabled); }

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    if (!routine.Valid()) return {};
    // Only the object's activity counts here, so a disabled behaviour on an active object can
    // still start routines.
    if (m_dead || !gameObject()->activeInHierarchy()) {
        Log::Error("Routine couldn't be started because the game object '" + name() +
                   "' is inactive: activate it first");
        return {};
    }
    return Runtime::Current().Routines().Start(this, routine.Release());
}

void Behaviour::StopCoroutine(RoutineHandle handle) {
    RoutineScheduler& s = Runtime::Current().Routines();
    // The running check comes first, so OwnerOf is asked only about a live handle; another
    // behaviour's routine is left running.
    if (s.IsRunning(handle) && s.OwnerOf(handle.slot) == this) s.Stop(handle);
}

void Behaviour::StopAllCoroutines() { Runtime::Current().Routines().StopAll(this); }

InvokeId Behaviour::Invoke(std::string_view name, float seconds, std::function<void()> fn) {
    return Runtime::Current().AddInvoke(this, name, seconds, 0.0f, std::move(fn));
}

InvokeId Behaviour::InvokeRepeating(std::string_view name, float seconds, float repeatRate,
                                    std::function<void()> fn) {
    // A rate of 0 is what Invoke passes for a single call, so it cannot mean repetition.
    if (repeatRate <= 0.0f) {
        Log::Error("InvokeRepeating(\"" + std::string(name) + "\"): the repeat rate must be above 0");
        return 0;
    }
    return Runtime::Current().AddInvoke(this, name, seconds, repeatRate, std::move(fn));
}

void Behaviour::CancelInvoke() { Runtime::Current().CancelInvokes(this, {}, true, 0); }
void Behaviour::CancelInvoke(std::string_view name) { Runtime::Current().CancelInvokes(this, name, false, 0); }
void Behaviour::CancelInvoke(InvokeId id) {
    // Id 0 is what a refused InvokeRepeating returns, so cancelling it does nothing.
    if (id != 0) Runtime::Current().CancelInvokes(this, {}, false, id);
}
bool Behaviour::IsInvoking() const { return Runtime::Current().IsInvoking(this, {}, true); }
bool Behaviour::IsInvoking(std::string_view name) const { return Runtime::Current().IsInvoking(this, name, false); }

} // namespace rw
