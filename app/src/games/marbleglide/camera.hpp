// The view the scene is drawn in: it follows the marble with a look-ahead, keeps the
// ground and the marble in view and eases its height and zoom.
#pragma once

#include "vg_core/marbleglide/terrain.hpp"
#include "vorrel_games/games/marbleglide/state.hpp"

namespace vorrel_games::games::marbleglide {

// The lowest ground over [x0, x1]: the heights at both ends and every control point
// strictly between them.
[[nodiscard]] double lowest_ground(const vg_core::marbleglide::Terrain& terrain, double x0,
                                   double x1);

// The unzoomed scale of a window: 600 × 950 world units fit it.
[[nodiscard]] double base_scale(double width, double height);

// One frame of the camera for a window of `width` × `height` logical px, `dt` seconds
// after the last. The terrain is first grown to the view's right edge, so a wide
// window never shows ground the run has not generated yet.
void follow_camera(Mg& mg, double width, double height, double dt);

}  // namespace vorrel_games::games::marbleglide
