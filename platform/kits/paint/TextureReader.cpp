// Texture readers: immediate and asynchronous read-backs, the poll, delivery and
// release.
#include "kits/paint/TextureReader.h"

#include <algorithm>
#include <atomic>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "kits/paint/ReadbackWorker.h"

namespace rw::paint {

namespace {
// Relaxed ordering is enough because the number publishes no other data. Poll reads it afresh, so
// a change also applies to a request that is already outstanding.
std::atomic<int> g_deliveryFrames{0};
}

void TextureReader::SetDeliveryFrames(int frames) { g_deliveryFrames.store(std::max(frames, 0), std::memory_order_relaxed); }
int TextureReader::deliveryFrames() { return g_deliveryFrames.load(std::memory_order_relaxed); }

std::unique_ptr<TextureReader> TextureReader::Create() { return std::unique_ptr<TextureReader>(new TextureReader()); }

TextureReader::~TextureReader() { Release(); }

// Frame numbers of two runtimes cannot be compared, so a missing or different runtime counts as a
// later frame; otherwise the request could stay outstanding for good.
bool TextureReader::LaterFrame() const {
    Runtime* rt = Runtime::TryCurrent();
    if (!rt || rt != m_requestRuntime) return true;
    return rt->TimeData().frameCount != m_requestFrame;
}

// A request made in frame 10 with n = 2 is due from frame 12 on. As in LaterFrame, a runtime other
// than the one noted at the request makes it due at once.
bool TextureReader::Due() const {
    const int n = deliveryFrames();
    Runtime* rt = Runtime::TryCurrent();
    if (!rt || rt != m_requestRuntime) return true;
    return rt->TimeData().frameCount >= m_requestFrame + static_cast<uint64_t>(n);
}

bool TextureReader::Request(const std::shared_ptr<RenderTarget>& target, int downsampleSteps, bool async) {
    if (m_released) {
        Log::Warning("TextureReader::Request: the reader was released; create a new one");
        return false;
    }
    if (m_job) {
        Log::Warning("TextureReader::Request: a read-back is still outstanding; wait until outstanding() is false");
        return false;
    }
    if (!target) {
        Log::Warning("TextureReader::Request: no render target; activate the paintable texture first");
        return false;
    }
    const int steps = std::clamp(downsampleSteps, 0, 16);
    const kernels::Extent extent = kernels::ReducedExtent(target->width(), target->height(), steps);
    // Set before any reading, because Deliver copies it into the Readback. The product is formed
    // in double, so large sides cannot overflow an int: 1024 x 1024 reduced to 128 x 128 gives
    // 1048576 / 16384 = 64.
    m_boost = static_cast<float>(static_cast<double>(target->width()) * target->height() / static_cast<double>(extent.Area()));

    if (async) {
        // A reused job brings along the output of its last read-back, which a tile delta can then
        // bring up to date without a full pass.
        std::shared_ptr<ReadbackJob> job = m_spare ? std::move(m_spare) : std::make_shared<ReadbackJob>();
        m_spare.reset();
        ReadbackWorker::TakeInput(*job, *target, steps);
        // A reused job still carries the state of its previous run. Without this reset before
        // Submit, Poll could take the old Done for the new request.
        job->state.store(ReadbackJob::Queued, std::memory_order_relaxed);
        job->cancelled.store(false, std::memory_order_relaxed);
        // The flag lets Submit wait for room in a full queue when delivery frames are on, so
        // thread timing does not decide between the worker and an immediate read.
        if (ReadbackWorker::Instance().Submit(job, deliveryFrames() > 0)) {
            m_job = std::move(job);
            // Held weakly, so an outstanding request does not keep a discarded target alive.
            m_target = target;
            Runtime* rt = Runtime::TryCurrent();
            m_requestRuntime = rt;
            m_requestFrame = rt ? rt->TimeData().frameCount : 0;
            return true;
        }
        // The worker cannot take it: read it at once instead.
        ReadbackWorker::ReleaseInput(*job);
        m_spare = std::move(job);
        ++m_fallbacks;
    }
    ReadNow(target->pixels(), target->width(), target->height(), steps, false);
    return true;
}

// Reduces into m_output, which is resized only when the reduced area changes, so repeated reads of
// one size reuse the memory.
void TextureReader::ReadNow(const Color32* pixels, int width, int height, int steps, bool async) {
    const kernels::Extent extent = kernels::ReducedExtent(width, height, steps);
    if (m_output.size() != extent.Area()) m_output.resize(extent.Area());
    kernels::Reduce(pixels, width, height, steps, m_output.data());
    Deliver(m_output.data(), extent, async);
}

void TextureReader::Poll() {
    if (!m_job || m_released) return;
    int state;
    if (deliveryFrames() > 0) {
        // Due or not by frames alone, never by how far the worker has got.
        if (!Due()) return;
        // When Wait gives up, the job stays in m_job and a later Poll tries again.
        if (!ReadbackWorker::Instance().Wait(*m_job)) return;
        state = m_job->state.load(std::memory_order_acquire);
    } else {
        // The acquire load comes before any use of the job's output, so that seeing Done also
        // means seeing the pixels written before it.
        state = m_job->state.load(std::memory_order_acquire);
        // Even a finished job is held back during the frame of its request, so a Poll right after
        // Request delivers nothing.
        if (state == ReadbackJob::Queued || !LaterFrame()) return;
    }
    // Detach first: a listener may start the next request from inside the delivery.
    std::shared_ptr<ReadbackJob> job = std::move(m_job);
    m_job.reset();
    // The locked pointer keeps the target alive through a fallback read and the listeners it
    // calls.
    std::shared_ptr<RenderTarget> target = m_target.lock();
    m_target.reset();
    if (state == ReadbackJob::Done) {
        Deliver(job->output.data(), job->extent, true);
    } else {
        ++m_fallbacks;
        // A live target is read with its present pixels, which may be newer than the request. The
        // delta and the snapshot serve only once the target is gone.
        if (target)
            ReadNow(target->pixels(), target->width(), target->height(), job->steps, false);
        else if (job->delta) {
            // The worker left the kept output as it was: the delta brings it up to
            // the request, here on the main thread (a few tiles).
            if (ReadbackWorker::ReduceJob(*job))
                Deliver(job->output.data(), job->extent, false);
            else
                Log::Warning("TextureReader::Poll: a failed read-back of a destroyed target cannot be read again");
        } else if (job->snapshot)
            ReadNow(job->snapshot->pixels.data(), job->snapshot->width, job->snapshot->height, job->steps, false);
    }
    // The inputs are dropped before the job is parked, so an idle spare does not hold on to a
    // snapshot.
    job->snapshot.reset();
    job->delta.reset();
    // If a listener's own request fell back to an immediate read, its job is already the spare and
    // this one is let go.
    if (!m_released && !m_spare) m_spare = std::move(job);
}

// The listener count is taken before the loop, so a listener added during a delivery first hears
// the next one. Entries live on the heap, so the reference to the running one survives growth of
// the vector. m_delivering is a depth, not a flag, because a listener may call Request and cause a
// nested delivery.
void TextureReader::Deliver(const Color32* pixels, kernels::Extent extent, bool async) {
    ++m_completed;
    const Readback r{pixels, extent.width, extent.height, m_boost, async};
    ObjectRegistry* registry = ObjectRegistry::Current();
    ++m_delivering;
    const size_t count = m_listeners.size();
    for (size_t i = 0; i < count && !m_released; ++i) {
        Entry& e = *m_listeners[i];
        if (e.removed) continue;
        // Without a current registry no owner can be resolved, so every owned listener reached
        // here is dropped as well.
        if (e.owned && !(registry && registry->Resolve(e.owner))) {
            e.removed = true;
            continue;
        }
        e.fn(r);
    }
    // Only the outermost delivery erases entries, since erasing earlier would shift the indices of
    // a loop still running. Buffers of a reader released by a listener are freed here too, once no
    // caller is still using the pixels.
    if (--m_delivering == 0) {
        std::erase_if(m_listeners, [](const std::unique_ptr<Entry>& e) { return e->removed; });
        if (m_released) FreeBuffers();
    }
}

ListenerId TextureReader::AddCompletionListener(Listener listener, const Object* owner) {
    if (!listener) {
        Log::Warning("TextureReader::AddCompletionListener: the listener is empty; pass a callable");
        return kNoListener;
    }
    if (m_released) {
        Log::Warning("TextureReader::AddCompletionListener: the reader was released; create a new one");
        return kNoListener;
    }
    const ListenerId id = m_nextId++;
    // The owner is kept as an id, not a pointer, so a destroyed owner is never dereferenced.
    m_listeners.push_back(
        std::make_unique<Entry>(Entry{id, std::move(listener), owner ? owner->id() : ObjectId{}, owner != nullptr, false}));
    return id;
}

// During a delivery the entry is only flagged and Deliver erases it later. Flagged entries are
// passed over, so removing the same id twice returns false the second time.
bool TextureReader::RemoveCompletionListener(ListenerId id) {
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        if (m_listeners[i]->id != id || m_listeners[i]->removed) continue;
        if (m_delivering > 0)
            m_listeners[i]->removed = true;
        else
            m_listeners.erase(m_listeners.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

size_t TextureReader::listenerCount() const {
    return static_cast<size_t>(std::count_if(m_listeners.begin(), m_listeners.end(), [](const std::unique_ptr<Entry>& e) { return !e->removed; }));
}

void TextureReader::FreeBuffers() {
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<Color32>().swap(m_output);
    m_spare.reset();
    if (m_delivering == 0) std::vector<std::unique_ptr<Entry>>().swap(m_listeners);
}

void TextureReader::Release() {
    if (m_released) return;
    m_released = true;
    if (m_job) {
        // The worker skips a cancelled job, or finishes it and drops its reference;
        // either way it clears the snapshot's busy flag.
        m_job->cancelled.store(true, std::memory_order_release);
        m_job.reset();
    }
    m_target.reset();
    // The flags and m_released stop a running delivery before its next listener; the entries
    // themselves must outlive the call now executing.
    for (auto& e : m_listeners) e->removed = true;
    if (m_delivering == 0) FreeBuffers();
}

} // namespace rw::paint
