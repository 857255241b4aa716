/*
 * Exercises the error log and the crash hook through real files: each test calls the logging code,
 * then reads the log back and compares its text. The log path follows the environment at the
 * moment of the call, so unsetting a variable moves the log for later calls in the same process.
 * Tests that need exact times pass a fixed clock to the append function; the app-error and crash
 * paths take no clock, so their checks skip or ignore the time stamp. The expectations on whole
 * files and line counts hold only if the log is empty when a test starts.
 */
#include "vorrel_games/crashlog/error_log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/app/log.hpp"
#include "test_env.hpp"
#include "vg_base/thread_name.hpp"

using namespace vorrel_games::crashlog;
namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Milliseconds since 1970. Log lines show whole seconds, so the trailing 123 ms vanish and lines
// written with this clock begin with [1700000000].
const vg::WallClock FIXED = [] { return int64_t{1700000000123}; };

}  // namespace

TEST(ErrorLog, path_prefers_localappdata_then_home_then_private_temp) {
    const fs::path root = vg::testing::test_root();
    EXPECT_EQ(error_log_path(), root / "localappdata" / "Vorrel Games/errors.log");
    unsetenv("LOCALAPPDATA");
    EXPECT_EQ(error_log_path(), root / "home" / "Library/Logs/Vorrel Games/errors.log");
    unsetenv("HOME");
    const auto p = error_log_path();
    // Four steps up from the file name reach the private folder. Its name has an unpredictable
    // tail, so only the prefix is compared: rfind with position 0 can match nowhere but at the
    // start, and a result of 0 means the prefix is there.
    EXPECT_EQ(p.parent_path().parent_path().parent_path().parent_path().filename().string().rfind(
                  "vorrel-games-", 0),
              0u)
        << p;
}

// Seconds are cut, not rounded: 1700000000999 ms stays 1700000000 although it is 1 ms short of the
// next second. A clock at -5000 ms would give -5 and is raised to 0.
TEST(ErrorLog, lines_carry_seconds_and_version_and_clamp_before_1970) {
    EXPECT_EQ(error_log_line(1700000000999, "x"), "[1700000000] v0.1.0 x");
    EXPECT_EQ(error_log_line(-5000, "y"), "[0] v0.1.0 y");
}

// The size is compared before the new line is added. A file of exactly ERROR_LOG_LIMIT bytes is
// therefore still appended to and ends up one line over; the next call finds it too big, moves it
// over errors.old.log, which loses "earlier", and starts a new log.
TEST(ErrorLog, rotates_only_past_the_limit) {
    const fs::path log = error_log_path();
    const fs::path old = log.parent_path() / "errors.old.log";
    fs::create_directories(log.parent_path());
    {
        // The stream is a temporary, closed at the end of the statement, so the bytes are on file
        // before the append looks at the size.
        std::ofstream(log, std::ios::binary) << std::string(ERROR_LOG_LIMIT, 'a');
        std::ofstream(old) << "earlier";
    }
    append_error_log("at the limit", FIXED);
    EXPECT_EQ(read_all(old), "earlier");
    EXPECT_EQ(fs::file_size(log),
              ERROR_LOG_LIMIT + std::string("[1700000000] v0.1.0 at the limit\n").size());

    append_error_log("over", FIXED);
    EXPECT_GT(fs::file_size(old), ERROR_LOG_LIMIT);
    EXPECT_EQ(read_all(log), "[1700000000] v0.1.0 over\n");
}

TEST(ErrorLog, a_blocked_log_folder_never_disturbs_the_caller) {
    const fs::path base = vg::testing::test_root() / "localappdata";
    // A regular file holds the name the log folder needs, so the folder cannot be created. The
    // test passes when the call returns without throwing and that file is left in place.
    std::ofstream(base / "Vorrel Games") << "a file where the folder should be";
    append_error_log("lost", FIXED);
    EXPECT_TRUE(fs::is_regular_file(base / "Vorrel Games"));
}

TEST(ErrorLog, app_errors_log_five_per_name_the_fifth_with_a_remark) {
    // Seven calls under one name leave five lines. The count is kept per name, so "other" still
    // gets its line and the total is six.
    for (int i = 0; i < 7; ++i) log_app_error("system", "my_system", "boom");
    log_app_error("observer", "other", "bad");
    const std::string text = read_all(error_log_path());
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);)
        lines.push_back(line.substr(line.find(']') + 2));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "v0.1.0 error in system `my_system`: boom");
    EXPECT_EQ(lines[4],
              "v0.1.0 error in system `my_system`: boom (the first 5 from `my_system` "
              "are logged; no more this run)");
    EXPECT_EQ(lines[5], "v0.1.0 error in observer `other`: bad");
}

TEST(CrashHook, writes_the_crash_line_then_calls_the_previous_hook) {
    vg::mark_main_thread();
    std::string previous_saw;
    // Installed before the crash hook, so this lambda is the hook that the crash hook has to pass
    // the panic on to. It writes to a local by reference and must be taken out again before the
    // test returns.
    auto original =
        vg::set_fatal_hook([&](const vg::PanicInfo& info) { previous_saw = info.message; });
    install_crash_hook();

    // On a worker thread the panic arrives as an exception after the hook has run. It has to be
    // caught inside the thread function, because an exception that leaves a std::thread ends the
    // process.
    std::thread unnamed([] {
        try {
            VG_PANIC("worker broke {}", 1);
        } catch (const vg::Panic&) {
        }
    });
    // Joining before the second thread starts keeps the two writes to previous_saw apart and in
    // order, so its final value is "named".
    unnamed.join();
    std::thread named([] {
        vg::set_thread_name("family-sync");
        try {
            VG_PANIC("named");
        } catch (const vg::Panic&) {
        }
    });
    named.join();
    vg::set_fatal_hook(original);

    const std::string text = read_all(error_log_path());
    EXPECT_NE(text.find("CRASH on thread unnamed at "), std::string::npos) << text;
    EXPECT_NE(text.find(": worker broke 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CRASH on thread family-sync at "), std::string::npos) << text;
    EXPECT_EQ(previous_saw, "named");
    EXPECT_EQ(crash_text({"a.cpp", 3, "main", "m"}), "CRASH on thread main at a.cpp:3: m");
}

TEST(CrashHook, a_panic_on_the_main_thread_writes_its_line_before_the_process_stops) {
    // The panic runs in a child process, whose stderr is matched against the pattern. The parent
    // then reads the file, so the line can be found only if the child wrote it before it died.
    EXPECT_DEATH(
        {
            vg::mark_main_thread();
            install_crash_hook();
            VG_PANIC("main broke {}", 7);
        },
        "main broke 7");
    const std::string text = read_all(error_log_path());
    EXPECT_NE(text.find("CRASH on thread main at "), std::string::npos) << text;
    EXPECT_NE(text.find(": main broke 7\n"), std::string::npos) << text;
}

TEST(ErrorLog, engine_errors_carry_their_kind_word_and_reach_the_engine_log) {
    // The capture must exist before the error is logged, or the record would be missed. The engine
    // record holds the bare message, while the file line also has time and version in front, hence
    // a search there and equality here.
    engine::LogCapture capture;
    log_app_error(engine::EngineError{engine::ErrorKind::RunCondition, "current_game_is",
                                      "Resource does not exist"});
    const std::string line = "error in run condition `current_game_is`: Resource does not exist";
    EXPECT_NE(read_all(error_log_path()).find(line), std::string::npos);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, engine::LogLevel::Error);
    EXPECT_EQ(records[0].target, "vorrel_games::crashlog");
    EXPECT_EQ(records[0].message, line);
}
