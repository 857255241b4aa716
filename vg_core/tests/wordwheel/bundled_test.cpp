/*
 * Checks the level list compiled into the library against its data file, the parser, the game and
 * the level tool. The first tests work in memory on bundled_levels(), which gives every caller the
 * same vector. The tool tests run the built program through the shell, catch its output in a file
 * under the test root and look for expected messages. Letters, counts and line numbers are
 * literals here, so they must be kept in step with the list.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "test_env.hpp"
#include "vg_core/wordwheel/play.hpp"

using namespace vg_core::wordwheel;

namespace {

const std::string LEVEL_FILE = std::string(VG_SOURCE_DIR) + "/vg_core/data/wordwheel_levels.txt";
const std::string TOOL = std::string(VG_BINARY_DIR) + "/tools/wordwheel-levels/wordwheel-levels";

// Binary mode keeps every byte, so comparisons with compiled or generated text see line endings
// too. A file that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the level tool and gives its exit status and what it printed.
std::pair<int, std::string> run_tool(const std::string& args) {
    const auto out = vg::testing::test_root() / "tool-output.txt";
    // stdout is redirected first so that 2>&1 sends stderr to the same file; in the other order
    // the error messages would not reach the caller.
    const std::string command = TOOL + " " + args + " > " + out.string() + " 2>&1";
    const int status = std::system(command.c_str());
    return {status, read_file(out.string())};
}

std::string write_temp(const std::string& name, const std::string& text) {
    const auto path = vg::testing::test_root() / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed on.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

}  // namespace

TEST(WordwheelBundled, has_240_levels_that_all_start) {
    const auto& levels = bundled_levels();
    ASSERT_EQ(levels.size(), 240u);
    EXPECT_EQ(&levels, &bundled_levels());  // parsed once, shared
    EXPECT_EQ(levels[0].letters, "hurlc");
    EXPECT_EQ(levels[0].words.size(), 3u);
    EXPECT_EQ(levels[60].letters, "tcsiom");
    EXPECT_EQ(levels[170].letters, "dnugiel");
    for (size_t i = 0; i < levels.size(); ++i) {
        auto grid = check_level_grid(levels[i]);
        // start_level stops the process on a level that fails this check, so the failure has to be
        // reported with its level number first.
        ASSERT_TRUE(grid.ok()) << "level " << i + 1 << ": " << grid.error();
        const WordwheelPlay play = start_level(levels[i]);
        EXPECT_FALSE(level_complete(play));
    }
}

TEST(WordwheelBundled, first_use_from_many_threads_parses_once) {
    std::vector<const std::vector<WordwheelLevel>*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &bundled_levels(); });
    }
    for (auto& t : threads) t.join();
    for (const auto* levels : seen) {
        EXPECT_EQ(levels, seen[0]);
        EXPECT_EQ(levels->size(), 240u);
    }
}

TEST(WordwheelBundled, compiled_text_is_the_data_file) {
    EXPECT_EQ(bundled_levels_text(), read_file(LEVEL_FILE));
}

TEST(WordwheelBundled, the_first_level_is_line_four) {
    std::string text(bundled_levels_text());
    const size_t start = text.find("hurlc|");
    ASSERT_NE(start, std::string::npos);
    text.replace(start, text.find('\n', start) - start, "broken");
    auto parsed = parse_levels(text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), "line 4: not three parts: broken");
}

TEST(WordwheelBundled, every_level_can_be_finished_by_its_words) {
    for (const auto& level : bundled_levels()) {
        WordwheelPlay play = start_level(level);
        for (const auto& w : level.bonus) {
            // Bonus is required and BonusAgain is not enough, so a bonus word listed twice in a
            // level fails here.
            EXPECT_TRUE(std::holds_alternative<outcome::Bonus>(check_guess(play, w))) << w;
        }
        for (const auto& w : level.words) {
            const auto outcome = check_guess(play, w.word);
            // AlreadyFound is fine: crossing words may have filled all of this word's cells before
            // its turn.
            EXPECT_TRUE(std::holds_alternative<outcome::Found>(outcome) ||
                        std::holds_alternative<outcome::AlreadyFound>(outcome))
                << w.word;
        }
        EXPECT_TRUE(level_complete(play)) << level.letters;
    }
}

// The level tool is a program of the build machine: on Windows (under Wine) there is
// none to run.
class WordwheelLevelTool : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(_WIN32)
        GTEST_SKIP() << "the level tool is built for Linux only";
#endif
    }
};

TEST_F(WordwheelLevelTool, the_built_in_list_passes_every_check) {
    const auto [status, output] = run_tool("--check " + LEVEL_FILE);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("every check passes"), std::string::npos) << output;
}

TEST_F(WordwheelLevelTool, the_built_in_list_is_what_the_tool_prints) {
    const auto out = vg::testing::test_root() / "generated.txt";
    // stderr is thrown away here, unlike in run_tool, because the output must match the file byte
    // for byte.
    const int status = std::system((TOOL + " > " + out.string() + " 2>/dev/null").c_str());
    ASSERT_EQ(status, 0);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole texts.
    EXPECT_TRUE(read_file(out.string()) == read_file(LEVEL_FILE))
        << "run the wordwheel-levels tool and commit its output";
}

TEST_F(WordwheelLevelTool, check_reports_broken_levels_with_their_lines) {
    std::string text = read_file(LEVEL_FILE);
    // Level 2 (line 5) gains a bonus word its wheel cannot spell.
    const size_t line5 = [&] {
        size_t at = 0;
        for (int i = 0; i < 4; ++i) at = text.find('\n', at) + 1;
        return at;
    }();
    const size_t end5 = text.find('\n', line5);
    std::string level2 = text.substr(line5, end5 - line5);
    const size_t bonus = level2.rfind('|') + 1;
    // The text after the last bar is the bonus list. The insert also makes the file four bytes
    // longer, so the size message is expected as well.
    level2.insert(bonus, "zzz ");
    text.replace(line5, end5 - line5, level2);
    const auto path = write_temp("broken.txt", text);
    const auto [status, output] = run_tool("--check " + path);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("line 5: bonus word zzz cannot be spelled from"), std::string::npos)
        << output;
    EXPECT_NE(output.find("bytes, not 53599"), std::string::npos) << output;

    // Level 1 moved up a row no longer agrees with the word crossing it.
    std::string crossing = read_file(LEVEL_FILE);
    const size_t first = crossing.find("hurlc|lurch,1,3,A");
    // lurch now puts its l at column 1, row 2, where curl, running down from row 0, has its r.
    // Both strings are 17 characters long, so the file size stays the same.
    crossing.replace(first, 17, "hurlc|lurch,1,2,A");
    const auto [status2, output2] = run_tool("--check " + write_temp("crossing.txt", crossing));
    EXPECT_NE(status2, 0);
    EXPECT_NE(output2.find("line 4: curl puts r on l at column 1, row 2"), std::string::npos)
        << output2;
    EXPECT_NE(output2.find("line 4: level 1 is not hurlc|"), std::string::npos) << output2;
}
