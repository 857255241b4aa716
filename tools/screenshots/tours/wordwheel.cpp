// Wordwheel: a level, a drag held over three letters, a wrong word, a hint, a finished
// level, the level map with and without the keyboard's focus, and a replay finished.
#include "../tour.hpp"

[[maybe_unused]] static const bool registered = screenshots::register_tour(
    "wordwheel",
    {"click:Wordwheel", "frames:5", "shot:wordwheel-level-{size}",
     // c-u-r held, the pointer back over c so the line runs to it
     "down:C", "move:U", "move:R", "move:C", "shot:wordwheel-drag-{size}", "up", "frames:90",
     "type:luc", "key:Enter", "frames:3", "shot:wordwheel-wrong-{size}", "frames:90", "type:?",
     "frames:3", "shot:wordwheel-hint-{size}", "type:curl", "key:Enter", "type:hurl",
     "key:Enter", "type:lurch", "key:Enter", "frames:100", "shot:wordwheel-done-{size}",
     "click:Level map", "frames:5", "shot:wordwheel-map-{size}", "key:ArrowDown",
     "key:ArrowDown", "frames:3", "shot:wordwheel-map-focus-{size}", "click:1", "frames:5",
     "type:lurch", "key:Enter", "type:curl", "key:Enter", "type:hurl", "key:Enter",
     "frames:100", "shot:wordwheel-replay-done-{size}"},
    {"430x880", "1280x800", "360x640"});
