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

bool ReadbackWorker::Submit(std::shared_ptr<ReadbackJob> job) {
    if (!job || !job->snapshot) return false;
    std::unique_lock lock(m_mutex);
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
    job.state.store(ok ? ReadbackJob::Done : ReadbackJob::Failed, std::memory_order_release);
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
        bool ok = false;
        if (!job->cancelled.load(std::memory_order_acquire)) {
            int fail = m_failNext.load(std::memory_order_relaxed);
            while (fail > 0 && !m_failNext.compare_exchange_weak(fail, fail - 1, std::memory_order_relaxed)) {
            }
            if (fail <= 0) {
                const PixelSnapshot& s = *job->snapshot;
                try {
                    job->extent = kernels::ReducedExtent(s.width, s.height, job->steps);
                    if (job->output.size() != job->extent.Area()) job->output.resize(job->extent.Area());
                    kernels::Reduce(s.pixels.data(), s.width, s.height, job->steps, job->output.data());
                    ok = true;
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
