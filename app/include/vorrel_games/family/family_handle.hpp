// The family connection as the application holds it: a resource owning the sync
// thread's handle. Screens take it as `engine::MaybeRes<family::FamilyHandle>`; tests
// and tools may run without one.
#pragma once

#include <memory>
#include <string>

#include "vg_base/clock.hpp"
#include "vg_family/sync/handle.hpp"

namespace vorrel_games::family {

// Where the family log lines and the hand-over lines go.
inline constexpr std::string_view LOG_TARGET = "vorrel_games::family";

struct FamilyHandle {
    // The library's handle cannot move, and resources are moved in, so it lives behind
    // a pointer. Dropping it stops and joins the sync thread.
    std::unique_ptr<vg_family::sync::FamilyHandle> sync;
    // The family server's host name, as the player's messages call it (read before
    // the server client moved into the sync thread).
    std::string host_name;
    // The clock that stamps finished scores.
    vg::WallClock clock = vg::system_wall_clock();
};

}  // namespace vorrel_games::family
