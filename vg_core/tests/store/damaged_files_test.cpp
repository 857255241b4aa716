// Every loader against one table of damaged files: the right ".bad" copy, the right
// report, nothing else lost, and a newer file left byte for byte as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_env.hpp"
#include "test_files.hpp"
#include "vg_core/json/write.hpp"
#include "vg_core/store/game_records.hpp"
#include "vg_core/store/kept_games.hpp"
#include "vg_core/store/marble_store.hpp"
#include "vg_core/store/sudoku_store.hpp"
#include "vg_core/store/wordwheel_store.hpp"

namespace fs = std::filesystem;
using namespace vg_core;
using store_test::put;
using store_test::slurp;

namespace {

// Accepts every action and refuses none, so the rules never turn down the trial write in
// Loader::open.
struct NoRules {
    using Action = int;
    using Outcome = bool;
    static bool apply(marbleglide::Progress&, int) { return true; }
    static bool refused(bool) { return false; }
};

// Picks which of a Row's three expectations applies to a loader.
enum class Family { Marble, Merging, Games };

// What one opening showed: the load's report, whether player 1 came through, and how a trial write
// went.
struct Opening {
    LoadReport report;
    bool has_player_1 = false;
    bool write_refused = false;  // a write after opening failed (newer file)
};

// One store under test. Its good record goes into the files as player 1's and, in the wrong-types
// row, its bad one as player 2's.
struct Loader {
    std::string name;
    Family family;
    std::string good;  // a record every version reads
    std::string bad;   // a record of the wrong types
    std::size_t max_depth;
    // Opens the store, looks for player 1, then tries a write for player 2. The look comes first,
    // so it shows what the load alone produced.
    std::function<Opening(const fs::path&)> open;
};

// Builds the loader for one kind of kept game. Form::WORD serves as both the loader's name, and so
// the file's, and the word passed on opening. The good record is a default one written out as
// JSON; the bad one is a bare number where a record belongs.
template <typename Form>
Loader games_loader() {
    return {Form::WORD,
            Family::Games,
            *json::write(Form::to_value(typename Form::Record{})),
            "7",
            128,
            [](const fs::path& path) {
                auto [store, report] = open_kept_games_at<Form>(path, Form::WORD, {});
                Opening out{report, store.keep_get(PlayerKey::of_person(1)).has_value(), false};
                // Writing for player 2 leaves player 1's record out of the trial.
                out.write_refused = !store.keep_write(PlayerKey::of_person(2), std::nullopt).ok();
                return out;
            }};
}

// Three progress stores, then the kept games. Each progress store's bad record keeps the member
// name of the good one and changes only the type beneath it, so the damage sits inside the record
// and not in the frame.
std::vector<Loader> loaders() {
    return {
        {"marbleglide", Family::Marble, R"({"coins":5})", R"({"coins":"x"})", 127,
         [](const fs::path& path) {
             auto opened = open_progress_store<MarbleProgressStore<NoRules>>(path);
             // The false is a placeholder until the write below has been tried.
             Opening out{opened.report, opened.store.players.count("1") == 1, false};
             out.write_refused =
                 store_put(opened.store, PlayerKey::of_person(2), 0).error.has_value();
             return out;
         }},
        {"sudoku", Family::Merging, R"({"easy":{"points":5}})", R"({"easy":"x"})", 127,
         [](const fs::path& path) {
             auto opened = open_progress_store<SudokuBestsStore>(path);
             Opening out{opened.report, opened.store.players.count("1") == 1, false};
             out.write_refused =
                 store_put(opened.store, PlayerKey::of_person(2), sudoku::Difficulty::Easy, 1, 1)
                     .error.has_value();
             return out;
         }},
        {"wordwheel", Family::Merging, R"({"current":5})", R"({"current":"x"})", 127,
         [](const fs::path& path) {
             auto opened = open_progress_store<WordwheelProgressStore>(path);
             Opening out{opened.report, opened.store.players.count("1") == 1, false};
             out.write_refused =
                 store_put(opened.store, PlayerKey::of_person(2), 1, 240).has_value();
             return out;
         }},
        games_loader<BlockdropForm>(),
        games_loader<PuzzlestackForm>(),
        games_loader<SudokuForm>(),
        games_loader<WordwheelForm>(),
        games_loader<RunForm>(),
    };
}

// What a loader of each family must find.
struct Expect {
    // True also demands exactly one ".bad" file holding the original bytes; false demands none.
    bool backed_up;
    // Counts records dropped one by one; it stays 0 when the whole file is given up.
    std::uint64_t skipped;
    bool kept;  // player 1's good record survives
};

// One kind of damage. The text is a function because it is built around each loader's own good and
// bad records; the expectations stand in the order marble, merging, games.
struct Row {
    std::string name;
    std::function<std::string(const Loader&)> text;
    Expect marble, merging, games;
    // The version the report must name. When set, the trial write must be refused and the file
    // stay unchanged.
    std::optional<std::uint64_t> newer;
};

// Puts the text between the braces of the players object without checking it, so a row can pass in
// broken JSON.
std::string frame_with(const std::string& players) {
    return R"({"version":1,"players":{)" + players + "}}";
}

// Player 1's good record with an extra member nested so that the file reaches `depth`
// levels: the frame and the players object are two, the record a third.
std::string nested_to(const Loader& l, std::size_t depth) {
    // For depth 127 this gives 124 arrays: 3 + 124 = 127. The depth must be at least 3, or the
    // unsigned subtraction wraps.
    const std::size_t arrays = depth - 3;
    std::string record = l.good;
    // Goes in right after the record's opening brace. A comma follows only if the record has
    // members, since "{}" is 2 characters long and needs none.
    record.insert(1, R"("deep":)" + std::string(arrays, '[') + std::string(arrays, ']') +
                         (record.size() > 2 ? "," : ""));
    return frame_with(R"("1":)" + record);
}

// The families part in three places. An empty file is backed up only by the merging loaders. A
// repeated version or a version given as text costs the others the whole file, while the merging
// loaders still keep player 1. A file 128 levels deep is read only by the kept games; 127 suits
// all and 129 none.
std::vector<Row> rows() {
    // The file as a whole is unreadable: it is copied aside, no single record is counted as
    // skipped, and player 1 is gone.
    const Expect lost_all{true, 0, false};
    const Expect fine{false, 0, true};
    return {
        {"empty",
         [](const Loader&) { return std::string(); },
         {false, 0, false},
         lost_all,
         {false, 0, false},
         std::nullopt},
        {"white space", [](const Loader&) { return std::string(" \t\r\n"); }, lost_all, lost_all,
         lost_all, std::nullopt},
        {"not JSON", [](const Loader&) { return std::string("players: 1"); }, lost_all, lost_all,
         lost_all, std::nullopt},
        {"trailing text", [](const Loader& l) { return frame_with(R"("1":)" + l.good) + "x"; },
         lost_all, lost_all, lost_all, std::nullopt},
        {"repeated version",
         [](const Loader& l) {
             return R"({"version":1,"version":1,"players":{"1":)" + l.good + "}}";
         },
         lost_all,
         {true, 0, true},
         lost_all,
         std::nullopt},
        {"wrong types",
         [](const Loader& l) { return frame_with(R"("1":)" + l.good + R"(,"2":)" + l.bad); },
         {true, 1, true},
         {true, 1, true},
         {true, 1, true},
         std::nullopt},
        {"huge number",
         [](const Loader& l) {
             // The number is about 10^23, beyond the 64-bit limit of about 1.8 * 10^19, but it is
             // still well-formed JSON, so only player 2 is skipped.
             return frame_with(R"("1":)" + l.good + R"(,"2":[99999999999999999999999])");
         },
         {true, 1, true},
         {true, 1, true},
         {true, 1, true},
         std::nullopt},
        {"127 levels", [](const Loader& l) { return nested_to(l, 127); }, fine, fine, fine,
         std::nullopt},
        {"128 levels", [](const Loader& l) { return nested_to(l, 128); }, lost_all, lost_all, fine,
         std::nullopt},
        {"129 levels", [](const Loader& l) { return nested_to(l, 129); }, lost_all, lost_all,
         lost_all, std::nullopt},
        {"invalid UTF-8",
         [](const Loader& l) { return frame_with(R"("1":)" + l.good + R"(,"\xC3(":{})"); },
         lost_all, lost_all, lost_all, std::nullopt},
        {"version 2",
         [](const Loader& l) { return R"({"version":2,"players":{"1":)" + l.good + "}}"; },
         {false, 0, false},
         {false, 0, false},
         {false, 0, false},
         2},
        {"version \"1\"",
         [](const Loader& l) { return R"({"version":"1","players":{"1":)" + l.good + "}}"; },
         lost_all,
         {true, 0, true},
         lost_all,
         std::nullopt},
    };
}

}  // namespace

// Runs every loader on every row: write the damaged bytes, open the store, then compare the
// report, player 1, the copies in the folder and the result of the trial write.
TEST(DamagedFiles, every_loader_copies_reports_and_keeps_what_it_can) {
    const fs::path dir = vg::testing::test_root() / "data";
    for (const Loader& loader : loaders()) {
        for (const Row& row : rows()) {
            SCOPED_TRACE(loader.name + ": " + row.name);
            // Each case needs an empty folder, or a ".bad" copy from the case before would be
            // counted below.
            fs::remove_all(dir);
            fs::create_directories(dir);
            const fs::path path = dir / (loader.name + ".json");
            const std::string bytes = row.text(loader);
            put(path, bytes);
            const Expect& want = loader.family == Family::Marble    ? row.marble
                                 : loader.family == Family::Merging ? row.merging
                                                                    : row.games;
            // The trial write inside open may already have replaced the file, so from here on the
            // original bytes are compared with the copy, and with the file itself only for a newer
            // version.
            const Opening got = loader.open(path);
            EXPECT_EQ(got.report.backed_up, want.backed_up);
            EXPECT_EQ(got.report.skipped, want.skipped);
            EXPECT_EQ(got.report.newer, row.newer);
            // The message is evaluated only when the check fails, so the empty optional is not
            // dereferenced on success.
            EXPECT_FALSE(got.report.error) << *got.report.error;
            EXPECT_EQ(got.has_player_1, want.kept);
            std::vector<fs::path> copies;
            for (const auto& e : fs::directory_iterator(dir)) {
                if (e.path().extension() == ".bad") {
                    copies.push_back(e.path());
                }
            }
            // ASSERT rather than EXPECT, because copies[0] below must exist.
            ASSERT_EQ(copies.size(), want.backed_up ? 1u : 0u);
            if (want.backed_up) {
                EXPECT_EQ(slurp(copies[0]), bytes);
            }
            if (row.newer) {
                EXPECT_TRUE(got.write_refused);
                EXPECT_EQ(slurp(path), bytes);
            } else {
                // Damage does not block the store: once opened, it can write again.
                EXPECT_FALSE(got.write_refused);
            }
        }
    }
}

TEST(DamagedFiles, root_proof_write_failures_leave_every_file_as_it_was) {
    // A folder where ".tmp" goes, and a folder at the file's own path: both fail for
    // root as for anyone, and the stores report the failure instead of losing data.
    const fs::path dir = vg::testing::test_root() / "data";
    for (const Loader& loader : loaders()) {
        SCOPED_TRACE(loader.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path path = dir / (loader.name + ".json");
        const std::string bytes = frame_with(R"("1":)" + loader.good);
        put(path, bytes);
        // The file itself stays readable, so player 1 loads and only the write, which needs this
        // name, fails.
        fs::create_directories(path_with_suffix(path, ".tmp"));
        Opening got = loader.open(path);
        EXPECT_TRUE(got.write_refused);
        EXPECT_TRUE(got.has_player_1);
        EXPECT_EQ(slurp(path), bytes);
        fs::remove_all(dir);
        // Turns the file's own path into a folder that is not empty. Reading now fails too, so the
        // report carries an error, unlike in the first half.
        fs::create_directories(path / "inside");
        got = loader.open(path);
        EXPECT_TRUE(got.report.error.has_value());
        EXPECT_TRUE(got.write_refused);
        EXPECT_TRUE(fs::is_directory(path / "inside"));
    }
}
