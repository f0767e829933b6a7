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
// - A damaged file (truncated, foreign, unreadable) is moved aside to
//   "<file>.damaged-<n>" (never overwritten), the backup is used instead (or
//   nothing when the backup is damaged too), and the engine log says which.
// - Only a real change makes the store dirty (setting a key to the value it holds,
//   deleting a missing key, emptying an empty store do not), so Save() on an unchanged
//   store writes nothing: the file already holds those values.
// - Keys and strings are UTF-8 text (quotes, newlines and NUL included); a key or string
//   that is not valid UTF-8 is refused with a logged error. Floats come back bit for bit
//   (NaN payloads, infinities and -0 included).
// - File: {"format":"rinseworks-prefs","version":1,"values":[...],"checksum":<CRC-32 of
//   the values>}. A missing file with a good backup (deleted by hand, or lost) loads
//   the backup. A store loaded from its backup starts dirty, so the next end of frame
//   puts a good file back.
// - The in-memory store never touches disk: Flush() returns true, clears the dirty flag
//   and counts no write. A file-backed store that is dirty writes itself out in its
//   destructor, and stops being Current() when destroyed.
// - Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace rw {

class PreferenceStore {
public:
    using Value = std::variant<int32_t, float, std::string>;

    // An in-memory store (no file): for tests and tools.
    PreferenceStore();
    // A store backed by `file`; loads it (or its backup) at once.
    explicit PreferenceStore(std::filesystem::path file);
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
    // failure (logged; the values stay in memory and the next flush tries again).
    bool FlushIfDirty();
    // Writes now even when nothing changed.
    bool Flush();

    bool IsDirty() const { return m_dirty; }
    // Number of successful writes of the file since construction (benchmarks, tests).
    uint64_t WriteCount() const { return m_writeCount; }
    const std::filesystem::path& File() const { return m_file; }
    const std::map<std::string, Value, std::less<>>& Values() const { return m_values; }

    // The store the PlayerPrefs facade talks to (set by the runtime).
    static PreferenceStore* Current();
    static void SetCurrent(PreferenceStore* store);

private:
    void Load();
    bool Write();
    void Put(std::string_view key, Value value);
    std::filesystem::path BackupPath() const;

    // A damaged file that could not be moved aside: never written over, retried first.
    bool m_fileDamagedInPlace = false;
    bool m_backupDamagedInPlace = false;

    std::filesystem::path m_file;
    std::map<std::string, Value, std::less<>> m_values;
    bool m_dirty = false;
    uint64_t m_writeCount = 0;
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
