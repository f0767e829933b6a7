// Row jobs over short-lived threads: a shared chunk counter, the caller working too.
#include "kits/paint/RowWorkers.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace rw::paint {

namespace {

int g_threads = 0;  // 0: not chosen yet
constexpr int kRowsPerThread = 64;

// The cores this process may run on (a CPU set or container limit counts), else the
// machine's.
int DefaultThreads() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    return std::clamp(cores, 1, 8);
}

} // namespace

int RowWorkers::Threads() {
    if (g_threads == 0) g_threads = DefaultThreads();
    return g_threads;
}

void RowWorkers::SetThreads(int threads) { g_threads = std::clamp(threads, 1, 64); }

void RowWorkers::Run(int rows, const Job& job, int chunkRows) {
    if (rows <= 0) return;
    chunkRows = std::max(1, chunkRows);
    const int chunks = (rows + chunkRows - 1) / chunkRows;
    // A thread costs about as much to start as a few rows of a mask: small images
    // stay on fewer threads (at least kRowsPerThread rows each).
    const int threads = std::min({Threads(), chunks, (rows + kRowsPerThread - 1) / kRowsPerThread});
    if (threads <= 1) {
        job(0, rows, 0);
        return;
    }
    std::atomic<int> next{0};
    auto work = [&](int worker) {
        for (int c = next.fetch_add(1, std::memory_order_relaxed); c < chunks;
             c = next.fetch_add(1, std::memory_order_relaxed))
            job(c * chunkRows, std::min(rows, (c + 1) * chunkRows), worker);
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads - 1));
    for (int w = 1; w < threads; ++w) {
        try {
            pool.emplace_back(work, w);
        } catch (const std::system_error&) {
            break;  // the threads already running and this one share the rest
        }
    }
    work(0);
    for (std::thread& t : pool) t.join();
}

} // namespace rw::paint
