/*
 * Tests the base library: results, saturating arithmetic, UTF-8, panics and the private temporary
 * folders. They rely on the test entry point having set HOME and TMPDIR to folders under
 * test_root(), which lets the folder tests delete and replace things freely. The folder tests
 * differ by system, since only the POSIX code checks owner, type and mode.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "test_env.hpp"
#include "vg_base/panic.hpp"
#include "vg_base/result.hpp"
#include "vg_base/saturating.hpp"
#include "vg_base/thread_name.hpp"
#include "vg_base/utf8.hpp"

TEST(TestEnv, home_is_private_to_the_test) {
    std::string home = std::getenv("HOME");
    EXPECT_EQ(home, (vg::testing::test_root() / "home").string());
}

TEST(Result, carries_value_or_error) {
    vg::Result<int> good = 4;
    vg::Result<int> bad = vg::error("no");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 4);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "no");
}

// Values out of range stop at the nearest limit: 300 becomes 255 in eight unsigned bits, and 1 - 2
// becomes 0 instead of wrapping.
TEST(Saturating, casts_and_arithmetic_clamp) {
    EXPECT_EQ(vg::saturating_cast<uint8_t>(300), 255);
    EXPECT_EQ(vg::saturating_cast<int8_t>(-300), -128);
    EXPECT_EQ(vg::saturating_cast_f64<int32_t>(1e20), INT32_MAX);
    EXPECT_EQ(vg::saturating_cast_f64<uint32_t>(-5.0), 0u);
    EXPECT_EQ(vg::saturating_add<uint32_t>(UINT32_MAX, 1), UINT32_MAX);
    EXPECT_EQ(vg::saturating_sub<uint32_t>(1, 2), 0u);
    EXPECT_EQ(vg::saturating_mul<uint64_t>(UINT64_MAX / 2, 3), UINT64_MAX);
}

TEST(Utf8, rejects_malformed_and_round_trips) {
    struct Case {
        std::string text;
        bool valid;
    };
    // The rejected texts are, in order, an overlong 0x2F, the surrogate 0xD800, the value 0x110000
    // just past the limit, a three-byte sequence missing its last byte, and a continuation byte
    // with no lead.
    const Case cases[] = {
        {"plain", true},     {"caf\xC3\xA9", true},   {"\xEE\x8E\x9E", true},
        {"\xC0\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
        {"\xE2\x82", false}, {"\x80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(vg::is_valid_utf8(c.text), c.valid) << c.text;
    EXPECT_EQ(vg::encode_utf8(0xE39E), "\xEE\x8E\x9E");
    EXPECT_TRUE(vg::is_unicode_space(0xA0));
    EXPECT_FALSE(vg::is_unicode_space('x'));
}

TEST(Panic, off_main_thread_unwinds_to_the_thread_entry_after_the_hook) {
    std::string seen;
    auto old = vg::set_fatal_hook(
        [&](const vg::PanicInfo& info) { seen = info.thread + ":" + info.message; });
    bool caught = false;
    std::thread t([&] {
        vg::set_thread_name("worker");
        // The panic has to be caught inside the thread function; an exception leaving it would end
        // the whole process.
        try {
            VG_PANIC("broken {}", 7);
        } catch (const vg::Panic&) {
            caught = true;
        }
    });
    // Joining first makes the worker's writes visible to the checks below.
    t.join();
    // The test's hook refers to the local variable seen, so it must be gone before this function
    // returns.
    vg::set_fatal_hook(old);
    EXPECT_TRUE(caught);
    EXPECT_EQ(seen, "worker:broken 7");
}

#if !defined(_WIN32)
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vg_base/private_temp.hpp"

TEST(PrivateTemp, is_made_private_and_refuses_a_planted_link) {
    auto dir = vg::private_temp_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    struct stat st {};
    ASSERT_EQ(lstat(dir->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);

    // Removes the real folder, which works because it is still empty, so that a link can take its
    // name.
    std::filesystem::remove(*dir);
    const auto elsewhere = vg::testing::test_root() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, *dir);
    // The link leads to a real folder of the same user, so only looking at the link itself can
    // make this fail.
    EXPECT_FALSE(vg::private_temp_dir().ok());
}

TEST(PrivateTemp, the_run_folder_is_private_and_made_once) {
    auto dir = vg::run_private_temp_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    struct stat st {};
    ASSERT_EQ(lstat(dir->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The full permission bits are compared here, so the owner's own access is checked as well.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(dir->filename().string().rfind(fmt::format("vorrel-games-{}-", getuid()), 0), 0u);
    auto again = vg::run_private_temp_dir();
    ASSERT_TRUE(again.ok());
    // A second mkdtemp would have produced a different name, so equal paths show that the first
    // result was reused.
    EXPECT_EQ(*again, *dir);
}
#else
#include "vg_base/private_temp.hpp"

// A Windows user's temporary folder is the user's own: the private folders are inside it.
TEST(PrivateTemp, lies_in_the_users_temporary_folder_and_is_made_once) {
    auto dir = vg::private_temp_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    EXPECT_TRUE(std::filesystem::is_directory(*dir));
    auto run = vg::run_private_temp_dir();
    ASSERT_TRUE(run.ok()) << run.error();
    // The temporary folder's name ends in a separator; its parent_path is the folder.
    EXPECT_EQ(run->parent_path(), (std::filesystem::temp_directory_path() / "").parent_path());
    auto again = vg::run_private_temp_dir();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *run);
}
#endif
