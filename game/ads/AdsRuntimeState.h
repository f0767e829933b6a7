// The advertising stack's process-wide state (the AdsManager instance, the cached
// remote settings, the recorded placement, the event-analytics flag) belongs to one
// runtime: Scope() arranges, once per runtime, for all of it to be forgotten when
// that runtime shuts down, so the next runtime (tests, tools) starts afresh.
#pragma once

class AdsRuntimeState {
public:
    AdsRuntimeState() = delete;
    // Safe to call often; registers the reset once per runtime (none without one).
    static void Scope();
};
