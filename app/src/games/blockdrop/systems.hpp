// The Blockdrop screen's systems and the steps they share, for the plugin, the tests
// and the benchmark. Every-frame systems run chained in the order listed.
#pragma once

#include <optional>
#include <span>

#include "engine/app.hpp"
#include "engine/ecs.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/keyboard.hpp"
#include "engine/platform/mouse.hpp"
#include "engine/platform/pacing.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/node.hpp"
#include "vg_core/store/game_records.hpp"
#include "vg_core/store/kept_games.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/family/family_handle.hpp"
#include "vorrel_games/games/blockdrop/components.hpp"
#include "vorrel_games/games/blockdrop/state.hpp"
#include "vorrel_games/games/blockdrop/texts.hpp"
#include "vorrel_games/shell/app_state.hpp"
#include "vorrel_games/shell/clocks.hpp"
#include "vorrel_games/shell/names.hpp"

namespace vorrel_games::games::blockdrop {

using Store = vg_core::KeptGames<vg_core::BlockdropForm>;
inline constexpr std::string_view LOG_TARGET = "vorrel_games::blockdrop";

// The ghost's root and its blocks.
struct GhostRoot {};
// An empty tag. blockdrop_move_ghost finds the blocks through it and tells them from the root by
// their having no Outline, so adding an Outline to a block would drop it from that query.
struct GhostBlock {};
// A block of a tray preview.
struct MiniBlock {};

// The board node with its layout, before its first layout absent.
using BoardRect = engine::Query<const engine::ComputedNode, const engine::UiGlobalTransform,
                                engine::With<BoardNode>>;
using Handle = engine::MaybeRes<family::FamilyHandle>;
using ClocksRes = engine::MaybeRes<Clocks>;
using PopupLayerNode = engine::Single<engine::Entity, engine::With<PopupLayer>>;

// Despawns the held shape's ghost (when it still exists) and lets go of the shape.
void release_held(engine::Commands& commands, Play& play);

// Play-loop steps.
void blockdrop_place_shape(engine::Commands& commands, Play& play, uint32_t slot, int32_t row,
                           int32_t col, float now, engine::Entity popup_layer, const Fonts& fonts);
// The centre is given in fractional rows and columns, so it need not fall on a whole cell. Play is
// passed mutable next to a separate board, so treat a call as one that can change the play state,
// not as a plain lookup.
std::vector<RowCol> blockdrop_board_spots(Play& play, const vg_core::blockdrop::Board& board,
                                          std::span<const uint32_t> rows,
                                          std::span<const uint32_t> cols, float centre_row,
                                          float centre_col, float now);
// The lines are what placement_popup, word_popup and second_chance_popup build, each with its own
// size and colour. The lifetime is the caller's choice through duration.
void blockdrop_spawn_popup(engine::Commands& commands, engine::Entity popup_layer,
                           const Fonts& fonts, const std::vector<PopupLine>& lines, float now,
                           bool big, float duration);
// The handle is a pointer because the family resource is optional; pass the result of handle_of,
// and expect null here.
void blockdrop_record_game_over(Play& play, const family::FamilyHandle* handle);
// Takes two clocks: now is the float time the other play steps use, while unix_nanos is the kind
// of value blockdrop_new_run turns into a seed. They are not interchangeable.
void new_game(Play& play, float now, uint64_t unix_nanos);
// The wall clock as nanoseconds since 1970 (1 before 1970), from Clocks when present.
[[nodiscard]] uint64_t wall_nanos(const Clocks* clocks);
// Bridges the optional resource of a system to the plain pointer that blockdrop_record_game_over
// takes, so the play steps need no system parameter types and can be called directly.
[[nodiscard]] const family::FamilyHandle* handle_of(const Handle& handle);
[[nodiscard]] const Clocks* clocks_of(const ClocksRes& clocks);

// Held-shape steps.
bool blockdrop_pick_up_shape(engine::Commands& commands, Play& play, uint32_t slot, bool touch,
                             engine::Vec2 at, float cell);
// The keyboard counterpart of blockdrop_pick_up_shape: it has no pointer position or touch flag to
// work from, and it reports no success to the caller.
void blockdrop_key_pick_up(engine::Commands& commands, Play& play, uint32_t slot, float cell);
// The board node's top-left corner plus its 8 px inset, in logical pixels.
[[nodiscard]] engine::Vec2 board_origin_of(const engine::ComputedNode& node,
                                           const engine::UiGlobalTransform& g);
// Attaches the four tray observers to a slot node.
void observe_tray_slot(engine::EntityCommands& slot, uint32_t index);
// Returns the ghost's entity so that the caller can hold on to it. release_held gets nothing but
// the commands and Play, so the entity must be reachable from Play for the ghost to be despawned
// later.
engine::Entity blockdrop_spawn_ghost(engine::Commands& commands,
                                     std::span<const vg_core::blockdrop::Cell> cells, uint8_t color,
                                     float cell);

// Entering and leaving.
void blockdrop_restore_game(engine::MaybeResMut<Store> store, engine::ResMut<Play> play,
                            engine::Res<engine::Time> time, Handle handle, ClocksRes clocks);
// Runs between blockdrop_restore_game and blockdrop_spawn_screen, so it works on play state the
// restore has already dealt with, before this visit's nodes are spawned.
void blockdrop_enter(engine::ResMut<Play> play, engine::Res<engine::Time> time,
                     engine::ResMut<Intents> intents, ClocksRes clocks);
// Fonts and Icons are plain Res parameters, so both must exist by now. The plugin inserts Icons
// itself but not Fonts, which has to come from elsewhere in the app.
void blockdrop_spawn_screen(engine::Commands commands, engine::Res<Fonts> fonts,
                            engine::Res<Icons> icons);
// The store and the family handle are both optional here, so leaving has to work without either of
// them.
void blockdrop_leave(engine::MaybeResMut<Store> store, engine::ResMut<Play> play, Handle handle);

// Every frame.
void blockdrop_fit_layout(
    engine::Query<const engine::Window, engine::With<engine::PrimaryWindow>> windows,
    engine::Query<const engine::ComputedNode, engine::With<PlayBody>> body,
    engine::Query<const engine::ComputedNode, engine::With<PlayMain>> main,
    engine::Query<const engine::ComputedNode, engine::With<PlaySide>> side,
    engine::ResMut<Metrics> metrics, engine::MessageWriter<engine::RequestRedraw> redraw);
// The Added<Sized> query reveals nodes spawned since the last run. They need sizes even when
// Metrics has not changed, as with a panel that opens in a window of steady size.
void blockdrop_apply_sizes(
    engine::Res<Metrics> metrics,
    engine::Query<const Sized, engine::Node, engine::Maybe<engine::BorderRadius>> nodes,
    engine::Query<engine::Entity, engine::Added<Sized>> added);
// Runs after the layout is fitted and before this frame's input is read. Intents is writable so
// the queue can be emptied; an action queued later in the frame waits for the next run.
void blockdrop_apply_intents(engine::Commands commands, engine::ResMut<Intents> intents,
                             engine::ResMut<Play> play, engine::Res<Metrics> metrics,
                             engine::Res<engine::Time> time, PopupLayerNode layer,
                             engine::Res<Fonts> fonts, Handle handle, ClocksRes clocks);
// Besides Play it can write the next Screen, so a key can lead out of the game. KeyFocus is
// optional, and input must still work when it is absent.
void blockdrop_read_input(engine::Commands commands,
                          engine::Res<engine::ButtonInput<engine::KeyCode>> keys,
                          engine::MaybeRes<KeyFocus> focus, engine::ResMut<Play> play,
                          engine::Res<Metrics> metrics, engine::Res<engine::Time> time,
                          PopupLayerNode layer, engine::Res<Fonts> fonts,
                          engine::ResMut<engine::NextState<Screen>> next);
// last_pointer is local to this system and survives from one frame to the next. The system runs
// ahead of blockdrop_move_ghost, so the ghost is placed from this frame's pointer, not the
// previous one.
void blockdrop_track_tray(
    engine::Commands commands, engine::Res<engine::ButtonInput<engine::MouseButton>> buttons,
    engine::Single<const engine::Window, engine::With<engine::PrimaryWindow>> window,
    BoardRect board,
    engine::Query<const TraySlot, const engine::ComputedNode, const engine::UiGlobalTransform>
        slots,
    engine::ResMut<Play> play, engine::Res<Metrics> metrics, engine::Res<engine::Time> time,
    PopupLayerNode layer, engine::Res<Fonts> fonts, engine::Local<engine::Vec2> last_pointer);
// Both queries write Node, so they must never match the same entity. The roots require an Outline
// and the blocks exclude it, which keeps the two sets apart.
void blockdrop_move_ghost(
    engine::ResMut<Play> play, engine::Res<Metrics> metrics, BoardRect board,
    engine::Query<engine::Node, engine::Outline, const engine::Children, engine::With<GhostRoot>>
        roots,
    engine::Query<engine::Node, engine::BorderRadius, engine::Without<engine::Outline>,
                  engine::With<GhostBlock>>
        blocks);
// The last system in the chain that can write Play; those after it take it read-only or not at
// all. Beyond moving the wrap it also has the popup layer, the fonts and the family handle, so it
// is not purely visual.
void blockdrop_animate_board(engine::Commands commands, engine::ResMut<Play> play,
                             engine::Res<engine::Time> time,
                             engine::Single<engine::UiTransform, engine::With<BoardWrap>> wrap,
                             PopupLayerNode layer, engine::Res<Fonts> fonts, Handle handle);
// Reads Play and writes only the cells' colours, outline and transform, so it can change how the
// board looks but not the run.
void blockdrop_draw_board(engine::Res<Play> play, engine::Res<Metrics> metrics,
                          engine::Res<engine::Time> time,
                          engine::Query<const CellNode, engine::BackgroundColor,
                                        engine::BorderColor, engine::Outline, engine::UiTransform>
                              cells);
// Children are optional in the slot query, so a slot with no preview is still matched and can be
// given one. Blocks carry their Parent, which leads from a block back to the preview it belongs
// to.
void blockdrop_draw_tray(
    engine::Commands commands, engine::Res<Play> play, engine::Res<Metrics> metrics,
    engine::Res<engine::Time> time,
    engine::Query<engine::Entity, const TraySlot, engine::Maybe<const engine::Children>> slots,
    engine::Query<const Mini, engine::UiTransform> minis,
    engine::Query<const engine::Parent, engine::BackgroundColor, engine::BorderColor,
                  engine::With<MiniBlock>>
        blocks);
// Four parameters write Text and two write Visibility, told apart only by their markers. Give a
// node just one of these markers, or two parameters would reach the same component.
void blockdrop_update_hud(engine::Res<Play> play,
                          engine::Single<engine::Text, engine::With<ScoreText>> score,
                          engine::Single<engine::Text, engine::With<BestText>> best,
                          engine::Single<engine::Text, engine::With<ComboText>> combo,
                          engine::Single<engine::Visibility, engine::With<ComboBadge>> badge,
                          engine::Single<engine::Text, engine::With<HintText>> hint,
                          engine::Single<engine::Visibility, engine::With<HintRow>> hint_row);
// The query yields each panel's entity and its OverPanel value, so a panel already on screen can
// be compared with the play state instead of a second one being stacked on it.
void blockdrop_show_over_panel(engine::Commands commands, engine::Res<Play> play,
                               engine::Res<Fonts> fonts, engine::Res<Icons> icons,
                               engine::Single<engine::Entity, engine::With<BoardWrap>> wrap,
                               engine::Query<engine::Entity, const OverPanel> panels);
// RestartArea is fetched as writable data, not used as a mere filter, so the area can carry state
// of its own between frames.
void blockdrop_update_restart_area(engine::Commands commands, engine::Res<Play> play,
                                   engine::Res<Fonts> fonts, engine::Res<Icons> icons,
                                   engine::Single<engine::Entity, RestartArea> area);
// A popup holds the transform while its lines hold the text colour. Fading therefore works on the
// lines, each tied to its popup through Parent.
void blockdrop_animate_popups(
    engine::Commands commands, engine::Res<engine::Time> time,
    engine::Query<engine::Entity, const Popup, engine::UiTransform> popups,
    engine::Query<const engine::Parent, const Fade, engine::TextColor> lines);
// Changes no game state; its one output is the redraw request. It runs after the animation steps,
// so it judges the state they left behind.
void blockdrop_keep_awake(engine::Res<Play> play, engine::Res<engine::Time> time,
                          engine::Query<const Popup> popups,
                          engine::MessageWriter<engine::RequestRedraw> redraw);
// What the store was last handed, so an unchanged game is not handed again.
struct KeptSnapshot {
    // Part of the comparison, so the same game under another player counts as a change.
    vg_core::PlayerKey player;
    BlockdropGame game;
    // Compared as well because kept_value turns to none when the game ends, which the store has to
    // learn even if the rest is equal.
    bool over = false;
    // Compares member by member, so a field added to the snapshot takes part without further code.
    friend bool operator==(const KeptSnapshot&, const KeptSnapshot&) = default;
};
// The local is empty before the first handover, so there is nothing to compare with at first. It
// belongs to the system, not the screen, and so outlives a single visit to the game. Running last,
// the system sees the frame's finished play state.
void blockdrop_keep_game(engine::MaybeResMut<Store> store, engine::Res<Play> play,
                         engine::Local<std::optional<KeptSnapshot>> last);

// The kept value of the play state: none once the game is over.
[[nodiscard]] std::optional<vg_core::blockdrop::Saved> kept_value(const Play& play);
[[nodiscard]] bool kept_value_present(const Play& play);

// A panel button whose click and activation queue its action.
void blockdrop_panel_button(engine::ChildSpawner& parent, const Fonts& fonts,
                            engine::Handle<engine::Font> icon_font, BlockdropAction action,
                            const char* icon, std::string_view label, int style);

}  // namespace vorrel_games::games::blockdrop
