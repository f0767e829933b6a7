// A save of the preference store, checked at every step: the calls of one write are
// recorded, and for every prefix of them the directory is rebuilt as a power cut at
// that point would leave it (what was not flushed dropped, or torn halfway, directory
// entries as last flushed or as last changed); then every call of the write is failed
// in turn. Whatever happens, the store opens on the last acknowledged values or the
// ones in flight, and never on damaged or mixed ones.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DurableFile.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using rw::DurableFile::FileCalls;

enum class Kind { MakeTemp, Open, Write, Read, Fsync, Close, Link, Rename, Unlink };

struct Call {
    Kind kind;
    std::string a, b;   // file names (within the test directory)
    int fd = -1;
    int flags = 0;
    std::string bytes;  // what a write wrote
    long result = 0;
};

std::string NameOf(const char* path) { return fs::path(path).filename().string(); }

// Passes every call to the system and records it.
class Recorder : public FileCalls {
public:
    std::vector<Call> calls;

    int MakeTemp(char* t, int flags) override {
        int fd = FileCalls::MakeTemp(t, flags);
        calls.push_back({Kind::MakeTemp, NameOf(t), {}, fd, flags, {}, fd});
        return fd;
    }
    int Open(const char* p, int flags, mode_t mode) override {
        int fd = FileCalls::Open(p, flags, mode);
        calls.push_back({Kind::Open, NameOf(p), {}, fd, flags, {}, fd});
        return fd;
    }
    ssize_t Write(int fd, const void* d, size_t n) override {
        ssize_t r = FileCalls::Write(fd, d, n);
        calls.push_back({Kind::Write, {}, {}, fd, 0, std::string(static_cast<const char*>(d), r > 0 ? r : 0), r});
        return r;
    }
    ssize_t Read(int fd, void* d, size_t n) override {
        ssize_t r = FileCalls::Read(fd, d, n);
        calls.push_back({Kind::Read, {}, {}, fd, 0, {}, r});
        return r;
    }
    int Fsync(int fd) override { return Log(Kind::Fsync, fd, FileCalls::Fsync(fd)); }
    int Close(int fd) override { return Log(Kind::Close, fd, FileCalls::Close(fd)); }
    int Link(const char* a, const char* b) override { return Log2(Kind::Link, a, b, FileCalls::Link(a, b)); }
    int Rename(const char* a, const char* b) override { return Log2(Kind::Rename, a, b, FileCalls::Rename(a, b)); }
    int Unlink(const char* a) override { return Log2(Kind::Unlink, a, nullptr, FileCalls::Unlink(a)); }

private:
    int Log(Kind k, int fd, int r) {
        calls.push_back({k, {}, {}, fd, 0, {}, r});
        return r;
    }
    int Log2(Kind k, const char* a, const char* b, int r) {
        calls.push_back({k, NameOf(a), b ? NameOf(b) : std::string(), -1, 0, {}, r});
        return r;
    }
};

// Fails call number `failAt` (1-based) as the system would, or writes only half.
class Faulty : public FileCalls {
public:
    int failAt = 0;
    int error = EIO;   // 0: a short write instead of an error (writes only)
    int count = 0;

    // A short write stands for a write call only: the other calls pass.
    bool Hit() { return ++count == failAt && error != 0; }
    bool HitWrite() { return ++count == failAt; }
    int Fail() {
        errno = error;
        return -1;
    }
    int MakeTemp(char* t, int f) override { return Hit() ? Fail() : FileCalls::MakeTemp(t, f); }
    int Open(const char* p, int f, mode_t m) override { return Hit() ? Fail() : FileCalls::Open(p, f, m); }
    ssize_t Write(int fd, const void* d, size_t n) override {
        if (!HitWrite()) return FileCalls::Write(fd, d, n);
        if (error == 0) return FileCalls::Write(fd, d, n > 1 ? n / 2 : n);
        return Fail();
    }
    ssize_t Read(int fd, void* d, size_t n) override { return Hit() ? Fail() : FileCalls::Read(fd, d, n); }
    int Fsync(int fd) override { return Hit() ? Fail() : FileCalls::Fsync(fd); }
    int Close(int fd) override {
        if (!Hit()) return FileCalls::Close(fd);
        FileCalls::Close(fd);  // as on Linux: the descriptor is gone even when close reports an error
        return Fail();
    }
    int Link(const char* a, const char* b) override { return Hit() ? Fail() : FileCalls::Link(a, b); }
    int Rename(const char* a, const char* b) override { return Hit() ? Fail() : FileCalls::Rename(a, b); }
    int Unlink(const char* a) override { return Hit() ? Fail() : FileCalls::Unlink(a); }
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The directory as the disk holds it: names to contents, flushed or not.
struct Disk {
    struct Inode {
        std::string data, flushed;
    };
    std::vector<Inode> inodes;
    std::map<std::string, int> names, flushedNames;
    std::map<int, int> open;  // descriptor -> inode (-1: the directory)

