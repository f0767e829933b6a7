// Bounded readers for outside input: JSON nesting, UTF-8 and non-blocking file reads.
#include "engine/UntrustedInput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rw::untrusted {

// Checks and reads input whose shape and size are not known in advance, reporting refusals through
// return values. JSON text passes a linear bracket count before the recursive structure is built,
// and both parse functions share one template that differs only in the document type. The UTF-8
// check and the repair function rest on the same sequence decoder, so they agree on what is valid.
// File reading opens first and then judges the open descriptor by type and size before taking in
// content.
bool JsonDepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;  // the escaped character can be a quote
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            // Arrays and objects share one count. With a limit of 2, "[{[" is refused at the third
            // bracket without reading on.
            if (++depth > maxDepth) return false;
            break;
        case ']':
        case '}':
            // Stray closers stop at zero; a negative depth would let later openers nest past the
            // limit.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return true;
}

namespace {

template <typename Json> Json Parse(std::string_view text, std::string* why, int maxDepth) {
    // Gives both refusals the same form: a reason if the caller wants one, and a discarded value
    // to test for.
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return Json(nlohmann::json::value_t::discarded);
    };
    if (!JsonDepthWithin(text, maxDepth)) return refuse("nested too deeply");
    Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // The parser also refuses strings that are not UTF-8, so a parsed tree always dumps.
    if (doc.is_discarded()) return refuse(text.empty() ? "empty" : "not valid JSON");
    // Cleared on success so a string reused between calls does not keep an old reason.
    if (why) why->clear();
    return doc;
}

// Length of the valid UTF-8 sequence at text[i], or 0 when it is not one.
size_t SequenceLength(std::string_view text, size_t i) {
    // Plain char can be signed, which would make bytes from 0x80 up negative and break the range
    // tests.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n;
    uint32_t cp;
    // Leads C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so they
    // fall through to 0. For C3 A9 the lead gives 3, and 3 << 6 | 0x29 is U+00E9.
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
    else return 0;
    // Must come before the loop, which reads n - 1 bytes past the lead.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return 0;  // overlong
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;                          // surrogate
    // Lead F4 can still overshoot: F4 90 80 80 decodes to 0x110000.
    if (cp > 0x10FFFF) return 0;
    return n;
}

} // namespace

nlohmann::json ParseJson(std::string_view text, std::string* why, int maxDepth) {
    return Parse<nlohmann::json>(text, why, maxDepth);
}

nlohmann::ordered_json ParseOrderedJson(std::string_view text, std::string* why, int maxDepth) {
    return Parse<nlohmann::ordered_json>(text, why, maxDepth);
}

bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string ToValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceLength(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte, so a valid character right after a broken sequence survives. A
            // cut-off E2 82 becomes two replacement characters.
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string PathForLog(const std::filesystem::path& path) { return "'" + ToValidUtf8(path.native()) + "'"; }

std::string DescribeFileType(unsigned mode) {
    switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a directory";
    case S_IFIFO: return "a named pipe";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    default: return "not a regular file";
    }
}

FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    FileRead r;
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, as later library calls may overwrite errno.
        r.error = errno;
        // ENOTDIR means a component along the path is not a directory, so the file cannot exist
        // there.
        if (errno == ENOENT || errno == ENOTDIR) {
            r.status = FileStatus::Missing;
            r.what = "missing";
        } else if (errno == ENXIO) {  // a socket, or a device with nothing behind it
            r.status = FileStatus::NotRegular;
            struct stat st {};
            // The open failed, so there is no descriptor to ask; the path is looked up again just
            // to word the message.
            r.what = ::stat(path.c_str(), &st) == 0 ? DescribeFileType(st.st_mode) : "not a regular file";
        } else {
            r.status = FileStatus::IoError;
            r.what = std::strerror(errno);
        }
        return r;
    }
    struct stat st {};
    // Asks the descriptor, not the path, so the answer concerns the object actually opened even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        r.error = errno;
        r.status = FileStatus::IoError;
        r.what = std::strerror(errno);
        ::close(fd);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = FileStatus::NotRegular;
        r.what = DescribeFileType(st.st_mode);
        ::close(fd);
        return r;
    }
    // Refused before reserving, so the limit also bounds the allocation below. A file of exactly
    // maxBytes passes.
    if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > maxBytes) {
        r.status = FileStatus::TooLarge;
        r.what = "larger than " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        return r;
    }
    r.text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data arrived; nothing is lost by trying again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.error = errno;
            r.status = FileStatus::IoError;
            r.what = std::strerror(errno);
            // Drops the part already read, so text is filled only when the status is Ok.
            r.text.clear();
            ::close(fd);
            return r;
        }
        // The end is taken from read, not st_size, since some regular files, such as those in
        // /proc, report size 0 yet have content.
        if (n == 0) break;
        r.text.append(buffer, static_cast<std::size_t>(n));
        if (r.text.size() > maxBytes) {  // grew while we read
            r.status = FileStatus::TooLarge;
            r.what = "larger than " + std::to_string(maxBytes) + " bytes";
            r.text.clear();
            ::close(fd);
            return r;
        }
    }
    ::close(fd);
    r.status = FileStatus::Ok;
    return r;
}

} // namespace rw::untrusted
