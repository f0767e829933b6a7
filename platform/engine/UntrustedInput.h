// Reading what comes from outside the game: files, stored texts, flags, environment and
// remote values. Everything here is bounded, so none of it can crash, hang or abort.
//
// Usage:
//   std::string why;
//   auto doc = rw::untrusted::ParseJson(text, &why);      // discarded when too deep or not JSON
//   if (doc.is_discarded()) Log::Warning("services.json refused: " + why);
//
//   auto file = rw::untrusted::ReadRegularFile(path, 1 << 20);
//   if (file.status == rw::untrusted::FileStatus::NotRegular) ... // a pipe, device, socket or folder
//
//   Log::Info("data in " + rw::untrusted::PathForLog(dir));  // never invalid UTF-8 in a log
//
// Contract: JSON deeper than kMaxJsonDepth nested arrays/objects is refused before the
// parser sees it (no stored record comes near it); a file is opened without blocking and
// read only when it is a regular file no larger than the caller's limit; UTF-8 checks
// follow the standard (no overlong forms, surrogates or code points past U+10FFFF).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rw::untrusted {

// Deepest nesting of arrays and objects accepted anywhere the game reads JSON.
inline constexpr int kMaxJsonDepth = 32;

// True when no array/object nests deeper than maxDepth (strings and escapes skipped).
// Says nothing about whether the text is valid JSON otherwise.
bool JsonDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// Parses without exceptions; a discarded value when the text is not JSON (strings that
// are not UTF-8 included) or is nested deeper than maxDepth.
// `why` (when given) says which, in a few words fit for a log line.
nlohmann::json ParseJson(std::string_view text, std::string* why = nullptr, int maxDepth = kMaxJsonDepth);
nlohmann::ordered_json ParseOrderedJson(std::string_view text, std::string* why = nullptr,
                                        int maxDepth = kMaxJsonDepth);

bool IsUtf8(std::string_view text);
// The text with every invalid byte sequence replaced by U+FFFD.
std::string ToValidUtf8(std::string_view text);
// A path as text safe to log or show: quoted, invalid UTF-8 replaced.
std::string PathForLog(const std::filesystem::path& path);

enum class FileStatus {
    Ok,
    Missing,     // nothing there (or a dangling link)
    NotRegular,  // a directory, pipe, device or socket: never read
    TooLarge,    // larger than the caller's limit: not read whole
    IoError,     // could not be opened or read for a reason that says nothing of its content
};

struct FileRead {
    FileStatus status = FileStatus::Missing;
    std::string text;  // the whole content when Ok
    std::string what;  // for a log line: "a directory", "a named pipe", strerror text, ...
    int error = 0;     // errno for IoError
};

// Opens without blocking (a FIFO never waits for a writer), refuses anything but a
// regular file, and reads at most maxBytes.
FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// "a directory", "a named pipe", "a character device", ... for a stat mode.
std::string DescribeFileType(unsigned mode);

} // namespace rw::untrusted
