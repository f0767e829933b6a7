// Crash-safe file replacement: temporary + fsync + backup link + rename + directory fsync.
#include "engine/DurableFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/Log.h"
#include "engine/UntrustedInput.h"

namespace rw::DurableFile {
namespace fs = std::filesystem;

// The defaults pass straight through, so callers see the return value and errno as the system set
// them.
int FileCalls::MakeTemp(char* pathTemplate, int flags) { return ::mkostemp(pathTemplate, flags); }
int FileCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileCalls::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
ssize_t FileCalls::Read(int fd, void* data, size_t size) { return ::read(fd, data, size); }
int FileCalls::Fsync(int fd) { return ::fsync(fd); }
int FileCalls::Close(int fd) { return ::close(fd); }
int FileCalls::Link(const char* from, const char* to) { return ::link(from, to); }
int FileCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }
int FileCalls::Unlink(const char* path) { return ::unlink(path); }

namespace {
FileCalls g_systemCalls;
FileCalls* g_calls = &g_systemCalls;
} // namespace

FileCalls& Calls() { return *g_calls; }

// Remembers whatever was installed, so nested scopes must end in reverse order. Only the address
// of `calls` is kept, so it has to outlive the scope.
ScopedCalls::ScopedCalls(FileCalls& calls) : m_previous(g_calls) { g_calls = &calls; }
ScopedCalls::~ScopedCalls() { g_calls = m_previous; }

namespace {

std::string Quoted(const fs::path& p) { return untrusted::PathForLog(p); }

// Replace and KeepBackup build names from these constants and RemoveLeftovers recognises them by
// the same ones. A changed value would no longer match temporaries left under the old name.
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::string_view kTempPattern = "XXXXXX";  // what mkostemp fills in
constexpr std::string_view kLinkSuffix = ".tmp-link";

std::string SystemError(int err) { return std::strerror(err); }

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Write may accept only part of the data: if 60 of 100 bytes go through, the next call offers the
// other 40. An interrupted call is repeated. On failure errno is left for the caller to report.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = Calls().Write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Flushes a directory entry table; filesystems that cannot (EINVAL) count as done.
bool SyncDirectory(const fs::path& dir, std::string* error) {
    int fd = Calls().Open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        SetError(error, "cannot open the directory " + Quoted(dir) + " to flush it: " + SystemError(errno));
        return false;
    }
    bool ok = Calls().Fsync(fd) == 0 || errno == EINVAL;
    // Saved before Close, which may overwrite errno.
    int err = errno;
    Calls().Close(fd);
    if (!ok) SetError(error, "cannot flush the directory " + Quoted(dir) + ": " + SystemError(err));
    return ok;
}

// A flushed byte copy of `from` at `to` (for filesystems without hard links).
bool CopyFlushed(const fs::path& from, const fs::path& to, std::string* error) {
    int in = Calls().Open(from.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (in < 0) {
        SetError(error, "cannot read " + Quoted(from) + ": " + SystemError(errno));
        return false;
    }
    int out = Calls().Open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        SetError(error, "cannot create " + Quoted(to) + ": " + SystemError(errno));
        Calls().Close(in);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        ssize_t n = Calls().Read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (n > 0 && !WriteAll(out, std::string_view(buffer, static_cast<size_t>(n))))) {
            ok = false;
            break;
        }
        if (n == 0) break;
    }
    if (ok && Calls().Fsync(out) != 0) ok = false;
    // errno is saved before the closes can change it. A failed close also fails the copy, since a
    // delayed write error can surface there, but an earlier error keeps its place in the message.
    int err = errno;
    if (Calls().Close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    Calls().Close(in);
    if (!ok) SetError(error, "cannot copy " + Quoted(from) + " to " + Quoted(to) + ": " + SystemError(err));
    return ok;
}

// Puts the current `file` in place as `backup` without ever exposing a partial backup.
bool KeepBackup(const fs::path& file, const fs::path& backup, std::string* error) {
    // Staged beside the backup, so the final rename stays within one directory and swaps the old
    // backup for the new one in a single step.
    const fs::path staging = backup.string() + std::string(kLinkSuffix);
    Calls().Unlink(staging.c_str());  // a leftover of an interrupted earlier write
    // A hard link gives the old contents a second name without copying them. When Replace later
    // renames over `file`, the old data lives on under the backup name.
    if (Calls().Link(file.c_str(), staging.c_str()) != 0) {
        int err = errno;
        // These codes mean that a link cannot be made here, such as EXDEV for a backup on another
        // filesystem, and lead to a copy instead. Other errors end the backup step.
        if (err != EPERM && err != EXDEV && err != EMLINK && err != EOPNOTSUPP && err != ENOSYS) {
            SetError(error, "cannot link " + Quoted(file) + " as " + Quoted(staging) + ": " + SystemError(err));
            return false;
        }
        if (!CopyFlushed(file, staging, error)) {
            Calls().Unlink(staging.c_str());
            return false;
        }
    }
    if (Calls().Rename(staging.c_str(), backup.c_str()) != 0) {
        SetError(error, "cannot rename " + Quoted(staging) + " to " + Quoted(backup) + ": " + SystemError(errno));
        Calls().Unlink(staging.c_str());
        return false;
    }
    return true;
}

} // namespace

