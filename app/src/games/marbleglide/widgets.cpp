/*
 * Builds the labelled buttons and turns pointer and key events into entries of the Intents list. A
 * panel button gets one observer for clicks and one for key activation; both go through push_from,
 * which notes on Mg whether keys were used and then appends the intent. The observer on the
 * screen's root appends Press directly and leaves that note alone. Nothing here acts on an intent:
 * the list just grows in the order the events arrive.
 */
#include "games/marbleglide/widgets.hpp"

#include <fmt/format.h>

#include "engine/ui/pointer_events.hpp"
#include "games/marbleglide/palette.hpp"
#include "vorrel_games/desktop/focus.hpp"

namespace vorrel_games::games::marbleglide {

std::string format_coins_grouped(uint64_t n) {
    const std::string digits = fmt::format("{}", n);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: for 1234 that
        // is at i = 1, giving 1,234. The test on i keeps 123 from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

void marble_text_node(engine::ChildSpawner& parent, engine::Handle<engine::Font> icon_font,
                      const char* glyph, engine::Color colour) {
    spawn_label(parent, glyph, icon_font, 16.0f, colour);
}

namespace {

void push_from(engine::ResMut<Mg>& mg, engine::ResMut<Intents>& intents, MarbleIntent intent,
               bool from_keys) {
    // Compares through get() first, so that repeated input from the same device does not mark Mg
    // as changed.
    if (mg.get().from_keys != from_keys) mg->from_keys = from_keys;
    intents->list.push_back(intent);
}

}  // namespace

// The intent is captured by value because the observers run long after this call has returned.
void attach_button_observers(engine::EntityCommands& button, MarbleIntent intent) {
    button.observe("marble_button_flag_off_observer",
                   [intent](engine::On<engine::Pointer<engine::Click>>&, engine::ResMut<Mg> mg,
                            engine::ResMut<Intents> intents) {
                       push_from(mg, intents, intent, false);
                   });
    button.observe("marble_button_flag_on_observer",
                   [intent](engine::On<KeyActivate>&, engine::ResMut<Mg> mg,
                            engine::ResMut<Intents> intents) {
                       push_from(mg, intents, intent, true);
                   });
}

void marble_panel_button(engine::ChildSpawner& parent, const Fonts& fonts,
                         engine::Handle<engine::Font> icon_font, MarbleIntent intent,
                         const char* icon, std::string_view label, bool quiet, bool auto_focus) {
    engine::Node style;
    style.flex_direction = engine::FlexDirection::Row;
    style.justify_content = engine::JustifyContent::Center;
    style.align_items = engine::AlignItems::Center;
    style.column_gap = engine::Val::px(8);
    style.border = engine::UiRect::all(engine::Val::px(1));
    style.padding = quiet ? engine::UiRect::axes(engine::Val::px(14), engine::Val::px(9))
                          : engine::UiRect::axes(engine::Val::px(22), engine::Val::px(12));
    const engine::Color fill = quiet ? CLEAR : GREEN;
    // The filled style has a border too, in its own fill colour, so both styles keep the same 1 px
    // edge.
    const engine::Color edge = quiet ? QUIET_EDGE : GREEN;
    const engine::Color text = quiet ? MUTED : PRIMARY_TEXT;
    const float size = quiet ? 15.0f : 18.0f;
    engine::EntityCommands button =
        parent.spawn(engine::Button{}, Focusable{}, style, engine::BackgroundColor{fill},
                     engine::BorderColor::all(edge), engine::BorderRadius::all(engine::Val::px(12)));
    if (auto_focus) button.insert(AutoFocus{});
    attach_button_observers(button, intent);
    // Icon and label become children of the button, in this order, and the row layout puts the
    // icon first. The observers sit on the button, not on these two.
    engine::ChildSpawner inside(parent.commands(), button.id());
    spawn_label(inside, icon, icon_font, size, text);
    spawn_label(inside, label, fonts.bold, size, text);
}

void attach_screen_press_observer(engine::EntityCommands& root) {
    root.observe("marble_screen_intent_observer",
                 [](engine::On<engine::Pointer<engine::Press>>&, engine::ResMut<Intents> intents) {
                     intents->list.push_back(MarbleIntent{IntentKind::Press, 0, 0});
                 });
}

}  // namespace vorrel_games::games::marbleglide
