// The screen played end to end in the headless harness, by pointer, touch and keys,
// with the run held step for step to a plain run of the rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/ecs/hierarchy.hpp"
#include "games/marbleglide/intents.hpp"
#include "games/marbleglide/markers.hpp"
#include "games/marbleglide/widgets.hpp"
#include "vg_core/marbleglide/shop.hpp"
#include "screen_harness.hpp"
#include "vg_base/clock.hpp"
#include "vg_core/marbleglide/terrain.hpp"
#include "vg_core/store/files.hpp"
#include "vorrel_games/testing/visits.hpp"

namespace fs = std::filesystem;
namespace mgr = vg_core::marbleglide;
using namespace vorrel_games::games::marbleglide;
using engine::KeyCode;

namespace {

// Plays the whole screen in a headless app, from opening it through a run, purchases and leaving,
// to opening it again from what was saved. Tests write a progress file first and only then build a
// Screen, since the record is read from disk. Input goes in as keys, mouse and touch, and the
// outcome is read back from Mg, the texts on screen and the JSON files. In the first test a Model
// steps the same rules alongside the screen, so any drift in stepping or saving shows at the frame
// where it starts.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// This replaces the whole file, so calling it again resets the player. It must run before the
// Screen is built.
void write_record(uint64_t coins) {
    fs::create_directories(vg_core::data_dir());
    std::ofstream(vg_core::data_dir() / "marbleglide.json", std::ios::binary)
        << R"({"version":1,"players":{"guest":{"best":0,"coins":)" << coins
        << R"(,"runs":0,"style":"glass","styles":[],"upgrades":{}}}})";
}

// A run of the rules stepped as often as the screen's, with the presses it had.
struct Model {
    mgr::RunState state;
    void follow(const mgr::Run& screen, bool pressed) {
        // Half a step of slack absorbs rounding in the two clocks. With the screen at 60 steps of
        // 1/120 s, a model at 59 compares 59.5 with 60 and steps, then at 60 compares 60.5 and
        // stops. Without the check for over, a finished run could loop here forever.
        while (state.run.time + 0.5 / 120.0 < screen.time && !state.run.over) {
            (void)mgr::step_run(state, pressed);
        }
    }
};

// This is derived from the same pinned clock the harness uses, so the seed of the screen's first
// run is known in advance.
const uint64_t SEED = vg::unix_nanos_from_ticks(mg_test::PINNED_TICKS);

}  // namespace

