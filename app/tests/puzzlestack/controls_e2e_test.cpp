// The Puzzle Stack screen's controls in the whole program: auto-pause, the focus
// outline, where presses go, resizes, unchanged frames and repeated visits.
#include <gtest/gtest.h>

#include "engine/app/log.hpp"
#include "fixtures.hpp"
#include "harness.hpp"
#include "vorrel_games/games/puzzlestack/draw.hpp"
#include "vorrel_games/testing/visits.hpp"

using namespace puzzlestack_harness;
using engine::KeyCode;
using ps::Intent;
using ps::TxtKind;

namespace {

// Plays the whole program through its keys, clicks, touches and window events and checks what the
// controls do to the game. Each test enters the screen, usually waits out the countdown with the
// helper here, acts, and steps at least one frame before reading the result. State is read from
// the play and controls resources, where held and flash are indexed by a control's code. Nodes are
// looked up by what they do, since a resize builds them again.
void run_to_play(Game& g) {
    g.wait(3.2);
}

// Runs three ways of going away against three states, nine games in all. A game that is over must
// not become paused, as there is nothing to resume.
TEST(PuzzleStackControls,
     leaving_the_foreground_pauses_in_the_countdown_and_in_play_not_once_over) {
    struct Away {
        const char* name;
        void (*send)(engine::testing::HeadlessApp&, bool away);
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in the table.
    const Away aways[] = {
        {"suspend",
         [](engine::testing::HeadlessApp& h, bool away) {
             h.lifecycle(away ? engine::AppLifecycle::Suspended : engine::AppLifecycle::WillResume);
         }},
        {"focus loss", [](engine::testing::HeadlessApp& h, bool away) { h.focus(!away); }},
        {"minimise", [](engine::testing::HeadlessApp& h, bool away) { h.occlude(away); }},
    };
    for (const Away& a : aways) {
        for (int state = 0; state < 3; ++state) {  // countdown, play, over
            std::filesystem::remove(game_file());  // each run starts a new game
            Game g;
            g.enter();
            if (state >= 1) run_to_play(g);
            // Ends the game by writing its state directly, which spares the test from stacking
            // pieces to the top.
            if (state == 2) {
                g.play_mut().game.over = true;
                g.play_mut().over_for = 0.0f;
            }
            engine::LogCapture log;
            a.send(*g.harness, true);
            g.step();
            // State 2 is the finished game, so paused is expected for states 0 and 1 and not for
            // 2.
            EXPECT_EQ(g.play().paused, state != 2) << a.name << " in state " << state;
            EXPECT_EQ(log.count_containing("puzzlestack: paused"), 0u) << a.name;
            a.send(*g.harness, false);
            g.step(3);
            EXPECT_EQ(g.play().paused, state != 2) << a.name << ": coming back does not resume";
        }
    }
}

TEST(PuzzleStackControls, a_focused_button_takes_space_and_enter_for_itself) {
    Game g;
    g.enter();
    run_to_play(g);
    g.press(KeyCode::Tab);  // the back button
    g.press(KeyCode::Tab);  // Pause
    // Stops here if the tab order has changed; otherwise Space would go to another control and the
    // later checks would mislead.
    ASSERT_EQ(g.world().resource<vorrel_games::KeyFocus>().entity, g.control(Intent::Pause));
    const uint32_t pieces = g.play().game.pieces;
    g.press(KeyCode::Space);
    EXPECT_TRUE(g.play().paused);
    // A dropped piece would be replaced by a new one and raise this count, so an equal count shows
    // the key went to the button alone.
    EXPECT_EQ(g.play().game.pieces, pieces);  // no drop
    EXPECT_EQ(g.text(TxtKind::PauseLabel), "Resume");

    // The panel's button took the focus; after its grace Enter activates it, once.
    g.wait(0.5);
    g.press(KeyCode::Enter);
    EXPECT_FALSE(g.play().paused);
    g.press(KeyCode::KeyP);
    g.wait(0.2);
    // The panel is opened a second time to see that the earlier Enter left no trace: the button
    // has its resting colour and is not marked as held.
    EXPECT_EQ(g.world().get<engine::BackgroundColor>(*g.control(Intent::KeepPlaying))->color,
              ps::GREEN);
    EXPECT_FALSE(g.world().resource<ps::Controls>().held[ps::code(Intent::KeepPlaying)]);
}

TEST(PuzzleStackControls, presses_through_the_well_layers_reach_the_well_and_panel_buttons_stop) {
    Game g;
    g.enter();  // the countdown layer covers the well
    g.tap(*g.well());
    // A reference to the live resource, so the later checks read the values of their own frame.
    const auto& controls = g.world().resource<ps::Controls>();
    EXPECT_GT(controls.flash[ps::code(Intent::WellTap)], 0.0f);

    g.press(KeyCode::Escape);
    // Besides letting the panel appear, this gives the flash of the first tap time to run out.
    // Without that, the last check could not tell an old flash from a press that fell through the
    // panel.
    g.wait(0.2);
    ASSERT_TRUE(g.panel_shown<ps::PausedPanel>());
    g.click(*g.control(Intent::KeepPlaying));
    EXPECT_FALSE(g.play().paused);
    EXPECT_GT(controls.flash[ps::code(Intent::KeepPlaying)], 0.0f);
    EXPECT_EQ(controls.flash[ps::code(Intent::WellTap)], 0.0f);
}

TEST(PuzzleStackControls, a_finger_sliding_off_left_stops_the_repeat) {
    Game g;
    g.enter();
    run_to_play(g);
    const auto left = *g.control(Intent::Left);
    const engine::Vec2 at = *g.harness->centre_of(left);
    // active is an optional and is read unchecked, so a piece has to be falling: the countdown
    // must be over.
    const int32_t x = g.play().game.active->x;
    g.harness->touch_down(1, at);
    g.step();
    EXPECT_EQ(g.play().game.active->x, x - 1);
    // Moves the finger 200 px to the right without lifting it, so the control has to let go
    // because of the position alone.
    g.harness->touch_move(1, {at.x + 200, at.y});
    g.step();
    EXPECT_FALSE(g.world().resource<ps::Controls>().held[ps::code(Intent::Left)]);
    // Half a second is 30 frames, enough for a repeat that was still running to show. Only x is
    // compared, as the piece may keep falling.
    g.wait(0.5);
    EXPECT_EQ(g.play().game.active->x, x - 1);
    g.harness->touch_up(1, {at.x + 200, at.y});
    g.step();
}

TEST(PuzzleStackControls, resizes_rebuild_once_at_the_last_size_and_bring_the_panel_back) {
    Game g;
    g.enter();
    run_to_play(g);
    g.press(KeyCode::Escape);
    // Set by hand, with no key or finger behind it, so the rebuild itself has to clear it.
    g.world().resource_mut<ps::Controls>().held[ps::code(Intent::Left)] = true;
    g.harness->resize(700, 800);
    g.harness->resize(360, 640);
    // No frame runs between the three sizes, so a single rebuild at 1280 x 800 must answer them
    // all.
    g.harness->resize(1280, 800);
    g.step(3);
    EXPECT_EQ((g.world().query<engine::Entity, engine::With<ps::Root>>().count()), 1u);
    EXPECT_FALSE(g.world().resource<ps::Controls>().held[ps::code(Intent::Left)]);
    const auto sizes = ps::puzzlestack_sizes(1280, 800);
    const auto* well = g.world().get<engine::ComputedNode>(*g.well());
    ASSERT_TRUE(well);
    const engine::Vec2 size = well->logical_size();
    // The 15 and 25 px are added on top of the cells and do not scale with them.
    EXPECT_FLOAT_EQ(size.x, 10 * sizes.cell + 15);
    EXPECT_FLOAT_EQ(size.y, 20 * sizes.cell + 25);
    EXPECT_TRUE(g.panel_shown<ps::PausedPanel>());
    g.wait(0.2);
    // The rebuilt button is a new lookup; an entity kept from before the resize might no longer
    // exist.
    EXPECT_EQ(g.world().resource<vorrel_games::KeyFocus>().entity, g.control(Intent::KeepPlaying));
}

// Counts the screen's writes of drawn components in the frame.
struct Writes {
    size_t count = 0;
};
// Takes one query per component type, so a node with two changed components counts twice.
void count_writes(engine::Query<engine::Entity, engine::Changed<engine::Node>> nodes,
                  engine::Query<engine::Entity, engine::Changed<engine::BackgroundColor>> fills,
                  engine::Query<engine::Entity, engine::Changed<engine::BorderColor>> borders,
                  engine::Query<engine::Entity, engine::Changed<engine::Text>> texts,
                  engine::Query<engine::Entity, engine::Changed<engine::TextColor>> colours,
                  engine::Query<engine::Entity, engine::Changed<engine::Visibility>> visible,
                  engine::ResMut<Writes> writes) {
    // Assigned rather than added, so the number belongs to the latest frame.
    writes->count = nodes.count() + fills.count() + borders.count() + texts.count() +
                    colours.count() + visible.count();
}

TEST(PuzzleStackControls, an_unchanged_frame_writes_nothing) {
    Game g;
    // The resource must exist before the system first runs, because the system takes it as a
    // parameter.
    g.harness->app().init_resource<Writes>();
    // Runs in the last schedule, after the frame's other writes have been made.
    g.harness->app().add_systems(engine::Last, engine::system("count_writes", count_writes));
    g.enter();
    run_to_play(g);
    // A falling piece would change the picture, so the game is paused and given a second to settle
    // before frames are counted.
    g.press(KeyCode::KeyP);
    g.wait(1.0);
    for (int i = 0; i < 5; ++i) {
        g.step();
        EXPECT_EQ(g.world().resource<Writes>().count, 0u) << "frame " << i;
    }
}

TEST(PuzzleStackControls, two_hundred_visits_leave_nothing_behind) {
    Game g;
    vorrel_games::test_support::VisitOptions options;
    // Gives every visit some input and a pause, so what those create has to be removed on leaving
    // as well.
    options.while_on_screen = [](engine::testing::HeadlessApp& h) {
        h.press(KeyCode::ArrowLeft);
        h.press(KeyCode::KeyP);
    };
    vorrel_games::test_support::expect_visits_leave_nothing_behind(*g.harness, ps::GAME_INDEX, 200,
                                                                   options);
}

}  // namespace
