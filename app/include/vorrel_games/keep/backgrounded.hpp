// Whether the program went to the background since the caller last asked: the
// application will be or is suspended, or a window lost the keyboard focus. The keep
// systems write their game at once when it did.
#pragma once

#include "engine/ecs/message.hpp"

namespace vorrel_games::keep {

// Each caller keeps its own cursors. Both streams are always searched; each search
// stops at its first match, so what follows a match is read at the next call.
// `is_suspend` and `is_focus_lost` say which messages count.
template <typename Lifecycle, typename Focus, typename IsSuspend, typename IsFocusLost>
[[nodiscard]] bool app_backgrounded(const engine::Messages<Lifecycle>& lifecycle,
                                    engine::MessageCursor<Lifecycle>& lifecycle_cursor,
                                    const engine::Messages<Focus>& focus,
                                    engine::MessageCursor<Focus>& focus_cursor,
                                    IsSuspend&& is_suspend, IsFocusLost&& is_focus_lost) {
    bool suspended = false;
    while (const Lifecycle* m = lifecycle_cursor.next(lifecycle)) {
        if (is_suspend(*m)) {
            suspended = true;
            break;
        }
    }
    bool lost_focus = false;
    while (const Focus* m = focus_cursor.next(focus)) {
        if (is_focus_lost(*m)) {
            lost_focus = true;
            break;
        }
    }
    return suspended || lost_focus;
}

}  // namespace vorrel_games::keep
