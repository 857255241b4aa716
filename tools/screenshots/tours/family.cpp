// The who's-playing row and the sign-in screen against the family test server: every
// step of a sign-in (blank, wrong PIN, unknown name, waiting), Bo's scores left waiting
// when he signs out, scores played as nobody claimed by Ada, and a server out of reach.
#include "../tour.hpp"

[[maybe_unused]] static const bool registered = screenshots::register_tour(
    "family",
    {
        "wait:family", "shot:who-nobody-{size}",
        // The sign-in steps, signing Bo in at last.
        "click:Sign in", "frames:4", "shot:signin-empty-{size}", "key:Enter",
        "shot:signin-blank-{size}", "type:bo", "key:Tab", "key:Tab",
        "shot:signin-next-focus-{size}", "key:Enter", "type:00", "shot:signin-pin-2-{size}",
        "pause:family", "type:11", "shot:signin-checking-{size}", "wait:family",
        "shot:signin-wrong-pin-{size}", "click:Change name", "key:Backspace", "key:Backspace",
        "type:cy", "key:Enter", "type:1111", "wait:family", "shot:signin-no-account-{size}",
        "key:Backspace", "key:Backspace", "type:bo", "key:Enter", "type:0000", "wait:family",
        // Bo's two scores cannot be sent; he signs out and they stay for him.
        "server:{\"behaviour\":\"close\"}", "score:blockdrop:1200", "score:puzzlestack:800",
        "wait:family", "click:Switch person", "frames:4", "shot:signin-signed-in-{size}",
        "click:Sign Bo out", "wait:family", "click:Play without signing in", "frames:4",
        "score:blockdrop:900", "wait:family", "shot:who-waiting-{size}",
        // Four more as nobody, then Ada signs in and takes them.
        "score:blockdrop:640", "score:blockdrop:310", "score:puzzlestack:1500",
        "score:puzzlestack:420", "server:{\"behaviour\":\"normal\"}", "click:Sign in", "frames:4",
        "type:ada", "key:Enter", "type:1234", "wait:family", "shot:who-card-{size}",
        "click:Yes, add them to mine", "wait:family", "shot:who-claimed-{size}",
        // Out of reach: Ada's next score waits.
        "server:{\"behaviour\":\"close\"}", "score:blockdrop:700", "wait:family",
        "shot:who-offline-{size}", "key:Tab", "key:ArrowUp", "shot:who-focus-{size}",
    },
    {"430x880", "1280x800"}, {}, screenshots::Tour::DEFAULT_CLOCK_MS, true);
