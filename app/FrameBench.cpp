// Frame timing and allocation counts for --bench.
#include "app/FrameBench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "app/AllocationCount.h"
#include "engine/SceneManager.h"

namespace app {

namespace {

// Reads a clock in milliseconds: 2 s and 500,000,000 ns give 2500. Only differences between two
// readings of the same clock mean anything.
double Ms(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

} // namespace

// Takes its own copy, so sorting leaves the caller's samples in order.
double FrameBench::Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    // Nearest rank: the smallest value with at least q of the samples at or below it.
    const double rank = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(v.size()));
    // Ranks count from 1, hence the final minus one. Four samples at q 0.5 give rank 2, the second
    // smallest. The clamp lifts q 0 from rank 0 to the minimum.
    return v[static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(v.size()))) - 1];
}

// Call before the step, paired with End, which advances the frame count.
void FrameBench::Begin() {
    if (m_frame == m_warmup) {
        m_samples.reserve(1 << 16);  // before counting starts
        m_scene = rw::SceneManager::GetActiveScene().name();
    }
    // Taken after the reserve and the name copy, so their allocations are not charged to the
    // frame. The CPU clock is read last here and first in End, which keeps the CPU span inside the
    // wall span.
    m_alloc0 = ThreadAllocations();
    m_wall0 = Ms(CLOCK_MONOTONIC);
    m_cpu0 = Ms(CLOCK_THREAD_CPUTIME_ID);
}

void FrameBench::End() {
    const double cpu = Ms(CLOCK_THREAD_CPUTIME_ID) - m_cpu0;
    const double wall = Ms(CLOCK_MONOTONIC) - m_wall0;
    const std::uint64_t allocations = ThreadAllocations() - m_alloc0;
    // The count goes up on every call, but the old value is compared: with a warm-up of 180,
    // frames 0 to 179 are dropped. The capacity test keeps push_back from growing the buffer.
    if (m_frame++ >= m_warmup && m_samples.size() < m_samples.capacity())
        m_samples.push_back({wall, cpu, allocations});
}

std::string FrameBench::Report() const {
    if (m_samples.empty()) {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "bench: no steady-state frames: the run stepped %d frames and the first %d are warm-up; run longer",
                      m_frame, m_warmup);
        return buf;
    }
    std::vector<double> wall, cpu, allocs;
    std::uint64_t allocations = 0;
    size_t framesAllocating = 0;
    for (const Sample& s : m_samples) {
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
        allocs.push_back(static_cast<double>(s.allocations));
        allocations += s.allocations;
        framesAllocating += s.allocations ? 1 : 0;
    }
    const std::string now = rw::SceneManager::GetActiveScene().name();
    // Compares the scene active now with the one at the first measured frame, and names both if
    // they differ.
    const std::string scene = now == m_scene ? m_scene : m_scene + " (then " + now + ")";
    const double frame60 = 1000.0 / 60.0;
    // Shown as a share of 16.67 ms too: a 4 ms median is 24 %.
    const double cpuMedian = Quantile(cpu, 0.5);
    // snprintf cuts the text at the buffer's size, so a very long scene name shortens the report.
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "bench: scene %s, %zu frames measured after %d of warm-up\n"
                  "bench: step wall median %.3f ms, p99 %.3f ms, max %.3f ms\n"
                  "bench: step main-thread CPU median %.3f ms (%.1f %% of a 60 Hz frame), p99 %.3f ms\n"
                  "bench: allocations per frame median %.0f, p99 %.0f, max %.0f, mean %.2f (%llu in %zu of the frames)",
                  scene.c_str(), m_samples.size(), m_warmup, Quantile(wall, 0.5), Quantile(wall, 0.99),
                  Quantile(wall, 1.0), cpuMedian, 100.0 * cpuMedian / frame60, Quantile(cpu, 0.99),
                  Quantile(allocs, 0.5), Quantile(allocs, 0.99), Quantile(allocs, 1.0),
                  static_cast<double>(allocations) / static_cast<double>(m_samples.size()),
                  static_cast<unsigned long long>(allocations), framesAllocating);
    return buf;
}

} // namespace app
