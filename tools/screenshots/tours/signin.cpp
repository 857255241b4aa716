// The sign-in screen: the name step empty, blank and with the focus on "Next", the PIN
// step half typed, and the answer of a server that cannot be reached.
#include "../tour.hpp"

[[maybe_unused]] static const bool registered = screenshots::register_tour(
    "signin",
    {"shot:who-nobody-{size}", "click:Sign in", "frames:4", "shot:signin-empty-{size}", "key:Enter",
     "shot:signin-blank-{size}", "type:ada", "key:Tab", "key:Tab", "shot:signin-next-focus-{size}",
     "key:Enter", "type:12", "shot:signin-pin-2-{size}", "type:34", "shot:signin-checking-{size}",
     "wait:2", "frames:5", "shot:signin-offline-{size}"},
    {"430x880", "360x640", "1280x800"});
