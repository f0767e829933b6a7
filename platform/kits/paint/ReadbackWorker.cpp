// The read-back worker thread: a bounded ring of jobs under one mutex (held only to
// push or pop), reductions done outside it.
#include "kits/paint/ReadbackWorker.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "engine/Log.h"

namespace rw::paint {

ReadbackWorker& ReadbackWorker::Instance() {
    static ReadbackWorker worker;
    return worker;
}

ReadbackWorker::~ReadbackWorker() { Stop(); }

bool ReadbackWorker::running() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

void ReadbackWorker::SetQueueCapacity(size_t capacity) {
    std::lock_guard lock(m_mutex);
    m_capacity = std::min(capacity, kRing);
}

size_t ReadbackWorker::queueCapacity() const {
    std::lock_guard lock(m_mutex);
    return m_capacity;
}

bool ReadbackWorker::Submit(std::shared_ptr<ReadbackJob> job, bool waitForRoom) {
    if (!job || (!job->snapshot && !job->delta)) return false;
    std::unique_lock lock(m_mutex);
    // Only a running, unheld worker with some capacity frees room; otherwise the wait
    // would never end.
    if (waitForRoom && m_running && !m_hold && m_capacity > 0)
        m_room.wait(lock, [this] { return m_count < m_capacity || m_hold || !m_running; });
    if (m_count >= m_capacity) return false;
    if (!m_running) {
        if (m_thread.joinable()) m_thread.join();  // a stopped thread, already finished
        m_stop = false;
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error& e) {
            Log::Warning(std::string("ReadbackWorker: cannot start its thread (") + e.what() + "); reading at once");
            return false;
        }
        m_running = true;
    }
    m_ring[(m_head + m_count) % kRing] = std::move(job);
    ++m_count;
    lock.unlock();
    m_wake.notify_one();
    return true;
}

void ReadbackWorker::HoldJobs(bool hold) {
    {
        std::lock_guard lock(m_mutex);
        m_hold = hold;
    }
    m_wake.notify_one();
    m_room.notify_all();
}

bool ReadbackWorker::Wait(const ReadbackJob& job) {
    if (job.state.load(std::memory_order_acquire) != ReadbackJob::Queued) return true;
    {
        std::lock_guard lock(m_mutex);
        // A held or stopped worker would never finish it (Stop fails queued jobs, so
        // a job still queued here with no thread was never submitted).
        if (m_hold || !m_running) return job.state.load(std::memory_order_acquire) != ReadbackJob::Queued;
    }
    job.state.wait(ReadbackJob::Queued, std::memory_order_acquire);
    return true;
}

void ReadbackWorker::Stop() {
    std::unique_lock lock(m_mutex);
    m_hold = false;
    if (!m_running) return;
    m_stop = true;
    lock.unlock();
    m_wake.notify_one();
    m_thread.join();
    lock.lock();
    m_running = false;
    while (m_count > 0) {
        std::shared_ptr<ReadbackJob> job = std::move(m_ring[m_head]);
        m_head = (m_head + 1) % kRing;
        --m_count;
        Finish(*job, false);
    }
}

void ReadbackWorker::Finish(ReadbackJob& job, bool ok) {
    if (job.snapshot) job.snapshot->busy.store(false, std::memory_order_release);
    if (job.delta) job.delta->busy.store(false, std::memory_order_release);
    job.state.store(ok ? ReadbackJob::Done : ReadbackJob::Failed, std::memory_order_release);
    job.state.notify_all();  // a main thread may be in Wait()
}

void ReadbackWorker::TakeInput(ReadbackJob& job, RenderTarget& target, int steps) {
    job.steps = steps;
    job.snapshot.reset();
    job.delta.reset();
    // The kept output must be whole and of this size for a delta to patch it.
    if (job.reducedId != 0 && job.reducedSteps == steps &&
        job.extent == kernels::ReducedExtent(target.width(), target.height(), steps) &&
        job.output.size() == job.extent.Area())
        job.delta = target.TakeTileDelta(job.reducedId, job.reducedSerial, steps);
    if (!job.delta) job.snapshot = target.TakeSnapshot();
}

void ReadbackWorker::ReleaseInput(ReadbackJob& job) {
    if (job.snapshot) job.snapshot->busy.store(false, std::memory_order_release);
    if (job.delta) job.delta->busy.store(false, std::memory_order_release);
    job.snapshot.reset();
    job.delta.reset();
}

