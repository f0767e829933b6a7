// The preference store: integer, float and string values by key, kept in one durable
// file in the data directory.
//
// Usage:
//   rw::PlayerPrefs::SetInt("ShowInGameAd", 0);
//   int v = rw::PlayerPrefs::GetInt("ShowInGameAd", 1);
//   rw::PlayerPrefs::Save();              // asks for a write at the end of this frame
//
// Contract:
// - One value per key; writing a key with another type replaces it. Reading a key
//   that holds another type returns the default (a float key read as int too).
// - The file is written atomically and durably (temporary file, flush, rename,
//   directory flush); the previous good file is kept as "<file>.bak".
// - The runtime writes the store out at the end of every frame in which it changed,
//   and on exit: at most once per frame however many values change. Save() only
//   asks for that write; Flush() writes at once (used at exit and by tools).
// - A damaged file (truncated, foreign, nested deeper than the JSON limit, or a pipe,
//   device, socket or directory in its place) is moved aside to "<file>.damaged-<n>"
//   (never overwritten), the backup is used instead (or nothing when the backup is
//   damaged too), and the engine log says which. Nothing is ever opened for a blocking
//   read.
// - A file that cannot be read for a reason that says nothing of its content (no
//   permission, an I/O error, out of file handles or memory) is neither set aside nor
//   written over: the store logs it, runs on the backup's values (or defaults) as a
//   read-only fallback and writes nothing until that file can be read. Each write
//   attempt reads it again first; once it reads, its values come back with the keys
//   this run set or deleted on top, and writing resumes. Changes made while it never
//   became readable are lost at exit (an error says so) rather than written over it.
// - A write that fails (disk full, read-only, no permission, a file where the directory
//   should be) keeps the values in memory; the log says so once when writing starts
//   failing and once when it works again. FlushIfDirty retries after a real-time delay
//   that doubles from 0.1 s up to 5 s; Flush() and the exit write always try.
// - Temporary files that killed writes left next to the file are removed on opening.
// - Only a real change makes the store dirty (setting a key to the value it holds,
//   deleting a missing key, emptying an empty store do not; while the newest file is
//   unread a delete always counts, as that file may hold the key), so Save() on an unchanged
//   store writes nothing: the file already holds those values.
// - Keys and strings are UTF-8 text (quotes, newlines and NUL included); a key or string
//   that is not valid UTF-8 is refused: nothing is stored and one error line names the
//   key (invalid bytes shown as U+FFFD). Paths in the log are shown the same way.
//   Floats come back bit for bit (NaN payloads, infinities and -0 included).
// - File: {"format":"rinseworks-prefs","version":1,"values":[...],"checksum":<CRC-32 of
//   the values>}. A missing file with a good backup (deleted by hand, or lost) loads
//   the backup. A store loaded from its backup starts dirty, so the next end of frame
//   puts a good file back.
// - The in-memory store never touches disk: Flush() returns true, clears the dirty flag
//   and counts no write. A file-backed store that is dirty writes itself out in its
//   destructor, and stops being Current() when destroyed.
// - Background writes (SetBackgroundWrites(true), which the game turns on): the
//   end-of-frame write takes a snapshot of the values on the calling thread and hands
//   it to the store's own I/O thread, so the frame pays for encoding, not for the disk.
//   One write is in flight at a time; changes made meanwhile are written by the next
//   end of frame after it finishes, so the newest values always win. Its outcome is
//   taken in at the next FlushIfDirty: a failure logs, leaves the store dirty and backs
//   off exactly as a write on the calling thread does; WriteCount counts it once done.
//   Flush(), WaitForWrites(), turning it off and the destructor wait for the write in
//   flight first (so exit waits for the last one). The slow paths (an unread newest
//   file, a damaged file or backup left in place) write on the calling thread.
// - Main thread only (the I/O thread touches nothing but its own snapshot).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace rw {

