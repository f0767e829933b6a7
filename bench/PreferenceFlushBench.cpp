// Cost of writing the preference store: a durable flush of about 64 KiB of values, set
// against a bare write+fsync of the same bytes (the floor any durable write pays), and
// the frame pattern of many changes followed by one end-of-frame flush.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

namespace fs = std::filesystem;

namespace {

// A scratch data directory that is removed when the benchmark ends.
struct ScratchDir {
    fs::path dir;
    explicit ScratchDir(const std::string& name) {
        dir = fs::temp_directory_path() / ("rw-prefs-bench-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~ScratchDir() { fs::remove_all(dir); }
};

// 256 strings of 256 bytes: about 64 KiB of values.
void FillLarge(rw::PreferenceStore& store) {
    for (int i = 0; i < 256; ++i) {
        std::string value(256, static_cast<char>('a' + i % 26));
        store.SetString("Level_" + std::to_string(i) + "_Progress", value);
    }
}

void BM_Flush64KiB(benchmark::State& state) {
    ScratchDir scratch("flush");
    const fs::path file = scratch.dir / "prefs.json";
    rw::PreferenceStore store(file);
    FillLarge(store);
    int32_t tick = 0;
    for (auto _ : state) {
        store.SetInt("Tick", ++tick);
        if (!store.Flush()) state.SkipWithError("flush failed");
    }
    const auto bytes = static_cast<int64_t>(fs::file_size(file));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["writes"] = static_cast<double>(store.WriteCount());
}
BENCHMARK(BM_Flush64KiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same number of bytes written to one file and fsynced, no rename, no
// backup, no encoding.
void BM_BaselineWriteFsync64KiB(benchmark::State& state) {
    ScratchDir scratch("baseline");
    const fs::path file = scratch.dir / "raw.bin";
    const std::string bytes(70 * 1024, 'x');
    for (auto _ : state) {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0)
            state.SkipWithError("raw write failed");
        if (fd >= 0) ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_BaselineWriteFsync64KiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame that changes a value 1000 times: the end-of-frame flush writes once.
void BM_ThousandSetIntThenFlushIfDirty(benchmark::State& state) {
    ScratchDir scratch("frame");
    rw::PreferenceStore store(scratch.dir / "prefs.json");
    int32_t value = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) store.SetInt("Coins", ++value);
        if (!store.FlushIfDirty()) state.SkipWithError("flush failed");
    }
    state.counters["writes_per_frame"] =
        static_cast<double>(store.WriteCount()) / static_cast<double>(state.iterations());
    state.counters["writes"] = static_cast<double>(store.WriteCount());
}
BENCHMARK(BM_ThousandSetIntThenFlushIfDirty)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the frame pays for its end-of-frame save of a changed store: the whole durable
// write on the main thread (first arg 0), or the snapshot handed to the store's I/O
// thread (1; the write itself is waited for outside the timing, so each frame finds
// the thread idle, as a game that saves at most a few times a second does). Second
// arg: the game's own store (its three records, about 2 KiB) or 64 KiB of values.
void BM_EndOfFrameSave(benchmark::State& state) {
    const bool background = state.range(0) != 0;
    ScratchDir scratch(background ? "frame-bg" : "frame-fg");
    rw::PreferenceStore store(scratch.dir / "prefs.json");
    store.SetBackgroundWrites(background);
    if (state.range(1) != 0) {
        FillLarge(store);
    } else {
        store.SetString("GameData", std::string(900, 'g'));
        store.SetString("InventoryData", std::string(700, 'i'));
        store.SetString("PrivacyPolicy", "1");
    }
    store.Flush();
    int32_t tick = 0;
    for (auto _ : state) {
        store.SetInt("Tick", ++tick);
        if (!store.FlushIfDirty()) state.SkipWithError("flush failed");
        state.PauseTiming();
        store.WaitForWrites();
        state.ResumeTiming();
    }
    state.counters["writes"] = static_cast<double>(store.WriteCount());
    state.SetLabel(std::string(background ? "I/O thread" : "main thread") +
                   (state.range(1) != 0 ? ", 64 KiB" : ", game-sized"));
}
BENCHMARK(BM_EndOfFrameSave)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
