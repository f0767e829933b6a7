// Preference-backed switches of the advertising stack.
#include "game/ads/AdConstants.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "game/ads/MobileToast.h"

bool AdConstants::InternetAvailable() {
    return rw::Application::internetReachability() != rw::NetworkReachability::NotReachable;
}

// Any stored value other than 1 counts as not accepted, as does a missing key.
bool AdConstants::PolicyAccepted() { return rw::PlayerPrefs::GetInt(PrivacyPolicyKey, 0) == 1; }

bool AdConstants::UseLogs() {
    return rw::Log::IsConsoleForcedOn() || rw::PlayerPrefs::GetInt(UseLogsKey, 0) == 1;
}

void AdConstants::AcceptPolicy() {
    rw::PlayerPrefs::SetInt(PrivacyPolicyKey, 1);
    rw::PlayerPrefs::Save();
}

void AdConstants::EnableLogs() {
    MobileToast::Show("Logs Enabled", false);
    // The stored flag serves later UseLogs calls, including those after a restart, while
    // SetConsoleEnabled below acts on the running console; neither call replaces the other here.
    rw::PlayerPrefs::SetInt(UseLogsKey, 1);
    rw::PlayerPrefs::Save();
    rw::Log::SetConsoleEnabled(true);
}
