// Frame timing and allocation counts for --bench.
#include "app/FrameBench.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/AllocationCount.h"

namespace app {

namespace {

double Ms(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

} // namespace

void FrameBench::Begin() {
    if (m_frame == m_warmup) m_samples.reserve(1 << 16);  // before counting starts
    m_alloc0 = ThreadAllocations();
    m_wall0 = Ms(CLOCK_MONOTONIC);
    m_cpu0 = Ms(CLOCK_THREAD_CPUTIME_ID);
}

void FrameBench::End() {
    const double cpu = Ms(CLOCK_THREAD_CPUTIME_ID) - m_cpu0;
    const double wall = Ms(CLOCK_MONOTONIC) - m_wall0;
    const std::uint64_t allocations = ThreadAllocations() - m_alloc0;
    if (m_frame++ >= m_warmup && m_samples.size() < m_samples.capacity())
        m_samples.push_back({wall, cpu, allocations});
}

std::string FrameBench::Report() const {
    std::vector<double> wall, cpu;
    std::uint64_t allocations = 0;
    size_t framesAllocating = 0;
    for (const Sample& s : m_samples) {
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
        allocations += s.allocations;
        framesAllocating += s.allocations ? 1 : 0;
    }
    const double frame60 = 1000.0 / 60.0;
    const double cpuMedian = Quantile(cpu, 0.5);
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "bench: %zu frames measured after %d of warm-up\n"
                  "bench: step wall median %.3f ms, p95 %.3f ms, max %.3f ms\n"
                  "bench: step main-thread CPU median %.3f ms (%.1f %% of a 60 Hz frame), p95 %.3f ms\n"
                  "bench: allocations on the main thread during steps: %llu in %zu frames",
                  m_samples.size(), m_warmup, Quantile(wall, 0.5), Quantile(wall, 0.95), Quantile(wall, 1.0), cpuMedian,
                  100.0 * cpuMedian / frame60, Quantile(cpu, 0.95), static_cast<unsigned long long>(allocations),
                  framesAllocating);
    return buf;
}

} // namespace app
