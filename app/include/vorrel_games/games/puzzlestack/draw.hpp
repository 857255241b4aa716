// How the Puzzle Stack play state looks: the well picture, the frame, the previews, the
// HUD texts and the control colours, as pure functions, and the four drawing systems
// that write them to the screen's nodes only where they differ.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/app.hpp"
#include "engine/app/time.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/games/puzzlestack/play.hpp"
#include "vorrel_games/games/puzzlestack/screen.hpp"

namespace vorrel_games::games::puzzlestack {

inline constexpr uint8_t MARK_EMPTY = 0;
inline constexpr uint8_t MARK_BLOCK = 1;
inline constexpr uint8_t MARK_GHOST = 2;
inline constexpr uint8_t COLOUR_GREY = 8;
inline constexpr uint8_t COLOUR_FLASH = 9;
inline constexpr engine::Color OVER_GREY = engine::Color::srgb_u8(107, 113, 146);

struct PictureEntry {
    uint8_t mark = MARK_EMPTY;
    uint8_t colour = 0;
    friend bool operator==(const PictureEntry&, const PictureEntry&) = default;
};
// The 200 visible cells, entry (row - 2) * 10 + column for well rows 2 to 21.
using WellPicture = std::array<PictureEntry, 200>;

[[nodiscard]] WellPicture well_picture(const Play& play);
[[nodiscard]] engine::Color theme_colour(uint32_t rgb);
// Colour index 1 to 7 in the level's theme, 9 flash white, anything else grey.
[[nodiscard]] engine::Color cell_colour(uint32_t level, uint8_t colour);
// A block's rim: red, green and blue times 0.62.
[[nodiscard]] engine::Color rim(engine::Color c);

// The cell overlay's node, background and border for a picture entry (display only
// when empty).
struct CellLook {
    engine::Display display = engine::Display::None;
    float inset = 0.0f;
    float border = 0.0f;
    engine::Color background = engine::TRANSPARENT;
    engine::Color border_colour = engine::TRANSPARENT;
};
[[nodiscard]] CellLook cell_look(PictureEntry entry, uint32_t level, float cell);

// The well frame: the theme's colour 0, pulsing toward white while the stack is high.
[[nodiscard]] engine::Color frame_colour(const Play& play, float seconds);
[[nodiscard]] bool stack_in_danger(const Play& play);

struct BlockLook {
    bool shown = false;
    float left = 0.0f;
    float top = 0.0f;
    float size = 0.0f;
    engine::Color background = engine::TRANSPARENT;
    engine::Color border_colour = engine::TRANSPARENT;
};
[[nodiscard]] BlockLook preview_block_look(const Play& play, const PreviewBlock& block,
                                           float preview);

[[nodiscard]] float popup_alpha(const Play& play);
[[nodiscard]] bool over_panel_ready(const Play& play);
// The text a Txt node shows now, or none when it keeps its last words.
[[nodiscard]] std::optional<std::string> hud_text(TxtKind kind, const Play& play, const Best& best);
// The colour of the animated texts (countdown, popup), or none for the others.
[[nodiscard]] std::optional<engine::Color> hud_text_colour(TxtKind kind, const Play& play);
[[nodiscard]] engine::Color button_colour(uint8_t c, bool pressed);

// Systems.
using PrimaryWindows = engine::Query<const engine::Window, engine::With<engine::PrimaryWindow>>;
vg::Status puzzlestack_draw_board(
    engine::Res<Play> play, engine::Res<engine::Time> time, PrimaryWindows windows,
    engine::Query<CellView, engine::Node, engine::BackgroundColor, engine::BorderColor> cells,
    engine::Query<engine::BorderColor, engine::BoxShadow, engine::With<Well>,
                  engine::Without<CellView>>
        frames);
vg::Status puzzlestack_draw_previews(
    engine::Res<Play> play, PrimaryWindows windows,
    engine::Query<const PreviewBlock, engine::Node, engine::BackgroundColor, engine::BorderColor>
        blocks);
void puzzlestack_update_hud(
    engine::Res<Play> play, engine::Res<Best> best,
    engine::Query<const Txt, engine::Text, engine::TextColor> texts,
    engine::Query<engine::Node, engine::BackgroundColor, engine::BorderColor, engine::With<PopBox>>
        pop_boxes,
    engine::Query<engine::Visibility, engine::With<PausedPanel>> paused_panels,
    engine::Query<engine::Visibility, engine::With<OverPanel>> over_panels);
void puzzlestack_update_buttons(
    engine::Res<Controls> controls, engine::Res<Play> play,
    engine::Query<const Ctl, engine::BackgroundColor, engine::Maybe<engine::Visibility>> buttons);

}  // namespace vorrel_games::games::puzzlestack