    static Disk Of(const fs::path& dir) {
        Disk d;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (!e.is_regular_file()) continue;
            std::string text = ReadAll(e.path());
            d.inodes.push_back({text, text});
            d.names[e.path().filename().string()] = static_cast<int>(d.inodes.size()) - 1;
        }
        d.flushedNames = d.names;
        return d;
    }

    int NewInode(const std::string& name) {
        inodes.push_back({});
        names[name] = static_cast<int>(inodes.size()) - 1;
        return names[name];
    }

    void Apply(const Call& c) {
        if (c.result < 0) return;  // a failed call changes nothing
        switch (c.kind) {
        case Kind::MakeTemp: open[c.fd] = NewInode(c.a); break;
        case Kind::Open:
            if (c.flags & O_DIRECTORY) {
                open[c.fd] = -1;
            } else if (auto it = names.find(c.a); it != names.end()) {
                if (c.flags & O_TRUNC) inodes[it->second].data.clear();
                open[c.fd] = it->second;
            } else {
                open[c.fd] = NewInode(c.a);
            }
            break;
        case Kind::Write: inodes[open.at(c.fd)].data += c.bytes; break;
        case Kind::Read: break;
        case Kind::Fsync:
            if (open.at(c.fd) < 0) flushedNames = names;
            else inodes[open.at(c.fd)].flushed = inodes[open.at(c.fd)].data;
            break;
        case Kind::Close: open.erase(c.fd); break;
        case Kind::Link: names[c.b] = names.at(c.a); break;
        case Kind::Rename:
            names[c.b] = names.at(c.a);
            names.erase(c.a);
            break;
        case Kind::Unlink: names.erase(c.a); break;
        }
    }

    enum class Data { Flushed, Written, Torn };
    // Writes what a power cut now would leave into `dir`.
    void Crash(const fs::path& dir, bool entriesFlushed, Data mode) const {
        for (const auto& [name, id] : entriesFlushed ? flushedNames : names) {
            const Inode& n = inodes[static_cast<size_t>(id)];
            std::string text = n.flushed;
            if (mode == Data::Written) text = n.data;
            if (mode == Data::Torn && n.data != n.flushed) {
                const bool grows = n.data.compare(0, n.flushed.size(), n.flushed) == 0;
                const size_t keep = grows ? n.flushed.size() : 0;
                text = n.data.substr(0, keep + (n.data.size() - keep) / 2);
            }
            std::ofstream(dir / name, std::ios::binary) << text;
        }
    }
};

using Values = std::map<std::string, rw::PreferenceStore::Value, std::less<>>;

Values Fill(rw::PreferenceStore& s, int generation) {
    s.SetInt("Coins", 1000 + generation);
    s.SetString("Gun", "Gun_" + std::to_string(generation));
    s.SetFloat("Volume", 0.25f * static_cast<float>(generation));
    for (int i = 0; i < 40; ++i) s.SetInt("Level" + std::to_string(i), generation * 100 + i);
    return s.Values();
}

Values Open(const fs::path& file) {
    rw::PreferenceStore s(file);
    return s.Values();
}

bool AnySetAside(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
    return false;
}

// A fresh directory per test; the store's failure lines stay off the console.
class DurableSave : public ::testing::Test {
protected:
    struct Dir {
        fs::path root;
        const fs::path& path() const { return root; }
    } tmp;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        tmp.root = fs::temp_directory_path() / ("rw-save-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(tmp.root);
        fs::create_directories(tmp.root);
        rw::Log::SetConsoleLevel(rw::LogLevel::Error);
    }
    void TearDown() override {
        rw::Log::SetConsoleLevel(rw::LogLevel::Info);
        fs::remove_all(tmp.root);
    }
};

TEST_F(DurableSave, APowerCutAfterAnyCallLeavesTheAcknowledgedOrTheNewValues) {
    for (int saved : {0, 1, 2}) {  // no file yet, a file, a file and its backup
        SCOPED_TRACE("earlier saves: " + std::to_string(saved));
        const fs::path dir = tmp.path() / ("saved" + std::to_string(saved));
        fs::create_directories(dir);
        const fs::path file = dir / "prefs.json";
        Values before, after;
        Recorder rec;
        {
            rw::PreferenceStore store(file);
            for (int g = 1; g <= saved; ++g) {
                before = Fill(store, g);
                ASSERT_TRUE(store.Flush());
            }
            const Disk start = Disk::Of(dir);
            after = Fill(store, saved + 1);
            {
                rw::DurableFile::ScopedCalls scope(rec);
                ASSERT_TRUE(store.Flush());
            }
            ASSERT_FALSE(rec.calls.empty());

            int cases = 0;
            for (size_t k = 0; k <= rec.calls.size(); ++k) {
                Disk disk = start;
                for (size_t i = 0; i < k; ++i) disk.Apply(rec.calls[i]);
                for (bool entriesFlushed : {true, false}) {
                    for (auto mode : {Disk::Data::Flushed, Disk::Data::Written, Disk::Data::Torn}) {
                        const fs::path cut = tmp.path() / ("cut" + std::to_string(cases++));
                        fs::create_directories(cut);
                        disk.Crash(cut, entriesFlushed, mode);
                        const Values got = Open(cut / "prefs.json");
                        SCOPED_TRACE("after call " + std::to_string(k) + " of " + std::to_string(rec.calls.size()));
                        if (k == rec.calls.size() && entriesFlushed) {
                            // Flush returned true: that save must be there, whatever was not flushed.
                            EXPECT_EQ(got, after);
                        } else {
                            EXPECT_TRUE(got == before || got == after);
                        }
                        EXPECT_FALSE(AnySetAside(cut));
                        fs::remove_all(cut);
                    }
                }
            }
        }
    }
}