namespace {

bool ReduceDelta(ReadbackJob& job) {
    const TileDelta& d = *job.delta;
    const kernels::Extent e = kernels::ReducedExtent(d.width, d.height, job.steps);
    const kernels::Halvings hv = kernels::HalvingsOf(d.width, d.height, job.steps);
    constexpr int kTile = TileDelta::kTile;
    if (job.reducedId == 0 || job.reducedId != d.id || job.reducedSerial != d.fromSerial ||
        job.reducedSteps != job.steps || !(job.extent == e) || job.output.size() != e.Area() || hv.x != job.steps ||
        hv.y != job.steps || job.steps < 1 || job.steps > 4 || d.width % kTile != 0 || d.height % kTile != 0 ||
        d.tilesX != d.width / kTile || d.pixels.size() < d.tiles.size() * TileDelta::kTilePixels)
        return false;
    // Every tile is whole and one whole cell: its output pixels depend on it alone.
    const int side = kTile >> job.steps;
    const Color32* from = d.data();
    for (const int t : d.tiles) {
        const int ty = t / d.tilesX, tx = t % d.tilesX;
        kernels::ReduceTile16(from, kTile, job.steps,
                              job.output.data() + static_cast<size_t>(ty) * side * e.width + static_cast<size_t>(tx) * side,
                              static_cast<size_t>(e.width));
        from += TileDelta::kTilePixels;
    }
    job.lastFull = false;
    job.lastCells = d.tiles.size();
    job.reducedSerial = d.serial;
    return true;
}

} // namespace

