// Crash-safe file replacement for engine files that hold what the player earned (the
// preference store), and the "set a damaged file aside" step that goes with it.
//
// Usage:
//   std::string error;
//   if (!rw::DurableFile::Replace(file, text, file.string() + ".bak", &error))
//       rw::Log::Error("could not write " + file.string() + ": " + error);
//   auto moved = rw::DurableFile::MoveAside(file, ".damaged", &error);  // "<file>.damaged-<n>"
//   rw::DurableFile::RemoveLeftovers(file, file.string() + ".bak");       // at open, before any write
//
// Contract:
// - Replace creates missing directories, writes `contents` to a temporary file in the
//   same directory, flushes it to disk, keeps the file it replaces as `backup` (a hard
//   link, or a flushed copy where links are not possible, put in place by an atomic
//   rename), renames the temporary over `file` and flushes the directory. At every
//   instant `file` holds the old or the new contents, never a mix, and `backup` is
//   never partial. No backup is made when `backup` is empty or `file` is not a regular
//   file; a failed backup step is a logged warning, not a failed write.
// - On failure Replace returns false, removes its temporary, leaves `file` as it was and
//   puts the reason (with the path and the system's message) in `error`.
// - MoveAside renames `file` (a file or a directory) to "<file><suffix>-<n>" with the
//   first unused n >= 1 and never replaces anything that exists; it returns the new
//   path, or nothing with `error` set.
// - Temporaries are named "<file>.tmp-XXXXXX" (six letters or digits) and
//   "<backup>.tmp-link"; a write that was killed leaves them behind. RemoveLeftovers
//   deletes exactly those names when they are regular files (never a directory, link or
//   anything else) and returns how many it removed. Call it before the first write of a
//   file that only one process writes: a temporary of a write in flight looks the same.
// - Blocking system calls on the caller's thread; no exceptions.
// - Every open, write, read, flush, close, link, rename and unlink these functions make
//   goes through Calls(): the system's by default. Tests install their own with
//   ScopedCalls to record a write's calls (and rebuild what a crash after any of them
//   would leave) or to fail any one of them. A call reports failure as the system
//   does: -1 with errno set.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace rw::DurableFile {

class FileCalls {
public:
    virtual ~FileCalls() = default;
    // mkostemp: fills in the template's trailing XXXXXX.
    virtual int MakeTemp(char* pathTemplate, int flags);
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual ssize_t Read(int fd, void* data, size_t size);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Link(const char* from, const char* to);
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* path);
};

FileCalls& Calls();

// Puts `calls` in place of the current ones until destroyed (main thread; nests).
class ScopedCalls {
public:
    explicit ScopedCalls(FileCalls& calls);
    ~ScopedCalls();
    ScopedCalls(const ScopedCalls&) = delete;
    ScopedCalls& operator=(const ScopedCalls&) = delete;

private:
    FileCalls* m_previous;
};

bool Replace(const std::filesystem::path& file, std::string_view contents,
             const std::filesystem::path& backup, std::string* error);

std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file,
                                               std::string_view suffix, std::string* error);

int RemoveLeftovers(const std::filesystem::path& file, const std::filesystem::path& backup);

} // namespace rw::DurableFile
