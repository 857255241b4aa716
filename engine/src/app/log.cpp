/*
 * Filters log messages and delivers them to stderr and to registered sinks. One process-wide
 * Logger, guarded by its mutex, holds the default level, the levels per target, the stderr switch
 * and the sinks. log_enabled() answers whether a level passes for a target; write_log() does no
 * filtering of its own. LogCapture registers a sink that stores records and takes it out again on
 * destruction.
 */
#include "engine/app/log.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>

namespace engine {
namespace {

struct Logger {
    std::mutex mutex;
    LogLevel level = LogLevel::Info;
    std::map<std::string, LogLevel, std::less<>> targets;
    bool to_stderr = true;
    std::vector<std::pair<uint64_t, LogSink>> sinks;
    uint64_t next_id = 0;
};

Logger& logger() {
    static Logger* l = new Logger();  // never destroyed: threads may log during exit
    return *l;
}

}  // namespace

std::string_view level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return "ERROR";
        case LogLevel::Warn:
            return "WARN";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Trace:
            return "TRACE";
    }
    // Reached only by a value outside the enumerators.
    return "INFO";
}

void set_log_level(LogLevel level) {
    std::lock_guard lock(logger().mutex);
    logger().level = level;
}

void set_target_log_level(std::string target, LogLevel level) {
    std::lock_guard lock(logger().mutex);
    logger().targets[std::move(target)] = level;
}

// Restores levels only; the sinks and the stderr switch stay as they are.
void reset_log_levels() {
    std::lock_guard lock(logger().mutex);
    logger().targets.clear();
    logger().level = LogLevel::Info;
}

bool log_enabled(LogLevel level, std::string_view target) {
    Logger& l = logger();
    std::lock_guard lock(l.mutex);
    // The longest configured prefix that ends at a "::" boundary decides.
    LogLevel limit = l.level;
    // With "engine" at Warn and "engine::assets" at Debug, the target "engine::assets::font"
    // matches both, best goes from 6 to 14 and Debug wins. "engineer" matches neither, as "er"
    // follows the prefix instead of "::".
    size_t best = 0;
    for (const auto& [t, lv] : l.targets) {
        if (target.size() >= t.size() && target.compare(0, t.size(), t) == 0 &&
            (target.size() == t.size() || target.substr(t.size(), 2) == "::") && t.size() >= best) {
            best = t.size();
            limit = lv;
        }
    }
    // Relies on the enum values growing with verbosity.
    return static_cast<int>(level) <= static_cast<int>(limit);
}

void set_log_to_stderr(bool on) {
    std::lock_guard lock(logger().mutex);
    logger().to_stderr = on;
}

uint64_t add_log_sink(LogSink sink) {
    std::lock_guard lock(logger().mutex);
    // Incremented before use, so ids start at 1 and are not reused after a removal.
    const uint64_t id = ++logger().next_id;
    logger().sinks.emplace_back(id, std::move(sink));
    return id;
}

void remove_log_sink(uint64_t id) {
    std::lock_guard lock(logger().mutex);
    auto& s = logger().sinks;
    s.erase(std::remove_if(s.begin(), s.end(), [id](const auto& p) { return p.first == id; }),
            s.end());
}

void write_log(LogLevel level, std::string_view target, std::string message) {
    LogRecord record{level, std::string(target), std::move(message)};
    // Sinks are copied under the lock and called after it is released: the mutex is not recursive,
    // so a sink that logs or changes the settings would otherwise deadlock.
    std::vector<LogSink> sinks;
    bool to_stderr;
    {
        std::lock_guard lock(logger().mutex);
        to_stderr = logger().to_stderr;
        for (const auto& [_, s] : logger().sinks) sinks.push_back(s);
    }
    if (to_stderr) {
        const std::string line =
            fmt::format("{:>5} {}: {}\n", level_name(level), record.target, record.message);
        // The finished line goes out in one call, so that output from several threads does not mix
        // within a line.
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    for (const auto& s : sinks) s(record);
}

LogCapture::LogCapture() {
    sink_id_ = add_log_sink([this](const LogRecord& r) {
        std::lock_guard lock(mutex_);
        records_.push_back(r);
    });
}

LogCapture::~LogCapture() {
    remove_log_sink(sink_id_);
}

std::vector<LogRecord> LogCapture::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

size_t LogCapture::count_containing(std::string_view text) const {
    std::lock_guard lock(mutex_);
    // Counts records, not occurrences: a message holding the text twice adds one.
    return static_cast<size_t>(std::count_if(
        records_.begin(), records_.end(),
        [&](const LogRecord& r) { return r.message.find(text) != std::string::npos; }));
}

}  // namespace engine
