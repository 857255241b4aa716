// The visit helper every screen's tests run: it passes on a screen that cleans up after
// itself and catches one that leaves an entity or an asset behind.
#include "vorrel_games/testing/visits.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/assets/assets.hpp"
#include "engine/render/mesh2d.hpp"
#include "vorrel_games/run_app.hpp"
#include "vorrel_games/shell/builders.hpp"
#include "vorrel_games/shell/games.hpp"

using namespace vorrel_games;

namespace {

// Nothing is the control case: with it the same game must pass, so a failure in the other two
// comes from what was left behind.
enum class Leak { Nothing, Entity, Mesh };

// A playable game whose entry leaves `leak` behind each time.
struct LeakyGamePlugin {
    uint8_t game;
    Leak leak;
    void build(engine::App& app) {
        mark_playable(app, game);
        // A local copy lets the closure hold the value itself, so it doesn't depend on how long
        // the plugin object lives.
        const Leak what = leak;
        app.add_systems(
            engine::OnEnter(Screen::Game),
            engine::system("leaky_enter", [what](
                                              engine::Commands commands, engine::Res<Fonts> fonts,
                                              engine::ResMut<engine::Assets<engine::Mesh>> meshes) {
                spawn_game_frame(commands, *fonts, "Leaky");
                // This node is spawned apart from the game frame, with nothing here that ties it
                // to the screen for cleanup.
                if (what == Leak::Entity) commands.spawn(engine::Node{});
                if (what == Leak::Mesh) (void)meshes->add(engine::Mesh{});
            }).run_if(current_game_is(game)));
    }
};

std::unique_ptr<engine::testing::HeadlessApp> shell_with(Leak leak) {
    // Set before the app is built, so the root is in place for whatever loads assets during
    // start-up.
    setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
    auto h = std::make_unique<engine::testing::HeadlessApp>();
    add_shell(h->app());
    h->app().add_plugin(LeakyGamePlugin{2, leak});
    return h;
}

}  // namespace

TEST(Visits, two_hundred_visits_to_the_not_yet_screen_leave_nothing_behind) {
    setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
    engine::testing::HeadlessApp h;
    add_shell(h.app());
    const auto counts = test_support::expect_visits_leave_nothing_behind(h, 5, 200);
    // A helper that counted nothing would find no difference between visits; these two checks show
    // that it had entities and asset stores to compare.
    EXPECT_GT(counts.entities, 0u);
    EXPECT_FALSE(counts.stores.empty());
}

TEST(Visits, a_screen_that_leaves_an_entity_or_a_mesh_behind_fails) {
    for (Leak leak : {Leak::Entity, Leak::Mesh}) {
        auto h = shell_with(leak);
        // The macro needs exactly one non-fatal failure containing this text, so the helper must
        // report a leak once, with the visit count and the game.
        EXPECT_NONFATAL_FAILURE(test_support::expect_visits_leave_nothing_behind(*h, 2, 3),
                                "after 3 visits to game 2");
    }
    auto clean = shell_with(Leak::Nothing);
    test_support::expect_visits_leave_nothing_behind(*clean, 2, 3);
}
