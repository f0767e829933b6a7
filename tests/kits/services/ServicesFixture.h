// Fixture for the service stand-ins: a fresh runtime over a temporary data directory,
// fixed frame times, a captured log, fixed latencies, and an injected spawner so no
// test ever starts a program.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "kits/services/DeviceUtilities.h"
#include "kits/services/ServiceEventLog.h"
#include "kits/services/ServiceOptions.h"

namespace rwtest {

// Gives each test its own temporary directory, a seeded runtime over it and a log that tests can
// search. Start builds the runtime and then overrides the latencies, so tests can step a known
// number of frames and expect a result. Programs that would be launched are recorded in a list
// instead. Everything hangs on order: the spawner is replaced before the runtime starts, and the
// runtime ends before the directory is removed.
class ServicesTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        // A random number and the process id keep test processes running side by side out of each
        // other's directories.
        dir = std::filesystem::temp_directory_path() /
              ("rw-services-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Reports success to the caller while keeping the arguments for checks. It captures this,
        // so TearDown has to replace it before the fixture goes away.
        rw::services::DeviceUtilities::SetSpawner([this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return true;
        });
        Start();
    }

    void TearDown() override {
        // Ended while the directory still exists, since a file-backed runtime may still write on
        // its way out.
        runtime.reset();
        rw::services::DeviceUtilities::SetSpawner({});
        std::error_code ec;
        // The error_code overload keeps a failed clean-up from throwing.
        std::filesystem::remove_all(dir, ec);
    }

    // A runtime over `dir`; file-backed preferences make the stand-ins use files.
    void Start(bool filePrefs = false) {
        rw::RuntimeOptions options;
        options.dataDir = dir;
        options.inMemoryPrefs = !filePrefs;
        options.seed = 1234;
        options.device.internetReachable = true;
        runtime = std::make_unique<rw::Runtime>(options);
        // Fixed latencies so timing checks are exact.
        auto o = rw::services::CurrentOptions();
        // Equal minimum and maximum leave no room for randomness. The other options keep the
        // values the runtime started with.
        o.latency = {0.5f, 0.5f};
        o.consent.updateLatency = {0.2f, 0.2f};
        o.consent.formLatency = {0.3f, 0.3f};
        o.analytics.checkLatency = {0.2f, 0.2f};
        o.remoteConfig.latency = {0.4f, 0.4f};
        rw::services::ApplyOptions(o);
    }
    void Restart(bool filePrefs) {
        // The old runtime must go first: make_unique in Start would otherwise build the new one
        // while the old one is still alive.
        runtime.reset();
        Start(filePrefs);
    }

    void Step(int frames = 1, float dt = kFrame) { runtime->StepFrames(frames, dt); }
    // Rounds to the nearest whole frame, so 0.6 s becomes 36 frames and float error cannot drop
    // one.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }

    // Returns void because ASSERT_TRUE needs it. A failure ends this helper but not the calling
    // test.
    static void Apply(const std::string& json) {
        std::string error;
        ASSERT_TRUE(rw::services::ApplyOptionsJson(json, &error)) << error;
    }

    // A missing file gives an empty list, the same as an empty file.
    std::vector<std::string> FileLines(const std::string& name) const {
        std::ifstream in(dir / name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string FileText(const std::string& name) const {
        std::ifstream in(dir / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream out(dir / name);
        out << text;
    }

    std::size_t Count(const char* service, const char* name) const { return rw::services::EventLog::Count(service, name); }

    std::filesystem::path dir;
    std::vector<std::vector<std::string>> spawned;
    rw::MemoryLogSink log;
    // Declared last, so it is destroyed before the log, the spawn list and the path.
    std::unique_ptr<rw::Runtime> runtime;
};

} // namespace rwtest
