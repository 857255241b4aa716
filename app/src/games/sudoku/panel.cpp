/*
 * Builds the panel that covers the board whenever the mode is not Playing: a level chooser or the
 * solved summary. sudoku_rebuild_panel compares the mode stored on the existing panel with the one
 * in Play and replaces the panel only when they differ. Its buttons change no state themselves;
 * they push an intent onto the shared queue. The text helpers are kept apart from the spawning
 * code and depend only on their arguments.
 */
#include "vorrel_games/games/sudoku/panel.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "engine/ui/pointer_events.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/games/sudoku/draw_grid.hpp"

namespace vorrel_games::games::sudoku {

namespace {

using engine::ChildSpawner;
using engine::Node;
using engine::Val;

// Indexed by the same number as DIFFICULTIES and play.bests, so the order here must follow the
// order of the levels.
constexpr std::array<const char*, 4> BLURBS = {
    "Plenty of numbers to start with", "Fewer numbers, the same simple steps",
    "You'll need pairs and pointing numbers", "The toughest. Take your time"};

// UTF-8 bytes of the no-break space. breakdown_text uses it inside items, while ITEM_JOIN keeps
// ordinary spaces around its middle dot so that a line can wrap between items.
constexpr const char* NBSP = "\xC2\xA0";
constexpr const char* ITEM_JOIN = "  \xC2\xB7  ";

std::string name_of(Difficulty d) {
    return std::string(vg_core::sudoku::difficulty_name(d));
}

// Registers two observers so that a pointer click and a keyboard activation queue the same intent.
// Each captures its own copy, so nothing refers back to the caller's variable later.
void push_on_activation(engine::EntityCommands& button, SudokuIntent intent) {
    button.observe("sudoku_panel_click",
                   [intent](engine::On<engine::Pointer<engine::Click>>&,
                            engine::ResMut<Intents> intents) { intents->queue.push_back(intent); });
    button.observe("sudoku_panel_activate",
                   [intent](engine::On<KeyActivate>&, engine::ResMut<Intents> intents) {
                       intents->queue.push_back(intent);
                   });
}

Node column_node(float gap) {
    Node n;
    n.flex_direction = engine::FlexDirection::Column;
    n.row_gap = Val::px(gap);
    return n;
}

void spawn_card(ChildSpawner& panel, const Fonts& fonts, const Play& play, float card, size_t d,
                bool autofocus) {
    Node style;
    style.width = Val::px(card);
    style.padding = engine::UiRect::axes(Val::px(16), Val::px(10));
    style.border = engine::UiRect::all(Val::px(1));
    style.flex_direction = engine::FlexDirection::Row;
    style.align_items = engine::AlignItems::Center;
    style.justify_content = engine::JustifyContent::SpaceBetween;
    engine::EntityCommands button =
        panel.spawn(style, engine::BorderRadius::all(Val::px(12)), engine::Button{}, Focusable{},
                    engine::BackgroundColor{CARD}, engine::BorderColor::all(BUTTON_BORDER));
    if (autofocus) button.insert(AutoFocus{});
    const Difficulty level = vg_core::sudoku::DIFFICULTIES[d];
    push_on_activation(button, SudokuIntent::new_puzzle(level));
    ChildSpawner in_card(panel.commands(), button.id());
    // The text columns ignore picking so that the pointer reaches the button beneath them.
    ChildSpawner left(panel.commands(),
                      in_card.spawn(column_node(2), engine::Pickable::IGNORE).id());
    left.spawn(text_parts(name_of(level), fonts.bold, 19.0f, CREAM));
    left.spawn(text_parts(BLURBS[d], fonts.regular, 13.0f, MUTED));
    const LevelBest& best = play.bests[d];
    // A level with no record gets no right-hand column. Points and time are separate optionals, so
    // either may appear without the other.
    if (!best.points && !best.secs) return;
    Node right = column_node(0);
    right.align_items = engine::AlignItems::End;
    ChildSpawner in_right(panel.commands(), in_card.spawn(right, engine::Pickable::IGNORE).id());
    in_right.spawn(text_parts("Best", fonts.regular, 11.0f, MUTED));
    if (best.points) {
        in_right.spawn(text_parts(fmt::format("{} pts", format_points_grouped(*best.points)),
                                  fonts.bold, 15.0f, GOLD));
    }
    if (best.secs)
        in_right.spawn(text_parts(format_clock_text(*best.secs), fonts.regular, 12.0f, MUTED));
}

void spawn_spacer(ChildSpawner& panel, float height) {
    Node n;
    n.height = Val::px(height);
    panel.spawn(n, engine::Pickable::IGNORE);
}

void build_chooser(SudokuMode mode, const Fonts& fonts, const Play& play, float card,
                   engine::Handle<engine::Font> icons, ChildSpawner& panel) {
    panel.spawn(text_parts("Pick a level", fonts.bold, 26.0f, CREAM));
    auto subtitle = text_parts(mode == SudokuMode::Chooser ? "Every puzzle has exactly one answer."
                                                           : "Starting a new puzzle ends this one.",
                               fonts.regular, 14.0f, MUTED);
    // The parts come as a tuple, so the margin has to be set on its Node before the tuple is moved
    // into spawn.
    std::get<Node>(subtitle).margin.bottom = Val::px(6);
    panel.spawn(std::move(subtitle));
    for (size_t d = 0; d < 4; ++d) {
        // Only one control asks for focus: the card of the current difficulty in the plain
        // chooser, or the "Keep playing" button when a puzzle is waiting.
        const bool autofocus =
            mode == SudokuMode::Chooser && vg_core::sudoku::difficulty_index(play.difficulty) == d;
        spawn_card(panel, fonts, play, card, d, autofocus);
    }
    if (mode == SudokuMode::ChooserOverPuzzle) {
        spawn_spacer(panel, 4);
        spawn_sudoku_panel_button(panel, fonts, icons, SudokuIntent::of(IntentKind::KeepPlaying),
                                  0xE138, "Keep playing", true, true);
    }
}

void spawn_record_line(ChildSpawner& panel, const Fonts& fonts, engine::Handle<engine::Font> icons,
                       const RecordLine& line) {
    switch (line.style) {
        case LineStyle::GoldIcon:
            spawn_sudoku_icon_text(icons, fonts, panel, line.text);
            break;
        case LineStyle::Gold:
            panel.spawn(text_parts(line.text, fonts.bold, 15.0f, GOLD));
            break;
        case LineStyle::Muted:
            panel.spawn(text_parts(line.text, fonts.regular, 15.0f, MUTED));
            break;
    }
}

void build_solved(const Fonts& fonts, const Play& play, float card,
                  engine::Handle<engine::Font> icons, ChildSpawner& panel) {
    // Both are needed: the solve gives points and time, the game gives the hint and mistake
    // counts. If either is missing the panel stays empty.
    if (!play.last_solve || !play.game) return;
    const LastSolve& solve = *play.last_solve;
    const std::string name = name_of(solve.level);
    panel.spawn(text_parts(icon_text(0xE184), icons, 44.0f, GREEN));
    panel.spawn(text_parts("Solved!", fonts.bold, 30.0f, CREAM));
    Node total_row;
    total_row.flex_direction = engine::FlexDirection::Row;
    total_row.column_gap = Val::px(8);
    total_row.align_items = engine::AlignItems::Baseline;
    ChildSpawner in_total(panel.commands(), panel.spawn(total_row, engine::Pickable::IGNORE).id());
    in_total.spawn(text_parts(format_points_grouped(solve.points.total), fonts.bold, 48.0f, GOLD));
    in_total.spawn(text_parts("points", fonts.bold, 18.0f, GOLD));

    auto breakdown = text_parts(breakdown_text(solve.points), fonts.regular, 13.0f, MUTED);
    std::get<Node>(breakdown).max_width = Val::px(card);
    std::get<Node>(breakdown).margin.bottom = Val::px(2);
    panel.spawn(std::move(breakdown),
                engine::TextLayout{engine::JustifyText::Center, engine::LineBreak::WordBoundary});

    // The record lines read solve.outcome and play.bests, which save_bests fills in. They must be
    // up to date before this runs, because the panel is not rebuilt while the mode stays Solved.
    if (auto line = score_record_line(solve, play.bests))
        spawn_record_line(panel, fonts, icons, *line);
    auto time_line = text_parts(fmt::format("{} in {}", name, format_clock_text(solve.secs)),
                                fonts.bold, 19.0f, CREAM);
    std::get<Node>(time_line).margin.top = Val::px(6);
    panel.spawn(std::move(time_line));
    if (auto line = time_record_line(solve, play.bests))
        spawn_record_line(panel, fonts, icons, *line);
    if (solve.unsaved) panel.spawn(text_parts(UNSAVED_LINE, fonts.regular, 12.0f, MUTED));
    panel.spawn(text_parts(fmt::format("{}  \xC2\xB7  {}", count_phrase(play.game->hints, "hint"),
                                       count_phrase(play.game->mistakes, "mistake")),
                           fonts.regular, 14.0f, MUTED));
    spawn_spacer(panel, 6);
    spawn_sudoku_panel_button(panel, fonts, icons, SudokuIntent::of(IntentKind::PlayAgain), 0xE036,
                              "Play again", false, true);
    spawn_sudoku_panel_button(panel, fonts, icons, SudokuIntent::of(IntentKind::NewDifficulty),
                              0xEC8C, "New difficulty", true, false);
}

}  // namespace

std::string format_points_grouped(uint32_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // right counts the digits from here to the end, and a comma goes in when it is a multiple
        // of 3. For 12345 that happens at index 2, giving "12,345"; the i > 0 test keeps 123 from
        // becoming ",123".
        const size_t right = digits.size() - i;
        if (i > 0 && right % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Leaves 64 pixels of the window free but stays between 240 and 380: a width of 400 gives 336,
// 1000 gives 380 and 200 gives 240, which is then wider than the window itself.
float card_width(float window_width) {
    return std::min(380.0f, std::max(240.0f, window_width - 64.0f));
}

// Lists the solve points first and then only the bonuses and deductions that are not zero, so a
// plain solve yields a single item.
std::string breakdown_text(const Points& p) {
    std::vector<std::string> items;
    items.push_back(fmt::format("{} solve", format_points_grouped(p.solve)));
    if (p.speed != 0) items.push_back(fmt::format("+{} speed", format_points_grouped(p.speed)));
    if (p.no_hints != 0) {
        items.push_back(fmt::format("+{} no hints", format_points_grouped(p.no_hints)));
    }
    if (p.hints_off != 0) {
        // The number of hints is recovered from the deduction, taking one hint as a tenth of the
        // solve points: with solve 1000 and 200 off, 200 / 100 gives "2 hints". The lower limit of
        // 1 prevents a division by zero when solve is below 10.
        const uint32_t n = p.hints_off / std::max<uint32_t>(1, p.solve / 10);
        items.push_back(
            fmt::format("-{} for {}", format_points_grouped(p.hints_off), count_phrase(n, "hint")));
    }
    if (p.mistakes_off != 0) {
        // Same method with a twentieth per mistake: solve 1000 and 150 off gives 150 / 50 = 3
        // mistakes.
        const uint32_t n = p.mistakes_off / std::max<uint32_t>(1, p.solve / 20);
        items.push_back(fmt::format("-{} for {}", format_points_grouped(p.mistakes_off),
                                    count_phrase(n, "mistake")));
    }
    if (p.floored) items.push_back(fmt::format("never below {}", format_points_grouped(p.total)));
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ITEM_JOIN;
        // Replacing the spaces keeps an amount and its label together when the centred text wraps
        // at word boundaries.
        for (char ch : items[i]) {
            if (ch == ' ') {
                out += NBSP;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

// Tries the cases from most to least special: first solve at this level, new best score, then the
// standing best. Returns nothing when none applies, and the caller then leaves the line out.
std::optional<RecordLine> score_record_line(const LastSolve& solve,
                                            const std::array<LevelBest, 4>& bests) {
    const LevelBest& before = solve.outcome.before;
    const std::string name = name_of(solve.level);
    // A first solve means that neither a score nor a time was on record before this one.
    if (!before.points && !before.secs) {
        return RecordLine{fmt::format("Your first {} solve!", name), LineStyle::GoldIcon};
    }
    if (solve.outcome.new_points) {
        return RecordLine{
            fmt::format("New best! (was {})", format_points_grouped(before.points.value_or(0))),
            LineStyle::GoldIcon};
    }
    const LevelBest& best = bests[vg_core::sudoku::difficulty_index(solve.level)];
    if (best.points) {
        return RecordLine{
            fmt::format("Your best {} score is {}", name, format_points_grouped(*best.points)),
            LineStyle::Muted};
    }
    return std::nullopt;
}

std::optional<RecordLine> time_record_line(const LastSolve& solve,
                                           const std::array<LevelBest, 4>& bests) {
    const LevelBest& before = solve.outcome.before;
    // On a first solve score_record_line already has the message, so no time line is added.
    if (!before.points && !before.secs) return std::nullopt;
    if (solve.outcome.new_time) {
        return RecordLine{
            fmt::format("Your fastest yet (was {})", format_clock_text(before.secs.value_or(0))),
            LineStyle::Gold};
    }
    // Taken from the current bests rather than from before, so it is the figure that stands after
    // this solve was filed.
    const LevelBest& best = bests[vg_core::sudoku::difficulty_index(solve.level)];
    if (best.secs) {
        return RecordLine{fmt::format("Your best {} time is {}", name_of(solve.level),
                                      format_clock_text(*best.secs)),
                          LineStyle::Muted};
    }
    return std::nullopt;
}

// One function draws both button styles: outline gives a smaller, unfilled button for the
// secondary choice, otherwise it is larger and filled green. The caller must give autofocus to at
// most one button of a panel, as build_chooser and build_solved do.
void spawn_sudoku_panel_button(ChildSpawner& parent, const Fonts& fonts,
                               engine::Handle<engine::Font> icons, SudokuIntent intent,
                               char32_t glyph, std::string_view label, bool outline,
                               bool autofocus) {
    Node style;
    style.flex_direction = engine::FlexDirection::Row;
    style.align_items = engine::AlignItems::Center;
    style.column_gap = Val::px(8);
    style.border = engine::UiRect::all(Val::px(1));
    style.padding = outline ? engine::UiRect::axes(Val::px(14), Val::px(9))
                            : engine::UiRect::axes(Val::px(22), Val::px(12));
    const engine::Color fill = outline ? engine::TRANSPARENT : GREEN;
    const engine::Color edge = outline ? FAINT_WHITE : GREEN;
    const engine::Color text = outline ? MUTED : DARK_GREEN;
    const float size = outline ? 15.0f : 18.0f;
    engine::EntityCommands button =
        parent.spawn(style, engine::BorderRadius::all(Val::px(12)), engine::Button{}, Focusable{},
                     engine::BackgroundColor{fill}, engine::BorderColor::all(edge));
    if (autofocus) button.insert(AutoFocus{});
    push_on_activation(button, intent);
    ChildSpawner in_button(parent.commands(), button.id());
    in_button.spawn(text_parts(icon_text(glyph), icons, size, text));
    in_button.spawn(text_parts(std::string(label), fonts.bold, size, text));
}

void spawn_sudoku_icon_text(engine::Handle<engine::Font> icons, const Fonts& fonts,
                            ChildSpawner& parent, std::string_view label) {
    Node row;
    row.flex_direction = engine::FlexDirection::Row;
    row.column_gap = Val::px(6);
    row.align_items = engine::AlignItems::Center;
    ChildSpawner in_row(parent.commands(), parent.spawn(row, engine::Pickable::IGNORE).id());
    in_row.spawn(text_parts(icon_text(0xE614), icons, 16.0f, GOLD));
    in_row.spawn(text_parts(std::string(label), fonts.bold, 16.0f, GOLD));
}

// Every mode except Solved gets the chooser, so the caller has to deal with Playing first.
void build_sudoku_panel(SudokuMode mode, const Fonts& fonts, const Play& play, float card,
                        engine::Handle<engine::Font> icons, ChildSpawner& panel) {
    if (mode == SudokuMode::Solved) {
        build_solved(fonts, play, card, icons, panel);
    } else {
        build_chooser(mode, fonts, play, card, icons, panel);
    }
}

vg::Status sudoku_rebuild_panel(
    engine::Res<Play> play, engine::Res<Fonts> fonts, engine::Res<engine::AssetServer> assets,
    engine::Single<const engine::Window, engine::With<engine::PrimaryWindow>> window,
    engine::Query<engine::Entity, engine::With<Body>> bodies,
    engine::Query<engine::Entity, const PanelNode> panels, engine::Commands commands) {
    vg::Result<engine::Entity> body = bodies.single();
    // Without exactly one Body there is nowhere to attach the panel, which counts as nothing to do
    // rather than as an error.
    if (!body) return vg::success();
    std::optional<engine::Entity> existing;
    std::optional<uint8_t> existing_mode;
    // Only the first panel found is looked at. That suffices as long as panels are made here,
    // since an old one is despawned before a new one is spawned.
    for (auto [e, node] : panels) {
        existing = e;
        existing_mode = node->mode;
        break;
    }
    const auto mode = static_cast<uint8_t>(play->mode);
    // While playing, no panel may cover the board, so any leftover is removed and nothing is
    // built.
    if (play->mode == SudokuMode::Playing) {
        if (existing) commands.entity(*existing).despawn();
        return vg::success();
    }
    // Leaving a matching panel in place avoids rebuilding it on every run. It also means that
    // later changes to Play or to the window width do not show until the mode changes.
    if (existing_mode && *existing_mode == mode) return vg::success();
    if (existing) commands.entity(*existing).despawn();
    const engine::Handle<engine::Font> icons = assets->load<engine::Font>(ICON_FONT_PATH);
    const float card = card_width((*window)->width());
    Node style;
    style.position_type = engine::PositionType::Absolute;
    style.left = Val::px(0);
    style.top = Val::px(0);
    style.width = Val::percent(100);
    style.height = Val::percent(100);
    style.flex_direction = engine::FlexDirection::Column;
    style.padding = engine::UiRect::all(Val::px(16));
    style.row_gap = Val::px(10);
    style.align_items = engine::AlignItems::Center;
    style.justify_content = engine::JustifyContent::Center;
    ChildSpawner in_body(commands, *body);
    // PanelNode keeps the mode the panel was built for, which is what the comparison above reads
    // on the next run.
    engine::EntityCommands panel = in_body.spawn(
        style, PanelNode{mode}, engine::BackgroundColor{PANEL}, engine::GlobalZIndex{10});
    ChildSpawner in_panel(commands, panel.id());
    build_sudoku_panel(play->mode, *fonts, *play, card, icons, in_panel);
    return vg::success();
}

}  // namespace vorrel_games::games::sudoku
