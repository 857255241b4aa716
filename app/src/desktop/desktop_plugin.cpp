/*
 * Runs keyboard focus for the interface: which node has it, whether its outline shows and what a
 * key press does. Five systems are chained in PreUpdate: a click hides the outline, a vanished
 * node loses the focus and a newly shown AutoFocus node takes it before keys are read, and the
 * outline is drawn last from the result. navigate_focus turns the world into plain entries, lets
 * desktop::navigate decide and writes back only the differences. KeyFocus, FromPanel and
 * PanelFocus carry the state from step to step and from frame to frame.
 */
#include "vorrel_games/desktop/desktop_plugin.hpp"

#include <vector>

#include "engine/app/time.hpp"
#include "engine/platform/mouse.hpp"
#include "engine/platform/pacing.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/shell/app_state.hpp"
#include "vorrel_games/shell/not_yet.hpp"
#include "vorrel_games/shell/picker.hpp"

namespace vorrel_games {
namespace {

using engine::Entity;
using engine::KeyCode;

// An id for the focus list that no listed node has: the focused node is not listed.
constexpr uint64_t UNLISTED = UINT64_MAX;

void hide_focus_on_click(engine::Res<engine::ButtonInput<engine::MouseButton>> mouse,
                         engine::ResMut<KeyFocus> focus) {
    // Reads through get(), because mutable access marks the resource as changed and
    // draw_focus_outline acts on that mark.
    if (!mouse->get_just_pressed().empty() && focus.get().shown) focus->shown = false;
}

void drop_lost_focus(
    engine::ResMut<KeyFocus> focus,
    engine::Query<Entity, engine::Maybe<const engine::InheritedVisibility>> nodes) {
    const auto entity = focus.get().entity;
    if (!entity) return;
    const auto node = nodes.get(*entity);
    // A node the query no longer finds, one without InheritedVisibility and a hidden one all count
    // as lost.
    const bool visible = node && std::get<1>(*node) && std::get<1>(*node)->visible;
    if (!visible) *focus = KeyFocus{};
}

void focus_auto_focus(
    engine::Query<Entity, const engine::InheritedVisibility, engine::With<AutoFocus>,
                  engine::Changed<engine::InheritedVisibility>>
        shown,
    engine::Res<engine::RealTime> time, engine::ResMut<KeyFocus> focus,
    engine::ResMut<FromPanel> from_panel, engine::ResMut<PanelFocus> panel) {
    for (auto [entity, visibility] : shown) {
        // The Changed filter also lets through nodes that have just been hidden.
        if (!visibility->visible) continue;
        // The last one visited keeps the focus.
        *focus = KeyFocus{entity, true};
        // from_panel lets the arrows move the focus on screens where they otherwise would not,
        // until Tab clears it. The time and the untouched flag set next let navigate hold back an
        // early Enter or Space.
        from_panel->value = true;
        *panel = PanelFocus{time->elapsed_secs(), true};
    }
}

void navigate_focus(
    engine::Res<engine::ButtonInput<KeyCode>> keys, engine::ResMut<KeyFocus> focus,
    engine::ResMut<FromPanel> from_panel, engine::ResMut<PanelFocus> panel,
    engine::Res<engine::RealTime> time, engine::Res<engine::State<Screen>> screen,
    engine::Res<CurrentGame> current, engine::MaybeRes<ArrowsMoveFocus> arrows,
    engine::Query<Entity, const engine::ComputedNode, const engine::UiGlobalTransform,
                  const engine::InheritedVisibility, engine::Maybe<const PickerTile>,
                  engine::With<Focusable>>
        focusable,
    engine::Commands commands) {
    const desktop::FocusKeys pressed = focus_keys(*keys);
    std::vector<Entity> listed;
    std::vector<desktop::FocusEntry> entries;
    for (auto [entity, computed, global, visibility, tile] : focusable) {
        // Hidden nodes and nodes without width cannot be reached by keys. Written as a negation,
        // the test also rejects a NaN width.
        if (!visibility->visible || !(computed->size.x > 0)) continue;
        desktop::FocusEntry entry;
        // The id is the node's index in listed, so it still leads back to the entity after
        // navigate has sorted the entries.
        entry.id = listed.size();
        // Converts physical to logical pixels: at a scale factor of 2, a centre at 300 becomes
        // 150. The distances that navigate compares then mean the same on every display.
        entry.x = global->center.x * computed->inverse_scale_factor;
        entry.y = global->center.y * computed->inverse_scale_factor;
        if (tile) entry.picker_game = tile->game;
        listed.push_back(entity);
        entries.push_back(entry);
    }
    if (entries.empty()) return;

    const KeyFocus& was = focus.get();
    desktop::FocusState state;
    if (was.entity) {
        // Keeps a focused node that is not in the list distinct from no focus at all. navigate
        // finds no current entry for this id, and if it returns the id unchanged, the write-back
        // below keeps the old entity.
        state.entity = UNLISTED;
        for (size_t i = 0; i < listed.size(); ++i) {
            if (listed[i] == *was.entity) state.entity = i;
        }
    }
    state.shown = was.shown;
    state.from_panel = from_panel.get().value;
    state.panel_taken_at = panel.get().taken_at;
    state.panel_untouched = panel.get().untouched;
    const desktop::FocusContext context{screen->current == Screen::Picker, current->index,
                                        static_cast<bool>(arrows), time->elapsed_secs()};
    const desktop::FocusOutcome outcome =
        desktop::navigate(std::move(entries), state, pressed, context);

    // Must come before the early return below, because activating a node leaves the focus state
    // unchanged.
    if (outcome.activate) commands.trigger(KeyActivate{}, listed[*outcome.activate]);
    if (outcome.state == state) return;
    // Written only when something changed, so the outline is redrawn only then.
    const auto& next = outcome.state;
    std::optional<Entity> entity = was.entity;
    if (next.entity && *next.entity != UNLISTED) entity = listed[*next.entity];
    if (entity != was.entity || next.shown != was.shown) *focus = KeyFocus{entity, next.shown};
    if (next.from_panel != state.from_panel) from_panel->value = next.from_panel;
    if (next.panel_taken_at != state.panel_taken_at ||
        next.panel_untouched != state.panel_untouched) {
        *panel = PanelFocus{next.panel_taken_at, next.panel_untouched};
    }
}

void draw_focus_outline(
    engine::Res<KeyFocus> focus,
    engine::Query<Entity, engine::With<Focusable>, engine::With<engine::Outline>> outlined,
    engine::Query<Entity> all, engine::Commands commands) {
    if (!focus.is_changed()) return;
    // With the outline hidden there is no target, so the loop removes the outline from every
    // Focusable node that has one.
    const std::optional<Entity> target = focus->shown ? focus->entity : std::nullopt;
    bool target_outlined = false;
    for (auto entity : outlined) {
        if (entity == target) {
            target_outlined = true;
            continue;
        }
        commands.entity(entity).remove<engine::Outline>();
    }
    // An outline already on the target is left alone, and contains guards the insert against an
    // entity that no longer exists.
    if (target && !target_outlined && all.contains(*target)) {
        commands.entity(*target).insert(engine::Outline{engine::Val::px(FOCUS_OUTLINE_WIDTH),
                                                        engine::Val::px(FOCUS_OUTLINE_OFFSET),
                                                        FOCUS_OUTLINE_COLOUR});
    }
}

// The new visibility is only worked out after the update; the next frame's
// focus_auto_focus needs a frame to come soon, not at the next wake-up.
void desktop_last_pass(engine::Query<const engine::InheritedVisibility, engine::With<AutoFocus>,
                                     engine::Changed<engine::InheritedVisibility>>
                           shown,
                       engine::MessageWriter<engine::RequestRedraw> redraw) {
    for (auto visibility : shown) {
        if (visibility->visible) {
            // One request covers all the nodes that appeared in this frame.
            redraw.write(engine::RequestRedraw{});
            return;
        }
    }
}

}  // namespace

desktop::FocusKeys focus_keys(const engine::ButtonInput<KeyCode>& keys) {
    desktop::FocusKeys k;
    k.enter = keys.just_pressed(KeyCode::Enter);
    k.numpad_enter = keys.just_pressed(KeyCode::NumpadEnter);
    k.space = keys.just_pressed(KeyCode::Space);
    k.tab = keys.just_pressed(KeyCode::Tab);
    k.shift_held = keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight});
    k.left = keys.just_pressed(KeyCode::ArrowLeft);
    k.right = keys.just_pressed(KeyCode::ArrowRight);
    k.up = keys.just_pressed(KeyCode::ArrowUp);
    k.down = keys.just_pressed(KeyCode::ArrowDown);
    // Shift and Tab are left out because Shift often goes down a frame before Tab. Counted as
    // another key, it would hide the outline off the picker, and Tab would then only show it again
    // instead of stepping back. Enter, Space and the arrows do count.
    for (KeyCode key : keys.get_just_pressed()) {
        switch (key) {
            case KeyCode::SuperLeft:
            case KeyCode::SuperRight:
            case KeyCode::ShiftLeft:
            case KeyCode::ShiftRight:
            case KeyCode::Tab:
                break;
            default:
                k.other_key = true;
        }
    }
    return k;
}

void DesktopPlugin::build(engine::App& app) {
    add_leave_not_yet_screen(app);
    app.init_resource<FromPanel>();
    app.init_resource<PanelFocus>();
    // PreUpdate runs after the engine's input pump and pointer picking.
    app.add_systems(engine::PreUpdate,
                    engine::chain(engine::system("hide_focus_on_click", hide_focus_on_click),
                                  engine::system("drop_lost_focus", drop_lost_focus),
                                  engine::system("focus_auto_focus", focus_auto_focus),
                                  engine::system("navigate_focus", navigate_focus),
                                  engine::system("draw_focus_outline", draw_focus_outline)));
    app.add_systems(engine::Last, engine::system("desktop_last_pass", desktop_last_pass));
}

}  // namespace vorrel_games
