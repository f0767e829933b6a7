// The headless game's --bench: times each frame's step (wall and main-thread CPU)
// and counts its heap allocations, then reports medians after a warm-up.
//
// Usage:
//   app::FrameBench bench(120);                 // frames of warm-up left out
//   bench.Begin(); runtime.Step(dt); bench.End();
//   std::cout << bench.Report();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

class FrameBench {
public:
    explicit FrameBench(int warmupFrames) : m_warmup(warmupFrames) {}

    void Begin();
    void End();
    std::string Report() const;

private:
    struct Sample {
        double wallMs;
        double cpuMs;
        std::uint64_t allocations;  // on the main thread, during the step
    };
    int m_warmup;
    int m_frame = 0;
    double m_wall0 = 0.0, m_cpu0 = 0.0;
    std::uint64_t m_alloc0 = 0;
    std::vector<Sample> m_samples;
};

} // namespace app
