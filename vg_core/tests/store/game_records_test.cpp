/*
 * Checks that game records turn into JSON values and back without loss, and pins which unusual
 * values the readers take or refuse. Each record type gets the same treatment: a known record is
 * written, its text is compared in full or in part with a literal, and the text is read back and
 * compared with the original. The rule tables then change one member of that good record at a
 * time, so a refusal can be put down to that member alone. Those cases go through real JSON text,
 * which makes the number kinds chosen by the parser part of the test.
 */
#include "vg_core/store/game_records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "vg_core/json/read.hpp"
#include "vg_core/json/write.hpp"

using namespace vg_core;

namespace {

// A text that does not parse is recorded as a failure without stopping the test, and a default
// Value stands in for it, so the caller never dereferences an empty result.
json::Value parsed(const std::string& text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.ok()) << text;
    return v.ok() ? *v : json::Value();
}

// The write result is dereferenced unchecked, so strings and names passed in must be valid UTF-8.
// NaN and infinity are no problem, because they are written as null.
std::string text_of(const json::Value& v) {
    return *json::write(v);
}

// A value's text with one member replaced (or removed when `with` is empty).
std::string with_member(const json::Value& base, const std::string& name, const std::string& with) {
    // Edits a copy, so one base can serve every row of a table. Note that "null" and an empty
    // `with` differ: the first leaves the member there with a null value, the second takes it out.
    json::Object o = base.object();
    if (with.empty()) {
        o.erase(name);
    } else {
        // `with` is JSON text, so a string value needs its own quotes. A name the object does not
        // have yet is added, which is how the unknown-member cases are built.
        o.set(name, parsed(with));
    }
    return text_of(json::Value(o));
}

marbleglide::Run sample_run() {
    marbleglide::Run r;
    // The largest unsigned 64-bit number. A double would round it up to 18446744073709551616, so
    // it survives only if the seed stays an integer all the way.
    r.seed = 18446744073709551615ull;
    r.levels = {1, 2, 3};
    r.pos = {10.5, -2.0};
    r.vel = {220.0, 0.1};
    r.ground = 20.0;
    r.speed = 220.0;
    // Has no exact binary or short decimal form, so the run compares equal after reading only if
    // enough digits were written.
    r.time = 1.0 / 120.0;
    r.night_x = -1500.0;
    r.score = 12.25;
    r.mult = 3;
    r.best_mult = 4;
    r.smooth = 5;
    r.coins = 6;
    r.coin_value = 2;
    // Ascending and without repeats, which is the form the writer gives back; another order here
    // would not match the expected text.
    r.collected = {3, 7};
    r.air = 0.0;
    r.sky_done = true;
    r.spin = -3.5;
    r.over = false;
    return r;
}

}  // namespace

TEST(RunRecord, written_in_key_order_and_read_back) {
    // The literal below is the stored format. Floating-point members keep a decimal point even
    // when whole (220.0), while counters have none, and the readers depend on that difference for
    // integer members.
    const json::Value v = run_to_value(sample_run());
    EXPECT_EQ(
        text_of(v),
        R"({"air":0.0,"best_mult":4,"coin_value":2,"coins":6,"collected":[3,7],"ground":20.0,)"
        R"("levels":[1,2,3],"mult":3,"night_x":-1500.0,"over":false,"pos":[10.5,-2.0],)"
        R"("score":12.25,"seed":18446744073709551615,"sky_done":true,"smooth":5,"speed":220.0,)"
        R"("spin":-3.5,"time":0.008333333333333333,"vel":[220.0,0.1]})");
    // Reads from re-parsed text rather than from `v`, so a number that changed kind on its way
    // through the text would show up here.
    auto back = run_from_value(parsed(text_of(v)));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_TRUE(marbleglide::marble_run_eq(*back, sample_run()));
}

