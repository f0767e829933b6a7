// Forwarding of the advertising stack's log lines to the device log.
#include "game/ads/MonetizationLogger.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include "game/ads/AdConstants.h"
#include "kits/services/DeviceUtilities.h"

namespace {
// All log calls funnel through Forward, which asks the log switch for each message, so a change of
// the switch takes effect from the next line. LogException sends two errors, the second built by
// Describe.
void Forward(rw::LogLevel level, std::string_view message) {
    if (!AdConstants::UseLogs()) return;
    rw::services::DeviceUtilities::ForwardLog(level, MonetizationLogger::Tag, message);
}
} // namespace

void MonetizationLogger::Log(std::string_view message) { Forward(rw::LogLevel::Info, message); }

void MonetizationLogger::LogWarning(std::string_view message) { Forward(rw::LogLevel::Warning, message); }

void MonetizationLogger::LogError(std::string_view message) { Forward(rw::LogLevel::Error, message); }

void MonetizationLogger::LogException(std::string_view message, const std::exception& e) {
    LogError(message);
    LogError(Describe(e));
}

std::string MonetizationLogger::Describe(const std::exception& e) {
    // typeid on a reference to a polymorphic class gives the thrown object's own type, not
    // std::exception.
    const char* mangled = typeid(e).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string type = (status == 0 && demangled) ? demangled : mangled;
    // The demangler allocates with malloc; free also accepts the null of a failed call.
    std::free(demangled);
    return type + ": " + e.what();
}
