// The family log buffer: every log line of the family library goes here, from any
// thread, and the application takes the lines out each frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vg_family {

// Lines the buffer keeps; older ones are dropped so a stalled frame loop cannot grow it.
inline constexpr std::size_t SYNC_LOG_CAPACITY = 200;

void push_sync_log(std::string line);
void push_sync_log(std::string_view line);
inline void push_sync_log(const char* line) {
    push_sync_log(std::string_view(line));
}
// All lines, oldest first; the buffer is empty afterwards.
[[nodiscard]] std::vector<std::string> take_sync_log();

}  // namespace vg_family
