// What the last frame did, for benchmarks and for tests that prove an idle frame is
// cheap. The App clears it at the start of each update(); the UI and the schedules
// fill it in.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/app/schedule.hpp"

namespace engine {

struct ScheduleTime {
    ScheduleLabel label;
    std::string_view name;  // "First", "Update", …; "OnEnter"/"OnExit" for state schedules
    double secs = 0.0;      // wall time spent running it
};

struct FrameStats {
    uint64_t layout_runs = 0;     // layouts computed (0 on a frame where nothing changed)
    uint64_t nodes_laid_out = 0;  // node boxes computed afresh (not reused from memo)
    uint64_t texts_measured = 0;  // text boxes measured with a font
    uint64_t draw_items = 0;      // commands in the UI's draw list
    uint64_t vertices = 0;        // vertices handed to the renderer
    uint64_t commands_drawn = 0;  // draw list commands rasterised (0 on an unchanged frame)
    uint64_t presents = 0;        // frames shown on the window (0 on an unchanged frame)
    std::vector<ScheduleTime> schedules;  // in the order they ran (only those with systems)

    // Total time of the schedules with this label this frame (0 when it did not run).
    [[nodiscard]] double secs(ScheduleLabel label) const {
        double s = 0.0;
        for (const ScheduleTime& t : schedules)
            if (t.label == label) s += t.secs;
        return s;
    }
    [[nodiscard]] double total_secs() const {
        double s = 0.0;
        for (const ScheduleTime& t : schedules) s += t.secs;
        return s;
    }
};

// "Update" for Update, "OnEnter" for any OnEnter(state), "" for an unknown label.
[[nodiscard]] std::string_view schedule_name(ScheduleLabel label);

}  // namespace engine
