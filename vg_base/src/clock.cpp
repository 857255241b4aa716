/*
 * Reads the wall clock and the monotonic clock through std::chrono, and the precise wall clock
 * through the system's own call. Both precise versions give 100 ns ticks since 1601: Windows
 * supplies them directly, the other branch shifts a 1970-based time.
 */
#include "vg_base/clock.hpp"

#include <chrono>

#if defined(_WIN32)
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0602
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0602  // GetSystemTimePreciseAsFileTime needs Windows 8
#endif
#include <windows.h>
#else
#include <time.h>
#endif

namespace vg {

int64_t system_wall_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

double system_monotonic_secs() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

#if defined(_WIN32)

uint64_t system_precise_wall_ticks() {
    FILETIME ft{};
    GetSystemTimePreciseAsFileTime(&ft);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

#else

uint64_t system_precise_wall_ticks() {
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return 0;
    // 100 ns units since 1970, negative before it.
    const int64_t since_1970 =
        static_cast<int64_t>(ts.tv_sec) * 10'000'000 + static_cast<int64_t>(ts.tv_nsec) / 100;
    // Tested before the sum, which would otherwise be negative and turn into a huge unsigned
    // value.
    if (since_1970 < -static_cast<int64_t>(UNIX_EPOCH_TICKS)) return 0;
    return static_cast<uint64_t>(since_1970 + static_cast<int64_t>(UNIX_EPOCH_TICKS));
}

#endif

}  // namespace vg