TEST(MarbleGlideJourney, a_whole_run_by_keys_mouse_and_touch_survives_a_restart) {
    write_record(150);
    // Declared outside the block so that it outlives the first Screen, whose end stands in for
    // closing the program.
    mgr::Run paused_run;
    {
        mg_test::Screen s;
        s.open();
        ASSERT_EQ(s.screen(), vorrel_games::Screen::Game);
        EXPECT_EQ(s.mg().phase, MarblePhase::Ready);
        EXPECT_TRUE(s.text("150 coins"));
        EXPECT_EQ(s.mg().run.run.seed, SEED);
        Model model{mgr::new_run_state(SEED, 0)};

        s.harness->key_down(KeyCode::Space);
        for (int i = 0; i < 60; ++i) {
            s.step();
            // The model gets the same press as the screen; a different value would make the two
            // runs part.
            model.follow(s.mg().run.run, true);
        }
        EXPECT_EQ(s.mg().phase, MarblePhase::Rolling);
        EXPECT_TRUE(s.mg().key_down);
        s.harness->key_up(KeyCode::Space);
        int frames = 0;
        // The frame limit turns a run that never ends into a failed assertion below instead of a
        // hang.
        while (s.mg().phase == MarblePhase::Rolling && frames++ < 4000) {
            s.harness->step(0.25);
            model.follow(s.mg().run.run, false);
            // The comparison is made every frame and stops at the first difference, so the printed
            // number points to where it began.
            ASSERT_TRUE(mgr::marble_run_eq(s.mg().run.run, model.state.run)) << frames;
        }
        // This has to hold before the next line reads the result, which exists only once a run has
        // ended.
        ASSERT_EQ(s.mg().phase, MarblePhase::NightFell);
        const RunResult result = *s.mg().result;
        // Widening before the multiplication keeps the product from overflowing a smaller type.
        const uint64_t earned = uint64_t{model.state.run.coins} * model.state.run.coin_value;
        EXPECT_EQ(result.coins, earned);
        EXPECT_EQ(s.mg().progress.coins, 150 + earned);
        EXPECT_EQ(s.mg().progress.runs, 1u);
        EXPECT_TRUE(result.saved);
        const std::string progress = slurp(vg_core::data_dir() / "marbleglide.json");
        EXPECT_NE(progress.find(fmt::format(R"("coins":{})", 150 + earned)), std::string::npos);
        EXPECT_NE(progress.find(fmt::format(R"("best":{})", result.points)), std::string::npos);
        // A finished run must not stay in the file of kept runs, or the player would be offered it
        // again.
        EXPECT_EQ(slurp(vg_core::data_dir() / "marbleglide-game.json").find("guest"),
                  std::string::npos);
        EXPECT_TRUE(s.text("Night fell"));
        EXPECT_TRUE(s.text(fmt::format("{} points", format_coins_grouped(result.points))));

        // Play again has the focus; Enter after the grace of an auto-focus.
        s.step(30);
        s.harness->press(KeyCode::Enter);
        EXPECT_EQ(s.mg().phase, MarblePhase::Ready);
        s.step();
        ASSERT_TRUE(s.text("Buy for 100"));
        EXPECT_TRUE(s.harness->click(*s.text("Buy for 100")));
        s.step();
        EXPECT_EQ(mgr::upgrade_level(s.mg().progress, 0), 1);
        // 150 plus the earnings, less the 100 just paid.
        EXPECT_EQ(s.mg().progress.coins, 50 + earned);
        EXPECT_TRUE(s.text("Level 1!"));
        EXPECT_EQ(s.mg().run.run.levels[0], 1);

        // Hold the hills with the mouse, then with a finger.
        s.harness->mouse_move({200, 820});
        s.harness->mouse_down(engine::MouseButton::Left);
        s.step(20);
        EXPECT_EQ(s.mg().phase, MarblePhase::Rolling);
        EXPECT_TRUE(s.mg().pointer_down);
        s.harness->mouse_up(engine::MouseButton::Left);
        s.step();
        EXPECT_FALSE(s.mg().pointer_down);
        // The run is already rolling, so the finger only sets the hold again. The release must use
        // the same touch id.
        s.harness->touch_down(1, {300, 820});
        s.step(20);
        EXPECT_TRUE(s.mg().pointer_down);
        s.harness->touch_up(1, {300, 820});
        s.step();
        EXPECT_FALSE(s.mg().pointer_down);
        s.harness->press(KeyCode::Escape);
        EXPECT_EQ(s.screen(), vorrel_games::Screen::Picker);
        EXPECT_EQ(s.mg().phase, MarblePhase::Paused);
        paused_run = s.mg().run.run;
    }
    mg_test::Screen again;
    again.open();
    EXPECT_EQ(again.mg().phase, MarblePhase::Paused);
    // The run came back through the file, so this also checks that saving and loading lose nothing
    // the comparison looks at.
    EXPECT_TRUE(mgr::marble_run_eq(again.mg().run.run, paused_run));
    EXPECT_TRUE(again.text("Paused"));
    // The model copies the reopened state and carries on from there, which shows that a restored
    // run still follows the rules step for step.
    Model model{again.mg().run};
    again.harness->press(KeyCode::KeyP);
    EXPECT_EQ(again.mg().phase, MarblePhase::Rolling);
    for (int i = 0; i < 120; ++i) {
        again.step();
        model.follow(again.mg().run.run, false);
        ASSERT_TRUE(mgr::marble_run_eq(again.mg().run.run, model.state.run)) << i;
    }
}

TEST(MarbleGlideJourney, after_a_keyboard_purchase_the_bought_upgrade_keeps_the_focus_and_space_rolls) {
    write_record(1000);
    mg_test::Screen s;
    s.open();
    // Tab reaches the back button, the upgrades in turn.
    s.harness->press(KeyCode::Tab);
    // The first Tab lands on the back button and this one on the first upgrade, so Enter buys
    // Push.
    s.harness->press(KeyCode::Tab);
    s.harness->press(KeyCode::Enter);
    s.step(2);
    EXPECT_EQ(mgr::upgrade_level(s.mg().progress, 0), 1);
    EXPECT_TRUE(s.mg().from_keys);
    ASSERT_TRUE(s.focus().entity);
    // The label's parent is the button itself, which is what should hold the focus after the
    // purchase.
    const auto* parent = s.world().get<engine::Parent>(*s.text("Push"));
    ASSERT_TRUE(parent);
    EXPECT_EQ(*s.focus().entity, parent->entity);
    EXPECT_TRUE(s.text("Level 1!"));
    s.step(30);  // past the grace of the auto-focus
    s.harness->press(KeyCode::Space);
    EXPECT_EQ(s.mg().phase, MarblePhase::Rolling);
    // Only one payment of 100 was made, so Space started the run instead of buying a second level.
    EXPECT_EQ(s.mg().progress.coins, 900u);
}

