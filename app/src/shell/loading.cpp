/*
 * Asks for another frame while a font or image is loading or settle frames remain, since the app
 * otherwise sleeps between updates and would show the result late.
 */
#include "vorrel_games/shell/loading.hpp"

#include <optional>

#include "vorrel_games/shell/pacing.hpp"

namespace vorrel_games {

void keep_awake_while_loading(engine::Query<const engine::ImageNode> images,
                              engine::Query<const engine::TextFont> text_fonts,
                              engine::Res<Fonts> fonts, engine::Res<engine::AssetServer> server,
                              engine::ResMut<SettleFrames> settle,
                              engine::MessageWriter<engine::RequestRedraw> redraw) {
    bool loading =
        asset_still_loading(*server, fonts->regular) || asset_still_loading(*server, fonts->bold);
    for (auto image : images) {
        if (loading) break;
        loading = asset_still_loading(*server, image->image);
    }
    // Neighbouring texts mostly share a font: ask once per run of the same handle.
    std::optional<engine::Handle<engine::Font>> asked;
    for (auto text : text_fonts) {
        if (loading) break;
        if (asked == text->font) continue;
        asked = text->font;
        loading = asset_still_loading(*server, text->font);
    }
    // The count falls by one per run, even while something loads. With nothing loading, a count of
    // 2 asks for two more frames and the third run returns early, which lets the app go idle.
    const uint32_t left = settle.get().count;
    if (!loading && left == 0) return;
    if (left > 0) settle->count = left - 1;
    redraw.write(engine::RequestRedraw{});
}

}  // namespace vorrel_games
