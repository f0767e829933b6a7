// Device utilities: the advertising identifier, log forwarding, toasts, and safe
// launching of the browser and the network settings (argument lists, never a shell).
#include "kits/services/DeviceUtilities.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/DurableFile.h"
#include "kits/services/ServiceHub.h"

extern char** environ;

namespace rw::services {

using nlohmann::json;

namespace {
constexpr const char* kService = "Device";
ProcessSpawner g_spawner;

bool LooksLikeUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

std::string NewUuid() {
    std::random_device rd;
    unsigned char b[16];
    for (int i = 0; i < 16; i += 4) {
        const uint32_t r = rd();
        for (int k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(r >> (8 * k));
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    char out[37];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

uint64_t Fnv(std::string_view s, uint64_t basis) {
    uint64_t h = basis;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The address quoted and escaped, so hostile text cannot forge log lines.
std::string Quoted(std::string_view text) {
    return json(std::string(text)).dump(-1, ' ', true, json::error_handler_t::replace);
}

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
    if (!hub->Options().device.advertisingIdAvailable) {
        hub->Record(kService, "call", "GetAdvertisingIdentifier", {{"available", false}});
        return {};
    }
    if (!d.advertisingIdRead) {
        d.advertisingIdRead = true;
        const std::filesystem::path file = hub->DataPath(kAdvertisingIdFileName);
        if (hub->FilesOn()) {
            std::ifstream in(file);
            std::string text;
            if (in) std::getline(in, text);
            if (LooksLikeUuid(text)) d.advertisingId = text;
        }
        if (d.advertisingId.empty()) {
            d.advertisingId = NewUuid();
            std::string error;
            if (hub->FilesOn() && !rw::DurableFile::Replace(file, d.advertisingId + "\n", {}, &error))
                Log::Warning("DeviceUtilities: could not keep the advertising identifier: " + error);
            hub->Record(kService, "note", "AdvertisingIdCreated", {{"id", Redact(d.advertisingId)}, {"kept", hub->FilesOn()}});
        }
    }
    hub->Record(kService, "call", "GetAdvertisingIdentifier", {{"id", Redact(d.advertisingId)}});
    return d.advertisingId;
}

std::string HashedDeviceId() {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return {};
    // Read without recording a call: this is the stand-ins' own use.
    std::string id = hub->device.advertisingId;
    if (id.empty()) id = GetAdvertisingIdentifier();
    char out[33];
    std::snprintf(out, sizeof out, "%016llX%016llX", static_cast<unsigned long long>(Fnv(id, 1469598103934665603ull)),
                  static_cast<unsigned long long>(Fnv(id, 0x9E3779B97F4A7C15ull)));
    return out;
}

void ForwardLog(rw::LogLevel level, std::string_view tag, std::string_view message) {
    std::string line = "[" + std::string(tag) + "] " + std::string(message);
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
    hub->Post(0.0f, [hub, t, length] { hub->Toasts()->Enqueue(t, length); });
}

bool IsSafeWebAddress(std::string_view a) {
    if (a.empty() || a.size() > 2048) return false;
    static constexpr std::string_view kShellSpecial = "`$;|&<>\\\"'(){}^";
    for (unsigned char c : a) {
        if (c <= 0x20 || c >= 0x7f) return false;  // whitespace, control, non-ASCII
        if (kShellSpecial.find(static_cast<char>(c)) != std::string_view::npos) return false;
    }
    std::string lower(a.substr(0, 8));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t start = 0;
    if (lower.rfind("https://", 0) == 0) start = 8;
    else if (lower.rfind("http://", 0) == 0) start = 7;
    else return false;
    const std::size_t end = a.find_first_of("/?#", start);
    const std::string_view authority = a.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (authority.empty()) return false;
    std::string_view host = authority;
    if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        host = authority.substr(0, colon);
    }
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    return true;
}

bool OpenUrl(std::string_view address) {
    detail::Hub* hub = detail::Hub::Get();
    if (!IsSafeWebAddress(address)) {
        Log::Warning("DeviceUtilities::OpenUrl: refused " + Quoted(address) +
                     ": only a plain http:// or https:// address without spaces or special characters is opened");
        if (hub) {
            ++hub->device.urlsRefused;
            hub->Record(kService, "call", "OpenUrl", {{"address", std::string(address)}, {"accepted", false}});
        }
        return false;
    }
    if (!hub) return false;
    std::string how;
    const bool started = Launch(*hub, {"xdg-open", std::string(address)}, how);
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
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // Reap the child whenever it ends, so no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace DeviceUtilities

} // namespace rw::services
