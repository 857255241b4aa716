// The sign-in screen and the who's-playing row in the whole program's shell, against
// the family test server: keys, clicks and taps, the focus across rebuilds, the layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "screens_fixture.hpp"
#include "vg_base/panic.hpp"
#include "vorrel_games/crashlog/error_log.hpp"
#include "vorrel_games/family/sign_in_screen.hpp"
#include "vorrel_games/family/who_panel.hpp"
#include "vorrel_games/shell/app_state.hpp"
#include "vorrel_games/shell/picker.hpp"

namespace {

using namespace screens_test;

// Plays a person at the sign-in screen and the who's-playing row: each test starts the whole
// shell, feeds it keys, clicks or taps, and reads the result back from the text nodes, the focus
// resource and the form resource. The sync thread answers in its own time, so anything that
// depends on it is polled with until(), while effects of local input are checked after a few
// frames. Buttons are looked up by label again after input, because a changed form or row is
// rebuilt and an entity found earlier may be gone. Two tests hold the sync thread with a Gate to
// fix the moment at which an answer, or a crash, arrives.
TEST_F(Screens, keys_alone_sign_ada_in_from_the_picker) {
    vg_family::testing::FamilyServer server(vg_family::testing::default_people());
    start(server.base_address());
    ASSERT_TRUE(until([&] { return shows("Nobody yet."); }));

    h().press(KeyCode::Tab);
    const auto tile = focused();
    ASSERT_TRUE(tile);
    EXPECT_TRUE(world().get<vorrel_games::PickerTile>(*tile)) << "the first Tab lands on a tile";
    h().press(KeyCode::Tab);  // shows the outline's move; back to "Sign in" by Shift+Tab
    h().key_down(KeyCode::ShiftLeft);
    h().press(KeyCode::Tab);
    // The first Shift+Tab undoes the second Tab and returns to the tile; this one steps back past
    // it to "Sign in".
    h().press(KeyCode::Tab);
    h().key_up(KeyCode::ShiftLeft);
    h().step();
    ASSERT_EQ(focused(), button("Sign in"));
    h().press(KeyCode::Enter);
    h().step();
    ASSERT_EQ(screen(), Screen::SignIn);
    ASSERT_TRUE(until([&] { return shows(" The name a parent set up for you"); }));

    type("ada");
    EXPECT_TRUE(shows("Ada"));
    h().press(KeyCode::Enter);
    ASSERT_TRUE(until([&] { return shows("Ada's PIN"); }));
    // No Enter follows: the fourth digit sends the request by itself, which is why the checking
    // line is expected straight away.
    type("1234");
    EXPECT_TRUE(shows("Checking with 127.0.0.1..."));
    ASSERT_TRUE(until([&] { return screen() == Screen::Picker && shows("Switch person"); }));
    // Person 7 is Ada on the test server; the row tests sign her in with the same id.
    EXPECT_EQ(vorrel_games::family::signed_in_person_id(run->handle()),
              vg_core::PlayerKey::of_person(7));
}

TEST_F(Screens, taps_and_clicks_a_wrong_pin_then_the_right_one) {
    vg_family::testing::FamilyServer server(vg_family::testing::default_people());
    start(server.base_address());
    ASSERT_TRUE(until([&] { return button("Sign in").has_value(); }));
    ASSERT_TRUE(h().click(*button("Sign in")));
    ASSERT_TRUE(until([&] { return button("Q").has_value(); }));
    // The button is searched for inside the loop, since each letter rebuilds the keys; "A" is
    // pressed twice and may be a different entity the second time.
    for (const char* key : {"A", "D", "A"}) {
        ASSERT_TRUE(h().tap(*button(key))) << key;
        h().step();
    }
    ASSERT_TRUE(h().click(*button("Next: your PIN")));
    ASSERT_TRUE(until([&] { return button("9").has_value(); }));
    for (const char* key : {"9", "9", "9", "9"}) {
        ASSERT_TRUE(h().tap(*button(key))) << key;
        h().step();
    }
    ASSERT_TRUE(until([&] { return !world().resource<vorrel_games::family::Form>().waiting; }));
    // The form resource has changed by now; two more frames let the message reach the text nodes
    // that shows() reads.
    h().steps(2);
    const auto& form = world().resource<vorrel_games::family::Form>();
    ASSERT_TRUE(form.message.has_value());
    EXPECT_TRUE(shows(*form.message));
    // The PIN must be emptied but the step kept, so that the next four taps make 1234 and are not
    // added to the four nines.
    EXPECT_TRUE(form.pin.empty());
    EXPECT_TRUE(form.pin_step);
    for (const char* key : {"1", "2", "3", "4"}) {
        ASSERT_TRUE(h().tap(*button(key))) << key;
        h().step();
    }
    ASSERT_TRUE(until([&] { return screen() == Screen::Picker && shows("Switch person"); }));
}

TEST_F(Screens, the_focus_follows_its_button_through_rebuilds) {
    // Focus handling needs no answer from the network, so this runs without a server.
    start(std::string(NO_SERVER));
    ASSERT_TRUE(until([&] { return button("Sign in").has_value(); }));
    ASSERT_TRUE(h().click(*button("Sign in")));
    h().steps(3);
    type("a");
    // Tab to "Next: your PIN" (after the back button) shows the outline on it.
    h().press(KeyCode::Tab);
    h().press(KeyCode::Tab);
    ASSERT_EQ(focused(), button("Next: your PIN"));
    ASSERT_TRUE(outline_shown());

    // A typed letter rebuilds the form: the new button keeps the focus, outline hidden.
    type("b");
    EXPECT_TRUE(shows("Ab"));
    EXPECT_EQ(focused(), button("Next: your PIN"));
    EXPECT_FALSE(outline_shown());

    // A tap on an on-screen key keeps the outline.
    for (int i = 0; i < 4 && !(outline_shown() && focused() == button("Next: your PIN")); ++i) {
        // Typing hid the outline, so Tab until the button has both focus and outline; the bound of
        // four makes a broken focus order fail at the asserts below instead of looping for ever.
        h().press(KeyCode::Tab);
    }
    ASSERT_EQ(focused(), button("Next: your PIN"));
    ASSERT_TRUE(outline_shown());
    ASSERT_TRUE(h().tap(*button("C")));
    h().step();
    EXPECT_TRUE(shows("Abc"));
    EXPECT_EQ(focused(), button("Next: your PIN"));
    EXPECT_TRUE(outline_shown());
    EXPECT_TRUE(world().get<engine::Outline>(*focused()));

    // A blank name disables the button: the focus does not move to anything else.
    for (int i = 0; i < 3; ++i) {
        // The name is "Abc", so three presses empty it and the placeholder returns.
        h().press(KeyCode::Backspace);
    }
    EXPECT_TRUE(shows(" The name a parent set up for you"));
    const auto after = focused();
    // Passes with no focus, with focus on a node without a FocusTag, or with a tag of another
    // kind; a focused NameDone tag fails.
    EXPECT_TRUE(!after || !world().get<vorrel_games::family::FocusTag>(*after) ||
                !(world().get<vorrel_games::family::FocusTag>(*after)->kind ==
                  static_cast<uint8_t>(vorrel_games::family::InputKind::NameDone)));

    // An unchanged form leaves the same nodes over 20 frames.
    const auto before = button("Play without signing in");
    h().steps(20);
    // Entities are compared, not labels: a rebuilt button would have the same text but be another
    // entity.
    EXPECT_EQ(button("Play without signing in"), before);
}

TEST_F(Screens, the_panel_and_its_keys_follow_the_window_width) {
    start(std::string(NO_SERVER));
    ASSERT_TRUE(until([&] { return button("Sign in").has_value(); }));
    ASSERT_TRUE(h().click(*button("Sign in")));
    h().steps(3);
    type("ada");
    auto width_of = [&](std::optional<Entity> node) {
        // A missing button gives -1, which fails the width comparison instead of dereferencing an
        // empty optional.
        return node ? world().get<engine::ComputedNode>(*node)->logical_size().x : -1.0f;
    };
    auto panel = [&] {
        auto q = world().query<Entity, engine::With<vorrel_games::family::FormRoot>>();
        return q.single();
    };
    // 430 first, then a resize to 360 (the keys must not stick out of the narrower
    // panel), then wide: W stops at 460 and the panel sits in the middle.
    struct Case {
        float window_width, window_height, panel, letter, digit;
    };
    // The panel is 32 narrower than the window until the limit: 430 gives 398, 360 gives 328, and
    // 1280 stops at 460. At 328, ten letters of 28 take 280, and the digits drop below 110 because
    // three of those would need 330.
    for (const Case c : {Case{430, 880, 398, 35, 110}, Case{360, 640, 328, 28, 101.33f},
                         Case{1280, 800, 460, 41, 110}}) {
        SCOPED_TRACE(c.window_width);
        // The shell starts 430 wide, so the first case checks the layout as first built and the
        // later ones check it after a resize.
        if (c.window_width != 430) h().resize(c.window_width, c.window_height);
        h().steps(3);
        ASSERT_TRUE(panel());
        EXPECT_FLOAT_EQ(width_of(*panel()), c.panel);
        EXPECT_NEAR(h().centre_of(*panel())->x, c.window_width / 2, 0.5f) << "centred";
        EXPECT_FLOAT_EQ(width_of(button("Q")), c.letter);
        EXPECT_FLOAT_EQ(width_of(button("space")), 5 * c.letter);
        const auto p = button("P");
        ASSERT_TRUE(p);
        // Compares right edges, centre plus half the width. In the 360 window the panel's centre
        // is 180 and its right edge 180 + 164 = 344, so P may reach 344.5 at most.
        EXPECT_LE(h().centre_of(*p)->x + width_of(p) / 2,
                  h().centre_of(*panel())->x + c.panel / 2 + 0.5f)
            << "the P key fits";
        // Enter can move on to the PIN step because "ada" is filled in. Escape below must return
        // with the name kept, or the next case could not get past the name step.
        h().press(KeyCode::Enter);
        h().steps(2);
        ASSERT_TRUE(button("7"));
        EXPECT_NEAR(width_of(button("7")), c.digit, 0.01f);
        h().press(KeyCode::Escape);
        h().steps(2);
        ASSERT_TRUE(button("Q")) << "back on the name step";
    }
}

}  // namespace

