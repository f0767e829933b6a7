// The headless game's --bench: times each frame's step (wall and main-thread CPU) and
// counts its heap allocations on the main thread, then reports the steady state of
// the scene it ran: the frames after the first `warmupFrames` (loading, making and
// first counting the dirt masks are left out).
//
// Usage:
//   app::FrameBench bench(180);                 // frames of warm-up left out
//   bench.Begin(); runtime.Step(dt); bench.End();
//   std::cout << bench.Report();
//
// Report, per the scene active at the first measured frame (later scenes are named
// too when the run changed scene): frames measured; step wall time median, 99th
// percentile and max; main-thread CPU median (and its share of a 60 Hz frame) and
// 99th percentile; allocations per frame median, 99th percentile, max and mean, and
// the frames that allocated at all. Percentiles are nearest-rank over the measured
// frames. A run too short to reach the steady state says so instead. At most 65,536
// frames are measured (the sample buffer is reserved before counting starts, so the
// bench itself allocates nothing while it measures).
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

    // Nearest-rank quantile (0..1) of `v`; 0 for none.
    static double Quantile(std::vector<double> v, double q);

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
    std::string m_scene;        // active at the first measured frame
};

} // namespace app
