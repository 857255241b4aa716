/*
 * Reports a broken invariant or an uncaught exception through one shared hook, then ends the
 * program or unwinds the thread. Panics are formatted, given the thread's name and passed to the
 * hook before that choice is made. The terminate handler feeds the same hook, but skips a Panic
 * because it was reported when raised.
 */
#include "vg_base/panic.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "vg_base/thread_name.hpp"

namespace vg {
namespace {

std::mutex& hook_mutex() {
    static std::mutex m;
    return m;
}

// Built at first use, so a panic during another file's static initialization still finds a hook.
// Access needs hook_mutex().
FatalHook& hook_slot() {
    static FatalHook hook = print_standard_report;
    return hook;
}

}  // namespace

void print_standard_report(const PanicInfo& info) {
    std::fprintf(stderr, "thread '%s' panicked at %s:%d:\n%s\n", info.thread.c_str(),
                 info.file.c_str(), info.line, info.message.c_str());
    std::fflush(stderr);
}

FatalHook set_fatal_hook(FatalHook hook) {
    std::lock_guard lock(hook_mutex());
    FatalHook old = std::move(hook_slot());
    // An empty hook brings back the standard report, so the slot is not left empty.
    hook_slot() = hook ? std::move(hook) : FatalHook(print_standard_report);
    return old;
}

void run_fatal_hook(const PanicInfo& info) {
    FatalHook hook;
    {
        std::lock_guard lock(hook_mutex());
        // Copied under the lock but run after its release, so a hook can itself call
        // set_fatal_hook without deadlock.
        hook = hook_slot();
    }
    if (hook) hook(info);
}

void panic_vformat(const char* file, int line, fmt::string_view format, fmt::format_args args) {
    panic_at(file, line, fmt::vformat(format, args));
}

void panic_at(const char* file, int line, std::string message) {
    PanicInfo info{file ? file : "(unknown)", line, current_thread_name(), std::move(message)};
    run_fatal_hook(info);
    if (is_main_thread()) std::abort();
    // Off the main thread: unwind to the thread's entry, which records the failure.
    throw Panic(info);
}

namespace {

// Set per thread: if reporting itself ends in terminate, the second entry goes straight to abort
// instead of looping.
thread_local bool in_terminate = false;

[[noreturn]] void on_terminate() {
    if (!in_terminate) {
        in_terminate = true;
        PanicInfo info{"(unknown)", 0, current_thread_name(), "terminate called"};
        if (auto e = std::current_exception()) {
            try {
                // Rethrowing recovers the exception's type. Panic must be caught before
                // std::exception, its base, or it would be reported twice.
                std::rethrow_exception(e);
            } catch (const Panic&) {
                // Already reported when it was raised.
                std::abort();
            } catch (const std::exception& ex) {
                info.message = fmt::format("uncaught exception: {}", ex.what());
            } catch (...) {
                info.message = "(no message)";  // the payload is not text
            }
        }
        run_fatal_hook(info);
    }
    std::abort();
}

}  // namespace

void install_terminate_handler() { std::set_terminate(on_terminate); }

}  // namespace vg
