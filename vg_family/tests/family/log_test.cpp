/*
 * Checks the sync log's limit and its behaviour with two threads. The log outlives a single test,
 * so both tests empty it with take_sync_log before pushing lines.
 */
#include "vg_family/log.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace vg_family {
namespace {

TEST(FamilyLog, keeps_the_newest_two_hundred_lines_in_order) {
    (void)take_sync_log();
    for (int i = 1; i <= 201; ++i) push_sync_log(fmt::format("line {}", i));
    const auto lines = take_sync_log();
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 201");
    EXPECT_TRUE(take_sync_log().empty());
}

TEST(FamilyLog, lines_from_two_threads_arrive_whole_and_once) {
    (void)take_sync_log();
    auto pusher = [](char who) {
        for (int i = 0; i < 90; ++i)
            push_sync_log(fmt::format("{}-{:03}-{}", who, i, std::string(40, who)));
    };
    std::thread a(pusher, 'a'), b(pusher, 'b');
    a.join();
    b.join();
    const auto lines = take_sync_log();
    // 2 * 90 lines stay under the limit of 200, so a missing line would be a lost one.
    ASSERT_EQ(lines.size(), 180u);
    const std::set<std::string> unique(lines.begin(), lines.end());
    EXPECT_EQ(unique.size(), 180u);
    // 1 letter, a dash, 3 digits, a dash and 40 letters make 46.
    for (const auto& line : lines) EXPECT_EQ(line.size(), 46u) << line;
}

}  // namespace
}  // namespace vg_family
