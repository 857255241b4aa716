// The Sudoku screen: a kept puzzle with notes, a wrong and a hinted digit, the chooser
// over it, the last cell solved by keys, and the plain chooser with two bests.
#include "../tour.hpp"

[[maybe_unused]] static const bool registered = screenshots::register_tour(
    "sudoku",
    {"click:Sudoku",
     "until:New game:60",
     "key:ArrowDown",
     "key:ArrowDown",
     "key:KeyN",
     "shot:sudoku-playing-{size}",
     "click:New game",
     "until:Keep playing:10",
     "shot:sudoku-chooser-over-puzzle-{size}",
     "click:Keep playing",
     "key:KeyN",
     "key:ArrowUp", "key:ArrowUp", "key:ArrowUp", "key:ArrowUp", "key:ArrowUp",
     "key:ArrowLeft", "key:ArrowLeft", "key:ArrowLeft", "key:ArrowLeft",
     "key:Digit5",
     "key:ArrowRight",
     "key:Backspace",
     "key:Digit3",
     "key:ArrowDown", "key:ArrowDown", "key:ArrowDown", "key:ArrowDown", "key:ArrowDown",
     "key:ArrowRight", "key:ArrowRight", "key:ArrowRight",
     "key:ArrowUp",
     "key:Digit5",
     "until:Solved!:10",
     "shot:sudoku-solved-{size}",
     "click:New difficulty",
     "until:Pick a level:10",
     "shot:sudoku-chooser-{size}"},
    {"430x880", "1280x800"}, "sudoku");
