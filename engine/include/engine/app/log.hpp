// Logging with levels and targets. A line is formatted only when its level is enabled
// for its target; lines go to stderr and to any added sinks (tests add a capture sink).
//
//   engine::log::info("vorrel_games::keep", "wrote {} players", n);
//
// The logger is process-wide: log lines come from every thread.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3, Trace = 4 };

[[nodiscard]] std::string_view level_name(LogLevel level);  // "ERROR", "WARN", …

struct LogRecord {
    LogLevel level = LogLevel::Info;
    std::string target;
    std::string message;
};

using LogSink = std::function<void(const LogRecord&)>;

// The most verbose level shown for targets without their own level (default Info).
void set_log_level(LogLevel level);
// A level for one target and the targets under it ("vorrel_games" covers
// "vorrel_games::keep").
void set_target_log_level(std::string target, LogLevel level);
// Drops every per-target level and restores the default level.
void reset_log_levels();
[[nodiscard]] bool log_enabled(LogLevel level, std::string_view target);
// Whether lines also go to stderr (default yes).
void set_log_to_stderr(bool on);
uint64_t add_log_sink(LogSink sink);
void remove_log_sink(uint64_t id);
void write_log(LogLevel level, std::string_view target, std::string message);

// Collects every record while it lives (for tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    [[nodiscard]] std::vector<LogRecord> records() const;
    // How many records contain the text (at any level).
    [[nodiscard]] size_t count_containing(std::string_view text) const;

private:
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
    uint64_t sink_id_;
};

namespace log {
template <typename... Args>
void at(LogLevel level, std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    if (log_enabled(level, target))
        write_log(level, target, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void error(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    at(LogLevel::Error, target, f, std::forward<Args>(args)...);
}
template <typename... Args>
void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    at(LogLevel::Warn, target, f, std::forward<Args>(args)...);
}
template <typename... Args>
void info(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    at(LogLevel::Info, target, f, std::forward<Args>(args)...);
}
template <typename... Args>
void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    at(LogLevel::Debug, target, f, std::forward<Args>(args)...);
}
template <typename... Args>
void trace(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    at(LogLevel::Trace, target, f, std::forward<Args>(args)...);
}
}  // namespace log

}  // namespace engine
