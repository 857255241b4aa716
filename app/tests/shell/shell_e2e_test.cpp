// The program's shell run end to end in the headless harness: start, picker, focus,
// the not-yet screen and back, by keyboard and by pointer.
#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "engine/assets/asset_server.hpp"
#include "engine/assets/assets.hpp"
#include "engine/platform/render_target.hpp"
#include "engine/platform/waker.hpp"
#include "engine/render/mesh2d.hpp"
#include "engine/testing/headless.hpp"
#include "engine/ui/node.hpp"
#include "test_env.hpp"
#include "vorrel_games/desktop/desktop_plugin.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/family/focus_tag.hpp"
#include "vorrel_games/family/who_row.hpp"
#include "vorrel_games/run_app.hpp"
#include "vorrel_games/shell/builders.hpp"
#include "vorrel_games/shell/not_yet.hpp"
#include "vorrel_games/shell/picker.hpp"

using namespace vorrel_games;
using engine::KeyCode;

namespace {

// Counts RequestRedraw messages, not frames. A test keeps one reading and compares it with a later
// one, so an unchanged total means that no frame was asked for in between.
struct RedrawCount {
    uint64_t total = 0;
};

// Adds what this run reads to the running total. Two requests read in one frame add 2, so the
// exact `before + 1` in the resize test means a single message, not merely a single frame that
// asked. A quiet frame leaves the resource unwritten.
void count_redraws(engine::MessageReader<engine::RequestRedraw> redraws,
                   engine::ResMut<RedrawCount> count) {
    const size_t n = redraws.read().size();
    if (n > 0) count->total += n;
}

// Drives one headless app and turns engine errors into test failures. The error handler holds
// `this`, so the object must stay where it was built; the unique_ptr member and the declared
// destructor already rule out copying and moving it.
class Shell {
public:
    // The FIFO tests pass `wait_for_assets` as false, because they must step frames while a load
    // is deliberately held open. The other tests keep the default.
    explicit Shell(shell::WindowSize size = shell::DEFAULT_WINDOW_SIZE,
                   const std::string& asset_root = VG_SOURCE_DIR, bool wait_for_assets = true) {
        // The environment belongs to the whole process, so the value is overwritten for each
        // Shell. Otherwise a test with its own asset folder would leave that folder behind for the
        // next test in the same process. It is set before the harness and the shell are built.
        setenv("ENGINE_ASSET_ROOT", asset_root.c_str(), 1);
        engine::testing::HeadlessOptions options;
        options.window = primary_window(size);
        options.wait_for_assets = wait_for_assets;
        harness = std::make_unique<engine::testing::HeadlessApp>(options);
        // No system, condition, command or observer of the shell may fail on the way.
        harness->app().set_error_handler([this](const engine::EngineError& e) {
            errors.push_back(
                fmt::format("{} `{}`: {}", engine::kind_name(e.kind), e.name, e.message));
        });
        // The handler is installed before this call, so errors reported while the shell adds its
        // parts are collected too.
        add_shell(harness->app());
        harness->app().init_resource<RedrawCount>();
        harness->app().add_systems(engine::PostRender,
                                   engine::system("count_redraws", count_redraws));
    }

