// The finished-score hand-over's pure parts, and what it does without a family handle.
#include "vorrel_games/family/hand_over.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/app/log.hpp"
#include "vg_core/json/write.hpp"

using namespace vorrel_games::family;

namespace {

// Checks the parts of the hand-over that need no server or running app: building the detail map,
// wording each status for the player and for the log, and the answer when there is no family
// handle. Details are compared as JSON text, which shows key order and values at once. If writing
// that text fails, the helper records a test failure and returns an empty string, so the
// comparison after it still runs.
std::string detail_bytes(const Detail& detail) {
    vg::Result<std::string> text = vg_core::json::write(vg_core::json::Value(detail));
    EXPECT_TRUE(text);
    return text ? *text : std::string();
}

}  // namespace

// Keys go in unsorted, with numbers and text mixed, and must come out in alphabetical order.
TEST(HandOver, detail_maps_are_ordered_by_key_and_the_last_repeat_wins) {
    EXPECT_EQ(
        detail_bytes(score_detail_map({{"lines", 12},
                                       {"placed", 40},
                                       {"bestCombo", 3},
                                       {"perfects", 1},
                                       {"secondChance", 0},
                                       {"from", "app"}})),
        R"({"bestCombo":3,"from":"app","lines":12,"perfects":1,"placed":40,"secondChance":0})");
    EXPECT_EQ(detail_bytes(score_detail_map(
                  {{"mode", "solo"}, {"lines", 31}, {"level", 4}, {"from", "app"}})),
              R"({"from":"app","level":4,"lines":31,"mode":"solo"})");
    // The second `lines` replaces the first, so 5 remains and 3 is gone.
    EXPECT_EQ(detail_bytes(score_detail_map({{"lines", 3}, {"lines", 5}})), R"({"lines":5})");
    EXPECT_TRUE(score_detail_map({}).empty());
}

TEST(HandOver, notice_and_debug_forms_of_each_status) {
    struct Case {
        ScoreSaveStatus status;
        std::string notice;
        std::string debug;
    };
    // The notice shows a name as it is, while the debug form escapes it: quotes gain a backslash
    // and a line break becomes the two characters \n. `why` appears only in the debug form. For
    // NotSaved, having a name or not also picks the sentence.
    const Case cases[] = {
        {Queued{"ab12", "Ada"}, "Your score goes to the family board as Ada.",
         R"(Queued { id: "ab12", name: "Ada" })"},
        {Queued{"ab12", "Ann \"Q\""}, "Your score goes to the family board as Ann \"Q\".",
         R"(Queued { id: "ab12", name: "Ann \"Q\"" })"},
        {KeptOnDevice{"cd34"},
         "Nobody's signed in, so this score is kept on this device. It goes to the family "
         "board once someone signs in and adds it.",
         R"(KeptOnDevice { id: "cd34" })"},
        {NotSaved{"ef56", std::nullopt, "disk full"},
         "This device couldn't save the score. It's kept only while the app stays open, for "
         "whoever signs in.",
         R"(NotSaved { id: "ef56", name: None, why: "disk full" })"},
        {NotSaved{"ef56", "Ann \"Q\"", "a\\b\n"},
         "This device couldn't save the score, but it still goes to the family board as Ann "
         "\"Q\" if the app stays open a moment.",
         R"(NotSaved { id: "ef56", name: Some("Ann \"Q\""), why: "a\\b\n" })"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(score_notice_text(c.status), c.notice);
        EXPECT_EQ(score_save_status_debug(c.status), c.debug);
    }
}

// A null pointer and an empty resource reference must both count as having no handle, so each call
// is tried with both.
TEST(HandOver, without_a_handle_nobody_plays_and_nothing_is_saved) {
    EXPECT_TRUE(signed_in_person_id(nullptr).is_guest());
    EXPECT_TRUE(signed_in_person_id(engine::MaybeRes<FamilyHandle>(engine::Ref<FamilyHandle>{}))
                    .is_guest());

    // Has to exist before the two hand-overs, or their lines would be missed.
    engine::LogCapture log;
    const ScoreSaveStatus first = record_finished_score(nullptr, "blockdrop", 120, {});
    const ScoreSaveStatus second = record_finished_score(
        engine::MaybeRes<FamilyHandle>(engine::Ref<FamilyHandle>{}), "puzzlestack", 7, {});
    const auto* a = std::get_if<NotSaved>(&first);
    const auto* b = std::get_if<NotSaved>(&second);
    // `get_if` gives null for any other outcome, so this guards the dereferences below.
    ASSERT_TRUE(a && b);
    // The whole id must match: exactly 32 lowercase hex digits.
    EXPECT_TRUE(std::regex_match(a->id, std::regex("[0-9a-f]{32}"))) << a->id;
    // Each hand-over gets its own id, even when nothing is saved.
    EXPECT_NE(a->id, b->id);
    EXPECT_EQ(a->name, std::nullopt);
    EXPECT_EQ(a->why, "no family connection");

    std::vector<std::string> lines;
    for (const engine::LogRecord& r : log.records()) {
        if (r.target == LOG_TARGET) lines.push_back(r.message);
    }
    // The full list is compared, so there must be one line per hand-over, in call order. The ids
    // differ from run to run and are therefore taken from the statuses.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         fmt::format("family: blockdrop score 120: NotSaved {{ id: \"{}\", name: "
                                     "None, why: \"no family connection\" }}",
                                     a->id),
                         fmt::format("family: puzzlestack score 7: NotSaved {{ id: \"{}\", "
                                     "name: None, why: \"no family connection\" }}",
                                     b->id),
                     }));
}
