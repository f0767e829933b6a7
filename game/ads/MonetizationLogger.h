// The advertising stack's own logger: forwards to the device's log (here the engine
// log, as "[Monetization] message") only while the log switch ("UseLogs", or the
// --logs flag) is on.
//
// Usage:
//   MonetizationLogger::Log("Initializing Ads v3.0.0");
//   try { ... } catch (const std::exception& e) { MonetizationLogger::LogException("while X", e); }
//
// Contract: nothing is written while AdConstants::UseLogs() is false. LogException
// writes two errors: the message, then the exception's type and text (no stack
// traces here). Callers never pass secrets (advertising id, consent strings).
#pragma once

#include <exception>
#include <string>
#include <string_view>

class MonetizationLogger {
public:
    MonetizationLogger() = delete;

    static constexpr const char* Tag = "Monetization";

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(std::string_view message, const std::exception& e);

    // "std::runtime_error: text" (demangled type name, then what()).
    static std::string Describe(const std::exception& e);
};
