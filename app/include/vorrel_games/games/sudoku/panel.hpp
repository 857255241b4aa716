// The panel over the body whenever the player is not playing: the difficulty chooser,
// or the summary of the puzzle just solved. It is built once per mode change.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/app.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/games/sudoku/play.hpp"
#include "vorrel_games/games/sudoku/screen.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games::games::sudoku {

inline constexpr engine::Color PANEL = engine::Color::srgb_u8(18, 21, 39);
inline constexpr engine::Color CARD = engine::Color::srgb_u8(34, 40, 70);
inline constexpr engine::Color GREEN = engine::Color::srgb_u8(63, 191, 106);
inline constexpr engine::Color DARK_GREEN = engine::Color::srgb_u8(11, 36, 20);
inline constexpr engine::Color FAINT_WHITE = engine::Color::srgba(1.0f, 1.0f, 1.0f, 0.14f);

inline constexpr const char* UNSAVED_LINE = "Couldn't save yet; it still counts for now.";

// 1234567 -> "1,234,567".
[[nodiscard]] std::string format_points_grouped(uint32_t n);

// min(380, max(240, L - 64)) for a window L logical px wide.
[[nodiscard]] float card_width(float window_width);

// The breakdown items, no-break spaces inside each, joined by "  ·  ".
[[nodiscard]] std::string breakdown_text(const Points& points);

// One record line of the solved summary: gold with the trophy icon, gold alone, or muted.
enum class LineStyle : uint8_t { GoldIcon, Gold, Muted };
struct RecordLine {
    std::string text;
    LineStyle style = LineStyle::Muted;
    bool operator==(const RecordLine&) const = default;
};
// The score record, then the time record (either may be missing).
[[nodiscard]] std::optional<RecordLine> score_record_line(const LastSolve& solve,
                                                          const std::array<LevelBest, 4>& bests);
[[nodiscard]] std::optional<RecordLine> time_record_line(const LastSolve& solve,
                                                         const std::array<LevelBest, 4>& bests);

// The panel's content under `panel`, for a panel of `mode`.
void build_sudoku_panel(SudokuMode mode, const Fonts& fonts, const Play& play, float card,
                        engine::Handle<engine::Font> icons, engine::ChildSpawner& panel);

void spawn_sudoku_panel_button(engine::ChildSpawner& parent, const Fonts& fonts,
                               engine::Handle<engine::Font> icons, SudokuIntent intent,
                               char32_t glyph, std::string_view label, bool outline,
                               bool autofocus);

void spawn_sudoku_icon_text(engine::Handle<engine::Font> icons, const Fonts& fonts,
                            engine::ChildSpawner& parent, std::string_view label);

vg::Status sudoku_rebuild_panel(
    engine::Res<Play> play, engine::Res<Fonts> fonts, engine::Res<engine::AssetServer> assets,
    engine::Single<const engine::Window, engine::With<engine::PrimaryWindow>> window,
    engine::Query<engine::Entity, engine::With<Body>> bodies,
    engine::Query<engine::Entity, const PanelNode> panels, engine::Commands commands);

}  // namespace vorrel_games::games::sudoku
