// RowWorkers: runs a job over the rows of an image on a few short-lived worker threads
// and the calling thread, for the load-time preparation of paintable masks (surface
// maps, grime). Rows are handed out in chunks; each chunk is done by exactly one thread.
//
// Usage:
//   rw::paint::RowWorkers::Run(height, [&](int rowBegin, int rowEnd, int worker) {
//       for (int y = rowBegin; y < rowEnd; ++y) ... write row y only ...
//   });
//
// Contract:
// - Run returns once every row in 0..rows has been done; the workers are joined by
//   then, so their writes are visible to the caller (the main thread) and nothing of
//   them runs on afterwards.
// - A job must write only to its own rows (and to per-worker state indexed by
//   `worker`, 0..Threads()-1) and read only what no one writes during the run. Then the
//   result does not depend on which thread did which chunk nor on their timing: the
//   same bytes as a serial run, on any machine, with any thread count.
// - Threads() is the number of threads a run uses at most, the caller's included:
//   SetThreads(n) (n >= 1; 1 means serial), by default the cores the process may run on, up to 8.
//   A run gives each thread at least 64 rows (small images use fewer threads). If a
//   worker thread cannot be started, its share runs on the threads that did.
// - Jobs must not throw. Run is for the main thread (not reentrant from a job).
#pragma once

#include <functional>

namespace rw::paint {

class RowWorkers {
public:
    using Job = std::function<void(int rowBegin, int rowEnd, int worker)>;

    static void Run(int rows, const Job& job, int chunkRows = 8);
    static int Threads();
    static void SetThreads(int threads);
};

} // namespace rw::paint
