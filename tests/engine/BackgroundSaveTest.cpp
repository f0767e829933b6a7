// The preference store's background writes: the end-of-frame save hands a snapshot to
// the store's I/O thread, one write in flight, the newest values win, failures come
// back to the frame that takes them in, and exit waits for the last write.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

#include "engine/DurableFile.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;
using rw::PreferenceStore;

// Holds every flush of file data until released, and can fail them.
class GatedCalls : public rw::DurableFile::FileCalls {
public:
    int Fsync(int fd) override {
        std::unique_lock lock(m);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        --waiting;
        if (failWith != 0) {
            errno = failWith;
            return -1;
        }
        return FileCalls::Fsync(fd);
    }
    void Release(bool on) {
        std::lock_guard lock(m);
        open = on;
        changed.notify_all();
    }
    void AwaitWaiting() {
        std::unique_lock lock(m);
        changed.wait(lock, [this] { return waiting > 0; });
    }

    std::mutex m;
    std::condition_variable changed;
    int waiting = 0;
    bool open = false;
    int failWith = 0;
};

class BackgroundSave : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("rw-bgsave-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        file = dir / "prefs.json";
    }
    void TearDown() override { fs::remove_all(dir); }

    int32_t OnDisk(const char* key) {
        PreferenceStore s(file);
        return s.GetInt(key, -1);
    }

    fs::path dir, file;
};

TEST_F(BackgroundSave, TheFrameHandsOverAndTheNewestValuesWin) {
    GatedCalls gate;
    rw::DurableFile::ScopedCalls scope(gate);
    {
        PreferenceStore store(file);
        store.SetBackgroundWrites(true);
        store.SetInt("Coins", 1);
        EXPECT_TRUE(store.FlushIfDirty());  // returns at once: the write waits at the gate
        gate.AwaitWaiting();
        EXPECT_FALSE(store.IsDirty());
        EXPECT_EQ(store.WriteCount(), 0u);

        // Changes while a write is in flight stay dirty; no second writer starts.
        store.SetInt("Coins", 2);
        store.SetInt("Coins", 3);
        EXPECT_TRUE(store.FlushIfDirty());
        EXPECT_TRUE(store.IsDirty());

        gate.Release(true);
        store.WaitForWrites();
        EXPECT_EQ(store.WriteCount(), 1u);
        EXPECT_EQ(OnDisk("Coins"), 1);
        EXPECT_TRUE(store.FlushIfDirty());  // the next end of frame writes the newest values
        store.WaitForWrites();
        EXPECT_EQ(store.WriteCount(), 2u);
        EXPECT_EQ(OnDisk("Coins"), 3);

        store.SetInt("Coins", 4);
        gate.Release(false);
        EXPECT_TRUE(store.FlushIfDirty());
        gate.AwaitWaiting();
        gate.Release(true);
    }  // the destructor waits for the write in flight
    EXPECT_EQ(OnDisk("Coins"), 4);
}

TEST_F(BackgroundSave, AFailedBackgroundWriteLeavesTheStoreDirtyAndIsRetriedWhole) {
    rw::MemoryLogSink sink;
    rw::Log::AddSink(&sink);
    double now = 0.0;
    GatedCalls gate;
    gate.Release(true);
    PreferenceStore::Seams seams;
    seams.clock = [&] { return now; };
    {
        rw::DurableFile::ScopedCalls scope(gate);
        PreferenceStore store(file, seams);
        store.SetBackgroundWrites(true);
        store.SetInt("Coins", 7);
        gate.failWith = ENOSPC;
        EXPECT_TRUE(store.FlushIfDirty());
        store.WaitForWrites();
        EXPECT_TRUE(store.IsDirty()) << "the snapshot did not land";
        EXPECT_TRUE(store.IsWriteFailing());
        EXPECT_TRUE(sink.Contains(rw::LogLevel::Error, "Could not write the preference file"));
        EXPECT_FALSE(store.FlushIfDirty()) << "waits out the retry delay";

        gate.failWith = 0;
        now += 10.0;
        store.FlushIfDirty();  // hands the retry over; the last outcome known is still the failure
        EXPECT_FALSE(store.IsDirty());
        store.WaitForWrites();
        EXPECT_FALSE(store.IsDirty());
        EXPECT_FALSE(store.IsWriteFailing());
        EXPECT_TRUE(sink.Contains(rw::LogLevel::Info, "is written again"));
    }
    rw::Log::RemoveSink(&sink);
    EXPECT_EQ(OnDisk("Coins"), 7);
}

TEST_F(BackgroundSave, FlushAndTurningItOffWaitForTheWriteInFlight) {
    GatedCalls gate;
    rw::DurableFile::ScopedCalls scope(gate);
    PreferenceStore store(file);
    store.SetBackgroundWrites(true);
    store.SetInt("Coins", 1);
    store.FlushIfDirty();
    gate.AwaitWaiting();
    store.SetInt("Coins", 2);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        gate.Release(true);
    });
    // Waits for the first write, then writes the second itself: the older snapshot can
    // never land over the newer one.
    EXPECT_TRUE(store.Flush());
    releaser.join();
    EXPECT_EQ(store.WriteCount(), 2u);
    EXPECT_EQ(OnDisk("Coins"), 2);
    store.SetBackgroundWrites(false);
    EXPECT_FALSE(store.BackgroundWrites());
}

} // namespace
