/*
 * Keeps a name for each thread and remembers which thread is the main one. Until
 * mark_main_thread() runs, main_id equals no running thread's id, so is_main_thread() is false
 * everywhere.
 */
#include "vg_base/thread_name.hpp"

#include <atomic>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace vg {
namespace {

std::atomic<std::thread::id> main_id{};
thread_local std::string this_name;

}  // namespace

void mark_main_thread() {
    main_id.store(std::this_thread::get_id());
    this_name = "main";
}

bool is_main_thread() { return main_id.load() == std::this_thread::get_id(); }

void set_thread_name(const std::string& name) {
    // The full name stays here, even where the kernel's copy is cut.
    this_name = name;
#if defined(__linux__)
    // The kernel keeps at most 15 characters.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
#endif
}

std::string current_thread_name() {
    if (!this_name.empty()) return this_name;
    if (is_main_thread()) return "main";
    return "unnamed";
}

}  // namespace vg
