// Broken invariants: the panic helper and the replaceable fatal-error hook.
//
// A panic reports file, line, thread and message to the hook. On the main thread the
// program then stops; on another thread the panic unwinds (as vg::Panic) to the
// thread's entry, which records that the thread failed, so a worker can die without
// taking the window with it. Uncaught exceptions and std::terminate go through the
// same hook.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vg {

struct PanicInfo {
    std::string file;  // "(unknown)" when the location is not known
    int line = 0;
    std::string thread;  // the thread's name, "main", or "unnamed"
    std::string message;
};

using FatalHook = std::function<void(const PanicInfo&)>;

// The exception a panic off the main thread unwinds with.
class Panic : public std::runtime_error {
public:
    explicit Panic(const PanicInfo& info) : std::runtime_error(info.message), info_(info) {}
    const PanicInfo& info() const { return info_; }

private:
    PanicInfo info_;
};

// Replaces the fatal-error hook and returns the one it replaced, so a new hook can
// chain to it. The default hook prints the standard report to stderr.
FatalHook set_fatal_hook(FatalHook hook);
// Runs the current hook (used by panic and by the terminate handler).
void run_fatal_hook(const PanicInfo& info);
// The standard report: "thread '<name>' panicked at <file>:<line>:\n<message>".
void print_standard_report(const PanicInfo& info);

// Installs the std::terminate handler that routes uncaught exceptions to the hook.
// Called once by each program's entry; tests call it too.
void install_terminate_handler();

[[noreturn]] void panic_at(const char* file, int line, std::string message);
[[noreturn]] void panic_vformat(const char* file, int line, fmt::string_view format,
                                fmt::format_args args);

namespace detail {
// The message is formatted out of line, in the library: an assert costs its call site
// a branch and a call, not an inlined format.
template <typename... Args>
[[noreturn, gnu::cold, gnu::noinline]] void panic_with(const char* file, int line,
                                                       fmt::format_string<Args...> format,
                                                       Args&&... args) {
    panic_vformat(file, line, format, fmt::make_format_args(args...));
}
}  // namespace detail

}  // namespace vg

#define VG_PANIC(...) ::vg::detail::panic_with(__FILE__, __LINE__, __VA_ARGS__)
#define VG_ASSERT(cond, ...)                                                      \
    do {                                                                          \
        if (!(cond)) [[unlikely]]                                                 \
            ::vg::detail::panic_with(__FILE__, __LINE__, __VA_ARGS__);            \
    } while (0)