bool ReadbackWorker::ReduceJob(ReadbackJob& job) {
    if (job.delta) return ReduceDelta(job);
    const PixelSnapshot& s = *job.snapshot;
    const kernels::Extent e = kernels::ReducedExtent(s.width, s.height, job.steps);
    const size_t tileCount = s.tileSerial.size();
    bool full = job.reducedId == 0 || job.reducedId != s.id || job.reducedSteps != job.steps ||
                !(job.extent == e) || job.output.size() != e.Area() ||
                tileCount != static_cast<size_t>(s.tilesX) * s.tilesY || s.rowSerial.size() != static_cast<size_t>(s.tilesY);
    const uint64_t since = job.reducedSerial;

    // Cells: whole tiles, grown to whole output pixels where one output pixel spans
    // several tiles, so each cell's output depends on its own source pixels only.
    const kernels::Halvings hv = kernels::HalvingsOf(s.width, s.height, job.steps);
    constexpr int kTile = PixelSnapshot::kTile;
    const int cellTilesX = hv.x >= 4 ? (1 << std::min(hv.x, 20)) / kTile : 1;
    const int cellTilesY = hv.y >= 4 ? (1 << std::min(hv.y, 20)) / kTile : 1;
    const int cellsX = (s.tilesX + cellTilesX - 1) / std::max(cellTilesX, 1);
    const int cellsY = (s.tilesY + cellTilesY - 1) / std::max(cellTilesY, 1);
    size_t changedTiles = 0;
    // The cell flags stay all clear between uses (each refreshed row is cleared), so
    // only the rows with changes are touched. (Flags a failed pass left set only
    // cost a needless refresh of correct pixels.)
    const size_t cellCount = static_cast<size_t>(cellsX) * cellsY;
    if (job.cells.size() != cellCount) job.cells.assign(cellCount, 0);
    job.cellRows.clear();
    if (!full && s.serial != since) {
        for (int ty = 0; ty < s.tilesY; ++ty) {
            if (s.rowSerial[static_cast<size_t>(ty)] <= since) continue;
            const uint64_t* row = s.tileSerial.data() + static_cast<size_t>(ty) * s.tilesX;
            const int cy = ty / cellTilesY;
            uint8_t* cellRow = job.cells.data() + static_cast<size_t>(cy) * cellsX;
            size_t before = changedTiles;
            for (int tx = 0; tx < s.tilesX; ++tx) {
                if (row[tx] <= since) continue;
                cellRow[tx / cellTilesX] = 1;
                ++changedTiles;
            }
            if (changedTiles != before && (job.cellRows.empty() || job.cellRows.back() != cy)) job.cellRows.push_back(cy);
        }
        // Mostly changed: one streaming pass is cheaper than many small ones.
        if (2 * changedTiles > tileCount) full = true;
    }

    job.reducedId = 0;  // unusable until this pass completes
    if (full) {
        for (const int cy : job.cellRows) std::fill_n(job.cells.data() + static_cast<size_t>(cy) * cellsX, cellsX, uint8_t{0});
        if (job.output.size() != e.Area()) job.output.resize(e.Area());
        kernels::Reduce(s.pixels.data(), s.width, s.height, job.steps, job.output.data());
        job.lastFull = true;
        job.lastCells = 0;
    } else {
        size_t cells = 0;
        if (changedTiles > 0) {
            const int64_t cellW = static_cast<int64_t>(cellTilesX) * kTile, cellH = static_cast<int64_t>(cellTilesY) * kTile;
            // Cells of one whole tile halved on both sides every step (the usual case)
            // take the tile kernel; cells at the image's edge the general one.
            const bool tileWise = cellTilesX == 1 && cellTilesY == 1 && hv.x == hv.y && hv.x == job.steps &&
                                  hv.x >= 1 && hv.x <= 4;
            for (const int cy : job.cellRows) {
                const bool rowInside = (cy + 1) * kTile <= s.height;
                uint8_t* cellRow = job.cells.data() + static_cast<size_t>(cy) * cellsX;
                const int oy0 = static_cast<int>((cy * cellH) >> hv.y);
                const int oy1 = static_cast<int>(std::min<int64_t>(((cy + 1) * cellH) >> hv.y, e.height));
                for (int cx = 0; cx < cellsX; ++cx) {
                    if (!cellRow[cx]) continue;
                    // Neighbouring changed cells of a row are reduced together.
                    int run = 1;
                    while (cx + run < cellsX && cellRow[cx + run]) ++run;
                    const int ox0 = static_cast<int>((cx * cellW) >> hv.x);
                    const int ox1 = static_cast<int>(std::min<int64_t>(((cx + run) * cellW) >> hv.x, e.width));
                    if (tileWise && rowInside && (cx + run) * kTile <= s.width) {
                        const Color32* from = s.pixels.data() + static_cast<size_t>(cy) * kTile * s.width;
                        Color32* to = job.output.data() + static_cast<size_t>(oy0) * e.width;
                        for (int t = cx; t < cx + run; ++t)
                            kernels::ReduceTile16(from + static_cast<size_t>(t) * kTile, static_cast<size_t>(s.width), hv.x,
                                                  to + ((t * kTile) >> hv.x), static_cast<size_t>(e.width));
                    } else {
                        kernels::ReduceRect(s.pixels.data(), s.width, s.height, job.steps, ox0, oy0, ox1, oy1, job.output.data());
                    }
                    cells += static_cast<size_t>(run);
                    cx += run - 1;
                }
                std::fill_n(cellRow, cellsX, uint8_t{0});
            }
        }
        job.lastFull = false;
        job.lastCells = cells;
    }
    job.extent = e;
    job.reducedSteps = job.steps;
    job.reducedSerial = s.serial;
    job.reducedId = s.id;
    return true;
}

void ReadbackWorker::Run() {
    for (;;) {
        std::shared_ptr<ReadbackJob> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || (m_count > 0 && !m_hold); });
            if (m_stop) return;
            job = std::move(m_ring[m_head]);
            m_head = (m_head + 1) % kRing;
            --m_count;
        }
        m_room.notify_all();
        bool ok = false;
        if (!job->cancelled.load(std::memory_order_acquire)) {
            int fail = m_failNext.load(std::memory_order_relaxed);
            while (fail > 0 && !m_failNext.compare_exchange_weak(fail, fail - 1, std::memory_order_relaxed)) {
            }
            if (fail <= 0) {
                try {
                    ok = ReduceJob(*job);
                    if (ok) (job->lastFull ? m_fullPasses : m_partialPasses).fetch_add(1, std::memory_order_relaxed);
                    if (ok && job->delta) m_deltaPasses.fetch_add(1, std::memory_order_relaxed);
                } catch (const std::bad_alloc&) {
                    ok = false;
                }
            }
        }
        Finish(*job, ok);
        m_jobsDone.fetch_add(1, std::memory_order_relaxed);
    }
}

} // namespace rw::paint
