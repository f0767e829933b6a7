// ReadbackWorker: the painting kit's one engine worker thread. It reduces and copies
// asynchronous read-backs (TextureReader.h) off the main thread; results go back only
// through the readers' polls on the main thread.
//
// Usage (readers do this; the game never needs to):
//   auto job = std::make_shared<rw::paint::ReadbackJob>();
//   job->snapshot = target->TakeSnapshot();
//   job->steps = 3;
//   if (!rw::paint::ReadbackWorker::Instance().Submit(job)) { /* read it at once */ }
//   ... later, on the main thread: if (job->state.load(std::memory_order_acquire) != ReadbackJob::Queued) ...
//
// Contract:
// - The thread starts with the first Submit and lives until Stop() or process exit
//   (a later Submit starts it again). It takes jobs in order, one at a time.
// - Submit refuses (false) when the queue holds queueCapacity() jobs (default 64) or
//   the thread cannot be started; the caller then reads immediately.
// - For each job: unless cancelled, output = the snapshot reduced by `steps` halvings
//   (kernels::Reduce) and state = Done; on failure (no memory, an injected failure)
//   state = Failed. In every case the snapshot's busy flag is cleared (release order)
//   before state changes (release order), and the job is dropped by the worker.
// - Stop() joins the thread; jobs still queued become Failed.
// - FailNextJobs(n) makes the next n jobs the worker takes fail (tests use it to check
//   the readers' fallback). HoldJobs(true) keeps queued jobs waiting until
//   HoldJobs(false) (tests use it to show the main thread goes on meanwhile); Stop()
//   lifts a hold.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kits/paint/PaintKernels.h"
#include "kits/paint/RenderTarget.h"

namespace rw::paint {

struct ReadbackJob {
    enum State : int { Queued = 0, Done = 1, Failed = 2 };

    std::shared_ptr<PixelSnapshot> snapshot;
    int steps = 0;
    kernels::Extent extent;             // of the output
    std::vector<Color32> output;        // written by the worker, read after Done
    std::atomic<int> state{Queued};
    std::atomic<bool> cancelled{false};
};

class ReadbackWorker {
public:
    static ReadbackWorker& Instance();
    ~ReadbackWorker();

    bool Submit(std::shared_ptr<ReadbackJob> job);
    void Stop();

    void SetQueueCapacity(size_t capacity);
    size_t queueCapacity() const;
    void FailNextJobs(int count) { m_failNext.store(count, std::memory_order_relaxed); }
    void HoldJobs(bool hold);
    bool running() const;
    uint64_t jobsDone() const { return m_jobsDone.load(std::memory_order_relaxed); }

private:
    ReadbackWorker() = default;
    void Run();
    static void Finish(ReadbackJob& job, bool ok);

    static constexpr size_t kRing = 256;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_running = false;
    bool m_stop = false;
    bool m_hold = false;
    std::vector<std::shared_ptr<ReadbackJob>> m_ring = std::vector<std::shared_ptr<ReadbackJob>>(kRing);
    size_t m_head = 0, m_count = 0;
    size_t m_capacity = 64;
    std::atomic<int> m_failNext{0};
    std::atomic<uint64_t> m_jobsDone{0};
};

} // namespace rw::paint
