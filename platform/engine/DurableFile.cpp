// Crash-safe file replacement: temporary + fsync + backup link + rename + directory fsync.
#include "engine/DurableFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"

namespace rw::DurableFile {
namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string SystemError(int err) { return std::strerror(err); }

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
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
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot open the directory " + Quoted(dir) + " to flush it: " + SystemError(errno));
        return false;
    }
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    int err = errno;
    ::close(fd);
    if (!ok) SetError(error, "cannot flush the directory " + Quoted(dir) + ": " + SystemError(err));
    return ok;
}

// A flushed byte copy of `from` at `to` (for filesystems without hard links).
bool CopyFlushed(const fs::path& from, const fs::path& to, std::string* error) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetError(error, "cannot read " + Quoted(from) + ": " + SystemError(errno));
        return false;
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        SetError(error, "cannot create " + Quoted(to) + ": " + SystemError(errno));
        ::close(in);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (n > 0 && !WriteAll(out, std::string_view(buffer, static_cast<size_t>(n))))) {
            ok = false;
            break;
        }
        if (n == 0) break;
    }
    if (ok && ::fsync(out) != 0) ok = false;
    int err = errno;
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    ::close(in);
    if (!ok) SetError(error, "cannot copy " + Quoted(from) + " to " + Quoted(to) + ": " + SystemError(err));
    return ok;
}

// Puts the current `file` in place as `backup` without ever exposing a partial backup.
bool KeepBackup(const fs::path& file, const fs::path& backup, std::string* error) {
    const fs::path staging = backup.string() + ".tmp-link";
    ::unlink(staging.c_str());  // a leftover of an interrupted earlier write
    if (::link(file.c_str(), staging.c_str()) != 0) {
        int err = errno;
        if (err != EPERM && err != EXDEV && err != EMLINK && err != EOPNOTSUPP && err != ENOSYS) {
            SetError(error, "cannot link " + Quoted(file) + " as " + Quoted(staging) + ": " + SystemError(err));
            return false;
        }
        if (!CopyFlushed(file, staging, error)) {
            ::unlink(staging.c_str());
            return false;
        }
    }
    if (::rename(staging.c_str(), backup.c_str()) != 0) {
        SetError(error, "cannot rename " + Quoted(staging) + " to " + Quoted(backup) + ": " + SystemError(errno));
        ::unlink(staging.c_str());
        return false;
    }
    return true;
}

} // namespace

bool Replace(const fs::path& file, std::string_view contents, const fs::path& backup, std::string* error) {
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

    std::string tmpName = file.string() + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmpName.data(), O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot create a temporary file next to " + Quoted(file) + ": " + SystemError(errno));
        return false;
    }
    const fs::path tmp = tmpName;
    auto fail = [&](std::string text) {
        ::unlink(tmp.c_str());
        SetError(error, std::move(text));
        return false;
    };

    if (!WriteAll(fd, contents)) {
        int err = errno;
        ::close(fd);
        return fail("cannot write " + Quoted(tmp) + ": " + SystemError(err));
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return fail("cannot flush " + Quoted(tmp) + " to disk: " + SystemError(err));
    }
    if (::close(fd) != 0) return fail("cannot close " + Quoted(tmp) + ": " + SystemError(errno));

    struct stat st {};
    if (!backup.empty() && ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        std::string why;
        if (!KeepBackup(file, backup, &why))
            Log::Warning("Could not keep " + Quoted(file) + " as the backup " + Quoted(backup) + " (" + why +
                         "); writing the new file anyway.");
    }

    if (::rename(tmp.c_str(), file.c_str()) != 0)
        return fail("cannot rename " + Quoted(tmp) + " to " + Quoted(file) + ": " + SystemError(errno));
    return SyncDirectory(dir, error);
}

std::optional<fs::path> MoveAside(const fs::path& file, std::string_view suffix, std::string* error) {
    const std::string stem = file.string() + std::string(suffix) + "-";
    for (int n = 1; n < 1000000; ++n) {
        const fs::path target = stem + std::to_string(n);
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
            if (fs::exists(fs::symlink_status(target, ec))) continue;
            if (::rename(file.c_str(), target.c_str()) == 0) return target;
            err = errno;
        }
        SetError(error, "cannot rename " + Quoted(file) + " to " + Quoted(target) + ": " + SystemError(err));
        return std::nullopt;
    }
    SetError(error, "no free name of the form " + Quoted(stem + "<n>"));
    return std::nullopt;
}

} // namespace rw::DurableFile
