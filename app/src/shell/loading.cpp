#include "vorrel_games/shell/loading.hpp"

#include "vorrel_games/shell/pacing.hpp"

namespace vorrel_games {

void keep_awake_while_loading(engine::Query<const engine::ImageNode> images,
                              engine::Res<Fonts> fonts, engine::Res<engine::AssetServer> server,
                              engine::ResMut<SettleFrames> settle,
                              engine::MessageWriter<engine::RequestRedraw> redraw) {
    bool loading =
        asset_still_loading(*server, fonts->regular) || asset_still_loading(*server, fonts->bold);
    for (auto image : images) {
        if (loading) break;
        loading = asset_still_loading(*server, image->image);
    }
    const uint32_t left = settle.get().count;
    if (!loading && left == 0) return;
    if (left > 0) settle->count = left - 1;
    redraw.write(engine::RequestRedraw{});
}

}  // namespace vorrel_games
