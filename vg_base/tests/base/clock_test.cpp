/*
 * Checks the conversion from 100-nanosecond ticks to Unix nanoseconds, then compares the precise
 * clock with the millisecond clock.
 */
#include <gtest/gtest.h>

#include "vg_base/clock.hpp"

TEST(Clock, precise_ticks_convert_to_unix_nanoseconds) {
    struct Case {
        uint64_t ticks;
        uint64_t nanos;
    };
    // Ticks before the Unix epoch give 1, while the epoch itself gives 0. Seven ticks after it
    // give 7 * 100 = 700.
    const Case cases[] = {
        {0, 1},
        {vg::UNIX_EPOCH_TICKS - 1, 1},
        {vg::UNIX_EPOCH_TICKS, 0},
        {vg::UNIX_EPOCH_TICKS + 7, 700},
        // 2024-01-01 00:00:00.0000001 UTC.
        {vg::UNIX_EPOCH_TICKS + 17040672000000001ull, 1704067200000000100ull},
        // Far future: the product wraps at 2^64.
        {UINT64_MAX, (UINT64_MAX - vg::UNIX_EPOCH_TICKS) * 100u},
    };
    for (const auto& c : cases) EXPECT_EQ(vg::unix_nanos_from_ticks(c.ticks), c.nanos) << c.ticks;
}

TEST(Clock, the_precise_clock_agrees_with_the_millisecond_clock) {
    const int64_t before = vg::system_wall_ms();
    const uint64_t ticks = vg::system_precise_wall_clock()();
    const int64_t after = vg::system_wall_ms();
    const auto ms = static_cast<int64_t>(vg::unix_nanos_from_ticks(ticks) / 1'000'000);
    // The precise reading lies between two millisecond readings, with one millisecond allowed on
    // either side.
    EXPECT_GE(ms, before - 1);
    EXPECT_LE(ms, after + 1);
}