TEST(RunRecord, field_rules) {
    const json::Value base = run_to_value(sample_run());
    struct Case {
        const char* name;
        const char* value;  // empty: the member is removed
        bool reads;
    };
    // Counters such as mult need an integer from 0 to 4294967295: "1.0" fails because it parses as
    // a float, whatever its value. The reverse is allowed, so speed takes the integer 220. Leaving
    // out ground or making it null is fine, but mult accepts neither. levels needs three entries,
    // and 256 is too large for one, while 9 passes although the sample stops at 3.
    const Case cases[] = {
        {"mult", "1.0", false},
        {"mult", "-1", false},
        {"mult", "4294967296", false},
        {"mult", "\"1\"", false},
        {"mult", "4294967295", true},
        {"mult", "null", false},
        {"mult", "", false},
        {"levels", "[1,2]", false},
        {"levels", "[1,2,3,4]", false},
        {"levels", "[256,0,0]", false},
        {"levels", "[9,9,9]", true},
        {"ground", "", true},
        {"ground", "null", true},
        {"speed", "220", true},
        {"speed", "null", false},
        {"speed", "\"1\"", false},
        {"collected", "[7,3,7]", true},
        {"collected", "{}", false},
        {"sky_done", "1", false},
        {"trail", "[1,2]", true},
        {"pos", "[1]", false},
        {"seed", "18446744073709551616", false},
    };
    for (const Case& c : cases) {
        const std::string text = with_member(base, c.name, c.value);
        EXPECT_EQ(run_from_value(parsed(text)).ok(), c.reads) << text;
    }
    // Absent ground must read as an empty optional, not as a height of 0.0. The dereference relies
    // on the table row above that accepts this same text.
    auto air = run_from_value(parsed(with_member(base, "ground", "")));
    EXPECT_FALSE(air->ground.has_value());
    auto set = run_from_value(parsed(with_member(base, "collected", "[7,3,7]")));
    // Repeats collapse and the order is made ascending, so [7,3,7] comes back out as [3,7].
    EXPECT_EQ(text_of(run_to_value(*set)).find(R"("collected":[3,7])") != std::string::npos, true);
    auto trail = run_from_value(parsed(with_member(base, "trail", "[1,2]")));
    // An unknown member is skipped while reading and is not carried along: writing the run again
    // gives the base text without trail.
    EXPECT_EQ(text_of(run_to_value(*trail)), text_of(base));
}

TEST(RunRecord, positional_form_needs_every_field) {
    const json::Value value = run_to_value(sample_run());
    const json::Object& o = value.object();
    json::Array positional;
    // The order of this list is the format itself. An array carries no names, so swapping two
    // entries of the same kind would put values in the wrong fields without an error. It differs
    // from the byte order used for the object form.
    for (const char* name : {"seed", "levels", "pos", "vel", "ground", "speed", "time", "night_x",
                             "score", "mult", "best_mult", "smooth", "coins", "coin_value",
                             "collected", "air", "sky_done", "spin", "over"}) {
        positional.push_back(*o.find(name));
    }
    auto read = run_from_value(json::Value(positional));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(marbleglide::marble_run_eq(*read, sample_run()));
    // Takes off `over`, leaving 18 of the 19 entries. A missing trailing field is refused instead
    // of being given a default.
    positional.pop_back();
    EXPECT_FALSE(run_from_value(json::Value(positional)).ok());
    // The first false restores the full 19 entries and the second makes 20. Since false is a valid
    // value for `over`, the length alone is what gets refused.
    positional.emplace_back(false);
    positional.emplace_back(false);
    EXPECT_FALSE(run_from_value(json::Value(positional)).ok());
    EXPECT_FALSE(run_from_value(json::Value(nullptr)).ok());
    EXPECT_FALSE(run_from_value(json::Value("run")).ok());
}

TEST(RunRecord, an_infinite_speed_is_written_as_null_and_refused_when_read) {
    marbleglide::Run r = sample_run();
    // JSON has no infinity, so the writer puts null. Because speed does not accept null, such a
    // run is lost on reading instead of coming back with some other speed.
    r.speed = std::numeric_limits<double>::infinity();
    const std::string text = text_of(run_to_value(r));
    EXPECT_NE(text.find(R"("speed":null)"), std::string::npos);
    EXPECT_FALSE(run_from_value(parsed(text)).ok());
}

