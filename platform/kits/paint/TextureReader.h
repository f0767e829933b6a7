// TextureReader: brings a paintable texture's render target back to game code, reduced
// by a number of halvings, either at once or asynchronously through the kit's worker
// thread. Completed read-backs reach listeners only from Request (immediate) or Poll
// (asynchronous), so on the main thread.
//
// Usage:
//   std::unique_ptr<rw::paint::TextureReader> reader = rw::paint::TextureReader::Create();
//   reader->AddCompletionListener([this](const rw::paint::Readback& r) { Copy(r); }, this);
//   reader->Request(dirt->Current(), 3, /*async*/ true);   // 1024^2 -> 128^2
//   ... each frame: reader->Poll();
//   int pixels = static_cast<int>(count * reader->boost());
//   reader->Release();                                       // or let it go out of scope
//
// Contract:
// - Request(target, steps, async) starts one read-back of the target as it is now,
//   reduced by `steps` halvings (each halving a side only while it is at least 3
//   pixels; kernels::ReducedExtent). It is refused (logged, false) without a target,
//   while another request is outstanding, or after Release. steps is clamped to 0..16.
// - Immediate (async false): reduced on the calling thread and delivered before
//   Request returns; nothing stays outstanding.
// - Asynchronous: the target's pixels are snapshotted (only tiles changed since the
//   previous snapshot are copied) and reduced on the worker; the request stays
//   outstanding until a Poll in a later frame than the request finds it done, and is
//   delivered within that Poll. A request the worker cannot take is read immediately
//   instead (delivered within Request); one the worker fails is read immediately by the
//   Poll that finds it failed (from the live target, or from the snapshot or tile
//   delta when the target is gone). So every accepted request delivers exactly once,
//   unless released.
// - The worker reduces only the tiles changed since this reader's previous read-back of
//   the same snapshot copy into the reduction it kept (ReadbackWorker.h), so a frame's
//   spray costs a few tiles, not the whole mask; the bytes are those of a full pass.
//   When this reader took the target's latest read-back, with the same steps, only
//   those tiles are copied, into a small buffer, not into the full-size copy
//   (RenderTarget::TakeTileDelta).
// - Delivery frames (process-wide, SetDeliveryFrames; 0 by default). With 0, an
//   asynchronous result arrives whenever a poll finds the worker done, so when it
//   arrives depends on the worker thread's timing: right for the windowed game, which
//   must never wait. With n >= 1 (headless runs, tests: "the same seed is the same
//   run"), a request is delivered by the first Poll at least n frames after it, never
//   earlier, and that Poll waits for the worker if it is not done yet; a full worker
//   queue is waited for rather than read at once. Only a worker held by HoldJobs
//   (tests) still leaves a due request outstanding.
// - boost() = full width / reduced width * full height / reduced height of the latest
//   request (how many full-resolution pixels one delivered pixel stands for; 64 for
//   three halvings of a large texture), 1 before any.
// - Listeners run in the order added, with pixels valid only during the call (RGBA8,
//   row-major, bottom row first, width x height). A listener added with an owner is
//   skipped (and dropped) once that owner is destroyed. Listeners may add or remove
//   listeners and may call Release (later listeners are then not called); they must
//   not destroy the reader itself.
// - Release() (also the destructor): cancels an outstanding request (the worker drops
//   it; nothing is ever delivered for it), drops every listener and frees the buffers.
//   Releasing twice is harmless. Nothing leaks and no callback runs late, also when the
//   target's owner is destroyed mid-request (the snapshot keeps what the worker reads).
// - Steady state (one reader, same sizes) allocates nothing per request.
// - Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Callback.h"
#include "engine/Object.h"
#include "engine/Texture2D.h"
#include "kits/paint/RenderTarget.h"

namespace rw {
class Runtime;
}

namespace rw::paint {

struct ReadbackJob;

struct Readback {
    const Color32* pixels = nullptr;
    int width = 0;
    int height = 0;
    float boost = 1.0f;
    bool async = false;      // came back through the worker
    size_t size() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
};

class TextureReader {
public:
    using Listener = std::function<void(const Readback&)>;

    static std::unique_ptr<TextureReader> Create();
    ~TextureReader();
    TextureReader(const TextureReader&) = delete;
    TextureReader& operator=(const TextureReader&) = delete;

    bool Request(const std::shared_ptr<RenderTarget>& target, int downsampleSteps, bool async);
    void Poll();
    bool outstanding() const { return m_job != nullptr; }
    float boost() const { return m_boost; }

    ListenerId AddCompletionListener(Listener listener, const Object* owner = nullptr);
    bool RemoveCompletionListener(ListenerId id);
    size_t listenerCount() const;

    void Release();
    bool released() const { return m_released; }

    // 0: deliver as soon as the worker is done (windowed); n >= 1: exactly at the
    // first poll n frames after the request (deterministic; see the contract).
    static void SetDeliveryFrames(int frames);
    static int deliveryFrames();

    uint64_t completed() const { return m_completed; }
    uint64_t fallbacks() const { return m_fallbacks; }   // async requests read immediately

private:
    TextureReader() = default;
    void ReadNow(const Color32* pixels, int width, int height, int steps, bool async);
    void Deliver(const Color32* pixels, kernels::Extent extent, bool async);
    bool LaterFrame() const;
    bool Due() const;
    void FreeBuffers();

    struct Entry {
        ListenerId id;
        Listener fn;
        ObjectId owner;
        bool owned;
        bool removed;
    };
    std::vector<std::unique_ptr<Entry>> m_listeners;  // stable while a listener runs
    ListenerId m_nextId = 1;
    int m_delivering = 0;

    std::shared_ptr<ReadbackJob> m_job;    // outstanding
    std::shared_ptr<ReadbackJob> m_spare;  // reused for the next request
    std::weak_ptr<RenderTarget> m_target;
    std::vector<Color32> m_output;
    float m_boost = 1.0f;
    Runtime* m_requestRuntime = nullptr;
    uint64_t m_requestFrame = 0;
    bool m_released = false;
    uint64_t m_completed = 0;
    uint64_t m_fallbacks = 0;
};

} // namespace rw::paint
