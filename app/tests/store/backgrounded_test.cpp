/*
 * Checks how app_backgrounded turns unread lifecycle and focus messages into a yes or no. Tests
 * write to the two streams and then ask, and the caller's cursors carry the read positions from
 * one question to the next. A message therefore counts once for a caller, and the order of writes
 * and asks decides each answer.
 */
#include "vorrel_games/keep/backgrounded.hpp"

#include <gtest/gtest.h>

using engine::AppLifecycle;
using engine::WindowFocused;
using vorrel_games::keep::app_backgrounded;

namespace {

// The two message streams and one caller's read positions in them.
struct Streams {
    engine::Messages<AppLifecycle> life;
    engine::Messages<WindowFocused> focus;
    engine::MessageCursor<AppLifecycle> life_cursor;
    engine::MessageCursor<WindowFocused> focus_cursor;

    bool ask() {
        // The readers are made anew for each question; what was read is remembered in the cursors
        // they are given.
        engine::MessageReader<AppLifecycle> l(life_cursor, life);
        engine::MessageReader<WindowFocused> f(focus_cursor, focus);
        return app_backgrounded(l, f);
    }
    void focus_to(bool focused) {
        focus.write(WindowFocused{engine::Entity::placeholder(), focused});
    }
};

}  // namespace

TEST(AppBackgrounded, finds_a_suspend_or_a_lost_focus_among_new_messages) {
    Streams s;
    EXPECT_FALSE(s.ask());
    s.life.write(AppLifecycle::Running);
    s.life.write(AppLifecycle::WillResume);
    s.focus_to(true);
    EXPECT_FALSE(s.ask());
    s.life.write(AppLifecycle::WillSuspend);
    EXPECT_TRUE(s.ask());
    EXPECT_FALSE(s.ask());  // already read
    s.focus_to(false);
    EXPECT_TRUE(s.ask());
    s.life.write(AppLifecycle::Suspended);
    EXPECT_TRUE(s.ask());
}

TEST(AppBackgrounded, each_search_stops_at_its_first_match_and_goes_on_next_time) {
    Streams s;
    s.life.write(AppLifecycle::Suspended);
    s.life.write(AppLifecycle::WillSuspend);
    s.focus_to(false);
    s.focus_to(false);
    EXPECT_TRUE(s.ask());
    EXPECT_TRUE(s.ask());  // the second of each, left for this call
    // Two yes answers and then a no show that both streams are searched in a call: had a lifecycle
    // match skipped the focus search, a lost focus would still be waiting here.
    EXPECT_FALSE(s.ask());
}

TEST(AppBackgrounded, callers_keep_their_own_read_positions) {
    Streams a;
    a.focus_to(false);
    EXPECT_TRUE(a.ask());
    // New cursors start before the message that `a` has already read, so this caller still finds
    // it.
    engine::MessageCursor<AppLifecycle> other_life;
    engine::MessageCursor<WindowFocused> other_focus;
    engine::MessageReader<AppLifecycle> l(other_life, a.life);
    engine::MessageReader<WindowFocused> f(other_focus, a.focus);
    EXPECT_TRUE(app_backgrounded(l, f));
    EXPECT_FALSE(a.ask());
}
