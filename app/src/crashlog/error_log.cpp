/*
 * Appends timestamped lines to an error log on disk, for crashes and for errors reported while the
 * app runs. Both routes end in append_error_log, which finds the path, sets an oversized file
 * aside and writes one line. Reported errors first pass a per-name counter, shared between threads
 * under a mutex, that limits how many lines one name can produce. Crashes skip that counter and
 * are logged only once install_crash_hook has run.
 */
#include "vorrel_games/crashlog/error_log.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "engine/app/log.hpp"
#include "vg_base/env_path.hpp"
#include "vg_base/private_temp.hpp"
#include "vg_base/saturating.hpp"

namespace fs = std::filesystem;

namespace vorrel_games::crashlog {

// An empty path means no folder was found; append_error_log then writes nothing.
fs::path error_log_path() {
    if (std::optional<fs::path> local = vg::env_path("LOCALAPPDATA")) {
        return *local / "Vorrel Games" / "errors.log";
    }
    fs::path base;
    if (std::optional<fs::path> home = vg::env_path("HOME")) {
        base = *home;
    } else {
        auto temp = vg::private_temp_dir();
        if (!temp.ok()) return {};
        base = *temp;
    }
    return base / "Library" / "Logs" / "Vorrel Games" / "errors.log";
}

std::string error_log_line(int64_t wall_ms, std::string_view text) {
    // Whole seconds: 1999 ms gives 1, and a negative time gives 0.
    const int64_t seconds = wall_ms < 0 ? 0 : wall_ms / 1000;
    return fmt::format("[{}] {} {}", seconds, VERSION_TEXT, text);
}

void append_error_log(std::string_view text, const vg::WallClock& clock) {
    const fs::path path = error_log_path();
    if (path.empty()) return;
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // A missing file sets ec, so the first write skips the size check.
    const auto size = fs::file_size(path, ec);
    if (!ec && size > ERROR_LOG_LIMIT) {
        fs::path old = path;
        // errors.log becomes errors.old.log. If the rename fails, the line still goes to the end
        // of the large file.
        old.replace_extension("old.log");
        fs::rename(path, old, ec);
    }
    const std::string line = error_log_line(clock(), text) + "\n";
    // Append mode is all that orders writers on different threads.
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return;
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

std::string crash_text(const vg::PanicInfo& info) {
    return fmt::format("CRASH on thread {} at {}:{}: {}", info.thread, info.file, info.line,
                       info.message);
}

void install_crash_hook() {
    // The replaced hook is kept for the life of the process and called after our line.
    static vg::FatalHook previous;
    previous = vg::set_fatal_hook([](const vg::PanicInfo& info) {
        append_error_log(crash_text(info));
        if (previous) previous(info);
    });
}

namespace {

std::mutex& count_mutex() {
    static std::mutex m;
    return m;
}

std::unordered_map<std::string, uint32_t>& error_counts() {
    static std::unordered_map<std::string, uint32_t> counts;
    return counts;
}

}  // namespace

void log_app_error(std::string_view kind, std::string_view name, std::string_view error) {
    uint32_t count;
    {
        std::lock_guard lock(count_mutex());
        uint32_t& slot = error_counts()[std::string(name)];
        // Saturating keeps the count from wrapping to 0, which would start the logging again.
        slot = vg::saturating_add<uint32_t>(slot, 1);
        // Copied out so that formatting and file writing happen without the lock.
        count = slot;
    }
    if (count > 5) return;
    std::string text = fmt::format("error in {} `{}`: {}", kind, name, error);
    // The count is by name alone, so two kinds with the same name share the five lines.
    if (count == 5) {
        text += fmt::format(" (the first 5 from `{}` are logged; no more this run)", name);
    }
    engine::log::error("vorrel_games::crashlog", "{}", text);
    append_error_log(text);
}

void log_app_error(const engine::EngineError& error) {
    log_app_error(engine::kind_name(error.kind), error.name, error.message);
}

}  // namespace vorrel_games::crashlog