namespace {

// A score played while nobody was signed in, then Ada signed in through the handle.
class Row : public Screens {
protected:
    // The order matters: the score has to be handed over and counted by the row before Ada signs
    // in, otherwise it would not be an unclaimed one. Signing in through the handle leaves the
    // shell on the picker, where the row offers the card.
    void ada_with_one_unclaimed(vg_family::testing::FamilyServer& server) {
        start(server.base_address());
        const auto kept = run->hand_over("blockdrop", 900);
        ASSERT_TRUE(std::holds_alternative<vorrel_games::family::KeptOnDevice>(kept));
        ASSERT_TRUE(until([&] { return shows("1 score waiting for someone to sign in."); }));
        ASSERT_TRUE(run->sign_in("Ada", "1234", 7));
        ASSERT_TRUE(until([&] { return button("Yes, add it to mine").has_value(); }));
    }
};

TEST_F(Row, yes_claims_the_score_for_the_signed_in_person) {
    vg_family::testing::FamilyServer server(vg_family::testing::default_people());
    ada_with_one_unclaimed(server);
    EXPECT_TRUE(
        shows("1 Blockdrop score was played on this device while nobody was signed in. "
              "Add it to Ada's scores?"));
    // By keyboard: Tab round to the yes button, then Enter.
    for (int i = 0; i < 12 && focused() != button("Yes, add it to mine"); ++i) {
        // Twelve presses bound the search; if the button can't be reached by Tab, the assert after
        // the loop reports it.
        h().press(KeyCode::Tab);
    }
    ASSERT_EQ(focused(), button("Yes, add it to mine"));
    h().press(KeyCode::Enter);
    ASSERT_TRUE(until([&] { return shows("Added 1 score to Ada's."); }));
    EXPECT_FALSE(button("Not mine"));
    // The row's sentence does not prove that the score has arrived, so the server's own records
    // are polled until one for person 7 appears.
    ASSERT_TRUE(until([&] {
        const nlohmann::json stats = server.stats();
        for (const nlohmann::json& s : stats["scores"])
            if (s["personId"] == 7 && s["game"] == "blockdrop") return true;
        return false;
    }));
}

TEST_F(Row, not_mine_leaves_the_score_for_its_player_and_offers_it_to_the_next) {
    vg_family::testing::FamilyServer server(vg_family::testing::default_people());
    ada_with_one_unclaimed(server);
    // Read before the click, so that the comparison below would show a sync cycle started by the
    // refusal.
    const uint64_t sends = run->cycle_count();
    ASSERT_TRUE(h().click(*button("Not mine")));
    // The observers run before Update: the row changes in the same frame.
    EXPECT_TRUE(shows("1 score from nobody signed in waiting for its player."));
    EXPECT_FALSE(button("Not mine"));
    EXPECT_EQ(run->cycle_count(), sends) << "no send for a refusal";

    // Sign Ada out with "Switch person" focused: "Sign in" takes its focus.
    for (int i = 0; i < 12 && focused() != button("Switch person"); ++i) h().press(KeyCode::Tab);
    ASSERT_EQ(focused(), button("Switch person"));
    const bool shown = outline_shown();
    // Signing out on the handle involves no key or click, so a change of focus here can come from
    // nothing but the row's own rebuild.
    run->handle()->sync->sign_out();
    ASSERT_TRUE(until([&] { return button("Sign in").has_value(); }));
    h().steps(2);
    EXPECT_EQ(focused(), button("Sign in"));
    EXPECT_EQ(outline_shown(), shown);

    ASSERT_TRUE(run->sign_in("Bo", "0000", 8));
    // Ada's refusal binds her alone: the same score is offered again once person 8 is signed in.
    ASSERT_TRUE(until([&] { return button("Yes, add it to mine").has_value(); }));

    // An unchanged snapshot leaves the row's nodes alone.
    const auto yes = button("Yes, add it to mine");
    h().steps(20);
    EXPECT_EQ(button("Yes, add it to mine"), yes);
}

}  // namespace

