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
// - UseLogs: integer "UseLogs" (default 0) equals 1. There is no editor build here,
//   so the switch is the preference alone.
// - AcceptPolicy / EnableLogs store 1 and ask the store to save; EnableLogs also shows
//   the short toast "Logs Enabled".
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
