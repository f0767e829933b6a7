// Device utilities of the stand-ins: the advertising identifier, log forwarding,
// on-screen toasts, opening a web address in the system browser, the network-settings
// picker and vibration.
//
// Usage:
//   using namespace rw::services;
//   std::string id = DeviceUtilities::GetAdvertisingIdentifier();   // "" when unavailable
//   DeviceUtilities::ForwardLog(rw::LogLevel::Info, "Monetization", "Initializing Ads v3.0.0");
//   DeviceUtilities::ShowToast("Logs Enabled", ToastLength::Short);
//   if (!DeviceUtilities::OpenUrl(address)) { ... }                   // refused or not started
//   DeviceUtilities::SetSpawner([](const std::vector<std::string>& argv) { ...; return true; });  // tests
//
// Contract:
// - GetAdvertisingIdentifier: a random version-4 UUID made once and kept in
//   "advertising-id" in the data directory (files on), so it is stable across runs; in
//   memory only (stable for the runtime) when files are off. "" when
//   DeviceOptions::advertisingIdAvailable is off. A file in its place that is not a
//   regular file is never read (a warning; a new identifier is made). Neither it nor
//   anything derived from it (a hash, the hashed device id) is ever written to the
//   engine log or the event log: only that there is one.
// - HashedDeviceId: 32 upper-case hex digits derived from the advertising identifier
//   (what consent debug settings list as a test device).
// - ForwardLog writes "[tag] message" to the engine log at that level (text that is
//   not UTF-8 with U+FFFD in place of the bad bytes).
// - ShowToast queues a toast; toasts show one after another on screen, Short for 2 s
//   and Long for 3.5 s of real time.
// - OpenUrl accepts an address that starts with "http://" or "https://" (any case), has
//   a host (letters, digits, '-', '.', or a bracketed IPv6 literal; an optional port
//   1..65535; no "user@", which hides the real host), is at most 2048 bytes of UTF-8,
//   and holds in its path, query and fragment only what an address may hold: letters,
//   digits, -._~:/?#[]@!$&'()*+,;=% and text beyond ASCII that is not a control
//   character, a space or an invisible mark. The address is one argument of an argument
//   list, never shell text, so an ordinary query ("?a=1&b=(2)'") is opened. Refused:
//   other schemes, whitespace and control characters, text that is not UTF-8,
//   characters no address holds (" < > \ ^ ` { | }), an address starting with '-'. It
//   then starts the browser with the argument list {"xdg-open", address} through the
//   spawner and answers whether it started. Anything refused answers false, is logged
//   as a warning (the address quoted and escaped), and spawns nothing.
// - The default spawner is posix_spawnp (never a shell, never system()) and is used
//   only with DeviceOptions::allowExternalLaunch on (off by default: an accepted address
//   is then recorded, nothing starts, and the answer is false). A spawner set with
//   SetSpawner (tests, tools) is always used instead.
// - OpenWifiPicker starts {"nm-connection-editor"} the same way (false, and a logged
//   note, when it cannot). Vibrate is recorded only.
// - The spawner is process-wide (tests set it; SetSpawner({}) restores the default).
//   It runs on the main thread and must not block. Vibrate with a negative time is
//   refused (logged).
// - Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"

namespace rw::services {

enum class ToastLength : int { Short = 0, Long = 1 };

using ProcessSpawner = std::function<bool(const std::vector<std::string>& argv)>;

namespace DeviceUtilities {
inline constexpr float kShortToastSeconds = 2.0f;
inline constexpr float kLongToastSeconds = 3.5f;
inline constexpr const char* kAdvertisingIdFileName = "advertising-id";

std::string GetAdvertisingIdentifier();
std::string HashedDeviceId();
void ForwardLog(rw::LogLevel level, std::string_view tag, std::string_view message);
void ShowToast(std::string_view text, ToastLength length);
bool OpenUrl(std::string_view address);
bool OpenWifiPicker();
void Vibrate(int milliseconds);

// The address rule of OpenUrl, without opening anything.
bool IsSafeWebAddress(std::string_view address);
void SetSpawner(ProcessSpawner spawner);
// posix_spawnp(argv[0], argv) with the child reaped in the background; false when it
// could not start.
bool SpawnDetached(const std::vector<std::string>& argv);
} // namespace DeviceUtilities

} // namespace rw::services
