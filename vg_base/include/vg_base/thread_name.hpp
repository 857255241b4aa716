// Thread names, for crash reports and logs. The main thread is "main".
#pragma once

#include <string>

namespace vg {

// Marks the calling thread as the program's main thread (named "main").
void mark_main_thread();
[[nodiscard]] bool is_main_thread();
// Names the calling thread (also visible to the operating system where possible).
void set_thread_name(const std::string& name);
// The calling thread's name; "main" for the main thread, "unnamed" when none was set.
[[nodiscard]] std::string current_thread_name();

}  // namespace vg