TEST(PuzzlestackRecord, forms_and_rules) {
    puzzlestack::Saved s;
    s.seed = 9;
    s.board.assign(220, 0);
    // The negative last coordinate makes sure piece positions are handled as signed numbers.
    s.active = puzzlestack::SavedPiece{3, 1, 4, -2};
    s.hold = 2;
    s.fall_ms = 12.5;
    const std::string text = text_of(puzzlestack_saved_to_value(s));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check. It spares the literal from spelling out all 220 board cells.
    EXPECT_EQ(text.rfind(R"({"active":{"kind":3,"rot":1,"x":4,"y":-2},"b2b":false,"board":[0,)", 0),
              0u);
    EXPECT_NE(text.find(R"("hold":2,"hold_used":false,"level":1,"lines":0,"lock_ms":0.0,)"
                        R"("lock_resets":0,"lowest_y":0,"next":0,"pieces":0,"score":0,"seed":9})"),
              std::string::npos);
    // combo was not set above, so -1 is its starting value, and the field has to accept negative
    // numbers.
    EXPECT_NE(text.find(R"("combo":-1,"fall_ms":12.5,)"), std::string::npos);
    auto back = puzzlestack_saved_from_value(parsed(text));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, s);

    const json::Value base = parsed(text);
    // A null piece and, further down, a missing hold both read as an empty optional.
    auto none = puzzlestack_saved_from_value(parsed(with_member(base, "active", "null")));
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->active);
    EXPECT_FALSE(puzzlestack_saved_from_value(parsed(with_member(base, "hold", "")))->hold);
    // A nested piece may also be an array, in the order kind, rot, x, y, even while the record
    // around it is an object.
    auto positional =
        puzzlestack_saved_from_value(parsed(with_member(base, "active", "[3,0,4,5]")));
    ASSERT_TRUE(positional.ok());
    EXPECT_EQ(*positional->active, (puzzlestack::SavedPiece{3, 0, 4, 5}));
    // Readable, though the rules will not rebuild a game from them.
    for (auto [name, value] : {std::pair{"board", "[0]"},
                               {"hold", "0"},
                               {"level", "0"},
                               {"fall_ms", "-1"},
                               {"active", "[1,4,0,0]"}}) {
        // Reading checks kinds and number ranges, not game sense: -1 is a valid double and a
        // one-cell board is a valid list. Code that rebuilds a game from a record must therefore
        // do its own checks.
        EXPECT_TRUE(puzzlestack_saved_from_value(parsed(with_member(base, name, value))).ok())
            << name;
    }
    // Values just outside what the fields can hold: 2147483648 is one above the signed 32-bit
    // maximum and -2147483649 one below the minimum. A piece also needs all four parts, in the
    // array form and in the object form.
    for (auto [name, value] : {std::pair{"combo", "2147483648"},
                               {"lowest_y", "-2147483649"},
                               {"active", "[1,2,3]"},
                               {"active", "{\"kind\":1,\"rot\":0,\"x\":0}"},
                               {"board", "[256]"},
                               {"hold", "-1"}}) {
        EXPECT_FALSE(puzzlestack_saved_from_value(parsed(with_member(base, name, value))).ok())
            << name;
    }
    // Each insertion goes right after the opening brace, so the second lands in front and the text
    // starts with score 4, then score 5. The original score of 0 is renamed to x, since as the
    // last one it would win. That leaves 5 as the last score, and the unknown x is ignored.
    std::string twice = text;
    twice.insert(1, R"("score":5,)");
    twice.insert(1, R"("score":4,)");
    twice.replace(twice.find(R"("score":0)"), 9, R"("x":0)");
    auto repeated = puzzlestack_saved_from_value(parsed(twice));
    ASSERT_TRUE(repeated.ok());
    EXPECT_EQ(repeated->score, 5u);
}

