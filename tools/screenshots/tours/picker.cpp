// The picker, its keyboard focus, the not-yet screen and the way back.
#include "../tour.hpp"

[[maybe_unused]] static const bool registered = screenshots::register_tour(
    "picker",
    {"shot:picker-{size}", "key:Tab", "shot:picker-focus-{size}", "click:Zavevorid",
     "shot:not-yet-{size}", "key:Escape", "key:Tab", "shot:picker-back-{size}"},
    {"430x880", "360x640", "1280x800"});
