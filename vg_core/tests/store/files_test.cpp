/*
 * Tests the ground the stores stand on: where the data folder lies, how a file is replaced whole,
 * how damaged bytes are kept, how a lock shuts out others, and how the JSON frame is read and
 * written. Files go under the test root, and the data folder tests set the environment before they
 * ask for the path. The lock test starts a child process that tries the same lock and answers
 * through its exit code. Some tests exist in separate forms for Windows and for other systems,
 * because paths, permissions and locks differ there.
 */
#include "vg_core/store/files.hpp"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>

#include "child_process.hpp"
#include "test_env.hpp"
#include "test_files.hpp"
#include "vg_core/store/frame.hpp"
#include "vg_core/store/game_file.hpp"
#include "vg_core/store/load_report.hpp"
#include "vg_core/store/player_key.hpp"
#include "vg_core/store/progress_store.hpp"

namespace fs = std::filesystem;
using namespace vg_core;
using store_test::put;
using store_test::slurp;
using vg::testing::set_env;
using vg::testing::unset_env;

TEST(PlayerKey, key_text_and_log_form) {
    EXPECT_EQ(player_key_string(PlayerKey::guest()), "guest");
    EXPECT_EQ(player_key_string(PlayerKey::of_person(42)), "42");
    EXPECT_EQ(player_key_string(PlayerKey::of_person(-7)), "-7");
    EXPECT_EQ(player_key_string(PlayerKey::of_person(0)), "0");
    // The smallest 64-bit value has no positive counterpart, so text made by negating the number
    // first would overflow here.
    EXPECT_EQ(player_key_string(PlayerKey::of_person(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(fmt::format("{}", PlayerKey::of_person(7)), "Person(7)");
    EXPECT_EQ(fmt::format("{}", PlayerKey::guest()), "Guest");
    // The guest is a kind of its own and not person 0, so the two never share a record.
    EXPECT_NE(PlayerKey::guest(), PlayerKey::of_person(0));
}

#if !defined(_WIN32)
// Walks down the order of preference: each variable has to be removed before the next choice
// shows, because APPDATA wins over HOME and HOME over the temp folder.
TEST(DataDir, follows_appdata_then_home_then_a_private_temp_folder) {
    set_env("APPDATA", "/x/app");
    EXPECT_EQ(data_dir(), fs::path("/x/app/Vorrel Games"));
    set_env("APPDATA", "");  // set but empty still counts
    // An empty base leaves a relative path.
    EXPECT_EQ(data_dir(), fs::path("Vorrel Games"));
    unset_env("APPDATA");
    set_env("HOME", "/h");
    EXPECT_EQ(data_dir(), fs::path("/h/Library/Application Support/Vorrel Games"));
    unset_env("HOME");
    const fs::path tmp = vg::testing::test_root() / "tmp";
    set_env("TMPDIR", tmp.string());
    // The user id in the name keeps users who share a temp folder apart.
    const fs::path mine = tmp / ("vorrel-games-" + std::to_string(getuid()));
    EXPECT_EQ(data_dir(), mine / "Library/Application Support/Vorrel Games");
    // data_dir() has already made this folder. lstat looks at the entry itself, so a link would
    // not pass for a folder.
    struct stat st {};
    ASSERT_EQ(lstat(mine.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps the permission bits; 0700 gives access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(DataDir, a_link_in_the_temp_folder_is_never_followed) {
    unset_env("APPDATA");
    unset_env("HOME");
    const fs::path tmp = vg::testing::test_root() / "tmp";
    const fs::path elsewhere = vg::testing::test_root() / "elsewhere";
    fs::create_directories(tmp);
    fs::create_directories(elsewhere);
    set_env("TMPDIR", tmp.string());
    const fs::path mine = tmp / ("vorrel-games-" + std::to_string(getuid()));
    // The link takes the very name data_dir() would use, and points at a real folder, so following
    // it would work without any error.
    fs::create_directory_symlink(elsewhere, mine);
    const fs::path dir = data_dir();
    // Three steps up strip the two Library levels and the games' own folder, leaving the folder
    // made directly in the temp folder.
    EXPECT_NE(dir.parent_path().parent_path().parent_path(), mine);
    // rfind from position 0 is a starts-with test: the fallback has the usual name, a dash and
    // some ending.
    EXPECT_EQ(dir.string().rfind(mine.string() + "-", 0), 0u) << dir;
    struct stat st {};
    ASSERT_EQ(lstat(dir.parent_path().parent_path().parent_path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(DataDir, a_refused_temp_folder_gives_one_fallback_folder_per_run) {
    unset_env("APPDATA");
    unset_env("HOME");
    const fs::path tmp = vg::testing::test_root() / "tmp";
    fs::create_directories(tmp);
    set_env("TMPDIR", tmp.string());
    const std::string mine = "vorrel-games-" + std::to_string(getuid());
    // A plain file blocks the name, so the usual folder cannot be made there.
    put(tmp / mine, "another user's file");
    const fs::path first = data_dir();
    // Later calls must return the first call's folder; a new one each time would scatter the data
    // of a single run.
    EXPECT_EQ(data_dir(), first);
    EXPECT_EQ(data_dir(), first);
    size_t fallbacks = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(tmp)) {
        if (e.path().filename().string().rfind(mine + "-", 0) == 0) ++fallbacks;
    }
    EXPECT_EQ(fallbacks, 1u);
}

#else
TEST(DataDir, follows_appdata_then_home) {
    set_env("APPDATA", "C:\\x\\app");
    EXPECT_EQ(data_dir(), fs::path("C:\\x\\app\\Vorrel Games"));
    // (The C runtime keeps no empty variables on Windows: "set but empty" cannot arise.)
    unset_env("APPDATA");
    set_env("HOME", "C:\\h");
    // Joined part by part, so the expected path gets the platform's own separators.
    EXPECT_EQ(data_dir(), fs::path("C:\\h") / "Library" / "Application Support" / "Vorrel Games");
}

#endif

// A folder named in characters outside any ANSI code page is the folder written to.
TEST(DataDir, a_user_folder_outside_ascii_is_used_as_named) {
    const fs::path user = vg::testing::test_root() / fs::path(u8"\u0410\u043d\u043d\u0430 \u5bb6");
    // u8string() gives char8_t in C++20 while set_env takes plain char; the cast passes the same
    // UTF-8 bytes on unchanged.
    set_env("APPDATA", reinterpret_cast<const char*>(user.u8string().c_str()));
    EXPECT_EQ(data_dir(), user / "Vorrel Games");
    const fs::path file = data_dir() / "f.json";
    // A value here is an error, so none means the folders are there.
    ASSERT_FALSE(make_parent_folders(file).has_value());
    ASSERT_TRUE(write_atomic(file, "bytes").ok());
    EXPECT_EQ(slurp(user / "Vorrel Games" / "f.json"), "bytes");
}

TEST(WriteAtomic, replaces_the_file_and_leaves_no_tmp) {
    const fs::path p = vg::testing::test_root() / "f.json";
    ASSERT_TRUE(write_atomic(p, "one").ok());
    // The second write covers a target that already exists.
    ASSERT_TRUE(write_atomic(p, "two").ok());
    EXPECT_EQ(slurp(p), "two");
    EXPECT_FALSE(fs::exists(path_with_suffix(p, ".tmp")));
}

TEST(WriteAtomic, a_failed_rename_keeps_the_target_and_the_tmp_holds_the_bytes) {
    // A folder at the target path: the rename fails, even for root.
    const fs::path p = vg::testing::test_root() / "f.json";
    // The child keeps the folder from being empty, so a rename cannot simply take its place.
    fs::create_directories(p / "inside");
    const vg::Status s = write_atomic(p, "new");
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(fs::is_directory(p / "inside"));
    EXPECT_EQ(slurp(path_with_suffix(p, ".tmp")), "new");
    // With the folder gone, the next write has to succeed although the ".tmp" of the failed one is
    // still lying there.
    fs::remove_all(p);
    ASSERT_TRUE(write_atomic(p, "newer").ok());
    EXPECT_EQ(slurp(p), "newer");
    EXPECT_FALSE(fs::exists(path_with_suffix(p, ".tmp")));
}

TEST(WriteAtomic, a_folder_where_the_tmp_goes_fails_and_leaves_the_file) {
    const fs::path p = vg::testing::test_root() / "f.json";
    put(p, "old");
    // The new bytes have nowhere to go, so the write fails before the target is touched.
    fs::create_directories(path_with_suffix(p, ".tmp"));
    EXPECT_FALSE(write_atomic(p, "new").ok());
    EXPECT_EQ(slurp(p), "old");
}

TEST(WriteAtomic, a_path_without_a_folder_is_written) {
    // A bare file name is resolved against the working directory, which belongs to the whole
    // process and stays changed after this test.
    fs::current_path(vg::testing::test_root());
    ASSERT_TRUE(write_atomic("plain.json", "x").ok());
    EXPECT_EQ(slurp(vg::testing::test_root() / "plain.json"), "x");
}

TEST(KeepBadCopy, names_copies_by_second_and_counter_and_never_overwrites) {
    const fs::path p = vg::testing::test_root() / "marbleglide.json";
    // The clock counts milliseconds and the name takes whole seconds: 99,999 ms gives 99.
    const vg::WallClock at_99 = [] { return std::int64_t{99'999}; };
    auto first = keep_bad_copy(p, "a", at_99);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, vg::testing::test_root() / "marbleglide.json.99.bad");
    // Takes counter 3 in advance. The second copy gets -2, and the third must step over -3 to -4
    // and leave the old file alone.
    put(vg::testing::test_root() / "marbleglide.json.99-3.bad", "old");
    auto second = keep_bad_copy(p, "b", at_99);
    // Empty bytes still make a copy of their own.
    auto third = keep_bad_copy(p, "", at_99);
    ASSERT_TRUE(second.ok() && third.ok());
    EXPECT_EQ(second->filename(), "marbleglide.json.99-2.bad");
    EXPECT_EQ(third->filename(), "marbleglide.json.99-4.bad");
    EXPECT_EQ(slurp(*first), "a");
    EXPECT_EQ(slurp(*second), "b");
    EXPECT_EQ(slurp(*third), "");
    EXPECT_EQ(slurp(vg::testing::test_root() / "marbleglide.json.99-3.bad"), "old");
    // A time before 1970 is held at 0, so the name carries no minus sign.
    auto before_1970 = keep_bad_copy(p, "c", [] { return std::int64_t{-5000}; });
    ASSERT_TRUE(before_1970.ok());
    EXPECT_EQ(before_1970->filename(), "marbleglide.json.0.bad");
}

TEST(KeepBadCopy, reports_a_folder_that_is_missing) {
    // The missing folder is reported and not created.
    auto copy = keep_bad_copy(vg::testing::test_root() / "no" / "f.json", "x");
    EXPECT_FALSE(copy.ok());
}

TEST(StoredVersion, only_a_non_negative_integer_above_ours_is_newer) {
    struct Case {
        const char* text;
        bool newer;
        std::uint64_t version;
    };
    // The largest 64-bit value still counts as a version, and one more does not. A fraction, a
    // sign, quotes or text after the end also rule a version out, so such a file counts as damaged
    // and not as newer.
    const Case cases[] = {
        {R"({"version":2,"players":{}})", true, 2},
        {R"({"players":{},"version":18446744073709551615})", true, 18446744073709551615ull},
        {R"({"version":1})", false, 0},
        {R"({"version":0})", false, 0},
        {R"({"version":2.0})", false, 0},
        {R"({"version":-1})", false, 0},
        {R"({"version":"2"})", false, 0},
        {R"({"version":null})", false, 0},
        {R"({"version":18446744073709551616})", false, 0},
        {R"([2,{}])", false, 0},
        {"not json", false, 0},
        {R"({"version":2} x)", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // The second argument is the version this side knows, so 1 itself is not newer.
        const StoredVersion v = stored_version_is_newer(c.text, 1);
        EXPECT_EQ(v.newer, c.newer) << c.text;
        // The number means something only when newer is set.
        if (c.newer) {
            EXPECT_EQ(v.version, c.version) << c.text;
        }
    }
}

namespace {
// Child processes take their words as plain strings, so the path travels as UTF-8 bytes;
// try_store_lock turns them back into a path.
std::string utf8_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
}  // namespace

// Whether this process can take the lock file's lock without waiting (words: the lock
// file): 0 when it got it, 1 when another holds it.
VG_CHILD_ROUTINE(try_store_lock) {
    const fs::path lock_path = fs::path(std::u8string(words.at(0).begin(), words.at(0).end()));
#if defined(_WIN32)
    // OPEN_EXISTING never makes the file, so a missing one ends in exit 2. All sharing is allowed,
    // so the open succeeds beside the holder's handle and the lock alone decides.
    HANDLE h = CreateFileW(lock_path.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 2;
    OVERLAPPED ov{};
    // The range covers every possible offset; Windows allows locks past the end, so an empty file
    // can be locked too.
    const bool got = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                                MAXDWORD, &ov);
    CloseHandle(h);
#else
    // Without O_CREAT a missing lock file ends in exit 2 and is not mistaken for a free lock.
    const int fd = open(lock_path.c_str(), O_WRONLY);
    if (fd < 0) return 2;
    // LOCK_NB returns at once when another holds the lock, so the child cannot hang and neither
    // can the parent waiting for it.
    const bool got = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
#endif
    return got ? 0 : 1;
}

TEST(StoreLock, excludes_another_process_until_dropped) {
    const fs::path p = vg::testing::test_root() / "f.json";
    const fs::path lock_path = path_with_suffix(p, ".lock");
    // Starts a new child for each question. Exit 2 gets a check of its own, as it would otherwise
    // look just like a lock held by another.
    auto other_can_lock = [&] {
        vg::testing::Child other("try_store_lock", {utf8_of(lock_path)});
        const auto ended = other.wait();
        EXPECT_FALSE(ended.killed);
        EXPECT_NE(ended.code, 2) << "the other process could not open the lock file";
        return ended.code == 0;
    };
    {
        // The lock lasts as long as this object, so the closing brace releases it before the
        // second question.
        std::optional<StoreLock> lock = lock_store_file(p);
        ASSERT_TRUE(lock.has_value());
        EXPECT_FALSE(other_can_lock());
    }
    EXPECT_TRUE(other_can_lock());
    // The lock file stays behind, empty. Deleting it on release could leave two processes holding
    // locks on two different files of the same name.
    EXPECT_TRUE(fs::exists(lock_path));
    EXPECT_EQ(fs::file_size(lock_path), 0u);
}

#if defined(_WIN32)
// Windows locks belong to a handle: a second handle of this process is kept out the
// same way another process is.
TEST(StoreLock, excludes_another_handle_until_dropped) {
    const fs::path p = vg::testing::test_root() / "f.json";
    const fs::path lock_path = path_with_suffix(p, ".lock");
    auto other_can_lock = [&] {
        HANDLE h = CreateFileW(lock_path.c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // A failed open looks like a held lock here; the check after the block, which needs true,
        // rules that out.
        if (h == INVALID_HANDLE_VALUE) return false;
        OVERLAPPED ov{};
        const bool got = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                    MAXDWORD, MAXDWORD, &ov);
        CloseHandle(h);
        return got;
    };
    {
        std::optional<StoreLock> lock = lock_store_file(p);
        ASSERT_TRUE(lock.has_value());
        EXPECT_FALSE(other_can_lock());
    }
    EXPECT_TRUE(other_can_lock());
    EXPECT_TRUE(fs::exists(lock_path));
    EXPECT_EQ(fs::file_size(lock_path), 0u);
}

// A reader holding the target open never stops a write; it keeps the bytes it opened.
TEST(WriteAtomic, a_reader_holding_the_target_open_does_not_stop_a_write) {
    const fs::path p = vg::testing::test_root() / "f.json";
    ASSERT_TRUE(write_atomic(p, "one").ok());
    // FILE_SHARE_DELETE is what lets the name be given to a new file while this handle is open.
    HANDLE reader =
        CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(write_atomic(p, "two").ok());
    char buf[8] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(reader, buf, sizeof buf, &got, nullptr));
    // The handle stays with the old file, while the path already leads to the new one.
    EXPECT_EQ(std::string(buf, got), "one");
    CloseHandle(reader);
    EXPECT_EQ(slurp(p), "two");
}

#endif

TEST(StoreLock, gives_nothing_when_the_lock_file_cannot_be_made) {
    // The folder is not created on the way, and callers get an empty optional they have to test.
    EXPECT_FALSE(lock_store_file(vg::testing::test_root() / "missing" / "f.json").has_value());
}

TEST(Frame, written_compact_with_version_first_and_players_in_byte_order) {
    json::Object players;
    // Set out of order on purpose. Keys sort as text: "10" comes before "9" because '1' is below
    // '9', and "guest" comes last.
    players.set(player_key_string(PlayerKey::guest()), json::Object{});
    players.set(player_key_string(PlayerKey::of_person(10)), json::Object{{"a", 1}});
    players.set(player_key_string(PlayerKey::of_person(9)), json::Object{});
    EXPECT_EQ(*write_frame(players), R"({"version":1,"players":{"10":{"a":1},"9":{},"guest":{}}})");
    EXPECT_EQ(*write_frame({}), R"({"version":1,"players":{}})");
}

// The frame can also be put together from texts made per player. Both ways must agree to the byte,
// or the same players would give different files.
TEST(Frame, text_from_player_texts_is_byte_for_byte_the_written_frame) {
    json::Object players;
    // These values need care in writing: non-ASCII text, quotes, a line break and a fraction. One
    // of the keys below needs escaping as well.
    players.set("guest", json::Object{{"s", "caf\xc3\xa9 \"q\"\n"}, {"f", 1.5}});
    players.set("10", json::Array{-1, 2.0, json::Value()});
    players.set("9", json::Object{});
    players.set("we\"ird\x01", true);
    for (const json::Object& case_players : {players, json::Object{}}) {
        auto texts = game_file_player_texts(case_players);
        ASSERT_TRUE(texts.ok());
        EXPECT_EQ(game_file_text(*texts), *write_frame(case_players));
    }
    json::Object bad;
    // The byte 0xFF occurs nowhere in UTF-8, so the record has no JSON text and the error must
    // come back.
    bad.set("7", json::Value(std::string("\xff")));
    EXPECT_FALSE(game_file_player_texts(bad).ok());
}

TEST(Frame, reading_accepts_the_two_forms_and_refuses_the_rest) {
    struct Case {
        const char* text;
        bool readable;
    };
    // Two forms are read: an object with one version and one players member, in any order and with
    // extras allowed, and an array of exactly a version and a players object. The version must be
    // a non-negative integer; 0 will do.
    const Case cases[] = {
        {R"({"version":1,"players":{}})", true},
        {R"( {"players":{"a":1},"version":0,"extra":[1]} )", true},
        {R"([1,{"a":{}}])", true},
        {R"([1])", false},
        {R"([1,{},3])", false},
        {R"({"version":1})", false},
        {R"({"players":{}})", false},
        {R"({"version":1,"version":1,"players":{}})", false},
        {R"({"version":1,"players":{},"players":{}})", false},
        {R"({"version":1.5,"players":{}})", false},
        {R"({"version":-1,"players":{}})", false},
        {R"({"version":"1","players":{}})", false},
        {R"({"version":1,"players":[]})", false},
        {R"({"version":1,"players":{}}x)", false},
        {R"("x")", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_frame(c.text, 127).ok(), c.readable) << c.text;
    }
}

TEST(Frame, a_repeated_player_keeps_the_last_value_and_extra_members_are_dropped) {
    // A repeated player is tolerated and the later value wins, whereas a repeated version or
    // players member makes the frame unreadable.
    auto f = read_frame(R"({"x":{"y":1},"version":1,"players":{"7":1,"7":{"b":2}}})", 127);
    ASSERT_TRUE(f.ok()) << f.error();
    EXPECT_EQ(f->players.size(), 1u);
    EXPECT_EQ(*f->players.find("7"), json::Value(json::Object{{"b", 2}}));
    // Only the players are written back, so the member "x" does not survive a read and a write.
    EXPECT_EQ(*write_frame(f->players), R"({"version":1,"players":{"7":{"b":2}}})");
}

TEST(LoadReport, log_form) {
    EXPECT_EQ(fmt::format("{}", LoadReport{}),
              "LoadReport { backed_up: false, skipped: 0, newer: None, error: None }");
    EXPECT_EQ(fmt::format("{}", LoadReport{true, 3, 2, std::string("C:\\a \"b\"\n\x01")}),
              "LoadReport { backed_up: true, skipped: 3, newer: Some(2), error: "
              "Some(\"C:\\\\a \\\"b\\\"\\n\\u{1}\") }");
    // C2 85 is one character, the control U+0085, and so gives a single escape. The bytes C3 A9
    // are a printable letter and pass unchanged.
    EXPECT_EQ(quoted_debug("\x7f\xC2\x85 caf\xC3\xA9\t"), "\"\\u{7f}\\u{85} caf\xC3\xA9\\t\"");
}
