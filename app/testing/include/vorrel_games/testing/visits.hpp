// Test support for the game screens: entering and leaving a screen again and again
// must leave nothing behind. In a screen's tests:
//
//   engine::testing::HeadlessApp h;  vorrel_games::add_shell(h.app());
//   vorrel_games::test_support::expect_visits_leave_nothing_behind(h, 3, 200);
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "engine/testing/headless.hpp"

namespace vorrel_games::test_support {

// What a visit could pile up: the entities alive and the size of every asset store.
struct WorldCounts {
    size_t entities = 0;
    std::vector<std::pair<std::string, size_t>> stores;  // in registration order
    bool operator==(const WorldCounts&) const = default;
};
[[nodiscard]] WorldCounts world_counts(const engine::World& world);
void PrintTo(const WorldCounts& counts, std::ostream* out);

struct VisitOptions {
    // Frames run on the game screen in each visit, after the one that entered it.
    int frames_on_screen = 3;
    // Called on the game screen in each visit after those frames (to play a little).
    std::function<void(engine::testing::HeadlessApp&)> while_on_screen;
    // How a visit leaves the screen; unset: a click on the back button. It must end on
    // the picker.
    std::function<void(engine::testing::HeadlessApp&)> leave;
};

// From the picker of a harness built with add_shell: `visits` times, clicks the game's
// tile, runs the options' frames, and leaves by the back button. Fails the running test
// when a step cannot be done, and when the counts after the last visit differ from
// those after the first. Returns the counts after the last visit.
WorldCounts expect_visits_leave_nothing_behind(engine::testing::HeadlessApp& h, uint8_t game,
                                               int visits, const VisitOptions& options = {});

}  // namespace vorrel_games::test_support
