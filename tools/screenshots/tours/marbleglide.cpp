// The Marble Glide screen: the ready panel with a wallet, the style shop opened from the
// keyboard, an upgrade bought by keys (its flash and outline), a run rolling, the night
// close behind, the pause panel and the results.
#include "../tour.hpp"

[[maybe_unused]] static const bool registered =
    screenshots::register_tour("marbleglide",
                               {"click:Marble Glide",
                                "until:Upgrades:60",
                                "shot:marbleglide-ready-{size}",
                                "key:Tab",
                                "key:Tab",
                                "key:Tab",
                                "key:Tab",
                                "key:Tab",
                                "key:Enter",
                                "until:Rolling now:10",
                                "frames:30",
                                "shot:marbleglide-shop-{size}",
                                "key:Escape",
                                "until:Upgrades:10",
                                "key:Tab",
                                "key:Tab",
                                "key:Enter",
                                "until:Level 1!:10",
                                "shot:marbleglide-bought-{size}",
                                "hold:Space:90",
                                "shot:marbleglide-rolling-{size}",
                                "frames:88@0.25",
                                "until:Night is right behind you!:600",
                                "shot:marbleglide-dusk-{size}",
                                "key:KeyP",
                                "until:Keep rolling:10",
                                "shot:marbleglide-paused-{size}",
                                "click:End run, keep coins",
                                "until:Night fell:10",
                                "frames:30",
                                "shot:marbleglide-results-{size}"},
                               {"430x880", "1280x800"}, "marbleglide");
