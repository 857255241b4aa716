#include "vorrel_games/keep/backgrounded.hpp"

#include <gtest/gtest.h>

using vorrel_games::keep::app_backgrounded;

namespace {

enum class Life { WillSuspend, Suspended, WillResume, Resumed };
struct Focus {
    bool focused;
};

struct Streams {
    engine::Messages<Life> life;
    engine::Messages<Focus> focus;
    engine::MessageCursor<Life> life_cursor;
    engine::MessageCursor<Focus> focus_cursor;
    bool ask() {
        return app_backgrounded(
            life, life_cursor, focus, focus_cursor,
            [](Life l) { return l == Life::WillSuspend || l == Life::Suspended; },
            [](const Focus& f) { return !f.focused; });
    }
};

}  // namespace

TEST(AppBackgrounded, finds_a_suspend_or_a_lost_focus_among_new_messages) {
    Streams s;
    EXPECT_FALSE(s.ask());
    s.life.write(Life::Resumed);
    s.focus.write(Focus{true});
    EXPECT_FALSE(s.ask());
    s.life.write(Life::WillSuspend);
    EXPECT_TRUE(s.ask());
    EXPECT_FALSE(s.ask());  // already read
    s.focus.write(Focus{false});
    EXPECT_TRUE(s.ask());
}

TEST(AppBackgrounded, each_search_stops_at_its_first_match_and_goes_on_next_time) {
    Streams s;
    s.life.write(Life::Suspended);
    s.life.write(Life::WillSuspend);
    s.focus.write(Focus{false});
    EXPECT_TRUE(s.ask());
    EXPECT_TRUE(s.ask());  // the second suspend, left for this call
    EXPECT_FALSE(s.ask());
}

TEST(AppBackgrounded, callers_keep_their_own_read_positions) {
    Streams a;
    a.focus.write(Focus{false});
    engine::MessageCursor<Life> other_life;
    engine::MessageCursor<Focus> other_focus;
    EXPECT_TRUE(a.ask());
    EXPECT_TRUE(app_backgrounded(
        a.life, other_life, a.focus, other_focus, [](Life) { return true; },
        [](const Focus& f) { return !f.focused; }));
}