TEST_F(DurableSave, EveryFailingCallIsReportedAndTheLastGoodValuesStillLoad) {
    // How many calls a clean save makes, and which is the rename that publishes it.
    size_t publishAt = 0, total = 0;
    {
        const fs::path dir = tmp.path() / "count";
        rw::PreferenceStore store(dir / "prefs.json");
        Fill(store, 1);
        ASSERT_TRUE(store.Flush());
        Fill(store, 2);
        Recorder rec;
        {
            rw::DurableFile::ScopedCalls scope(rec);
            ASSERT_TRUE(store.Flush());
        }
        total = rec.calls.size();
        for (size_t i = 0; i < total; ++i)
            if (rec.calls[i].kind == Kind::Rename && rec.calls[i].b == "prefs.json") publishAt = i + 1;
        ASSERT_GT(publishAt, 0u);
    }
    int n = 0;
    for (int error : {ENOSPC, EIO, EACCES, 0}) {
        for (int failAt = 1; failAt <= static_cast<int>(total); ++failAt) {
            SCOPED_TRACE("errno " + std::to_string(error) + ", call " + std::to_string(failAt));
            const fs::path dir = tmp.path() / ("f" + std::to_string(n++));
            const fs::path file = dir / "prefs.json";
            Values before, after;
            bool ok = false;
            {
                rw::PreferenceStore store(file);
                before = Fill(store, 1);
                ASSERT_TRUE(store.Flush());
                after = Fill(store, 2);
                Faulty faulty;
                faulty.failAt = failAt;
                faulty.error = error;
                {
                    rw::DurableFile::ScopedCalls scope(faulty);
                    ok = store.Flush();
                }
                EXPECT_EQ(ok, !store.IsWriteFailing());
                if (error == 0) {
                    EXPECT_TRUE(ok) << "a short write is written on, not a failure";
                }
                if (!ok) {
                    // Reported; the file on disk is still the last good one (or, when only
                    // the flush after publishing failed, the new one), whole.
                    const Values onDisk = Open(file);
                    if (static_cast<size_t>(failAt) < publishAt) {
                        EXPECT_EQ(onDisk, before);
                    } else {
                        EXPECT_TRUE(onDisk == before || onDisk == after);
                    }
                    // The values stay in memory and the next write succeeds.
                    EXPECT_TRUE(store.IsDirty());
                    EXPECT_TRUE(store.Flush());
                }
            }
            EXPECT_EQ(Open(file), after);
            EXPECT_FALSE(AnySetAside(dir));
            for (const auto& e : fs::directory_iterator(dir))
                EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
        }
    }
}

TEST_F(DurableSave, AFailedFlushIsNeverRetriedOnTheSameData) {
    const fs::path file = tmp.path() / "prefs.json";
    rw::PreferenceStore store(file);
    Fill(store, 1);
    ASSERT_TRUE(store.Flush());
    Fill(store, 2);

    // Fail the first fsync of the save: the temporary's data.
    Recorder probe;
    {
        rw::DurableFile::ScopedCalls scope(probe);
        ASSERT_TRUE(store.Flush());
    }
    Fill(store, 3);
    const Values third = store.Values();
    int fsyncAt = 0;
    for (size_t i = 0; i < probe.calls.size(); ++i)
        if (probe.calls[i].kind == Kind::Fsync) {
            fsyncAt = static_cast<int>(i) + 1;
            break;
        }
    ASSERT_GT(fsyncAt, 0);
    Faulty faulty;
    faulty.failAt = fsyncAt;
    {
        rw::DurableFile::ScopedCalls scope(faulty);
        ASSERT_FALSE(store.Flush());
    }
    // The next attempt makes a new temporary and writes the whole file into it before
    // it flushes anything: dirty pages a failed fsync dropped are never trusted.
    Recorder retry;
    {
        rw::DurableFile::ScopedCalls scope(retry);
        ASSERT_TRUE(store.Flush());
    }
    ASSERT_FALSE(retry.calls.empty());
    EXPECT_EQ(retry.calls[0].kind, Kind::MakeTemp);
    const int fd = retry.calls[0].fd;
    std::string written;
    for (const Call& c : retry.calls) {
        if (c.kind == Kind::Fsync && c.fd == fd) break;
        if (c.kind == Kind::Write && c.fd == fd) written += c.bytes;
    }
    EXPECT_EQ(written, ReadAll(file));
    EXPECT_EQ(Open(file), third);
}

} // namespace
