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
//   DeviceOptions::advertisingIdAvailable is off. It is never written to the engine log
//   or the event log in the clear (only Redact()).
// - HashedDeviceId: 32 upper-case hex digits derived from the advertising identifier
//   (what consent debug settings list as a test device).
// - ForwardLog writes "[tag] message" to the engine log at that level.
// - ShowToast queues a toast; toasts show one after another on screen, Short for 2 s
//   and Long for 3.5 s of real time.
// - OpenUrl accepts only an address that starts with "http://" or "https://" (any case),
//   has a host (letters, digits, '-', '.', an optional ":port"; no "user@"), is at most
//   2048 characters, and holds only printable ASCII without whitespace and without the
//   shell's special characters (` $ ; | & < > \ " ' ( ) { } ^). It then starts the
//   browser with the argument list {"xdg-open", address} through the spawner and
//   answers whether it started. Anything refused answers false, is logged as a warning
//   (the address quoted and escaped), and spawns nothing.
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