TEST(SudokuRecord, forms_and_rules) {
    sudoku::Saved s;
    // The writer lowers the case of this name, so it comes back as "hard" and the record is not
    // equal to the original until the capital is put back.
    s.level = "Hard";
    s.seed = 18446744073709551615ull;
    s.givens = "1";
    s.solution = "2";
    s.values = "3";
    // Runs up to 65535, the most that 16 bits hold; 65536 is refused in the table below.
    s.notes = {0, 1024, 65535};
    s.hinted = "0";
    s.mistakes = 1;
    s.hints = 2;
    // One undo step for cell 5 with two earlier cell states. In the text the step is an object,
    // but each state is a bare array of four.
    s.undo = {{5, {{5, 0, 6, false}, {6, 1, 2, true}}}};
    s.secs = 30.0;
    const std::string text = text_of(sudoku_saved_to_value(s));
    EXPECT_EQ(
        text,
        R"({"givens":"1","hinted":"0","hints":2,"level":"hard","mistakes":1,"notes":[0,1024,65535],)"
        R"("secs":30.0,"seed":18446744073709551615,"solution":"2",)"
        R"("undo":[{"before":[[5,0,6,false],[6,1,2,true]],"cell":5}],"values":"3"})");
    auto back = sudoku_saved_from_value(parsed(text));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->level, "hard");
    back->level = "Hard";
    EXPECT_EQ(*back, s);
    const json::Value base = parsed(text);
    // A whole number without a decimal point is accepted for a floating-point field.
    EXPECT_EQ(sudoku_saved_from_value(parsed(with_member(base, "secs", "30")))->secs, 30.0);
    EXPECT_TRUE(sudoku_saved_from_value(parsed(with_member(base, "secs", "-1"))).ok());
    // An undo step can be an array too, cell first and then the list of states, which may be
    // empty.
    EXPECT_TRUE(sudoku_saved_from_value(parsed(with_member(base, "undo", R"([[1,[]]])"))).ok());
    // "1e2" equals 100 but is refused as a seed, because exponent notation parses as a float.
    // Among the undo cases, [1,2,3] is one part short of a state and 256 is over the limit for its
    // second part.
    for (auto [name, value] : {std::pair{"notes", "[65536]"},
                               {"seed", "1e2"},
                               {"hints", "3.0"},
                               {"mistakes", "\"1\""},
                               {"undo", R"([{"cell":1,"before":[{"cell":1}]}])"},
                               {"undo", R"([{"cell":1,"before":[[1,2,3]]}])"},
                               {"undo", R"([{"cell":1,"before":[[1,256,0,false]]}])"},
                               {"level", "1"}}) {
        EXPECT_FALSE(sudoku_saved_from_value(parsed(with_member(base, name, value))).ok())
            << name << value;
    }
    sudoku::Saved no_clock;
    // A clock that is not a number does not make the write fail; it becomes null in the text.
    no_clock.secs = std::nan("");
    EXPECT_NE(text_of(sudoku_saved_to_value(no_clock)).find(R"("secs":null)"), std::string::npos);
}

