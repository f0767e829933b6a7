// Peak memory of a level played to the end offscreen, as the game runs it: for each
// scene named (default: WashYard), the game built next to the benchmarks is started as
// `rinseworks --offscreen --scene <name> --autoplay` (a fresh data directory, so no
// saved progress changes the level) and the bot plays the level to completion. Peak =
// the kernel's high-water mark of the process's resident set (wait4's ru_maxrss, the
// VmHWM of /proc/<pid>/status at exit); VmRSS is sampled every 100 ms meanwhile to show
// how it moves (first sample, then every tenth of the run, with --trace every sample).
// Budget: peak <= 300 MB; PASS / FALLS SHORT per scene.
//
// LP_NUM_THREADS (the GL driver's render threads) is passed on as set; the figure
// differs with it, so measure with the values that matter, e.g. 0, 2 and unset.
//
// Usage: bench_MemoryBench [--trace] [--game=PATH] [--seconds=S] [scene ...]
//   --seconds: game seconds the bot may take (default 600; the level then fails)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr double kBudgetMB = 300.0;

// "VmRSS:   123456 kB" of a live process, in MB; 0 before its exec, negative once it is gone.
double RssMB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1.0;
}

struct Sample {
    double seconds, mb;
};

struct Run {
    bool started = false;
    int code = -1;  // exit code; -1: killed by a signal
    double peakMB = 0.0, seconds = 0.0;
    std::vector<Sample> samples;
};

Run Play(const fs::path& game, const std::string& scene, const std::string& seconds) {
    Run run;
    std::error_code ec;
    char dirTemplate[] = "/tmp/rw-memory-XXXXXX";
    const char* dataDir = ::mkdtemp(dirTemplate);
    if (!dataDir) return run;
    std::vector<std::string> args{game.string(), "--offscreen", "--scene",     scene, "--autoplay",
                                  "--autoplay-seconds", seconds, "--data-dir", dataDir};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto t0 = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        fs::remove_all(dataDir, ec);
        return run;
    }
    run.started = true;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (done == pid) {
            run.seconds = t;
            break;
        }
        if (const double mb = RssMB(pid); mb > 0.0) run.samples.push_back({t, mb});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB on Linux
    fs::remove_all(dataDir, ec);
    return run;
}

} // namespace

int main(int argc, char** argv) {
    bool trace = false;
    std::string seconds = "600";
    fs::path game = fs::canonical("/proc/self/exe").parent_path().parent_path() / "rinseworks";
    std::vector<std::string> scenes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--trace") trace = true;
        else if (a.rfind("--game=", 0) == 0) game = a.substr(7);
        else if (a.rfind("--seconds=", 0) == 0) seconds = a.substr(10);
        else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: bench_MemoryBench [--trace] [--game=PATH] [--seconds=S] [scene ...]\n");
            return 2;
        } else scenes.push_back(a);
    }
    if (scenes.empty()) scenes = {"WashYard"};
    if (!fs::exists(game)) {
        std::fprintf(stderr, "no game at %s (build it, or give --game=PATH)\n", game.c_str());
        return 2;
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("Peak memory of a level played to the end offscreen (1280x720, the bot playing); LP_NUM_THREADS=%s; "
                "budget %.0f MB\n",
                threads ? threads : "unset (the driver's default)", kBudgetMB);
    bool allMet = true;
    for (const std::string& scene : scenes) {
        const Run run = Play(game, scene, seconds);
        if (!run.started) {
            std::printf("  %-22s could not start %s\n", scene.c_str(), game.c_str());
            allMet = false;
            continue;
        }
        const bool met = run.code == 0 && run.peakMB <= kBudgetMB;
        allMet = allMet && met;
        std::printf("  %-22s peak RSS %6.1f MB in %.0f s, %s: %s\n", scene.c_str(), run.peakMB, run.seconds,
                    run.code == 0 ? "played to the end"
                                  : ("NOT played to the end (exit " + std::to_string(run.code) + ")").c_str(),
                    met ? "PASS" : "FALLS SHORT");
        std::string line;
        const size_t step = trace ? 1 : std::max<size_t>(1, run.samples.size() / 10);
        for (size_t i = 0; i < run.samples.size(); i += step) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%s%.0fs %.0f", line.empty() ? "" : ", ", run.samples[i].seconds,
                          run.samples[i].mb);
            line += buf;
        }
        std::printf("  %-22s VmRSS (MB) over the run: %s\n", "", line.c_str());
    }
    std::printf("  verdict: %s\n", allMet ? "PASS: every level within 300 MB" : "FALLS SHORT: a level over 300 MB or not played");
    return allMet ? 0 : 1;
}