namespace {

TEST_F(Screens, a_sync_thread_that_dies_during_a_sign_in_gives_its_sentence) {
    // Installed before start(), so the hook is in place by the time the observer panics.
    vorrel_games::crashlog::install_crash_hook();
    // The observer holds the thread between two cycles, then breaks it, so the sign-in
    // request stays unanswered.
    auto gate = std::make_shared<Gate>();
    // The observer belongs to the fixture's run, which outlives this body's locals, so it shares
    // ownership of the gate instead of holding a reference.
    start(std::string(NO_SERVER), [gate] {
        std::unique_lock guard(gate->lock);
        // Cycles before arming pass straight through, so the shell can start and the form can be
        // filled in as usual.
        if (!gate->armed) return;
        gate->holding = true;
        gate->changed.notify_all();
        // Waiting gives up the mutex, which release() needs to set the flag; the predicate also
        // covers a wake-up without a release.
        gate->changed.wait(guard, [&] { return gate->released; });
        VG_PANIC("observer broke");
    });
    ASSERT_TRUE(until([&] { return button("Sign in").has_value(); }));
    ASSERT_TRUE(h().click(*button("Sign in")));
    h().steps(3);
    type("ada");
    h().press(KeyCode::Enter);
    // One digit short on purpose: the fourth sends the request, and the thread must be held before
    // that happens.
    type("123");
    ASSERT_TRUE(gate->hold(*run->handle()->sync));
    // Capture begins before the last digit, so it covers the request, the panic and the report of
    // the stopped thread.
    engine::LogCapture log;
    type("4");
    // Confirms that the request is pending before the thread is let go to panic; otherwise the
    // test would not cover a sign-in cut short.
    ASSERT_TRUE(world().resource<vorrel_games::family::Form>().waiting);
    gate->release();
    ASSERT_TRUE(until([&] { return shows(vg_family::sync::SIGNING_IN_STOPPED); }));
    EXPECT_EQ(screen(), Screen::SignIn);
    int stopped = 0;
    for (const engine::LogRecord& r : log.records()) {
        if (r.message == "family: the sync thread has stopped") {
            ++stopped;
            EXPECT_EQ(r.level, engine::LogLevel::Error);
        }
        EXPECT_EQ(r.message.find("1234"), std::string::npos) << "no PIN in the log";
    }
    // The polling above may step many frames after the thread's end, yet the stop must be logged
    // once and not once a frame.
    EXPECT_EQ(stopped, 1);
}

}  // namespace

