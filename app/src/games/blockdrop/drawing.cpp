// The board and the tray as the player sees them: timed effects, cell colours and
// scales, and the tray's shape pictures.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "systems.hpp"
#include "vg_core/blockdrop/board.hpp"
#include "vorrel_games/games/blockdrop/fitting.hpp"
#include "vorrel_games/games/blockdrop/looks.hpp"

namespace vorrel_games::games::blockdrop {

// Moves every timed effect in Play on to the current time: it drops finished cell effects, rolls
// the score, releases due words as popups, shakes the board and finally opens the end panel.
// Effects are stored with their times, so a slow frame skips ahead instead of stretching them.
void blockdrop_animate_board(engine::Commands commands, engine::ResMut<Play> play_res,
                             engine::Res<engine::Time> time,
                             engine::Single<engine::UiTransform, engine::With<BoardWrap>> wrap,
                             PopupLayerNode layer, engine::Res<Fonts> fonts, Handle handle) {
    const float now = time->elapsed_secs();
    Play& play = *play_res;
    std::erase_if(play.clearing, [now](const ClearingCell& c) { return c.at + 0.5f <= now; });
    std::erase_if(play.landed, [now](const LandedCell& c) { return c.at + 0.3f <= now; });
    if (play.roll) {
        // A copy is needed because the roll is reset below while its end value is still to be
        // used.
        const Roll r = *play.roll;
        const float p = std::clamp((now - r.start) / r.duration, 0.0f, 1.0f);
        const float k = 1.0f - p;
        // Eases out with a cubic curve, fast first and slow at the end. Halfway from 100 to 200, k
        // is 0.5 and the score shown is already 187.5.
        play.shown_score = r.from + (r.to - r.from) * (1.0f - k * k * k);
        if (p >= 1.0f) {
            play.roll.reset();
            play.shown_score = r.to;
        }
    }
    if (!play.words.empty()) {
        std::vector<Word> due;
        // Due words are moved out of the queue and spawned after the erase, so each one pops up
        // once; words with a later time stay queued.
        std::erase_if(play.words, [&](const Word& w) {
            if (w.at > now) return false;
            due.push_back(w);
            return true;
        });
        for (const Word& w : due) {
            blockdrop_spawn_popup(commands, *layer, *fonts, word_popup(w.kind), now, true, 1.3f);
        }
    }
    engine::Vec2 offset;
    if (play.shake) {
        const ShakeOffset s = shake_offset(*play.shake, now);
        offset = s.offset;
        if (s.ended) play.shake.reset();
    }
    // Without a running shake the default offset is written, which puts the board back at rest.
    // set_if_neq avoids marking the transform as changed on every still frame.
    engine::UiTransform t = wrap->get();
    t.translation = offset;
    wrap->set_if_neq(t);
    // Waits until panel_at so that the last move can be seen first. Both branches move over away
    // from OVER_NONE, which stops the block from running again and recording the same game twice.
    // The result is recorded only if second_chance is set; otherwise the panel is OVER_NO_ROOM and
    // nothing is recorded yet.
    if (play.game.stuck && play.over == OVER_NONE && play.panel_at && now >= *play.panel_at) {
        if (play.game.second_chance) {
            blockdrop_record_game_over(play, handle_of(handle));
            play.over = OVER_GAME_OVER;
        } else {
            play.over = OVER_NO_ROOM;
        }
    }
}

// Works out each cell's look afresh from Play, the landing preview and the time, keeping no state
// of its own. The preview is computed once, before the loop, because it is the same for all cells.
void blockdrop_draw_board(engine::Res<Play> play_res, engine::Res<Metrics> metrics,
                          engine::Res<engine::Time> time,
                          engine::Query<const CellNode, engine::BackgroundColor,
                                        engine::BorderColor, engine::Outline, engine::UiTransform>
                              cells) {
    const Play& play = *play_res;
    const float now = time->elapsed_secs();
    const Preview preview = landing_preview(play);
    // The outline is 5% of the cell but at least 2 px: a 60 px cell gets 3 px. The negative offset
    // of the same size below draws it inside the cell's edge, so it does not spill onto the
    // neighbours.
    const float w = std::max(std::round(0.05f * metrics->cell), 2.0f);
    for (auto [cell, bg, border, outline, transform] : cells) {
        if (cell->row > 6 || cell->col > 7) continue;
        const CellLook look = cell_look(play, preview, cell->row, cell->col, now);
        engine::UiTransform t = transform.get();
        t.scale = look.scale;
        transform.set_if_neq(t);
        if (look.empty) {
            bg.set_if_neq(engine::BackgroundColor{EMPTY_CELL});
            border.set_if_neq(engine::BorderColor::all(EMPTY_CELL));
        } else {
            const Bevel b = bevel_of(look.color);
            bg.set_if_neq(engine::BackgroundColor{look.color});
            border.set_if_neq(engine::BorderColor{b.sides, b.sides, b.top, b.bottom});
        }
        engine::Outline o{engine::Val::px(look.marked ? w : 0.0f), engine::Val::px(-w),
                          look.marked ? engine::Color::srgba(1, 1, 1, 0.85f) : engine::TRANSPARENT};
        outline.set_if_neq(o);
    }
}

namespace {

// Equal pointers settle it at once; otherwise weight, name and cells must all agree. Cells are
// compared in order, and the four-iterator std::equal also returns false when the counts differ.
bool same_shape(const vg_core::blockdrop::Shape* a, const vg_core::blockdrop::Shape* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (a->weight != b->weight || a->name != b->name) return false;
    const auto ca = a->cells(), cb = b->cells();
    return std::equal(ca.begin(), ca.end(), cb.begin(), cb.end());
}

// Builds the picture of one piece as a small node with one block per cell. The blocks start
// transparent because blockdrop_draw_tray colours them on a later run, once the queued spawns have
// taken effect.
void spawn_mini(engine::Commands& commands, engine::Entity slot,
                const vg_core::blockdrop::TrayPiece& piece, float tray) {
    using engine::Val;
    const float p = std::round(0.52f * tray);
    // Blocks are p wide with a 2 px gap, so d is the step from one to the next. A tray size of 40
    // gives p 21 and d 23, and three columns take 3 * 23 - 2 = 67 px, with no gap after the last.
    const float d = p + 2.0f;
    const auto cells = piece.shape->cells();
    int32_t rows = 1, cols = 1;
    for (const auto& c : cells) {
        rows = std::max<int32_t>(rows, c.row + 1);
        cols = std::max<int32_t>(cols, c.col + 1);
    }
    engine::Node n;
    n.width = Val::px(static_cast<float>(cols) * d - 2.0f);
    n.height = Val::px(static_cast<float>(rows) * d - 2.0f);
    engine::UiTransform t;
    t.scale = {0.3f, 0.3f};
    engine::ChildSpawner in_slot(commands, slot);
    engine::EntityCommands mini =
        in_slot.spawn(n, Mini{piece.shape, piece.color, tray}, t, engine::Pickable::IGNORE);
    engine::ChildSpawner in_mini(commands, mini.id());
    const float top = std::max(std::round(0.07f * p), 2.0f);
    const float bottom = std::max(std::round(0.09f * p), 2.0f);
    const float radius = std::max(std::round(0.16f * p), 3.0f);
    for (const auto& c : cells) {
        engine::Node b;
        b.position_type = engine::PositionType::Absolute;
        b.left = Val::px(static_cast<float>(c.col) * d);
        b.top = Val::px(static_cast<float>(c.row) * d);
        b.width = Val::px(p);
        b.height = Val::px(p);
        b.border = {Val::px(0), Val::px(0), Val::px(top), Val::px(bottom)};
        in_mini.spawn(b, MiniBlock{}, engine::BorderRadius::all(Val::px(radius)),
                      engine::BackgroundColor{engine::TRANSPARENT},
                      engine::BorderColor::all(engine::TRANSPARENT), engine::Pickable::IGNORE);
    }
}

}  // namespace

// Works in two passes. The first goes over the slots, keeps or rebuilds each picture and notes its
// opacity; the second colours the blocks, which know only their parent, by finding that parent
// among the noted pictures.
void blockdrop_draw_tray(
    engine::Commands commands, engine::Res<Play> play_res, engine::Res<Metrics> metrics,
    engine::Res<engine::Time> time,
    engine::Query<engine::Entity, const TraySlot, engine::Maybe<const engine::Children>> slots,
    engine::Query<const Mini, engine::UiTransform> minis,
    engine::Query<const engine::Parent, engine::BackgroundColor, engine::BorderColor,
                  engine::With<MiniBlock>>
        blocks) {
    const Play& play = *play_res;
    const float now = time->elapsed_secs();
    const float tray = metrics->tray;
    struct Shown {
        engine::Entity mini;
        float alpha;
        uint8_t color;
    };
    std::array<std::optional<Shown>, 3> shown;
    for (auto [slot_entity, slot, children] : slots) {
        const uint32_t i = slot->index;
        if (i >= 3) continue;
        const auto& piece = play.game.tray[i];
        std::optional<engine::Entity> first;
        // The picture is expected to be the slot's first child, which holds because spawn_mini is
        // given an empty slot.
        if (children && !children->empty()) first = (*children)[0];
        auto mini = first ? minis.get(*first) : std::nullopt;
        if (piece && mini) {
            auto [m, transform] = *mini;
            // The picture is kept only while colour, shape and tray size all match. A new size
            // forces a rebuild because the block sizes were fixed when it was spawned.
            if (m->color == piece->color && same_shape(m->shape, piece->shape) && m->size == tray) {
                const DealPose pose = deal_pose(now, play.dealt_at[i]);
                engine::UiTransform t = transform.get();
                t.scale = {pose.scale, pose.scale};
                t.translation = {0.0f, pose.offset_y};
                transform.set_if_neq(t);
                // A piece that fits nowhere stays at 0.3. The held piece is hidden in its slot,
                // and a piece that fits follows the deal animation but never drops below 0.2, so a
                // pose.v of 0.05 still shows faintly.
                float alpha = 0.3f;
                if (play.held && play.held->slot == i) {
                    alpha = 0.0f;
                } else if (vg_core::blockdrop::fits_anywhere(play.game.board,
                                                             piece->shape->cells())) {
                    alpha = std::max(pose.v, 0.2f);
                }
                shown[i] = Shown{*first, alpha, piece->color};
                continue;
            }
        }
        if (piece) {
            // The old picture has to go first, or it would remain the first child and the new one
            // would never be found.
            if (children && !children->empty()) commands.entity(slot_entity).despawn_children();
            spawn_mini(commands, slot_entity, *piece, tray);
        } else if (mini) {
            commands.entity(slot_entity).despawn_children();
        }
    }
    for (auto [parent, bg, border] : blocks) {
        for (const auto& s : shown) {
            // Pictures spawned in this run have no entry in shown, so their blocks stay
            // transparent until the next run.
            if (!s || s->mini != parent->entity) continue;
            const engine::Color c = palette(s->color).with_alpha(s->alpha);
            // The bevel is derived after the opacity is set, from the same colour as the fill.
            const Bevel b = bevel_of(c);
            bg.set_if_neq(engine::BackgroundColor{c});
            border.set_if_neq(engine::BorderColor{b.sides, b.sides, b.top, b.bottom});
        }
    }
}

}  // namespace vorrel_games::games::blockdrop
