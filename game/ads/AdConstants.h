// Small shared facts of the advertising stack: internet reachability, the privacy
// policy gate's flag and the log switch, all backed by the preference store.
//
// Usage:
//   if (!AdConstants::PolicyAccepted()) ... show the policy panel ...
//   AdConstants::AcceptPolicy();            // "PrivacyPolicy" = 1, saved
//   if (AdConstants::UseLogs()) ...
//
// Contract:
// - InternetAvailable: the device reports any reachability.
// - PolicyAccepted: integer "PrivacyPolicy" (default 0) equals 1.
// - UseLogs: always true while the engine console is forced on (the --logs flag, the
//   desktop stand-in for running in the engine's editor); otherwise integer "UseLogs"
//   (default 0) equals 1. It switches the advertising stack's own logger on every call
//   and the engine console when AdsManager wakes.
// - AcceptPolicy / EnableLogs store 1 and ask the store to save; EnableLogs also shows
//   the short toast "Logs Enabled" and switches the engine console on at once (the
//   tester who asked for the log need not restart to see it).
#pragma once

class AdConstants {
public:
    AdConstants() = delete;

    static constexpr const char* PrivacyPolicyKey = "PrivacyPolicy";
    static constexpr const char* UseLogsKey = "UseLogs";

    static bool InternetAvailable();
    static bool PolicyAccepted();
    static bool UseLogs();
    static void AcceptPolicy();
    static void EnableLogs();
};
