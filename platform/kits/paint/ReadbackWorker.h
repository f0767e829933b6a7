// ReadbackWorker: the painting kit's one engine worker thread. It reduces and copies
// asynchronous read-backs (TextureReader.h) off the main thread; results go back only
// through the readers' polls on the main thread.
//
// Usage (readers do this; the game never needs to):
//   auto job = std::make_shared<rw::paint::ReadbackJob>();
//   rw::paint::ReadbackWorker::TakeInput(*job, *target, 3);  // a tile delta or a snapshot
//   if (!rw::paint::ReadbackWorker::Instance().Submit(job)) { /* read it at once */ }
//   ... later, on the main thread: if (job->state.load(std::memory_order_acquire) != ReadbackJob::Queued) ...
//
// Contract:
// - The thread starts with the first Submit and lives until Stop() or process exit
//   (a later Submit starts it again). It takes jobs in order, one at a time.
// - Submit refuses (false) when the queue holds queueCapacity() jobs (default 64) or
//   the thread cannot be started; the caller then reads immediately.
// - For each job: unless cancelled, output = the snapshot reduced by `steps` halvings
//   (exactly kernels::Reduce's bytes) and state = Done; on failure (no memory, an
//   injected failure) state = Failed.
// - A job keeps its output between uses (readers reuse their job), together with the
//   snapshot id, serial and steps it was made from. When the next use reads the same
//   snapshot copy with the same steps, only the output pixels over tiles changed since
//   that serial are reduced again (kernels::ReduceTile16 for whole tiles that are
//   whole cells, kernels::ReduceRect otherwise), in cells aligned to both the tiles
//   and the halvings; otherwise (first use, another copy or target, other steps,
//   or more than half of the tiles changed) the whole snapshot is reduced. ReduceJob
//   does this on the calling thread (the worker calls it; benchmarks time it).
// - A job may carry a tile delta (RenderTarget::TakeTileDelta) instead of a snapshot:
//   each of its tiles is reduced from the delta's buffer straight into the kept output
//   (kernels::ReduceTile16), the big copy untouched. It applies only to the output it
//   continues (same copy id, serial and steps, same extent); otherwise ReduceJob
//   returns false, leaves the output alone, and the worker fails the job.
//   TakeInput gives a job the delta when the target can serve one for the job's kept
//   output, else a snapshot; ReleaseInput clears their busy flags and drops them.
// - In every case the snapshot's (or delta's) busy flag is cleared (release order)
//   before state changes (release order), and the job is dropped by the worker.
// - Stop() joins the thread; jobs still queued become Failed.
// - Wait(job) (main thread) blocks until the worker has finished a submitted job
//   (Done or Failed) and returns true; it returns at once with false while jobs are
//   held. Submit(job, waitForRoom = true) waits for room in a full queue instead of
//   refusing (still refuses while jobs are held or the capacity is 0). Readers in deterministic delivery
//   use both, so whether and when a result arrives never depends on the thread.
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
    std::shared_ptr<TileDelta> delta;   // used instead of the snapshot when set
    int steps = 0;
    kernels::Extent extent;             // of the output
    std::vector<Color32> output;        // written by the worker, read after Done
    std::atomic<int> state{Queued};
    std::atomic<bool> cancelled{false};

    // What `output` holds the reduction of (id 0: nothing usable), for the next use.
    uint64_t reducedId = 0;
    uint64_t reducedSerial = 0;
    int reducedSteps = -1;
    // How the latest reduction went: a full pass, or the number of cells refreshed.
    bool lastFull = false;
    size_t lastCells = 0;
    std::vector<uint8_t> cells;         // scratch: the changed cells (all clear between uses)
    std::vector<int> cellRows;          // scratch: the cell rows with changes
};

class ReadbackWorker {
public:
    static ReadbackWorker& Instance();
    ~ReadbackWorker();

    bool Submit(std::shared_ptr<ReadbackJob> job, bool waitForRoom = false);
    bool Wait(const ReadbackJob& job);
    void Stop();

    // Brings job.output up to date with job.snapshot (or job.delta) reduced by
    // job.steps (full or incremental, as above) and sets job.extent. May throw
    // std::bad_alloc, leaving the job's kept output unusable (the next use does a full
    // pass). False only for a delta that does not continue the kept output.
    static bool ReduceJob(ReadbackJob& job);
    // Main thread: sets job.steps and job.delta or job.snapshot for reading `target`.
    static void TakeInput(ReadbackJob& job, RenderTarget& target, int steps);
    static void ReleaseInput(ReadbackJob& job);

    void SetQueueCapacity(size_t capacity);
    size_t queueCapacity() const;
    void FailNextJobs(int count) { m_failNext.store(count, std::memory_order_relaxed); }
    void HoldJobs(bool hold);
    bool running() const;
    uint64_t jobsDone() const { return m_jobsDone.load(std::memory_order_relaxed); }
    // Reductions the worker did in full and incrementally (tests watch them).
    uint64_t fullPasses() const { return m_fullPasses.load(std::memory_order_relaxed); }
    uint64_t partialPasses() const { return m_partialPasses.load(std::memory_order_relaxed); }
    // Of the partial ones, those made from a tile delta.
    uint64_t deltaPasses() const { return m_deltaPasses.load(std::memory_order_relaxed); }

private:
    ReadbackWorker() = default;
    void Run();
    static void Finish(ReadbackJob& job, bool ok);

    static constexpr size_t kRing = 256;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_room;  // a job was taken off the ring, or a hold set
    std::thread m_thread;
    bool m_running = false;
    bool m_stop = false;
    bool m_hold = false;
    std::vector<std::shared_ptr<ReadbackJob>> m_ring = std::vector<std::shared_ptr<ReadbackJob>>(kRing);
    size_t m_head = 0, m_count = 0;
    size_t m_capacity = 64;
    std::atomic<int> m_failNext{0};
    std::atomic<uint64_t> m_jobsDone{0};
    std::atomic<uint64_t> m_fullPasses{0};
    std::atomic<uint64_t> m_partialPasses{0};
    std::atomic<uint64_t> m_deltaPasses{0};
};

} // namespace rw::paint