class PreferenceStore {
public:
    using Value = std::variant<int32_t, float, std::string>;

    // What a test puts in place of the real clock and file reads (both optional).
    struct Seams {
        std::function<double()> clock;  // seconds of real time (a steady clock when empty)
        // An errno to fail opening `path` with, as the system would; 0 reads it.
        std::function<int(const std::filesystem::path& path)> readError;
    };

    // An in-memory store (no file): for tests and tools.
    PreferenceStore();
    // A store backed by `file`; loads it (or its backup) at once.
    explicit PreferenceStore(std::filesystem::path file);
    PreferenceStore(std::filesystem::path file, Seams seams);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Asks for a write at the next end of frame (the runtime calls FlushIfDirty).
    void Save();
    // Writes now if anything changed since the last write; returns false on an I/O
    // failure and while waiting out the retry delay after one (the values stay in
    // memory).
    bool FlushIfDirty();
    // Writes now even when nothing changed, whatever the retry delay.
    bool Flush();

    void SetBackgroundWrites(bool on);
    bool BackgroundWrites() const { return m_background != nullptr; }
    // Waits for a background write in flight and takes in its outcome.
    void WaitForWrites();

    bool IsDirty() const { return m_dirty; }
    // Number of successful writes of the file since construction (benchmarks, tests).
    uint64_t WriteCount() const { return m_writeCount; }
    const std::filesystem::path& File() const { return m_file; }
    const std::map<std::string, Value, std::less<>>& Values() const { return m_values; }

    // The store the PlayerPrefs facade talks to (set by the runtime).
    static PreferenceStore* Current();
    static void SetCurrent(PreferenceStore* store);

    // A write is failing (or held back while the newest file cannot be read).
    bool IsWriteFailing() const { return m_writeFailing; }

private:
    void Load();
    bool Write();
    // The checks before a write and the text to write; a value when they decided the
    // write's outcome already.
    std::optional<bool> PrepareWrite(std::string& text, std::filesystem::path& backup);
    bool WriteSucceeded();
    // The outcome of a finished background write, if one is waiting.
    void TakeBackgroundOutcome();
    bool WriteFailed(const std::string& reason);
    bool RetryUnreadFile();
    void Touch(std::string_view key);
    double Now() const;
    void Put(std::string_view key, Value value);
    std::filesystem::path BackupPath() const;

    Seams m_seams;

    // A damaged file that could not be moved aside: never written over, retried first.
    bool m_fileDamagedInPlace = false;
    bool m_backupDamagedInPlace = false;

    // The file the values should have come from, when it could not be read: nothing is
    // written until it can be. The keys changed since then go on top of its values.
    std::filesystem::path m_unreadFile;
    std::string m_unreadReason;
    std::set<std::string, std::less<>> m_changedWhileUnread;
    bool m_clearedWhileUnread = false;

    // Back-off of failing writes (real seconds).
    bool m_writeFailing = false;
    double m_retryDelay = 0.0;
    double m_nextAttempt = 0.0;

    std::filesystem::path m_file;
    std::map<std::string, Value, std::less<>> m_values;
    bool m_dirty = false;
    uint64_t m_writeCount = 0;

    struct Background {
        std::thread thread;
        std::mutex mutex;
        std::condition_variable wake, done;
        bool stop = false;
        bool busy = false;      // a job handed over and not finished
        bool finished = false;  // an outcome waiting to be taken in
        std::string text;
        std::filesystem::path file, backup;
        bool ok = false;
        std::string error;
    };
    std::unique_ptr<Background> m_background;
};

// Static facade over PreferenceStore::Current(), in the names the game uses.
namespace PlayerPrefs {
void SetInt(std::string_view key, int32_t value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);
int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
float GetFloat(std::string_view key, float defaultValue = 0.0f);
std::string GetString(std::string_view key, std::string_view defaultValue = {});
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
void Save();
} // namespace PlayerPrefs

} // namespace rw
