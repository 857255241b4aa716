// Errors that systems, run conditions, commands and observers report to the app's
// error handler. They are not fatal: the engine reports them and goes on.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class ErrorKind { System, RunCondition, Command, Observer };

// "system", "run condition", "command", "observer".
[[nodiscard]] std::string_view kind_name(ErrorKind kind);

struct EngineError {
    ErrorKind kind = ErrorKind::System;
    std::string name;     // the failing system's, condition's or observer's name
    std::string message;  // display text
};

using ErrorHandler = std::function<void(const EngineError&)>;

// The handler used until the app sets its own: logs the error at error level.
void log_engine_error(const EngineError& error);

// Called from a catch block: an exception escaped a system, condition, command or
// observer. That is a fatal error like a panic: the fatal-error hook runs with the
// exception's text and an unknown location, then the program stops (off the main
// thread the exception unwinds as vg::Panic instead).
[[noreturn]] void fatal_exception(ErrorKind kind, std::string_view name);

// Runs fn; an exception escaping it becomes fatal_exception(kind, name).
template <typename F>
decltype(auto) run_guarded(ErrorKind kind, std::string_view name, F&& fn) {
    try {
        return fn();
    } catch (...) {
        fatal_exception(kind, name);
    }
}

}  // namespace engine