bool Replace(const fs::path& file, std::string_view contents, const fs::path& backup, std::string* error) {
    // A bare file name has no parent path and means the current directory.
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();

    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) {
            SetError(error, "cannot create the directory " + Quoted(dir) + ": " + ec.message());
            return false;
        }
        // The new directory's own entry must survive a crash too.
        const fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
        SyncDirectory(parent, nullptr);
    }

    // The temporary goes in the directory of `file`, because a rename cannot cross filesystems.
    std::string tmpName = file.string() + std::string(kTempInfix) + std::string(kTempPattern);
    int fd = Calls().MakeTemp(tmpName.data(), O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot create a temporary file next to " + Quoted(file) + ": " + SystemError(errno));
        return false;
    }
    // Copied only now, because MakeTemp has just written the real name into tmpName.
    const fs::path tmp = tmpName;
    // The message is built before this is called, so the Unlink here cannot disturb the errno it
    // reports. Closing the descriptor is left to the caller.
    auto fail = [&](std::string text) {
        Calls().Unlink(tmp.c_str());
        SetError(error, std::move(text));
        return false;
    };

    if (!WriteAll(fd, contents)) {
        int err = errno;
        Calls().Close(fd);
        return fail("cannot write " + Quoted(tmp) + ": " + SystemError(err));
    }
    // Has to come before the rename: otherwise a crash could leave the new name on disk with data
    // that never got there.
    if (Calls().Fsync(fd) != 0) {
        int err = errno;
        Calls().Close(fd);
        return fail("cannot flush " + Quoted(tmp) + " to disk: " + SystemError(err));
    }
    if (Calls().Close(fd) != 0) return fail("cannot close " + Quoted(tmp) + ": " + SystemError(errno));

    struct stat st {};
    // Runs only after the new contents are flushed, so a failed write leaves the previous backup
    // untouched. lstat does not follow links, so a symbolic link at `file` gets no backup, and
    // neither does a first write.
    if (!backup.empty() && ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        std::string why;
        if (!KeepBackup(file, backup, &why))
            Log::Warning("Could not keep " + Quoted(file) + " as the backup " + Quoted(backup) + " (" + why +
                         "); writing the new file anyway.");
    }

    if (Calls().Rename(tmp.c_str(), file.c_str()) != 0)
        return fail("cannot rename " + Quoted(tmp) + " to " + Quoted(file) + ": " + SystemError(errno));
    // `file` already has the new contents here and the temporary is gone, so `fail` is not used.
    // False at this point means that the rename may not survive a crash.
    return SyncDirectory(dir, error);
}

std::optional<fs::path> MoveAside(const fs::path& file, std::string_view suffix, std::string* error) {
    const std::string stem = file.string() + std::string(suffix) + "-";
    for (int n = 1; n < 1000000; ++n) {
        const fs::path target = stem + std::to_string(n);
        // RENAME_NOREPLACE checks and renames in one step, so a name that is taken gives EEXIST
        // and the loop tries the next number. With the suffix .damaged, prefs becomes
        // prefs.damaged-1, or prefs.damaged-2 if the first exists.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
            SyncDirectory(dir, nullptr);
            return target;
        }
        int err = errno;
        if (err == EEXIST) continue;
        if (err == EINVAL || err == ENOSYS) {
            // No exclusive rename on this filesystem: check first, then rename.
            std::error_code ec;
            // symlink_status looks at the link itself, so a dangling link also counts as a taken
            // name.
            if (fs::exists(fs::symlink_status(target, ec))) continue;
            if (Calls().Rename(file.c_str(), target.c_str()) == 0) return target;
            err = errno;
        }
        SetError(error, "cannot rename " + Quoted(file) + " to " + Quoted(target) + ": " + SystemError(err));
        return std::nullopt;
    }
    SetError(error, "no free name of the form " + Quoted(stem + "<n>"));
    return std::nullopt;
}

namespace {

// "<file>.tmp-" and six letters or digits: the only name Replace gives a temporary.
bool IsTempName(const std::string& name, const std::string& fileName) {
    // For prefs the prefix has 10 characters, so a match has exactly 16: prefs.tmp-aB3x9Z passes
    // and prefs.tmp-link does not.
    const std::string prefix = fileName + std::string(kTempInfix);
    if (name.size() != prefix.size() + kTempPattern.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

} // namespace

int RemoveLeftovers(const fs::path& file, const fs::path& backup) {
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string fileName = file.filename().string();
    // Stays empty when there is no backup or its directory differs; the scan below then matches
    // temporaries of `file` alone.
    std::string linkName;
    if (!backup.empty() && (backup.parent_path().empty() ? fs::path(".") : backup.parent_path()) == dir)
        linkName = backup.filename().string() + std::string(kLinkSuffix);

    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) return 0;  // no directory yet: nothing left over
    // Paths are gathered first and deleted after the scan, since it is unspecified whether an
    // iterator still sees entries that change while it runs.
    std::vector<fs::path> doomed;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (!IsTempName(name, fileName) && (linkName.empty() || name != linkName)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) doomed.push_back(it->path());
    }
    // That directory is not scanned; the staging name is known in full, so one lstat is enough.
    if (!backup.empty() && linkName.empty()) {  // a backup kept in another directory
        const fs::path staging = backup.string() + std::string(kLinkSuffix);
        struct stat st {};
        if (::lstat(staging.c_str(), &st) == 0 && S_ISREG(st.st_mode)) doomed.push_back(staging);
    }
    int removed = 0;
    // A deletion that fails is not counted and does not stop the others.
    for (const fs::path& p : doomed)
        if (Calls().Unlink(p.c_str()) == 0) ++removed;
    if (removed > 0) {
        SyncDirectory(dir, nullptr);
        Log::Info("Removed " + std::to_string(removed) + " temporary file(s) left by interrupted writes of " +
                  Quoted(file) + ".");
    }
    return removed;
}

} // namespace rw::DurableFile
