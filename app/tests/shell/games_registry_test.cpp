/*
 * Tests how the shell keeps track of its games, picks its pacing and changes screens, from single
 * run conditions in a bare app up to the whole shell in a headless harness. Screen changes are
 * requested through NextState and take effect while a frame runs, so a test sets the game index
 * first, then the screen, then steps. A fake game plugin, added after the shell, stands in for a
 * real game and shows which entry systems run first and what Escape and the shell's buttons do.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "engine/app.hpp"
#include "engine/testing/headless.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/run_app.hpp"
#include "vorrel_games/shell/builders.hpp"
#include "vorrel_games/shell/games.hpp"
#include "vorrel_games/shell/not_yet.hpp"
#include "vorrel_games/shell/pacing.hpp"

using namespace vorrel_games;

namespace {

// Runs `cond` as the only condition of a counting system for one frame.
bool holds(engine::App& app, engine::Condition cond) {
    struct Ran {
        bool value = false;
    };
    // Starts the flag at false again, so a second call on the same app does not see the first
    // one's answer. The earlier probe stays registered with its own condition and writes the same
    // flag, so repeated calls on one app make sense just for the same condition.
    app.insert_resource(Ran{});
    app.add_systems(engine::Last, engine::system("probe", [](engine::ResMut<Ran> ran) {
                                      ran->value = true;
                                  }).run_if(std::move(cond)));
    // A whole frame runs, and the probe sits in its last schedule. A screen change requested
    // before the call is therefore already in force when the condition is tested.
    app.update();
    return app.world().resource<Ran>().value;
}

// The program's app in the headless harness, before its first frame.
std::unique_ptr<engine::testing::HeadlessApp> shell_app() {
    setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
    auto h = std::make_unique<engine::testing::HeadlessApp>();
    // Building the shell inserts its resources at once, so they can be read, or more plugins
    // added, before a step.
    add_shell(h->app());
    return h;
}

}  // namespace

TEST(GamesRegistry, mark_playable_creates_the_set_and_ignores_repeats) {
    engine::App app;
    // The bare app has no Playable resource yet, so the first mark has to create it. Later marks
    // add to the same set instead of replacing it.
    mark_playable(app, 4);
    EXPECT_EQ(app.world().resource<Playable>().games, (std::unordered_set<uint8_t>{4}));
    mark_playable(app, 4);
    mark_playable(app, 1);
    EXPECT_EQ(app.world().resource<Playable>().games, (std::unordered_set<uint8_t>{1, 4}));
    mark_steady_frames(app, 1);
    EXPECT_EQ(app.world().resource<SteadyFrames>().games, (std::unordered_set<uint8_t>{1}));
}

// The answer is true when the current index is missing from the set: 2 is absent from {0, 1, 3, 4,
// 5}, 0 is present, and an empty set makes any game not playable.
TEST(GamesRegistry, game_not_playable_follows_current_game_and_playable) {
    struct Case {
        uint8_t current;
        std::unordered_set<uint8_t> playable;
        bool not_playable;
    };
    const Case cases[] = {
        {2, {0, 1, 3, 4, 5}, true}, {0, {0, 1, 3, 4, 5}, false}, {0, {}, true}, {5, {}, true}};
    for (const auto& c : cases) {
        engine::App app;
        app.insert_resource(CurrentGame{c.current});
        app.insert_resource(Playable{{c.playable}});
        // A uint8_t would be printed as a character, hence the cast in the failure message.
        EXPECT_EQ(holds(app, game_not_playable()), c.not_playable) << int(c.current);
    }
}

TEST(GamesRegistry, current_game_is_holds_only_for_its_index) {
    for (uint8_t current = 0; current < 6; ++current) {
        engine::App app;
        app.insert_resource(CurrentGame{current});
        EXPECT_EQ(holds(app, current_game_is(5)), current == 5);
    }
}

TEST(GamesRegistry, a_missing_current_game_is_a_failing_condition_not_a_crash) {
    engine::App app;
    std::vector<std::string> errors;
    // Must be set before the frame runs. The bare app has no CurrentGame, so the condition cannot
    // be evaluated: it counts as false, the probe is skipped, and the handler hears of it once
    // under the condition's name.
    app.set_error_handler([&](const engine::EngineError& e) { errors.push_back(e.name); });
    EXPECT_FALSE(holds(app, current_game_is(0)));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "current_game_is");
}

TEST(GamesRegistry, screen_is_game_follows_the_screen_state) {
    auto h = shell_app();
    EXPECT_FALSE(holds(h->app(), screen_is_game()));
    // This just requests the change; the frame inside holds carries it out.
    h->world().resource_mut<engine::NextState<Screen>>().set(Screen::Game);
    EXPECT_TRUE(holds(h->app(), screen_is_game()));
}

// No frame has run, so these are the values that building the shell leaves behind: no screen
// change has been noticed, which is why the settle count is 0 and the start-up pacing still
// applies.
TEST(StartUp, state_before_the_first_frame) {
    auto h = shell_app();
    const auto& w = h->world();
    EXPECT_EQ(w.resource<engine::State<Screen>>().current, Screen::Picker);
    EXPECT_EQ(w.resource<CurrentGame>().index, 0);
    // Zavevorid has no plugin, so it is never playable; only Puzzle Stack asks for
    // steady frames.
    EXPECT_FALSE(w.resource<Playable>().contains(2));
    EXPECT_EQ(w.resource<SteadyFrames>().games, (std::unordered_set<uint8_t>{1}));
    EXPECT_EQ(w.resource<SettleFrames>().count, 0u);
    EXPECT_FALSE(w.resource<KeyFocus>().entity);
    EXPECT_FALSE(w.resource<KeyFocus>().shown);
    EXPECT_EQ(w.resource<engine::UpdateSettings>(), startup_update_settings());
}

// Three things must hold together: the game screen is showing, the game is playable, and it is
// listed as steady. Game 1 meets them all; 0, 3, 4 and 5 are playable but not listed.
TEST(Pacing, steady_only_for_a_playable_steady_game_screen) {
    const Playable playable{{{0, 1, 3, 4, 5}}};
    const SteadyFrames steady{{{1, 2}}};
    EXPECT_TRUE(wants_steady_frames(Screen::Game, 1, playable, steady));
    for (uint8_t g : {0, 3, 4, 5})
        EXPECT_FALSE(wants_steady_frames(Screen::Game, g, playable, steady));
    // The not-yet screen of a game without a plugin sleeps even when listed steady.
    EXPECT_FALSE(wants_steady_frames(Screen::Game, 2, playable, steady));
    EXPECT_FALSE(wants_steady_frames(Screen::Picker, 1, playable, steady));
    EXPECT_FALSE(wants_steady_frames(Screen::SignIn, 1, playable, steady));
}

TEST(Pacing, each_screen_change_logs_a_line_and_asks_for_thirty_frames) {
    // Created before the shell so that the line of the very first frame is caught.
    engine::LogCapture capture;
    auto h = shell_app();
    engine::App& app = h->app();
    h->step();
    // Thirty, less one when the frame's keep-awake ran after the change was seen.
    EXPECT_GE(app.world().resource<SettleFrames>().count, 29u);
    EXPECT_EQ(capture.count_containing("screen: None -> Some(Picker) (game Blockdrop)"), 1u);

    // Lowered on purpose: a count of 29 or more after the next step can then come only from the
    // new screen change, not from what was left of the first.
    app.world().resource_mut<SettleFrames>().count = 3;
    // The index is set before the change is carried out, because the logged line names the game
    // that is current at that moment.
    app.world().resource_mut<CurrentGame>().index = 4;
    app.world().resource_mut<engine::NextState<Screen>>().set(Screen::Game);
    h->step();
    EXPECT_GE(app.world().resource<SettleFrames>().count, 29u);
    EXPECT_EQ(capture.count_containing("screen: Some(Picker) -> Some(Game) (game DevuDivovar)"),
              1u);

    // The count drops by one a frame, from 1 to 0, and then rests at 0 instead of going below it.
    app.world().resource_mut<SettleFrames>().count = 1;
    h->step();
    EXPECT_EQ(app.world().resource<SettleFrames>().count, 0u);
    h->step();
    EXPECT_EQ(app.world().resource<SettleFrames>().count, 0u);
}

namespace {

// Counts how often the fake game's button was activated, whether by click or by key.
struct Presses {
    int count = 0;
};

// A screen's own pacing, which it sets on entry.
engine::UpdateSettings own_pacing() {
    // Differs from both the start-up and the per-screen settings, so finding these values later
    // proves that the screen's own entry system had the last word.
    return {engine::UpdateMode::continuous(), engine::UpdateMode::reactive(2.0)};
}

// A game plugin as a screen writes one: a frame with one button, its own pacing on
// entry, and (when `playable`) its game marked playable.
struct FakeGamePlugin {
    uint8_t game;
    bool playable;
    void build(engine::App& app) {
        if (playable) mark_playable(app, game);
        app.init_resource<Presses>();
        // Entering Screen::Game is shared by all games. Without the condition this frame would
        // also be built when another game is opened.
        app.add_systems(
            engine::OnEnter(Screen::Game),
            engine::system("fake_game_enter", [](engine::Commands commands,
                                                 engine::Res<Fonts> fonts,
                                                 engine::ResMut<engine::UpdateSettings> settings) {
                *settings = own_pacing();
                engine::EntityCommands frame = spawn_game_frame(commands, *fonts, "Fake");
                spawn_button(
                    frame, *fonts, "Press me", [](engine::ResMut<Presses> p) { p->count += 1; },
                    "fake_button");
            }).run_if(current_game_is(game)));
    }
};

// Finds the first entity whose text matches exactly, or nothing. Tests use it both to reach a
// button's label and to prove that a text is absent.
std::optional<engine::Entity> text_entity(engine::World& w, std::string_view text) {
    for (auto [e, t] : w.query<engine::Entity, const engine::Text>())
        if (t->text == text) return e;
    return std::nullopt;
}

}  // namespace

TEST(GamesRegistry, escape_leaves_only_a_game_not_marked_playable) {
    struct Case {
        bool playable;
        Screen after_escape;
    };
    for (const Case c : {Case{true, Screen::Game}, Case{false, Screen::Picker}}) {
        auto h = shell_app();
        // Added after the shell, so its entry system is registered behind the shell's pacing
        // reset. Game 2 is used because the shell itself does not mark it playable.
        h->app().add_plugin(FakeGamePlugin{2, c.playable});
        h->step();
        h->world().resource_mut<CurrentGame>().index = 2;
        h->world().resource_mut<engine::NextState<Screen>>().set(Screen::Game);
        h->steps(3);
        ASSERT_EQ(h->world().resource<engine::State<Screen>>().current, Screen::Game);
        // The shell's pacing reset ran before the screen's own entry system.
        EXPECT_EQ(h->world().resource<engine::UpdateSettings>(), own_pacing()) << c.playable;
        // Whether the sentence shows depends on the playable mark alone: the fake frame is spawned
        // in both cases.
        EXPECT_EQ(text_entity(h->world(), NOT_YET_SENTENCE).has_value(), !c.playable);
        // On the not-yet screen the shell takes Escape as the way back to the picker. For a
        // playable game it leaves the key alone and the screen stays.
        h->press(engine::KeyCode::Escape);
        EXPECT_EQ(h->world().resource<engine::State<Screen>>().current, c.after_escape)
            << c.playable;
    }
}

TEST(Builders, a_shell_button_activates_by_click_and_by_focus_and_enter) {
    auto h = shell_app();
    h->app().add_plugin(FakeGamePlugin{2, true});
    h->step();
    h->world().resource_mut<CurrentGame>().index = 2;
    h->world().resource_mut<engine::NextState<Screen>>().set(Screen::Game);
    h->steps(3);
    const auto label = text_entity(h->world(), "Press me");
    ASSERT_TRUE(label);
    // The click is aimed at the label, yet it must count for the button around it.
    ASSERT_TRUE(h->click(*label));
    EXPECT_EQ(h->world().resource<Presses>().count, 1);
    // Tab reaches the back button first, then this one.
    h->press(engine::KeyCode::Tab);
    h->press(engine::KeyCode::Tab);
    const auto focused = h->world().resource<KeyFocus>().entity;
    ASSERT_TRUE(focused);
    // Focus is held by the button, and the label is its child, so the label's parent is what has
    // to match.
    EXPECT_EQ(h->world().get<engine::Parent>(*label)->entity, *focused);
    h->press(engine::KeyCode::Enter);
    EXPECT_EQ(h->world().resource<Presses>().count, 2);
    // Still in the game, so neither the click nor Enter set off the back button.
    EXPECT_EQ(h->world().resource<engine::State<Screen>>().current, Screen::Game);
}

TEST(StartUp, the_pacing_reset_is_the_first_entry_system_of_every_screen) {
    // So a game plugin's own entry systems, which GamesPlugin registers later, see it done.
    auto h = shell_app();
    for (Screen screen : {Screen::Picker, Screen::SignIn, Screen::Game}) {
        engine::Schedule* entry = h->app().schedule(engine::OnEnter(screen));
        ASSERT_TRUE(entry);
        // If the reset came later in the order, it would overwrite the pacing a game sets for
        // itself on entry.
        EXPECT_EQ(entry->order().front(), "reset_update_mode") << screen_name(screen);
    }
}

TEST(StartUp, pinned_clocks_reach_the_shell_and_advance_only_with_the_fake_time) {
    setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
    engine::testing::HeadlessApp h;
    ShellOptions options;
    // 2024-01-01 00:00:00 UTC.
    options.clocks = clocks_following([&h] { return h.now(); }, 1704067200000);
    // The pinned clocks call back into h, which was declared before the options and so outlives
    // them.
    add_shell(h.app(), std::move(options));
    const Clocks& clocks = h.world().resource<Clocks>();
    EXPECT_EQ(clocks.wall_ms(), 1704067200000);
    EXPECT_EQ(vg::unix_nanos_from_ticks(clocks.wall_ticks()), 1704067200000000000ull);
    const double start = clocks.monotonic();
    // Three steps of 0.25 s are 0.75 s, so the wall clock gains 750 ms, the tick clock 750,000,000
    // ns and the monotonic clock 0.75.
    h.steps(3, 0.25);
    EXPECT_EQ(clocks.wall_ms(), 1704067200750);
    EXPECT_EQ(vg::unix_nanos_from_ticks(clocks.wall_ticks()), 1704067200750000000ull);
    EXPECT_DOUBLE_EQ(clocks.monotonic() - start, 0.75);
    // Without options the shell reads the system's clocks.
    engine::testing::HeadlessApp plain;
    add_shell(plain.app());
    // The two readings are taken at different moments, so they may lie up to 5000 ms apart.
    EXPECT_NEAR(static_cast<double>(plain.world().resource<Clocks>().wall_ms()),
                static_cast<double>(vg::system_wall_ms()), 5000.0);
}