TEST(BlockdropRecord, forms_and_rules) {
    blockdrop::Saved s;
    s.grid[0][0] = 7;
    // Only the middle slot is filled, so the empty ones on both sides must be written as null to
    // keep the piece in its place.
    s.tray = {std::nullopt, blockdrop::SavedPiece{"dot", 3}, std::nullopt};
    s.draws = 18446744073709551615ull;
    // The largest 32-bit number; the table of refusals tries the next one up.
    s.seed = 4294967295u;
    const std::string text = text_of(blockdrop_saved_to_value(s));
    EXPECT_EQ(
        text.rfind(
            R"({"best_combo":0,"clear_plan":false,"combo":0,"draws":18446744073709551615,"grid":[[7,0,0,0,0,0,0,0],)",
            0),
        0u);
    EXPECT_NE(
        text.find(
            R"("lines":0,"perfects":0,"placed":0,"plan":false,"plan_broken":false,"plan_hits":0,)"
            R"("rng":0,"score":0,"second_chance":false,"seed":4294967295,)"
            R"("tray":[null,{"color":3,"shape":"dot"},null]})"),
        std::string::npos);
    auto back = blockdrop_saved_from_value(parsed(text));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, s);
    const json::Value base = parsed(text);
    const std::string row8 = "[0,0,0,0,0,0,0,0]";
    // `rows` counts the first row as well, so 7 gives a full grid and 6 one that is a row short.
    auto grid_with = [&](const std::string& first_row, int rows) {
        std::string g = "[" + first_row;
        for (int i = 1; i < rows; ++i) g += "," + row8;
        return g + "]";
    };
    // Fewer or more than three tray slots can be read, and a cell value of 8 passes because any
    // number up to 255 does.
    for (auto [name, value] : {std::pair{std::string("tray"), std::string("[null,null,null]")},
                               {"tray", "[null,[\"dot\",3]]"},
                               {"tray", "[null,null,null,null]"},
                               {"grid", grid_with("[8,0,0,0,0,0,0,0]", 7)}}) {
        EXPECT_TRUE(blockdrop_saved_from_value(parsed(with_member(base, name, value))).ok())
            << value;
    }
    // The grid must have exactly 7 rows of 8 cells, unlike the tray, whose length is free. A piece
    // without its color is refused.
    for (auto [name, value] : {std::pair{std::string("grid"), grid_with("[256,0,0,0,0,0,0,0]", 7)},
                               {"grid", grid_with("[-1,0,0,0,0,0,0,0]", 7)},
                               {"grid", grid_with(row8, 6)},
                               {"grid", grid_with("[0,0,0,0,0,0,0,0,0]", 7)},
                               {"seed", "4294967296"},
                               {"rng", "4294967296"},
                               {"tray", "[1]"},
                               {"tray", "[{\"shape\":\"dot\"}]"},
                               {"score", "3.0"}}) {
        EXPECT_FALSE(blockdrop_saved_from_value(parsed(with_member(base, name, value))).ok())
            << value;
    }
    blockdrop::Saved short_tray = s;
    // A tray with one entry is filled up to three slots with null when written.
    short_tray.tray = {blockdrop::SavedPiece{"dot", 1}};
    EXPECT_NE(text_of(blockdrop_saved_to_value(short_tray))
                  .find(R"("tray":[{"color":1,"shape":"dot"},null,null])"),
              std::string::npos);
}

TEST(WordwheelRecord, forms_and_rules) {
    // The order of these initialisers, with found and hinted before bonus, is also the order of
    // the array form read below; the object form sorts by name instead.
    wordwheel::Saved s{12, "tale", {"ate", "tea"}, {{0, 1}, {2, 1}}, {"eat"}, "elat"};
    const std::string text = text_of(wordwheel_saved_to_value(s));
    EXPECT_EQ(
        text,
        R"({"bonus":["eat"],"found":["ate","tea"],"hinted":[[0,1],[2,1]],"letters":"tale","level":12,"wheel":"elat"})");
    auto back = wordwheel_saved_from_value(parsed(text));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, s);
    auto positional = wordwheel_saved_from_value(
        parsed(R"([12,"tale",["ate","tea"],[[0,1],[2,1]],["eat"],"elat"])"));
    ASSERT_TRUE(positional.ok());
    EXPECT_EQ(*positional, s);
    const json::Value base = parsed(text);
    // A hinted entry is a pair, so one or three numbers are refused, and wheel cannot be null.
    for (auto [name, value] : {std::pair{"hinted", "[[0,1,2]]"},
                               {"hinted", "[[0]]"},
                               {"found", "[1]"},
                               {"level", "-1"},
                               {"wheel", "null"},
                               {"bonus", "\"eat\""}}) {
        EXPECT_FALSE(wordwheel_saved_from_value(parsed(with_member(base, name, value))).ok())
            << name;
    }
    // A member the record does not know is ignored, whatever its type.
    EXPECT_TRUE(wordwheel_saved_from_value(parsed(with_member(base, "stars", "{}"))).ok());
}