namespace {

TEST_F(Screens, escape_while_waiting_leaves_and_the_row_shows_the_answer_later) {
    vg_family::testing::FamilyServer server(vg_family::testing::default_people());
    // The observer holds the thread until released, so the answer comes after Escape.
    auto gate = std::make_shared<Gate>();
    start(server.base_address(), [gate] {
        std::unique_lock guard(gate->lock);
        // Unlike the observer that panics, this one lets the thread live on, so cycles after the
        // release pass through and the sign-in can be answered.
        if (!gate->armed || gate->released) return;
        gate->holding = true;
        gate->changed.notify_all();
        gate->changed.wait(guard, [&] { return gate->released; });
    });
    ASSERT_TRUE(until([&] { return button("Sign in").has_value(); }));
    ASSERT_TRUE(h().click(*button("Sign in")));
    h().steps(3);
    type("ada");
    h().press(KeyCode::Enter);
    type("123");
    ASSERT_TRUE(gate->hold(*run->handle()->sync));
    type("4");
    ASSERT_TRUE(shows("Checking with 127.0.0.1..."));
    h().press(KeyCode::Escape);
    h().step();
    EXPECT_EQ(screen(), Screen::Picker);
    // The thread is still held, so the row can't know of Ada yet.
    EXPECT_TRUE(button("Sign in").has_value());
    gate->release();
    // Escape leaves the screen but does not withdraw the request: once released, the thread
    // completes it and Ada is signed in.
    ASSERT_TRUE(until([&] { return button("Switch person").has_value() && shows("Ada"); }));
}

}  // namespace

namespace {

TEST_F(Screens, an_unknown_name_goes_back_to_the_name_step_with_the_name_kept) {
    vg_family::testing::FamilyServer server(vg_family::testing::default_people());
    start(server.base_address());
    ASSERT_TRUE(until([&] { return button("Sign in").has_value(); }));
    ASSERT_TRUE(h().click(*button("Sign in")));
    h().steps(3);
    h().press(KeyCode::Enter);  // a blank name
    EXPECT_TRUE(shows("Type your name."));
    EXPECT_FALSE(world().resource<vorrel_games::family::Form>().pin_step);
    type("cy");
    h().press(KeyCode::Enter);
    // The name step accepts a name that nobody has; the server's answer, after the fourth digit,
    // is what sends the form back.
    type("1111");
    ASSERT_TRUE(until([&] { return shows("account with that name"); }));
    const auto& form = world().resource<vorrel_games::family::Form>();
    EXPECT_FALSE(form.pin_step);
    // The name stays so that it can be corrected, while the PIN typed for it is dropped.
    EXPECT_EQ(form.name, "Cy");
    EXPECT_TRUE(form.pin.empty());
    EXPECT_TRUE(shows("Cy"));
}

}  // namespace
