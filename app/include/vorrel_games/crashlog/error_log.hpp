// The per-user error log: one line per failure or crash, for a person looking at the
// machine afterwards. Never read back by the program and never shown on screen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/ecs/error.hpp"
#include "vg_base/clock.hpp"
#include "vg_base/panic.hpp"

namespace vorrel_games::crashlog {

inline constexpr uint64_t ERROR_LOG_LIMIT = 262144;  // bytes; a longer log is rotated
inline constexpr std::string_view VERSION_TEXT = "v0.1.0";

// Where the log goes: LOCALAPPDATA/Vorrel Games/errors.log, else
// HOME/Library/Logs/Vorrel Games/errors.log, else the same under the private temporary
// folder. Worked out afresh on every call. Empty when nothing can be used.
[[nodiscard]] std::filesystem::path error_log_path();

// The line as written, without its line feed: "[{seconds}] v0.1.0 {text}".
[[nodiscard]] std::string error_log_line(int64_t wall_ms, std::string_view text);

// Appends one line, rotating the log to errors.old.log first when it is over the
// limit. Never reports a failure and never disturbs the caller; safe from any thread.
void append_error_log(std::string_view text, const vg::WallClock& clock = vg::system_wall_clock());

// The crash line's text for a fatal error.
[[nodiscard]] std::string crash_text(const vg::PanicInfo& info);

// Installs the crash hook in front of the current fatal-error hook: it writes the
// "CRASH on thread …" line, then calls the hook it replaced.
void install_crash_hook();

// The application's error handler: logs the first five errors of each item name in
// this run, the fifth with a closing remark, and drops the rest.
void log_app_error(std::string_view kind, std::string_view name, std::string_view error);
// The same, as the engine's error handler.
void log_app_error(const engine::EngineError& error);

}  // namespace vorrel_games::crashlog
