// Device utilities: the advertising identifier, log forwarding, toasts, and safe
// launching of the browser and the network settings (argument lists, never a shell).
#include "kits/services/DeviceUtilities.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <random>
#include <sstream>
#include <thread>

#include "engine/DurableFile.h"
#include "engine/UntrustedInput.h"
#include "kits/services/ServiceHub.h"

// Keeps the device state (the identifier and the toast and address counters) in the shared hub,
// which is looked up afresh on each call that needs it. An address goes from OpenUrl through
// IsSafeWebAddress to Launch, which hands an argument list to the process-wide spawner or, if the
// options allow it, to SpawnDetached. The identifier is read or made on the first request and then
// served from memory; HashedDeviceId derives its text from it. Outcomes go to the hub's event log,
// and refusals and failed starts to the engine log as well.
extern char** environ;

namespace rw::services {

using nlohmann::json;

namespace {
constexpr const char* kService = "Device";
// Empty until SetSpawner fills it. It has no lock, so setting and launching must stay on one
// thread.
ProcessSpawner g_spawner;

// Checks the 8-4-4-4-12 layout with hex digits of either case. The version and variant digits are
// not looked at, so a kept UUID of another version is accepted too.
bool LooksLikeUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // At 8, 13, 18 and 23 anything but '-' fails, elsewhere anything but a hex digit. The cast
        // is needed because isxdigit is undefined for a negative char.
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

std::string NewUuid() {
    std::random_device rd;
    unsigned char b[16];
    for (int i = 0; i < 16; i += 4) {
        // One draw gives four bytes, low byte first, so four draws fill the array.
        const uint32_t r = rd();
        for (int k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(r >> (8 * k));
    }
    // Keeps the low four bits and forces the high four to 4: 0xAB becomes 0x4B, so the third group
    // starts with '4'.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
    // Keeps six bits under a leading binary 10: 0xFF becomes 0xBF, so the fourth group starts with
    // 8, 9, a or b.
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    // 32 hex digits, four dashes and the terminating NUL.
    char out[37];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

// FNV-1a: xor in a byte, then multiply, wrapping modulo 2^64. The caller picks the starting value,
// so one text can give two separate hashes.
uint64_t Fnv(std::string_view s, uint64_t basis) {
    uint64_t h = basis;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

constexpr std::size_t kMaxAddressBytes = 2048;

// Only the text is folded to lower case, so the prefix must be passed in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The code point at text[i] of text already checked to be UTF-8; n = its length.
uint32_t DecodeUtf8(std::string_view text, std::size_t i, std::size_t& n) {
    // Reads with no bounds check, which is why the text must already be valid UTF-8: a cut-off
    // sequence would read past its end.
    const auto b = [&](std::size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(text[i + k])); };
    const uint32_t c = b(0);
    if (c < 0x80) return n = 1, c;
    // The lead byte gives the length and the high bits, each following byte six more: C3 A9 gives
    // (3 << 6) | 0x29 = 0xE9.
    if (c < 0xE0) return n = 2, ((c & 0x1F) << 6) | (b(1) & 0x3F);
    if (c < 0xF0) return n = 3, ((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return n = 4, ((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// Control characters, spaces and marks that do not show: text that would make an
// address look like another one, or split it where it is displayed.
bool IsHiddenOrSpace(uint32_t cp) {
    // Covers, among others, the no-break space (0xA0), zero-width space (0x200B) and right-to-left
    // override (0x202E). Nothing below 0x80 is tested here; IsSafeWebAddress settles ASCII with
    // its punctuation list.
    return (cp >= 0x80 && cp <= 0xA0) || cp == 0xAD || cp == 0x034F || cp == 0x061C || cp == 0x1680 ||
           (cp >= 0x180B && cp <= 0x180E) || (cp >= 0x2000 && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F) ||
           (cp >= 0x205F && cp <= 0x206F) || cp == 0x3000 || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF ||
           (cp >= 0xFFF0 && cp <= 0xFFFF) || (cp >= 0xE0000 && cp <= 0xE0FFF);
}

// The address quoted and escaped, so hostile text cannot forge log lines.
std::string Quoted(std::string_view text) {
    return json(std::string(text)).dump(-1, ' ', true, json::error_handler_t::replace);
}

// Sets how on each path, so the caller can record which way was taken or why nothing started.
bool Launch(detail::Hub& hub, const std::vector<std::string>& argv, std::string& how) {
    if (g_spawner) {
        how = "injected spawner";
        return g_spawner(argv);
    }
    if (!hub.Options().device.allowExternalLaunch) {
        how = "external launch is off";
        return false;
    }
    how = "posix_spawnp";
    return DeviceUtilities::SpawnDetached(argv);
}
} // namespace

namespace DeviceUtilities {

std::string GetAdvertisingIdentifier() {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return {};
    auto& d = hub->device;
    // Tested before the cached value, so turning the option off hides an identifier that is
    // already in memory.
    if (!hub->Options().device.advertisingIdAvailable) {
        hub->Record(kService, "call", "GetAdvertisingIdentifier", {{"available", false}});
        return {};
    }
    if (!d.advertisingIdRead) {
        // Set before the read, so the file is tried once whatever comes of it; the same pass
        // leaves an identifier in memory for later calls.
        d.advertisingIdRead = true;
        const std::filesystem::path file = hub->DataPath(kAdvertisingIdFileName);
        if (hub->FilesOn()) {
            // Never a blocking read: a pipe or device in its place counts as no identifier.
            std::string what;
            const rw::untrusted::FileRead read = detail::ReadDataFile(file, 4096, what);
            if (read.status == rw::untrusted::FileStatus::Ok) {
                // Drops the line break written when the identifier was saved. Without one, find
                // gives npos and the whole text is kept. A '\r' left at the end makes 37
                // characters, which LooksLikeUuid rejects.
                const std::string text = read.text.substr(0, read.text.find('\n'));
                if (LooksLikeUuid(text)) d.advertisingId = text;
            } else if (!what.empty()) {
                Log::Warning("DeviceUtilities: " + rw::untrusted::PathForLog(file) + " " + what +
                             "; a new advertising identifier is made");
            }
        }
        // Still empty when files are off, or the file could not be read or held no UUID. The new
        // identifier stays in use even if saving it fails.
        if (d.advertisingId.empty()) {
            d.advertisingId = NewUuid();
            std::string error;
            // A killed earlier write may have left its temporary beside the file.
            if (hub->FilesOn()) rw::DurableFile::RemoveLeftovers(file, {});
            if (hub->FilesOn() && !rw::DurableFile::Replace(file, d.advertisingId + "\n", {}, &error))
                Log::Warning("DeviceUtilities: could not keep the advertising identifier: " + error);
            // That there is one, never what it is (nor a hash of it).
            hub->Record(kService, "note", "AdvertisingIdCreated", {{"kept", hub->FilesOn()}});
        }
    }
    hub->Record(kService, "call", "GetAdvertisingIdentifier", {{"available", true}});
    return d.advertisingId;
}

std::string HashedDeviceId() {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return {};
    // Read without recording a call: this is the stand-ins' own use.
    std::string id = hub->device.advertisingId;
    if (id.empty()) id = GetAdvertisingIdentifier();
    // Two zero-padded halves of 16 digits plus the NUL, so the length is fixed whatever the hash
    // values are.
    char out[33];
    std::snprintf(out, sizeof out, "%016llX%016llX", static_cast<unsigned long long>(Fnv(id, 1469598103934665603ull)),
                  static_cast<unsigned long long>(Fnv(id, 0x9E3779B97F4A7C15ull)));
    return out;
}

void ForwardLog(rw::LogLevel level, std::string_view tag, std::string_view message) {
    // Forwarded text may come from anywhere: the engine log only ever gets valid UTF-8.
    const std::string line = rw::untrusted::ToValidUtf8("[" + std::string(tag) + "] " + std::string(message));
    // Written before the hub is looked up, so forwarded text reaches the engine log even with no
    // runtime.
    rw::Log::Write(level, line);
    if (detail::Hub* hub = detail::Hub::Get())
        hub->Record(kService, "call", "ForwardLog",
                    {{"level", level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info"},
                     {"tag", tag}, {"message", message}});
}

void ShowToast(std::string_view text, ToastLength length) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    ++hub->device.toasts;
    const std::string t(text);
    hub->Record(kService, "call", "ShowToast", {{"text", t}, {"length", length == ToastLength::Long ? "long" : "short"}});
    // The task captures the copy t, since the caller's view may be gone by the time it runs. It
    // holds the hub as a plain pointer, so the hub must outlive it.
    hub->Post(0.0f, [hub, t, length] { hub->Toasts()->Enqueue(t, length); });
}

bool IsSafeWebAddress(std::string_view a) {
    if (a.empty() || a.size() > kMaxAddressBytes) return false;
    if (a.front() == '-') return false;  // never read as an option by the opener
    // Must come before the loop over the rest, because DecodeUtf8 relies on it.
    if (!rw::untrusted::IsUtf8(a)) return false;
    std::size_t start = 0;
    if (StartsWithNoCase(a, "https://")) start = 8;
    else if (StartsWithNoCase(a, "http://")) start = 7;
    else return false;

    // Authority: a host of letters, digits, '-' and '.' (or a bracketed IPv6 literal),
    // an optional port. No user info: "https://bank.example@evil.example/" hides the host.
    const std::size_t end = std::min(a.find_first_of("/?#", start), a.size());
    const std::string_view authority = a.substr(start, end - start);
    std::string_view host = authority, port;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        // The host keeps its brackets: "[::1]:80" splits into "[::1]" and "80". Only a ':' with a
        // port may follow the bracket.
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            port = after.substr(1);
            if (port.empty()) return false;
        }
        const std::string_view inner = host.substr(1, host.size() - 2);
        if (inner.empty() || inner.find(':') == std::string_view::npos) return false;
        for (char c : inner)
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    } else {
        // Splits at the last colon. An earlier one stays in the host and fails the letter check,
        // so "a:b:80" is refused, and so is any '@'.
        if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (host.empty() || host.front() == '.' || host.front() == '-') return false;
        for (char c : host)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    }
    if (!port.empty()) {
        // Five digits reach at most 99999, so value cannot overflow before the range test.
        if (port.size() > 5) return false;
        unsigned value = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value == 0 || value > 65535) return false;
    }

    // Path, query and fragment: every character an address may hold (RFC 3986, so a
    // query with '&', '(', ')' or '\'' is fine: the address is one argument, never shell
    // text), and text beyond ASCII except controls, spaces and invisible marks.
    static constexpr std::string_view kUrlPunctuation = "-._~:/?#[]@!$&'()*+,;=%";
    // Starts at the delimiter itself, and is empty when the address ends with its authority, so
    // the loop is skipped.
    const std::string_view rest = a.substr(end);
    for (std::size_t i = 0; i < rest.size();) {
        const unsigned char c = static_cast<unsigned char>(rest[i]);
        if (c < 0x80) {
            if (!std::isalnum(c) && kUrlPunctuation.find(static_cast<char>(c)) == std::string_view::npos) return false;
            ++i;
            continue;
        }
        std::size_t n = 0;
        const uint32_t cp = DecodeUtf8(rest, i, n);
        if (IsHiddenOrSpace(cp)) return false;
        i += n;
    }
    return true;
}

bool OpenUrl(std::string_view address) {
    detail::Hub* hub = detail::Hub::Get();
    // Checked before the hub is needed, so a refusal is logged even with no runtime.
    if (!IsSafeWebAddress(address)) {
        Log::Warning("DeviceUtilities::OpenUrl: refused " + Quoted(address) +
                     ": only an http:// or https:// address with a host and no spaces or control characters is opened");
        if (hub) {
            ++hub->device.urlsRefused;
            hub->Record(kService, "call", "OpenUrl", {{"address", std::string(address)}, {"accepted", false}});
        }
        return false;
    }
    if (!hub) return false;
    std::string how;
    const bool started = Launch(*hub, {"xdg-open", std::string(address)}, how);
    // Counts started launches; an accepted address that did not start is only recorded.
    if (started) ++hub->device.urlsOpened;
    hub->Record(kService, "call", "OpenUrl",
                {{"address", std::string(address)}, {"accepted", true}, {"started", started}, {"how", how}});
    if (!started) Log::Info("DeviceUtilities::OpenUrl: " + Quoted(address) + " not opened (" + how + ")");
    return started;
}

bool OpenWifiPicker() {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return false;
    std::string how;
    const bool started = Launch(*hub, {"nm-connection-editor"}, how);
    hub->Record(kService, "call", "OpenWifiPicker", {{"started", started}, {"how", how}});
    if (!started) Log::Info("DeviceUtilities::OpenWifiPicker: no network settings opened (" + how + ")");
    return started;
}

void Vibrate(int milliseconds) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    if (milliseconds < 0) {
        Log::Warning("DeviceUtilities::Vibrate: the time must be >= 0 ms");
        hub->Record(kService, "call", "Vibrate", {{"ms", milliseconds}, {"refused", true}});
        return;
    }
    hub->Record(kService, "call", "Vibrate", {{"ms", milliseconds}});
}

void SetSpawner(ProcessSpawner spawner) { g_spawner = std::move(spawner); }

bool SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow from argv, which must stay unchanged until the spawn call returns. The
    // cast only fits the C signature; the strings are not modified.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The argument list must end in a null pointer; the extra reserved slot is for it.
    args.push_back(nullptr);
    pid_t pid = 0;
    // Looks the program up in PATH and passes on this process's environment. It returns an error
    // number, zero meaning success.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // Reap the child whenever it ends, so no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        // Blocks until the child ends, hence the separate thread; pid is captured by value because
        // the caller's frame is gone by then.
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace DeviceUtilities

} // namespace rw::services