TEST(MarbleGlideJourney, the_shop_by_keys_and_its_two_buttons_a_line_at_every_width) {
    for (float width : {360.0f, 430.0f, 800.0f, 1280.0f, 1920.0f}) {
        // The record is written again for each width, so no pass depends on what the one before it
        // saved.
        write_record(400);
        mg_test::Screen s({width, 900});
        s.open();
        ASSERT_TRUE(s.click("Marble styles"));
        s.step(2);
        ASSERT_EQ(s.mg().phase, MarblePhase::Shop);
        float ys[4];
        for (int r = 0; r < 4; ++r) {
            const auto name = s.text(mgr::MARBLE_STYLES[r].name);
            ASSERT_TRUE(name);
            // The name sits two levels below its button, so the parent is looked up twice. A
            // change in the button's layout would break this lookup.
            const auto* button = s.world().get<engine::Parent>(
                s.world().get<engine::Parent>(*name)->entity);
            ys[r] = s.world().get<engine::UiGlobalTransform>(button->entity)->center.y;
        }
        EXPECT_EQ(ys[0], ys[1]) << width;
        EXPECT_EQ(ys[2], ys[3]) << width;
        // Screen y grows downwards, so the second pair of buttons lies below the first.
        EXPECT_GT(ys[2], ys[0]) << width;
        s.harness->press(KeyCode::Escape);
        EXPECT_EQ(s.mg().phase, MarblePhase::Ready);
        EXPECT_EQ(s.screen(), vorrel_games::Screen::Game);
    }
}

TEST(MarbleGlideJourney, two_hundred_visits_leave_nothing_behind) {
    mg_test::Screen s;
    s.harness->step();
    // Assets are given time to finish loading before the visits begin, so that late loading is not
    // mistaken for something a visit left behind.
    s.world().resource<engine::AssetServer>().wait_idle();
    s.step(3);
    vorrel_games::test_support::VisitOptions options;
    // Each visit starts a run and leaves it unfinished, so the leftovers of a rolling run are
    // checked as well.
    options.while_on_screen = [](engine::testing::HeadlessApp& h) {
        h.key_down(KeyCode::Space);
        h.steps(3);
        h.key_up(KeyCode::Space);
        h.step();
    };
    vorrel_games::test_support::expect_visits_leave_nothing_behind(*s.harness, 5, 200, options);
}

TEST(MarbleGlideJourney, a_purchase_that_could_not_be_written_says_so_and_is_written_on_leaving) {
    write_record(300);
    const fs::path file = vg_core::data_dir() / "marbleglide.json";
    mg_test::Screen s;
    s.open();
    // Blocked only after opening, so the record loads normally and just the purchase fails to
    // save.
    fs::create_directories(vg_core::path_with_suffix(file, ".tmp"));
    ASSERT_TRUE(s.text("Buy for 100"));
    EXPECT_TRUE(s.harness->click(*s.text("Buy for 100")));
    s.step();
    EXPECT_EQ(mgr::upgrade_level(s.mg().progress, 0), 1);
    EXPECT_TRUE(s.text(SAVE_FAILED_NOTE));
    EXPECT_EQ(slurp(file).find(R"("push")"), std::string::npos);
    // With the way clear again, leaving the screen must retry the write; nothing else is bought in
    // between.
    fs::remove(vg_core::path_with_suffix(file, ".tmp"));
    s.harness->press(KeyCode::Escape);
    EXPECT_EQ(s.screen(), vorrel_games::Screen::Picker);
    EXPECT_NE(slurp(file).find(R"("push":1)"), std::string::npos);
    // 300 less the 100 paid: the level and its price reach the file together.
    EXPECT_NE(slurp(file).find(R"("coins":200)"), std::string::npos);
}
