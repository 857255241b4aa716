// Whether the program went to the background since the caller last asked: the
// application will be or is suspended, or a window lost the keyboard focus. The keep
// systems of Puzzle Stack, Sudoku and Marble Glide write their game at once when it did.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"

namespace vorrel_games::keep {

[[nodiscard]] inline bool is_suspending(engine::AppLifecycle event) {
    return event == engine::AppLifecycle::WillSuspend || event == engine::AppLifecycle::Suspended;
}
[[nodiscard]] inline bool is_focus_lost(const engine::WindowFocused& event) {
    return !event.focused;
}

// Over any two readers with next() (the caller's own read positions). Both streams are
// always searched; each search stops at its first match, so what follows a match is
// read at the next call.
template <typename LifecycleReader, typename FocusReader>
[[nodiscard]] bool app_backgrounded(LifecycleReader& lifecycle, FocusReader& focus) {
    bool suspended = false;
    while (const auto* m = lifecycle.next()) {
        if (is_suspending(*m)) {
            suspended = true;
            break;
        }
    }
    bool lost_focus = false;
    while (const auto* m = focus.next()) {
        if (is_focus_lost(*m)) {
            lost_focus = true;
            break;
        }
    }
    return suspended || lost_focus;
}

// A keep system takes MessageReader<engine::AppLifecycle> and
// MessageReader<engine::WindowFocused> parameters and passes them here.
[[nodiscard]] inline bool app_backgrounded(engine::MessageReader<engine::AppLifecycle>& lifecycle,
                                           engine::MessageReader<engine::WindowFocused>& focus) {
    return app_backgrounded<engine::MessageReader<engine::AppLifecycle>,
                            engine::MessageReader<engine::WindowFocused>>(lifecycle, focus);
}

}  // namespace vorrel_games::keep
