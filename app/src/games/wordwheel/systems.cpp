/*
 * Runs the game screen around one shared Play resource. Input systems gather engine touches,
 * clicks and keys into plain frame records, and helpers apply those to Play; intents wait in their
 * own queue until the system after the keyboard one takes them. The draw systems read Play and
 * touch a component just where its value has changed. Timed effects are kept as start times in
 * seconds and compared with the clock, and the closing system requests frames while something is
 * still moving or pending. The rebuild flag stays set until there is a window to build for.
 */
#include "systems.hpp"

#include <fmt/format.h>

#include <cmath>

#include "engine/app/log.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "vg_core/wordwheel/wheel.hpp"
#include "vorrel_games/games/wordwheel/actions.hpp"
#include "vorrel_games/games/wordwheel/input.hpp"
#include "vorrel_games/games/wordwheel/view_rules.hpp"
#include "vorrel_games/games/wordwheel/views.hpp"
#include "vorrel_games/keep/backgrounded.hpp"

namespace vorrel_games::games::wordwheel {

namespace {

// Length of a cell's pop in seconds; a pop started at 4.00 is removed from 4.28 on.
constexpr float POP_SECS = 0.28f;
constexpr float FEEDBACK_SECS = 1.3f;
constexpr float SHAKE_SECS = 0.35f;
// Used twice: wordwheel_draw_hud colours the bonus count for this long and
// wordwheel_expire_cell_pops then drops the start time, so both must keep the same length.
constexpr float FLASH_SECS = 0.28f;
// Wait in seconds between done_at and the panel. wordwheel_keep_awake counts on it too, or no
// frame might be drawn at the moment the panel is due.
constexpr float PANEL_DELAY = 0.9f;

struct WindowSize {
    float width;
    float height;
};

std::optional<WindowSize> primary_size(PrimaryWindows& windows) {
    vg::Result<engine::Ref<engine::Window>> w = windows.single();
    if (!w) {
        return std::nullopt;
    }
    return WindowSize{(*w)->resolution.width(), (*w)->resolution.height()};
}

void build_screen(engine::Commands& commands, const Fonts& fonts, const engine::AssetServer& assets,
                  Play& play, engine::MaybeResMut<KeyFocus>& focus, WindowSize size) {
    KeyFocus* key_focus = focus ? &*focus : nullptr;
    spawn_wordwheel_screen(commands, fonts, assets, play, key_focus, size.width, size.height);
}

// Leaves the component alone when the value is equal. The draw systems run on each update, so
// plain assignment would mark unchanged components as changed every time.
template <typename T, typename U>
void write_if_differs(engine::Mut<T>& target, U&& value) {
    target.set_if_neq(std::forward<U>(value));
}

}  // namespace

void wordwheel_load_person_progress(engine::MaybeRes<family::FamilyHandle> family,
                                    engine::ResMut<Play> play,
                                    engine::ResMut<ProgressKeeper> keeper,
                                    engine::ResMut<LevelStore> levels) {
    load_person_progress(*play, *keeper, *levels, family::signed_in_person_id(family));
}

void wordwheel_spawn_screen(engine::Commands commands, engine::Res<Fonts> fonts,
                            engine::Res<engine::AssetServer> assets, engine::ResMut<Play> play,
                            engine::MaybeResMut<KeyFocus> focus, PrimaryWindows windows) {
    // A drag or half-spelled word from an earlier visit must not carry over to the new screen.
    play->drag.reset();
    play->path.clear();
    if (std::optional<WindowSize> size = primary_size(windows)) {
        build_screen(commands, *fonts, *assets, *play, focus, *size);
    }
}

void wordwheel_set_arrow_focus(engine::Commands commands) {
    commands.remove_resource<ArrowsMoveFocus>();
}

void wordwheel_flush_progress(engine::ResMut<ProgressKeeper> keeper) {
    if (keeper.get().has_unwritten()) {
        keeper->flush();
    }
}

void wordwheel_rebuild_screen(engine::Commands commands,
                              engine::MessageReader<engine::WindowResized> resized,
                              engine::Res<Fonts> fonts, engine::Res<engine::AssetServer> assets,
                              engine::ResMut<Play> play, engine::MaybeResMut<KeyFocus> focus,
                              PrimaryWindows windows,
                              engine::Query<engine::Entity, engine::With<Root>> roots) {
    // Reads all waiting resize messages, so a burst of them within one frame leads to a single
    // rebuild.
    bool was_resized = false;
    for ([[maybe_unused]] const engine::WindowResized* r : resized.read()) {
        was_resized = true;
    }
    if (!was_resized && !play.get().rebuild) {
        return;
    }
    // Without a window this returns before rebuild is cleared, so a rebuild asked for through the
    // flag is tried again on the next update.
    std::optional<WindowSize> size = primary_size(windows);
    if (!size) {
        return;
    }
    play->rebuild = false;
    // The drag belongs to the wheel about to be removed. Letters already in path are kept, and
    // wordwheel_draw_wheel marks them again on the new tiles.
    play->drag.reset();
    for (engine::Entity root : roots) {
        commands.entity(root).despawn();
    }
    build_screen(commands, *fonts, *assets, *play, focus, *size);
}

vg::Status wordwheel_drag_input(
    PrimaryWindows windows,
    engine::Query<const engine::ComputedNode, const engine::UiGlobalTransform,
                  engine::With<WheelNode>>
        wheels,
    engine::Res<engine::Touches> touches,
    engine::Res<engine::ButtonInput<engine::MouseButton>> mouse, engine::Res<Metrics> metrics,
    engine::Res<engine::Time> time, engine::ResMut<Play> play) {
    vg::Result<engine::Ref<engine::Window>> window = windows.single();
    if (!window) {
        return vg::error(window.error());
    }
    auto wheel = wheels.single();
    if (!wheel) {
        return vg::success();
    }
    auto [node, transform] = *wheel;
    // The transform is in physical pixels and the corner is wanted in logical ones; k converts. At
    // a scale of 2, k is 0.5, so a centre at x 600 becomes 300, and with a wheel 280 wide the left
    // edge is 300 - 140 = 160.
    const float k = node->inverse_scale_factor;
    const engine::Vec2 size = node->logical_size();
    // A width of zero means the node has not been laid out, so no corner can be worked out yet.
    if (size.x <= 0.0f) {
        return vg::success();
    }
    const engine::Vec2 corner{transform->center.x * k - size.x / 2.0f,
                              transform->center.y * k - size.y / 2.0f};

    PointerFrame frame;
    for (const engine::Touch& t : touches->just_pressed())
        frame.began.push_back({t.id, t.position});
    for (const engine::Touch& t : touches->active()) frame.held.push_back({t.id, t.position});
    for (const engine::Touch& t : touches->just_released()) {
        frame.ended.push_back({t.id, t.position});
    }
    for (const engine::Touch& t : touches->just_cancelled()) frame.cancelled.push_back(t.id);
    frame.mouse_pressed = mouse->just_pressed(engine::MouseButton::Left);
    frame.mouse_held = mouse->pressed(engine::MouseButton::Left);
    const engine::Window& w = **window;
    // The cursor arrives in physical pixels: it is checked against the physical size first and
    // then divided by the scale, so (600, 400) at scale 2 becomes (300, 200). Outside the window
    // the frame gets no cursor.
    if (w.cursor_position) {
        const engine::Vec2 p = *w.cursor_position;
        if (p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(w.resolution.physical_width) &&
            p.y < static_cast<float>(w.resolution.physical_height)) {
            const float scale = w.resolution.scale_factor();
            frame.cursor = engine::Vec2{p.x / scale, p.y / scale};
        }
    }
    // Events are collected from a read-only view, and Play is opened for writing just when there
    // are some, so an idle pointer does not mark it changed.
    const Play& now_state = play.get();
    std::vector<WheelPointerEvent> events = collect_wheel_events(frame, now_state.drag, corner);
    if (events.empty()) {
        return vg::success();
    }
    apply_wheel_events(*play, events, corner, metrics->wheel, time->elapsed_secs());
    return vg::success();
}

void wordwheel_keyboard_input(engine::MessageReader<engine::KeyboardInput> messages,
                              engine::Res<engine::ButtonInput<engine::KeyCode>> keys,
                              engine::MaybeRes<KeyFocus> focus, engine::Res<engine::Time> time,
                              engine::ResMut<Play> play, engine::ResMut<Intents> intents,
                              engine::ResMut<engine::NextState<Screen>> next) {
    using engine::KeyCode;
    KeyFrame frame;
    for (const engine::KeyboardInput* m : messages.read()) {
        // Key repeats are dropped, so holding a letter down types it once.
        if (m->text_only || m->repeat || m->state != engine::ButtonState::Pressed) continue;
        TypedKey typed;
        // The slash key counts as well as a typed question mark, so the hint works without Shift.
        // A hint press is never also read as a letter.
        typed.asks_hint = m->key_code == KeyCode::Slash || (m->text && *m->text == "?");
        if (!typed.asks_hint && m->logical_key.kind == engine::LogicalKey::Kind::Character &&
            m->logical_key.value.size() == 1) {
            // Only plain Latin letters pass, turned to lower case: 'Q' - 'A' + 'a' is 'q'. Digits
            // and signs set no letter and are dropped below.
            const char c = m->logical_key.value[0];
            if (c >= 'a' && c <= 'z') typed.letter = c;
            if (c >= 'A' && c <= 'Z') typed.letter = static_cast<char>(c - 'A' + 'a');
        }
        if (typed.asks_hint || typed.letter != 0) frame.typed.push_back(typed);
    }
    // Held modifiers and shown focus only qualify the other keys; on their own they do not get
    // past the test below.
    frame.super_held = keys->pressed(KeyCode::SuperLeft) || keys->pressed(KeyCode::SuperRight);
    frame.focus_shown = focus && focus->shown && focus->entity.has_value();
    frame.escape = keys->just_pressed(KeyCode::Escape);
    frame.enter = keys->just_pressed(KeyCode::Enter) || keys->just_pressed(KeyCode::NumpadEnter);
    frame.erase = keys->just_pressed(KeyCode::Backspace) || keys->just_pressed(KeyCode::Delete);
    frame.space = keys->just_pressed(KeyCode::Space);
    if (!frame.escape && !frame.enter && !frame.erase && !frame.space && frame.typed.empty()) {
        return;
    }
    if (apply_wordwheel_keys(*play, *intents, frame, time->elapsed_secs())) {
        next->set(Screen::Picker);
    }
}

void wordwheel_level_map_actions(engine::ResMut<Intents> intents, engine::ResMut<Play> play,
                                 engine::Res<engine::Time> time) {
    if (intents.get().queue.empty()) {
        return;
    }
    // The queue is emptied before its intents are applied, so each is handled once and nothing can
    // disturb the list being walked.
    const std::vector<WordwheelIntent> queue = std::exchange(intents->queue, {});
    apply_wordwheel_intents(*play, queue, time->elapsed_secs());
}

void wordwheel_save_progress_system(engine::ResMut<Play> play,
                                    engine::ResMut<ProgressKeeper> keeper,
                                    engine::MessageReader<engine::AppLifecycle> lifecycle,
                                    engine::MessageReader<engine::WindowFocused> focus) {
    // app_backgrounded stands first in the test so that it is called on each update, even when
    // nothing is unwritten; swapped round, old messages could still be waiting when a write is
    // next outstanding.
    if (keep::app_backgrounded(lifecycle, focus) && keeper.get().has_unwritten()) {
        keeper->flush();
    }
    // Without a player this leaves the levels in unsaved; there is nobody to record them for.
    if (play.get().unsaved.empty() || !play.get().player) {
        return;
    }
    save_unsaved_levels(*play, *keeper);
}

void wordwheel_autosave_level(engine::ResMut<Play> play, engine::ResMut<LevelStore> levels) {
    if (!play.get().player) {
        return;
    }
    // Goes round change detection, so a look for something to save does not make Play seem changed
    // on each update.
    autosave_level(play.bypass_change_detection(), *levels);
}

void wordwheel_map_scroll(
    engine::ResMut<Play> play,
    engine::Query<const engine::ComputedNode, const engine::UiGlobalTransform,
                  engine::ScrollPosition, engine::With<map::MapScroll>>
        lists,
    engine::Query<const map::MapTile, const engine::ComputedNode, const engine::UiGlobalTransform>
        tiles) {
    if (!play.get().scroll_map) {
        return;
    }
    // Off the map the request is dropped rather than kept, so it cannot fire when the map is
    // opened later.
    if (!play.get().on_map) {
        play->scroll_map = false;
        return;
    }
    for (auto [list, list_at, scroll] : lists) {
        const float k = list->inverse_scale_factor;
        const float h = list->size.y * k;
        // A list that is not laid out has height 0. The flag is left set, wordwheel_keep_awake
        // asks for another frame because of it, and the scroll is tried again then.
        if (!(h > 0.0f)) {
            return;
        }
        play->scroll_map = false;
        const uint64_t current = play.get().progress.current;
        for (auto [tile, tile_node, tile_at_screen] : tiles) {
            if (tile->level != current) continue;
            const float v = tile_node->size.y * k;
            const float offset = scroll.get().offset.y;
            // Position of the tile's top within the list's content. Screen positions already
            // include the scroll, so offset is added back: with the list's top at 300, the tile's
            // at 340 and an offset of 100, the tile lies 340 - 300 + 100 = 140 down.
            const float tile_at = (tile_at_screen->center.y * k - v / 2.0f) -
                                  (list_at->center.y * k - h / 2.0f) + offset;
            const float content = list->content_size.y * k;
            const float target = map_scroll_target(tile_at, v, h, content);
            engine::log::info(LOG_TARGET,
                              "wordwheel: map scrolled to level {} ({} pt; list {} pt tall, "
                              "content {}, tile at {})",
                              current + 1, std::nearbyint(target), std::nearbyint(h),
                              std::nearbyint(content), std::nearbyint(tile_at));
            scroll->offset.y = target;
            break;
        }
        return;
    }
}

void wordwheel_map_follow_focus(engine::Commands commands, engine::MaybeRes<KeyFocus> focus,
                                engine::Query<engine::Entity, engine::With<map::MapTile>> tiles,
                                engine::MessageWriter<engine::RequestRedraw> redraw) {
    // Reacts to a change of focus alone, so a player who scrolls away by hand is not pulled back
    // on each update.
    if (!focus || !focus.is_changed() || !focus->shown || !focus->entity) {
        return;
    }
    if (!tiles.contains(*focus->entity)) {
        return;
    }
    engine::scroll_into_view(commands, *focus->entity);
    redraw.write(engine::RequestRedraw{});
}

void wordwheel_expire_cell_pops(engine::ResMut<Play> play, engine::Res<engine::Time> time) {
    const float now = time->elapsed_secs();
    const Play& s = play.get();
    // Looked up on the read-only view first; calling erase_if straight away would open Play for
    // writing on each update, pops or not.
    const bool pop_over = std::any_of(s.pops.begin(), s.pops.end(), [now](const CellPop& p) {
        return !(now < p.start + POP_SECS);
    });
    if (pop_over) {
        std::erase_if(play->pops, [now](const CellPop& p) { return !(now < p.start + POP_SECS); });
    }
    if (s.feedback && now > s.feedback->shown_at + FEEDBACK_SECS) play->feedback.reset();
    if (s.shake && now > *s.shake + SHAKE_SECS) play->shake.reset();
    if (s.bonus_flash && now > *s.bonus_flash + FLASH_SECS) play->bonus_flash.reset();
}

void wordwheel_draw_grid(
    engine::Res<Play> play, engine::Res<engine::Time> time,
    engine::Query<const CellView, engine::BackgroundColor, engine::BorderColor, engine::UiTransform,
                  const engine::Children>
        cells,
    engine::Query<engine::Text, engine::TextColor, engine::With<CellLetter>> letters) {
    const float now = time->elapsed_secs();
    const Play& s = *play;
    for (auto [view, background, border, transform, children] : cells) {
        const CellLook look = cell_look(s.play, view->column, view->row, s.pops, now);
        const bool filled = look == CellLook::Filled;
        const bool hinted = look == CellLook::Hinted;
        write_if_differs(background,
                         engine::BackgroundColor{filled ? palette::GOLD : palette::CELL_FILL});
        write_if_differs(border, engine::BorderColor::all(filled || hinted ? palette::GOLD
                                                                           : palette::LINE_BLUE));
        float scale = 1.0f;
        // Cells with no running pop fall back to a scale of 1, which also undoes the last scale
        // once the pop has been removed.
        if (std::optional<float> start = cell_pop_start(s.pops, view->column, view->row)) {
            scale = pop_scale(now, *start);
        }
        engine::UiTransform t = transform.get();
        t.scale = {scale, scale};
        write_if_differs(transform, t);
        const bool shown = filled || hinted;
        // Cells neither filled nor hinted get an empty string, so their letter is not in the text
        // node at all until then.
        std::string text;
        if (shown) {
            // The grid is one flat list, row by row: with a width of 7, row 2 and column 3 give 2
            // * 7 + 3 = 17.
            text = letter_text(s.play.grid[view->row * s.play.width + view->column].letter);
        }
        const engine::Color colour = hinted ? palette::GOLD : palette::INK;
        for (engine::Entity child : *children) {
            if (auto letter = letters.get(child)) {
                auto [txt, col] = *letter;
                if (txt.get().text != text) txt->text = text;
                write_if_differs(col, engine::TextColor{colour});
            }
        }
    }
}

void wordwheel_draw_wheel(
    engine::Res<Play> play, engine::Res<Metrics> metrics,
    engine::Query<const Segment, engine::Node, engine::UiTransform> segments,
    engine::Query<const LetterView, engine::BackgroundColor, const engine::Children> tiles,
    engine::Query<engine::Text, engine::TextColor, engine::Without<CellLetter>> texts) {
    const Play& s = *play;
    const float wheel = metrics->wheel;
    std::optional<engine::Vec2> at;
    if (s.drag) at = s.drag->at;
    const std::vector<LinePiece> pieces = line_pieces(s.path, s.wheel.size(), wheel, at);
    for (auto [segment, node, transform] : segments) {
        // Segment nodes are reused by index. With three pieces, indexes 0 to 2 are placed and
        // shown, and the rest are hidden instead of despawned.
        if (segment->index < pieces.size()) {
            const SegmentBox box = segment_box(pieces[segment->index]);
            engine::Node style = node.get();
            style.display = engine::Display::Flex;
            style.left = engine::Val::px(box.left);
            style.top = engine::Val::px(box.top);
            style.width = engine::Val::px(box.width);
            write_if_differs(node, style);
            engine::UiTransform t = transform.get();
            t.rotation = box.angle;
            write_if_differs(transform, t);
        } else if (node.get().display != engine::Display::None) {
            node->display = engine::Display::None;
        }
    }
    for (auto [letter, background, children] : tiles) {
        // path holds wheel slots, not letters, so when a letter occurs twice only the chosen tile
        // lights up.
        const bool picked = std::find(s.path.begin(), s.path.end(), letter->slot) != s.path.end();
        write_if_differs(background,
                         engine::BackgroundColor{picked ? palette::GOLD : palette::CLEAR});
        // A slot past the end of a shorter wheel gets empty text instead of reading outside the
        // list.
        const std::string text =
            letter->slot < s.wheel.size() ? letter_text(s.wheel[letter->slot]) : std::string();
        for (engine::Entity child : *children) {
            if (auto t = texts.get(child)) {
                auto [txt, col] = *t;
                if (txt.get().text != text) txt->text = text;
                write_if_differs(col, engine::TextColor{picked ? palette::INK : palette::LIGHT});
            }
        }
    }
}

void wordwheel_draw_hud(
    engine::Res<Play> play, engine::Res<engine::Time> time,
    engine::Query<const Txt, engine::Text, engine::TextColor, engine::TextFont> texts,
    engine::Query<engine::BackgroundColor, engine::UiTransform, engine::With<WordPill>> pills,
    engine::Query<engine::Visibility, engine::With<Panel>> panels,
    engine::Query<engine::Visibility, engine::With<WheelButton>, engine::Without<Panel>> buttons) {
    const float now = time->elapsed_secs();
    const Play& s = *play;
    const uint64_t levels = level_count();
    for (auto [which, text, colour, font] : texts) {
        std::string value;
        engine::Color c = palette::LIGHT;
        std::optional<float> size;
        switch (*which) {
            case Txt::LevelTitle:
                value = level_title(s.level);
                break;
            case Txt::WordCount:
                value = word_count_text(s.play);
                c = palette::MUTED;
                break;
            case Txt::BonusCount:
                value = bonus_count_text(s.bonus_count);
                // Gold while less than FLASH_SECS has passed: a flash set at 5.00 ends at 5.28.
                if (s.bonus_flash && now - *s.bonus_flash < FLASH_SECS) c = palette::GOLD;
                break;
            case Txt::PillText: {
                PillLook look = pill_look(s);
                value = std::move(look.text);
                c = look.color;
                size = look.size;
                break;
            }
            case Txt::DoneTitle:
                value = done_title(s.level);
                break;
            case Txt::DoneBody:
                value = done_body(s, levels);
                c = palette::MUTED;
                break;
            case Txt::NextLabel:
                value = next_label(s);
                c = palette::DARK_GREEN;
                break;
        }
        if (text.get().text != value) text->text = std::move(value);
        write_if_differs(colour, engine::TextColor{c});
        if (size && font.get().font_size != *size) font->font_size = *size;
    }
    for (auto [background, transform] : pills) {
        write_if_differs(background, engine::BackgroundColor{s.path.empty() ? palette::CLEAR
                                                                            : palette::CELL_FILL});
        engine::UiTransform t = transform.get();
        t.translation = {shake_offset(now, s.shake), 0.0f};
        write_if_differs(transform, t);
    }
    // With done_at at 12.0 the panel comes up from 12.9, which leaves the finished grid in view
    // for a moment.
    const bool panel_shown = s.done_at && now >= *s.done_at + PANEL_DELAY;
    for (auto visibility : panels) {
        write_if_differs(visibility,
                         panel_shown ? engine::Visibility::Inherited : engine::Visibility::Hidden);
    }
    // The buttons show exactly when the panel does not, so the two are never offered together.
    for (auto visibility : buttons) {
        write_if_differs(visibility,
                         panel_shown ? engine::Visibility::Hidden : engine::Visibility::Inherited);
    }
}

void wordwheel_keep_awake(engine::Res<Play> play, engine::Res<engine::Time> time,
                          engine::MessageWriter<engine::RequestRedraw> redraw) {
    const float now = time->elapsed_secs();
    const Play& s = *play;
    // Lists what still needs frames: running effects and flags waiting for another update. A new
    // timed effect has to be added here, or it may freeze until some other event brings a frame.
    // The done_at term runs 0.1 s past the delay: with done_at at 12.0 frames are requested until
    // 13.0, so the panel due at 12.9 gets drawn.
    const bool busy = s.drag || !s.pops.empty() || s.feedback || s.shake || s.bonus_flash ||
                      s.rebuild || !s.unsaved.empty() || s.scroll_map ||
                      (s.done_at && now < *s.done_at + PANEL_DELAY + 0.1f);
    if (busy) {
        redraw.write(engine::RequestRedraw{});
    }
}

}  // namespace vorrel_games::games::wordwheel
