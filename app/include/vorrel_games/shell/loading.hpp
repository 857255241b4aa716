// Keeps frames coming while the screen's pictures and fonts are still loading and
// while a screen change settles.
#pragma once

#include "engine/app.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/platform/pacing.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games {

// Every frame: while a UI image, the shell's fonts or any font a text node uses (a
// screen's icon font) loads, or settle frames remain, asks for the next frame, counting
// the settle frames down.
void keep_awake_while_loading(engine::Query<const engine::ImageNode> images,
                              engine::Query<const engine::TextFont> text_fonts,
                              engine::Res<Fonts> fonts, engine::Res<engine::AssetServer> server,
                              engine::ResMut<SettleFrames> settle,
                              engine::MessageWriter<engine::RequestRedraw> redraw);

}  // namespace vorrel_games
