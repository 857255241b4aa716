/*
 * Checks that comparing two Saved records notices a change in any single field, and that a default
 * WordwheelProgress starts at level index 0 with no finished levels.
 */
#include "vg_core/wordwheel/saved.hpp"

#include <gtest/gtest.h>

using namespace vg_core::wordwheel;

TEST(WordwheelSaved, equality_compares_every_field) {
    const Saved base{3, "hurlc", {"curl"}, {{1, 0}}, {"cur"}, "lurch"};
    EXPECT_EQ(base, base);
    // Each edit works on its own copy, so just one field differs from base.
    auto changed = [&](auto edit) {
        Saved s = base;
        edit(s);
        return s;
    };
    EXPECT_NE(base, changed([](Saved& s) { s.level = 4; }));
    EXPECT_NE(base, changed([](Saved& s) { s.letters = "hurlk"; }));
    EXPECT_NE(base, changed([](Saved& s) { s.found.push_back("hurl"); }));
    EXPECT_NE(base, changed([](Saved& s) { s.hinted[0].second = 1; }));
    EXPECT_NE(base, changed([](Saved& s) { s.bonus.clear(); }));
    EXPECT_NE(base, changed([](Saved& s) { s.wheel = "hurlc"; }));
}

TEST(WordwheelProgress, default_is_first_level_nothing_finished) {
    const WordwheelProgress p;
    EXPECT_EQ(p.current, 0u);
    EXPECT_TRUE(p.finished.empty());
    // current is equal on both sides here, so the finished sets alone must make the two differ.
    EXPECT_NE(p, (WordwheelProgress{0, {0}}));
}