    engine::World& world() { return harness->world(); }
    // The first frames, with the fonts and posters loaded and laid out, so that pointer
    // positions taken from one frame's layout still hold in the next.
    void start() {
        // This frame comes first because it starts the shell's loads; waiting before it would find
        // nothing to wait for. The three frames after the wait give the layout time to take in the
        // loaded sizes.
        harness->step();
        world().resource<engine::AssetServer>().wait_idle();
        harness->steps(3);
    }
    void step(int n = 1) { harness->steps(n); }
    // Takes two frames: the key goes down in one and up in the next. The release matters, because
    // a following press of the same key must count as a new press and not as a key still held.
    void press(KeyCode key) {
        harness->key_down(key);
        harness->step();
        harness->key_up(key);
        harness->step();
    }
    // Press and release fall in separate frames, with the pointer already on the node when the
    // button goes down. The node must have been laid out by an earlier frame, since its position
    // is read before the first step here.
    void click(engine::Entity node) {
        harness->mouse_move(centre(node));
        harness->mouse_down(engine::MouseButton::Left);
        harness->step();
        harness->mouse_up(engine::MouseButton::Left);
        harness->step();
    }
    // Layout is in physical pixels, while the harness takes pointer positions in logical ones. At
    // a scale factor of 2 a centre at x = 850 gives 850 * 0.5 = 425. A node without layout records
    // a failure and yields (0, 0), and the test carries on.
    engine::Vec2 centre(engine::Entity node) {
        const auto* global = world().get<engine::UiGlobalTransform>(node);
        const auto* computed = world().get<engine::ComputedNode>(node);
        EXPECT_TRUE(global && computed);
        if (!global || !computed) return {};
        return {global->center.x * computed->inverse_scale_factor,
                global->center.y * computed->inverse_scale_factor};
    }
    Screen screen() { return world().resource<engine::State<Screen>>().current; }
    // Empty when no such tile exists, as on the not-yet screen. Tiles are rebuilt when the picker
    // returns, so look the entity up again after a change of screen instead of keeping it.
    std::optional<engine::Entity> tile_of(uint8_t game) {
        for (auto [e, tile] : world().query<engine::Entity, const PickerTile>()) {
            if (tile->game == game) return e;
        }
        return std::nullopt;
    }
    // Matches the whole string and returns the first hit. A game's name stands on its tile and
    // again on the not-yet screen, so the entity found depends on the current screen.
    std::optional<engine::Entity> text_entity(std::string_view text) {
        for (auto [e, t] : world().query<engine::Entity, const engine::Text>()) {
            if (t->text == text) return e;
        }
        return std::nullopt;
    }
    // The family sync thread wakes the loop once in its first cycle; an idle count
    // starts after that wake has arrived.
    void let_the_first_sync_wake_pass() {
        // Polls every millisecond, in real time, since the wake comes from another thread. The 20
        // s limit turns a wake that never comes into a failed expectation instead of a hung test.
        const auto& waker = world().resource<engine::EventLoopWaker>();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (waker.wake_count() == 0 && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GE(waker.wake_count(), 1u);
    }
    const KeyFocus& focus() { return world().resource<KeyFocus>(); }
    // Goes by the presence of the Outline component, not by its colour or width.
    bool outlined(engine::Entity e) { return world().get<engine::Outline>(e) != nullptr; }
    uint64_t redraws() { return world().resource<RedrawCount>().total; }

    // Also runs when an ASSERT leaves the test early, so every test that uses Shell checks for
    // engine errors without asking. The message lists them one per line.
    ~Shell() { EXPECT_TRUE(errors.empty()) << fmt::format("{}", fmt::join(errors, "\n")); }

    std::unique_ptr<engine::testing::HeadlessApp> harness;
    std::vector<std::string> errors;
};

}  // namespace

TEST(ShellEndToEnd, starts_into_the_picker_with_six_tiles_in_table_order) {
    Shell shell;
    shell.step();
    EXPECT_EQ(shell.screen(), Screen::Picker);
    std::vector<uint8_t> games;
    for (auto tile : shell.world().query<const PickerTile>()) games.push_back(tile->game);
    // The tiles are compared in the order the query yields them, without sorting, so a change in
    // the order of the tiles fails here as well as a missing one.
    EXPECT_EQ(games, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(shell.text_entity("Vorrel Games"));
    EXPECT_TRUE(shell.text_entity("Click a game, or use the arrows and Enter"));
    EXPECT_EQ(shell.world().query<const WhoRow>().count(), 1u);
    EXPECT_EQ(shell.world().query<const engine::Camera2d>().count(), 1u);
    const auto& settings = shell.world().resource<engine::UpdateSettings>();
    EXPECT_EQ(settings.focused_mode, engine::UpdateMode::reactive_low_power(5.0));
    EXPECT_EQ(settings.unfocused_mode, engine::UpdateMode::reactive_low_power(60.0));
    const auto& clear = shell.world().resource<engine::ClearColor>();
    // Colour channels run from 0 to 1, so the byte values are divided by 255: 18 becomes about
    // 0.071 and 39 about 0.153.
    EXPECT_FLOAT_EQ(clear.r, 18.0f / 255.0f);
    EXPECT_FLOAT_EQ(clear.b, 39.0f / 255.0f);
}

TEST(ShellEndToEnd, the_settled_idle_picker_asks_for_no_frame) {
    Shell shell;
    shell.step(40);
    // Thirty settle frames (and the loading of fonts and posters) asked for frames.
    EXPECT_GE(shell.redraws(), 30u);
    // The 40 frames above outlast the 30 settle frames by ten, so this baseline is taken after the
    // countdown has reached zero. Taken earlier, the remaining settle frames would add to the
    // total.
    const uint64_t before = shell.redraws();
    shell.step(20);
    EXPECT_EQ(shell.redraws(), before);
    EXPECT_EQ(shell.world().resource<SettleFrames>().count, 0u);
}

TEST(ShellEndToEnd, keyboard_to_the_not_yet_screen_and_back) {
    Shell shell;
    shell.start();
    // The first Tab puts the outline on the current game's tile, Blockdrop.
    shell.press(KeyCode::Tab);
    // An ASSERT, because the next line dereferences the focus.
    ASSERT_TRUE(shell.focus().entity);
    EXPECT_EQ(*shell.focus().entity, *shell.tile_of(0));
    EXPECT_TRUE(shell.focus().shown);
    EXPECT_TRUE(shell.outlined(*shell.tile_of(0)));

    shell.press(KeyCode::Tab);
    shell.press(KeyCode::Tab);
    EXPECT_EQ(*shell.focus().entity, *shell.tile_of(2));
    EXPECT_FALSE(shell.outlined(*shell.tile_of(0)));
    EXPECT_TRUE(shell.outlined(*shell.tile_of(2)));

    shell.press(KeyCode::Enter);
    EXPECT_EQ(shell.screen(), Screen::Game);
    // The index outlives the picker. It is what lets the first Tab after Escape land on tile 2
    // below, though the tile entity that had the focus is gone.
    EXPECT_EQ(shell.world().resource<CurrentGame>().index, 2);
    EXPECT_TRUE(shell.text_entity("Zavevorid"));
    EXPECT_TRUE(shell.text_entity(NOT_YET_SENTENCE));
    EXPECT_TRUE(shell.text_entity(BACK_LABEL));
    EXPECT_FALSE(shell.tile_of(0));
    // The focused tile went with the picker.
    EXPECT_FALSE(shell.focus().entity);

    shell.press(KeyCode::Escape);
    EXPECT_EQ(shell.screen(), Screen::Picker);
    EXPECT_FALSE(shell.text_entity(NOT_YET_SENTENCE));
    // The focus comes back on the tile of the game chosen last.
    shell.press(KeyCode::Tab);
    EXPECT_EQ(*shell.focus().entity, *shell.tile_of(2));
    EXPECT_TRUE(shell.outlined(*shell.tile_of(2)));
}

TEST(ShellEndToEnd, enter_first_shows_the_outline_then_activates) {
    Shell shell;
    shell.start();
    // With nothing focused, Enter only puts the focus on the current game's tile and stays on the
    // picker. The arrow then moves from tile 0 to tile 1, and Space activates the tile that is
    // visibly outlined.
    shell.press(KeyCode::Enter);
    EXPECT_EQ(shell.screen(), Screen::Picker);
    EXPECT_EQ(*shell.focus().entity, *shell.tile_of(0));
    shell.press(KeyCode::ArrowRight);
    EXPECT_EQ(*shell.focus().entity, *shell.tile_of(1));
    shell.press(KeyCode::Space);
    EXPECT_EQ(shell.screen(), Screen::Game);
    EXPECT_EQ(shell.world().resource<CurrentGame>().index, 1);
}

TEST(ShellEndToEnd, back_button_by_tab_and_enter_returns_to_the_picker) {
    Shell shell;
    shell.start();
    shell.click(*shell.tile_of(4));
    ASSERT_EQ(shell.screen(), Screen::Game);
    // The mouse press hid nothing yet; Tab focuses the back button, the one focusable node.
    shell.press(KeyCode::Tab);
    ASSERT_TRUE(shell.focus().entity);
    EXPECT_TRUE(shell.world().get<engine::Button>(*shell.focus().entity));
    // The numpad key must activate just as the main Enter does. Going back leaves the chosen game
    // at 4; it is not reset to the first tile.
    shell.press(KeyCode::NumpadEnter);
    EXPECT_EQ(shell.screen(), Screen::Picker);
    EXPECT_EQ(shell.world().resource<CurrentGame>().index, 4);
}

TEST(ShellEndToEnd, pointer_clicks_on_a_tile_and_on_the_back_label) {
    Shell shell;
    shell.start();
    // A click on the tile's name counts as a click on the tile.
    shell.click(*shell.text_entity("Zavevorid"));
    ASSERT_EQ(shell.screen(), Screen::Game);
    EXPECT_EQ(shell.world().resource<CurrentGame>().index, 2);
    // The not-yet screen was built during the click, so it needs frames of its own before its
    // label has a position to aim at.
    shell.step(2);
    shell.click(*shell.text_entity(BACK_LABEL));
    EXPECT_EQ(shell.screen(), Screen::Picker);
}

TEST(ShellEndToEnd, a_mouse_press_hides_the_outline_and_keeps_the_focus) {
    Shell shell;
    shell.start();
    shell.press(KeyCode::Tab);
    const auto focused = shell.focus().entity;
    // The button is left down on purpose: the press alone must hide the outline, without waiting
    // for the release. The focus stays, so the keyboard can go on from the same tile.
    shell.harness->mouse_move({5, 5});
    shell.harness->mouse_down(engine::MouseButton::Left);
    shell.step();
    EXPECT_FALSE(shell.focus().shown);
    EXPECT_EQ(shell.focus().entity, focused);
    EXPECT_FALSE(shell.outlined(*focused));
}

TEST(ShellEndToEnd, a_wide_window_gets_its_columns_on_the_next_frame) {
    Shell shell({1280, 800});
    shell.step(2);
    for (auto grid : shell.world().query<const PickerGrid>()) EXPECT_EQ(grid->columns, 4);
    shell.step(40);  // settled: no frame asked for
    // Settling first makes exact counts possible. From here 1280 to 1300 stays at four columns and
    // adds nothing, while 900 drops to three and adds exactly one request.
    const uint64_t before = shell.redraws();
    shell.harness->resize(1300, 800);  // the same band: nothing to do
    shell.step();
    for (auto grid : shell.world().query<const PickerGrid>()) EXPECT_EQ(grid->columns, 4);
    EXPECT_EQ(shell.redraws(), before);
    shell.harness->resize(900, 800);  // a band edge: one redraw for the new columns
    shell.step();
    for (auto grid : shell.world().query<const PickerGrid>()) EXPECT_EQ(grid->columns, 3);
    EXPECT_EQ(shell.redraws(), before + 1);
}

// An 850 pixel wide window at scale 2 is 1700 physical pixels wide. The three columns must come
// from 850: a width of 1280 already gives four in the test above, so counting physical pixels
// would show here.
TEST(ShellEndToEnd, a_hidpi_window_counts_logical_pixels_for_the_columns) {
    setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
    engine::testing::HeadlessOptions options;
    options.window = primary_window({850, 900});
    // The scale has to be in the options before the app is built, which is why this test makes its
    // own harness instead of using Shell.
    options.window.resolution.scale_factor_override = 2.0;
    engine::testing::HeadlessApp h(options);
    add_shell(h.app());
    h.steps(2);
    for (auto window : h.world().query<const engine::Window>()) {
        EXPECT_EQ(window->resolution.physical_width, 1700u);
        EXPECT_FLOAT_EQ(window->width(), 850.0f);
    }
    for (auto grid : h.world().query<const PickerGrid>()) EXPECT_EQ(grid->columns, 3);
}

namespace {

// Counts the KeyActivate events that reach the panel's button, so a test can tell an ignored key
// from an accepted one.
struct Activations {
    int count = 0;
};

// A panel over the not-yet screen with one AutoFocus button, hidden at first.
engine::Entity spawn_panel(Shell& shell) {
    engine::Entity button;
    // Inserted before the observer below exists, because that observer borrows it whenever the
    // button is activated.
    shell.harness->app().insert_resource(Activations{});
    auto& w = shell.world();
    engine::Node style;
    style.width = engine::Val::px(120);
    style.height = engine::Val::px(40);
    button = w.spawn(style, engine::Visibility::Hidden, engine::Button{}, Focusable{}, AutoFocus{});
    // The observer is tied to this one entity, so activating other nodes does not raise the count.
    w.observe(button, "count_activations",
              [](engine::On<KeyActivate>&, engine::ResMut<Activations> a) { a->count += 1; });
    return button;
}

}  // namespace

TEST(ShellEndToEnd, an_auto_focus_button_takes_the_focus_when_shown_and_waits_before_enter) {
    Shell shell;
    shell.start();
    shell.click(*shell.tile_of(2));
    ASSERT_EQ(shell.screen(), Screen::Game);
    const engine::Entity button = spawn_panel(shell);
    shell.step(2);
    // A hidden AutoFocus button must not take the focus, even after two frames.
    EXPECT_NE(shell.focus().entity, button);

    const uint64_t before = shell.redraws();
    *shell.world().get_mut<engine::Visibility>(button) = engine::Visibility::Visible;
    shell.step();  // the new visibility is worked out after this frame's update...
    EXPECT_GT(shell.redraws(), before);  // ...so the frame asks for the next one
    shell.step();
    ASSERT_EQ(shell.focus().entity, button);
    EXPECT_TRUE(shell.focus().shown);
    EXPECT_TRUE(shell.world().resource<FromPanel>().value);
    EXPECT_TRUE(shell.outlined(button));

    // Within 0.4 s of taking the focus Enter does nothing; Space needs a move first.
    shell.press(KeyCode::Enter);
    EXPECT_EQ(shell.world().resource<Activations>().count, 0);
    // One frame that moves time on by half a second, past the 0.4 s wait. Space is still refused
    // after it, which shows that the wait and the need for a move are separate rules; Enter needs
    // only the wait.
    shell.harness->step(0.5);
    shell.press(KeyCode::Space);
    EXPECT_EQ(shell.world().resource<Activations>().count, 0);
    shell.press(KeyCode::Enter);
    EXPECT_EQ(shell.world().resource<Activations>().count, 1);

    // Hiding the panel drops the focus.
    *shell.world().get_mut<engine::Visibility>(button) = engine::Visibility::Hidden;
    // Two frames for the same reason as when showing it: the changed visibility is worked out
    // after the first frame's update, so the focus can react to it in the second.
    shell.step(2);
    EXPECT_FALSE(shell.focus().entity);
    EXPECT_FALSE(shell.outlined(button));
}

TEST(ShellEndToEnd, off_the_picker_a_letter_hides_the_outline_and_shift_does_not) {
    Shell shell;
    shell.start();
    shell.click(*shell.tile_of(2));
    shell.press(KeyCode::Tab);
    ASSERT_TRUE(shell.focus().shown);
    // Shift has to leave the outline alone because it is half of Shift+Tab; hiding on it would
    // make the outline vanish at the start of each backward move.
    shell.press(KeyCode::ShiftLeft);
    EXPECT_TRUE(shell.focus().shown);
    // The game would own the arrows here: the outline hides and nothing moves.
    const auto focused = shell.focus().entity;
    shell.press(KeyCode::ArrowDown);
    EXPECT_FALSE(shell.focus().shown);
    EXPECT_EQ(shell.focus().entity, focused);
    // Tab brings the outline back, so the letter below has something to hide.
    shell.press(KeyCode::Tab);
    EXPECT_TRUE(shell.focus().shown);
    shell.press(KeyCode::KeyQ);
    EXPECT_FALSE(shell.focus().shown);
}

// A picture still loading keeps frames coming, so a failed load must count as finished. Otherwise
// one missing file would keep the idle picker drawing without end.
TEST(ShellEndToEnd, a_picture_that_fails_to_load_stops_asking_for_frames) {
    Shell shell;
    shell.step(40);
    auto& w = shell.world();
    const auto& assets = w.resource<engine::AssetServer>();
    const auto missing = assets.load<engine::Image>("posters/no-such-poster.jpg");
    w.spawn(engine::Node{}, engine::ImageNode{missing, engine::WHITE});
    // Returns once the load has ended, whether it worked or not. The three frames after it let the
    // shell notice the failure before the baseline is read.
    assets.wait_idle();
    shell.step(3);
    EXPECT_EQ(assets.load_state(missing), engine::LoadState::Failed);
    const uint64_t before = shell.redraws();
    shell.step(5);
    EXPECT_EQ(shell.redraws(), before);
}

TEST(ShellEndToEnd, a_touch_tap_chooses_a_tile_and_the_back_button) {
    Shell shell;
    shell.start();
    const engine::Vec2 at = shell.centre(*shell.tile_of(3));
    // The same finger id, 7, must go down and come up for the two to count as one tap. The second
    // tap uses another id, as a new touch would.
    shell.harness->touch_down(7, at);
    shell.step();
    shell.harness->touch_up(7, at);
    shell.step();
    ASSERT_EQ(shell.screen(), Screen::Game);
    EXPECT_EQ(shell.world().resource<CurrentGame>().index, 3);
    EXPECT_TRUE(shell.text_entity("Sudoku"));
    shell.step(2);
    const engine::Vec2 back = shell.centre(*shell.text_entity(BACK_LABEL));
    shell.harness->touch_down(8, back);
    shell.step();
    shell.harness->touch_up(8, back);
    shell.step();
    EXPECT_EQ(shell.screen(), Screen::Picker);
}

TEST(ShellEndToEnd, tiles_show_the_generated_910_by_510_posters) {
    // The set-up draws the posters before the tests run; without them the tiles still work.
    const std::filesystem::path folder = std::filesystem::path(VG_SOURCE_DIR) / "assets/posters";
    // Leaves the test as skipped before any Shell is made. One poster stands for the whole set in
    // this check.
    if (!std::filesystem::exists(folder / "blockdrop.jpg")) GTEST_SKIP() << "posters not drawn";
    Shell shell;
    shell.step();
    shell.world().resource<engine::AssetServer>().wait_idle();
    shell.step(2);
    const auto& images = shell.world().resource<engine::Assets<engine::Image>>();
    int shown = 0;
    for (auto node : shell.world().query<const engine::ImageNode>()) {
        const engine::Image* image = images.get(node->image);
        // Stops at the first picture that is not in the asset store, since the size checks below
        // dereference it.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 910u);
        EXPECT_EQ(image->height, 510u);
        ++shown;
    }
    // One picture per tile. The exact count also shows that the picker has no other image nodes.
    EXPECT_EQ(shown, 6);
}

TEST(ShellEndToEnd, escape_held_from_the_picker_does_not_leave_the_not_yet_screen) {
    Shell shell;
    shell.start();
    // The key goes down on the picker and stays down across the change of screen. Going back must
    // need a new press; reacting to a key that is merely held would leave the not-yet screen as
    // soon as it appeared.
    shell.harness->key_down(KeyCode::Escape);
    shell.step();
    shell.click(*shell.tile_of(2));
    ASSERT_EQ(shell.screen(), Screen::Game);
    shell.step(3);
    EXPECT_EQ(shell.screen(), Screen::Game);
    // Released and stepped first, so that the press after it is a fresh one.
    shell.harness->key_up(KeyCode::Escape);
    shell.step();
    shell.press(KeyCode::Escape);
    EXPECT_EQ(shell.screen(), Screen::Picker);
}

TEST(ShellEndToEnd, without_fonts_or_posters_the_tiles_still_work) {
    const std::filesystem::path empty = vg::testing::test_root() / "no-assets";
    std::filesystem::create_directories(empty);
    // The loads fail, yet the Shell destructor still demands an empty error list, so a missing
    // asset must show as a load state and not as an engine error.
    Shell bare(shell::DEFAULT_WINDOW_SIZE, empty.string());
    bare.start();
    EXPECT_EQ(bare.world().resource<engine::AssetServer>().load_state(
                  bare.world().resource<Fonts>().bold),
              engine::LoadState::Failed);
    // The tile must keep a usable size without its poster and font, or the click would have
    // nothing to land on.
    bare.click(*bare.tile_of(5));
    EXPECT_EQ(bare.screen(), Screen::Game);
    EXPECT_EQ(bare.world().resource<CurrentGame>().index, 5);
    bare.press(KeyCode::Escape);
    EXPECT_EQ(bare.screen(), Screen::Picker);
}

TEST(ShellEndToEnd, shift_tab_goes_backwards_and_wraps) {
    Shell shell;
    shell.start();
    // Held over the next four Tab presses; press() only releases the key it was given. The step
    // lets Shift be seen as down before the first Tab.
    shell.harness->key_down(KeyCode::ShiftLeft);
    shell.step();
    shell.press(KeyCode::Tab);  // nothing focused: the current game's tile
    EXPECT_EQ(*shell.focus().entity, *shell.tile_of(0));
    // The who's-playing row's button comes before the tiles.
    shell.press(KeyCode::Tab);
    EXPECT_TRUE(shell.harness->world().get<vorrel_games::family::FocusTag>(*shell.focus().entity));
    shell.press(KeyCode::Tab);
    EXPECT_EQ(*shell.focus().entity, *shell.tile_of(5));
    shell.press(KeyCode::Tab);
    EXPECT_EQ(*shell.focus().entity, *shell.tile_of(4));
    shell.harness->key_up(KeyCode::ShiftLeft);
    shell.step();
    shell.press(KeyCode::Tab);
    EXPECT_EQ(*shell.focus().entity, *shell.tile_of(5));
    // Down from the last row finds nothing further: the focus stays.
    shell.press(KeyCode::ArrowDown);
    EXPECT_EQ(*shell.focus().entity, *shell.tile_of(5));
    // The tiles stand in two columns here, so up from tile 5 is tile 5 - 2 = 3.
    shell.press(KeyCode::ArrowUp);
    EXPECT_EQ(*shell.focus().entity, *shell.tile_of(3));
}

TEST(ShellEndToEnd, the_idle_picker_wakes_only_every_5_s_with_focus_and_60_s_without) {
    Shell shell;
    shell.harness->focus(true);
    shell.start();
    shell.let_the_first_sync_wake_pass();
    // The settle burst and the loads are over well within a second.
    shell.harness->run_for(2.0);
    ASSERT_EQ(shell.world().resource<SettleFrames>().count, 0u);

    // run_for gives the number of frames drawn. Twenty seconds hold four waits of 5 s, or three
    // whole ones when the span begins partway through a wait.
    const uint64_t focused = shell.harness->run_for(20.0);
    // One frame per 5 s wait, none between.
    EXPECT_GE(focused, 3u);
    EXPECT_LE(focused, 4u);

    shell.harness->focus(false);
    // This second takes in the frame that the change of focus itself may cause, so it is not
    // counted below. Then 180 s hold three waits of 60 s, or two if the span starts inside one.
    shell.harness->run_for(1.0);
    const uint64_t unfocused = shell.harness->run_for(180.0);
    EXPECT_GE(unfocused, 2u);
    EXPECT_LE(unfocused, 3u);
}

TEST(ShellEndToEnd, a_key_wakes_the_idle_picker_at_once) {
    Shell shell;
    shell.harness->focus(true);
    shell.start();
    shell.let_the_first_sync_wake_pass();
    shell.harness->run_for(2.0);
    const double start = shell.harness->now();
    // Only queued here; it runs inside run_for below. The span ends half a second after the key,
    // well before the next timed wake.
    shell.harness->at(start + 1.0,
                      [](engine::testing::HeadlessApp& h) { h.key_down(KeyCode::Tab); });
    // Without the key the loop would sleep until start + 5 s.
    const uint64_t frames = shell.harness->run_for(1.5);
    EXPECT_GE(frames, 1u);
    // A frame alone could come from another wake. The outline shows that the frame handled the
    // Tab.
    EXPECT_TRUE(shell.focus().shown);
}

TEST(ShellEndToEnd, a_picture_still_loading_keeps_frames_coming_until_its_load_fails) {
    // The picture's file is a FIFO: the asset worker waits in it until we close our end.
    const std::filesystem::path root = vg::testing::test_root() / "slow-assets";
    std::filesystem::create_directories(root / "assets");
    // The fonts are linked in so that they load as usual and the held picture is the one load left
    // pending. Making the link and the FIFO both need names not yet taken, so the test root must
    // not hold leftovers.
    std::filesystem::create_directory_symlink(std::filesystem::path(VG_SOURCE_DIR) / "assets/fonts",
                                              root / "assets/fonts");
    const std::filesystem::path fifo = root / "assets/slow.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Shell shell(shell::DEFAULT_WINDOW_SIZE, root.string(), /*wait_for_assets=*/false);
    // start() may wait for the asset server here because nothing has asked for the FIFO yet. After
    // the load below, the same wait would hang until the writing end is opened.
    shell.start();
    shell.step(40);
    const uint64_t settled = shell.redraws();
    shell.step(5);
    // Must hold before the slow picture appears; otherwise the frames counted later could come
    // from something else.
    ASSERT_EQ(shell.redraws(), settled);

    auto& w = shell.world();
    const auto& assets = w.resource<engine::AssetServer>();
    const auto slow = assets.load<engine::Image>("slow.jpg");
    w.spawn(engine::Node{}, engine::ImageNode{slow, engine::WHITE});
    shell.step(40);
    // At least one request for each of the 40 frames, so the shell asks again every frame while
    // the load is pending.
    EXPECT_GE(shell.redraws(), settled + 40);

    // Opening our end waits for the worker's; closing it gives an empty file, which fails.
    const int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    close(writer);
    // Only possible after the close, which ends the worker's read.
    assets.wait_idle();
    shell.step(2);
    EXPECT_EQ(assets.load_state(slow), engine::LoadState::Failed);
    const uint64_t failed = shell.redraws();
    shell.step(5);
    EXPECT_EQ(shell.redraws(), failed);
}

TEST(ShellEndToEnd, the_harness_starts_focused_and_aims_taps_and_clicks_at_logical_centres) {
    setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
    {
        engine::testing::HeadlessOptions unfocused;
        // Checks that the option reaches the window. The second harness leaves it alone and must
        // start focused.
        unfocused.focused = false;
        engine::testing::HeadlessApp h(unfocused);
        EXPECT_FALSE(h.world().get<engine::Window>(h.window())->focused);
    }
    engine::testing::HeadlessOptions options;
    options.window = primary_window({850, 900});
    options.window.resolution.scale_factor_override = 2.0;
    engine::testing::HeadlessApp h(options);
    add_shell(h.app());
    h.step();
    EXPECT_TRUE(h.world().get<engine::Window>(h.window())->focused);
    h.world().resource<engine::AssetServer>().wait_idle();
    h.steps(3);
    std::optional<engine::Entity> tile;
    for (auto [e, row] : h.world().query<engine::Entity, const PickerTile>())
        if (row->game == 2) tile = e;
    ASSERT_TRUE(tile);
    // At scale 2 the physical centre is twice the logical one, so a tap aimed with unconverted
    // layout numbers would land away from the tile and the screen would not change.
    ASSERT_TRUE(h.tap(*tile));
    ASSERT_EQ(h.world().resource<engine::State<Screen>>().current, Screen::Game);
    EXPECT_EQ(h.world().resource<CurrentGame>().index, 2);
    h.steps(2);
    std::optional<engine::Entity> back;
    for (auto [e, t] : h.world().query<engine::Entity, const engine::Text>())
        if (t->text == BACK_LABEL) back = e;
    ASSERT_TRUE(back);
    ASSERT_TRUE(h.click(*back));
    EXPECT_EQ(h.world().resource<engine::State<Screen>>().current, Screen::Picker);
    // Tab puts the focus on the rebuilt tile of the game chosen last.
    h.press(KeyCode::Tab);
    const auto focused = h.world().resource<KeyFocus>().entity;
    ASSERT_TRUE(focused);
    // Checked before the next line dereferences the tile, and proof that the focus is on a tile
    // and not on the who's-playing row.
    ASSERT_TRUE(h.world().get<PickerTile>(*focused));
    EXPECT_EQ(h.world().get<PickerTile>(*focused)->game, 2);
}

TEST(ShellEndToEnd, a_screen_font_still_loading_keeps_frames_coming_until_it_is_in) {
    // An icon font of a screen's own, in a FIFO: the asset worker waits in it until we
    // write its bytes.
    const std::filesystem::path root = vg::testing::test_root() / "slow-font";
    std::filesystem::create_directories(root / "assets");
    std::filesystem::create_directory_symlink(std::filesystem::path(VG_SOURCE_DIR) / "assets/fonts",
                                              root / "assets/fonts");
    const std::filesystem::path fifo = root / "assets/icons.ttf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Shell shell(shell::DEFAULT_WINDOW_SIZE, root.string(), /*wait_for_assets=*/false);
    shell.start();
    shell.step(40);
    const uint64_t settled = shell.redraws();

    auto& w = shell.world();
    const auto& assets = w.resource<engine::AssetServer>();
    const auto icons = assets.load<engine::Font>("icons.ttf");
    // The text node uses the pending font, so text has to keep frames coming just as a picture
    // does.
    w.spawn(text_node("x", icons, 20.0f, LIGHT_TEXT));
    shell.step(40);
    EXPECT_GE(shell.redraws(), settled + 40);

    // The real font's bytes arrive: it loads, and the frames stop once it is in.
    const int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    std::ifstream real(std::filesystem::path(VG_SOURCE_DIR) / "assets" / REGULAR_FONT_PATH,
                       std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(real)), {});
    // An empty write followed by a close would look to the worker like an empty file, and the load
    // would fail instead of finishing.
    ASSERT_FALSE(bytes.empty());
    // A pipe holds less than a large font may need, so this call can block while the worker reads.
    // It returns once all the bytes are handed over, hence the comparison with the full size.
    ASSERT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Closing marks the end of the file for the worker. Without it the read would not finish and
    // the wait below would hang.
    close(writer);
    assets.wait_idle();
    shell.step(2);
    EXPECT_EQ(assets.load_state(icons), engine::LoadState::Loaded);
    const uint64_t loaded = shell.redraws();
    shell.step(5);
    EXPECT_EQ(shell.redraws(), loaded);
}
