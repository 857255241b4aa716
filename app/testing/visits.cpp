/*
 * Drives a headless app into a game and back, and compares what the world holds after the first
 * visit with what it holds after the last. The baseline is taken after a whole visit, so things
 * loaded once and then kept do not count as left behind. Tiles and the back button are found by
 * querying components, as a visit may give them new entities. A step that fails records a failure
 * and ends the loop, and the counts are still returned.
 */
#include "vorrel_games/testing/visits.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>

#include "engine/app/state.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "vorrel_games/shell/builders.hpp"
#include "vorrel_games/shell/names.hpp"
#include "vorrel_games/shell/picker.hpp"

namespace vorrel_games::test_support {
namespace {

Screen screen_of(engine::World& w) {
    return w.resource<engine::State<Screen>>().current;
}

std::optional<engine::Entity> tile_of(engine::World& w, uint8_t game) {
    for (auto [e, tile] : w.query<engine::Entity, const PickerTile>())
        if (tile->game == game) return e;
    return std::nullopt;
}

// Matches the whole text and returns the label's own entity, which is what the click is then aimed
// at.
std::optional<engine::Entity> back_label(engine::World& w) {
    for (auto [e, text] : w.query<engine::Entity, const engine::Text>())
        if (text->text == BACK_LABEL) return e;
    return std::nullopt;
}

// Loads finished and laid out, so the next click aims at what is drawn.
void settle(engine::testing::HeadlessApp& h) {
    h.step();
    // The wait follows a frame so that loads started in that frame are covered; the two frames
    // after it let the results reach the layout.
    if (const auto* server = h.world().get_resource<engine::AssetServer>()) server->wait_idle();
    h.steps(2);
}

}  // namespace

WorldCounts world_counts(const engine::World& world) {
    WorldCounts counts;
    counts.entities = world.entity_count();
    // Without this resource the list stays empty and only the entities are compared.
    if (const auto* stores = world.get_resource<engine::AssetStores>()) {
        for (const auto& kind : stores->kinds)
            counts.stores.emplace_back(std::string(kind.name), kind.size(world));
    }
    return counts;
}

// gtest calls this when a comparison fails, giving text such as "120 entities, images 4".
void PrintTo(const WorldCounts& counts, std::ostream* out) {
    *out << counts.entities << " entities";
    for (const auto& [name, size] : counts.stores) *out << ", " << name << " " << size;
}

WorldCounts expect_visits_leave_nothing_behind(engine::testing::HeadlessApp& h, uint8_t game,
                                               int visits, const VisitOptions& options) {
    engine::World& w = h.world();
    settle(h);
    std::optional<WorldCounts> first;
    for (int visit = 1; visit <= visits; ++visit) {
        // Catches a harness that starts elsewhere, and a screen that changed while the previous
        // visit was settling.
        if (screen_of(w) != Screen::Picker) {
            ADD_FAILURE() << "visit " << visit << ": not on the picker";
            break;
        }
        const auto tile = tile_of(w, game);
        if (!tile) {
            // The plus turns the uint8_t into an int, so it prints as a number and not as a
            // character.
            ADD_FAILURE() << "visit " << visit << ": the picker has no tile for game " << +game;
            break;
        }
        // A tile below a scrolled picker's edge is scrolled to first.
        engine::scroll_into_view_now(w, *tile);
        // Lets the scrolled position take effect before the click aims at the tile.
        h.step();
        if (!h.click(*tile) || screen_of(w) != Screen::Game) {
            ADD_FAILURE() << "visit " << visit << ": the tile's click did not open the game";
            break;
        }
        h.steps(options.frames_on_screen);
        if (options.while_on_screen) options.while_on_screen(h);
        if (options.leave) {
            options.leave(h);
        } else {
            const auto back = back_label(w);
            if (!back || !h.click(*back)) {
                ADD_FAILURE() << "visit " << visit << ": no back button to click";
                break;
            }
        }
        if (screen_of(w) != Screen::Picker) {
            ADD_FAILURE() << "visit " << visit << ": leaving did not reach the picker";
            break;
        }
        settle(h);
        if (!first) first = world_counts(w);
    }
    WorldCounts last = world_counts(w);
    // Empty when no visit was completed; there is then no baseline to compare with.
    if (first) {
        EXPECT_EQ(last, *first) << "after " << visits << " visits to game " << +game
                                << " (left: after the last, right: after the first)";
    }
    return last;
}

}  // namespace vorrel_games::test_support
