// The engine log: every subsystem and the game write here; tests read it back.
//
// Usage:
//   rw::Log::Info("GameData_PrefsKey ------ Loaded \n\n " + text);
//   rw::MemoryLogSink sink;            // collects records while it lives
//   ... EXPECT_TRUE(sink.Contains("Not Found!"));
//
// Contract: writing is thread-safe (engine workers may log); sinks are called
// synchronously, under one lock, in the order they were added, whatever the console
// does. The console (spdlog, stderr) is on by default and can be switched off (the
// game's log switch does so); ForceConsoleOn (a developer's command-line flag) keeps
// it printing however it is switched.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rw {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogRecord {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

// Keeps every record written while it is alive; registers and unregisters itself.
class MemoryLogSink final : public LogSink {
public:
    MemoryLogSink();
    ~MemoryLogSink() override;
    MemoryLogSink(const MemoryLogSink&) = delete;
    MemoryLogSink& operator=(const MemoryLogSink&) = delete;

    void Write(LogLevel level, std::string_view text) override;
    const std::vector<LogRecord>& Records() const { return m_records; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    std::size_t Count(LogLevel atLeast) const;
    void Clear() { m_records.clear(); }

private:
    std::vector<LogRecord> m_records;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);

// Console output below this level is dropped (the sinks still see everything).
void SetConsoleLevel(LogLevel minimum);
// The console switch; the sinks see every record either way.
void SetConsoleEnabled(bool enabled);
bool IsConsoleEnabled();
// While forced on, the console prints whatever SetConsoleEnabled says (the level
// still applies). Off by default.
void ForceConsoleOn(bool forced);
bool IsConsoleForcedOn();
} // namespace Log

} // namespace rw
