// Engine log: fan-out to registered sinks plus an spdlog console.
#include "engine/Log.h"

#include "engine/UntrustedInput.h"

#include <algorithm>
#include <mutex>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace rw {
namespace {

// Sends each message to the registered sinks and, if its level and the console switches allow, to
// an spdlog console on stderr. The sink list and console settings live in one shared state behind
// a mutex, which both Write and the setters take. MemoryLogSink registers itself for its own
// lifetime and keeps copies of what it receives, for later searching and counting.
struct LogState {
    std::mutex mutex;  // guards sinks against workers that log
    std::vector<LogSink*> sinks;
    std::shared_ptr<spdlog::logger> console;
    bool consoleEnabled = true;
    bool consoleForced = false;
    LogLevel consoleLevel = LogLevel::Info;

    LogState() {
        console = spdlog::stderr_color_mt("rinseworks");
        console->set_pattern("[%H:%M:%S.%e] %^%l%$ %v");
        // The logger itself lets every level through, so consoleLevel alone decides what is
        // printed.
        console->set_level(spdlog::level::trace);
    }
};

// Built on the first call, so logging works even from another file's static initializers.
LogState& State() {
    static LogState state;
    return state;
}

} // namespace

namespace Log {

void Write(LogLevel level, std::string_view raw) {
    // Messages quote paths, drivers' errors and other outside text: the console and
    // every sink only ever see UTF-8.
    std::string cleaned;
    std::string_view text = raw;
    // The view must point at storage that outlives this line, hence the assignment through
    // cleaned. Text that is already valid is passed on without a copy.
    if (!untrusted::IsUtf8(raw)) text = cleaned = untrusted::ToValidUtf8(raw);
    LogState& s = State();
    // The lock stays held while the sinks run, so a sink's Write must not log or add or remove
    // sinks: std::mutex is not recursive.
    std::lock_guard lock(s.mutex);
    for (LogSink* sink : s.sinks) sink->Write(level, text);
    // Forcing overrides the enabled switch but not the minimum level. Sinks are not subject to
    // either.
    if ((s.consoleEnabled || s.consoleForced) && level >= s.consoleLevel) {
        switch (level) {
        // The text goes in as an argument, not as the format, so braces in a message print as they
        // are.
        case LogLevel::Info: s.console->info("{}", text); break;
        case LogLevel::Warning: s.console->warn("{}", text); break;
        case LogLevel::Error: s.console->error("{}", text); break;
        }
    }
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

void AddSink(LogSink* sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(sink);
}

void RemoveSink(LogSink* sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Removes every entry for this sink, so one added twice is gone after one call; an unknown
    // sink changes nothing.
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void SetConsoleLevel(LogLevel minimum) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleLevel = minimum;
}

void SetConsoleEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleEnabled = enabled;
}

bool IsConsoleEnabled() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.consoleEnabled;
}

void ForceConsoleOn(bool forced) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleForced = forced;
}

bool IsConsoleForcedOn() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.consoleForced;
}

} // namespace Log

MemoryLogSink::MemoryLogSink() { Log::AddSink(this); }
// RemoveSink waits for a Write in progress, so no message can reach the records once they are
// being destroyed.
MemoryLogSink::~MemoryLogSink() { Log::RemoveSink(this); }

void MemoryLogSink::Write(LogLevel level, std::string_view text) {
    // Copies the text, since the view may point into a buffer local to Log::Write.
    m_records.push_back({level, std::string(text)});
}

bool MemoryLogSink::Contains(std::string_view fragment) const {
    return std::any_of(m_records.begin(), m_records.end(),
                       [&](const LogRecord& r) { return r.text.find(fragment) != std::string::npos; });
}

bool MemoryLogSink::Contains(LogLevel level, std::string_view fragment) const {
    return std::any_of(m_records.begin(), m_records.end(), [&](const LogRecord& r) {
        return r.level == level && r.text.find(fragment) != std::string::npos;
    });
}

std::size_t MemoryLogSink::Count(LogLevel atLeast) const {
    return static_cast<std::size_t>(std::count_if(
        m_records.begin(), m_records.end(), [&](const LogRecord& r) { return r.level >= atLeast; }));
}

} // namespace rw
