// Puzzle Stack: a kept game restored paused, played on to a clear and to the top, and
// a new game's countdown.
#include "../tour.hpp"

[[maybe_unused]] static const bool registered = screenshots::register_tour(
    "puzzlestack",
    {"click:Puzzle Stack", "until:Keep playing:30", "key:Tab", "key:Tab", "key:Tab",
     "wait:0.5", "shot:puzzlestack-paused-{size}", "key:Enter", "wait:0.3",
     "shot:puzzlestack-playing-{size}", "key:Space", "frames:4",
     "shot:puzzlestack-clear-{size}", "wait:1.5", "key:Space", "wait:0.5", "key:Space",
     "wait:0.5", "key:Space", "wait:0.5", "key:Space", "wait:0.5", "key:Space", "wait:1.0",
     "shot:puzzlestack-over-{size}", "click:Play again", "frames:3",
     "shot:puzzlestack-countdown-{size}"},
    {"430x880", "1280x800", "360x640"}, "puzzlestack-stack");
