/*
 * Draws the sign-in form from the Form resource and the family status, as either a name step with
 * a letter keyboard or a PIN step with a number pad. The widgets keep no state of their own: a
 * click goes through apply_input to edit_sign_in_form, and a changed form is drawn anew.
 * rebuild_sign_in_form decides when that is due, clears the children of the form's root and builds
 * the current step in their place. Key sizes come from form_widths, so the rows fit the panel.
 */
#include "vorrel_games/family/sign_in_screen.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/pointer_events.hpp"
#include "vorrel_games/family/who_texts.hpp"
#include "vorrel_games/shell/scroll.hpp"

namespace vorrel_games::family {
namespace {

using engine::Val;

// Holds the three keyboard rows end to end, 10, 9 and 7 letters. The loop in spawn_name_step cuts
// it by those lengths, so the two must change together.
constexpr std::string_view LETTERS = "qwertyuiopasdfghjklzxcvbnm";
constexpr float LETTER_KEY_HEIGHT = 46;
constexpr float DIGIT_KEY_HEIGHT = 58;

engine::Node row(float gap) {
    engine::Node n;
    n.flex_direction = engine::FlexDirection::Row;
    n.column_gap = Val::px(gap);
    return n;
}
engine::Node column(float gap) {
    engine::Node n;
    n.flex_direction = engine::FlexDirection::Column;
    n.row_gap = Val::px(gap);
    return n;
}

engine::TextLayout wrapping() {
    return engine::TextLayout{engine::JustifyText::Left, engine::LineBreak::WordBoundary};
}

// Both handlers of an enabled action button, and the click of a key.
void apply_input(SignInInput input, engine::ResMut<Form>& form,
                 const engine::MaybeRes<FamilyHandle>& handle,
                 engine::ResMut<engine::NextState<Screen>>& next) {
    edit_sign_in_form(form, input, handle ? &handle.get() : nullptr, *next);
}

// The root is a column, so the order of the spawn calls is the order on screen: name field,
// message, keyboard, next button, then the way to play without signing in. The last section
// appears only when someone is signed in already.
void spawn_name_step(engine::ChildSpawner& root, const Form& form,
                     const vg_family::sync::FamilyStatus& status, const Fonts& fonts,
                     engine::Handle<engine::Font> icon_font, const FormWidths& widths) {
    spawn_text(root, text_node("Your name", fonts.bold, 17, OFF_WHITE));

    engine::Node field = row(0);
    field.align_items = engine::AlignItems::Center;
    field.height = Val::px(54);
    field.padding = engine::UiRect::axes(Val::px(14), Val::px(0));
    field.border = engine::UiRect::all(Val::px(2));
    engine::EntityCommands field_node =
        root.spawn(field, engine::BorderRadius::all(Val::px(12)),
                   engine::BackgroundColor{FIELD_BLUE}, engine::BorderColor::all(GOLD));
    engine::ChildSpawner in_field(root.commands(), field_node.id());
    // The bar stands in for a text cursor. It follows the typed name, or comes before the hint
    // while the name is empty.
    if (!form.name.empty()) {
        spawn_text(in_field, text_node(form.name, fonts.bold, 24, OFF_WHITE));
        spawn_text(in_field, text_node("|", fonts.regular, 24, GOLD));
    } else {
        spawn_text(in_field, text_node("|", fonts.regular, 24, GOLD));
        spawn_text(in_field,
                   text_node(" The name a parent set up for you", fonts.regular, 17, MUTED));
    }

    spawn_form_message(root, form, fonts);

    engine::Node keyboard = column(8);
    keyboard.align_items = engine::AlignItems::Center;
    keyboard.margin.top = Val::px(4);
    keyboard.margin.bottom = Val::px(4);
    engine::EntityCommands keyboard_node = root.spawn(keyboard);
    engine::ChildSpawner in_keyboard(root.commands(), keyboard_node.id());
    const float k = widths.letter_key;
    // Goes 0, 10, 19 over the three passes and ends at 26, the length of LETTERS.
    size_t start = 0;
    for (size_t count : {10u, 9u, 7u}) {
        engine::EntityCommands key_row = in_keyboard.spawn(row(5));
        engine::ChildSpawner in_row(root.commands(), key_row.id());
        for (char c : LETTERS.substr(start, count)) {
            // Only the label is upper case. The key marked Q sends a lower-case q.
            const std::string label(1, static_cast<char>(c - 'a' + 'A'));
            spawn_form_key(in_row, SignInInput::letter(static_cast<char32_t>(c)), label, fonts.bold,
                           k, LETTER_KEY_HEIGHT, 20);
        }
        // Only the last row has 7 letters, so Backspace lands at its end. At k = 28 that row takes
        // 8.5 * 28 + 7 * 5 = 273, well within the top row's 10 * 28 + 9 * 5 = 325.
        if (count == 7) {
            spawn_form_key(in_row, SignInInput::of(InputKind::Backspace), glyph(ICON_BACKSPACE),
                           icon_font, 1.5f * k, LETTER_KEY_HEIGHT, 20);
        }
        start += count;
    }
    engine::EntityCommands space_row = in_keyboard.spawn(row(5));
    engine::ChildSpawner in_space(root.commands(), space_row.id());
    spawn_form_key(in_space, SignInInput::of(InputKind::Space), "space", fonts.regular, 5 * k,
                   LETTER_KEY_HEIGHT, 20);

    engine::Node next_row = row(0);
    next_row.justify_content = engine::JustifyContent::FlexEnd;
    engine::EntityCommands next_node = root.spawn(next_row);
    engine::ChildSpawner in_next(root.commands(), next_node.id());
    // A name made only of blanks is empty after trimming and leaves the button disabled. This
    // governs the button alone; Enter sends NameDone whatever the name holds.
    spawn_form_button(in_next, fonts, icon_font, SignInInput::of(InputKind::NameDone), ICON_NEXT,
                      "Next: your PIN", ButtonStyle::Primary, !trimmed_name(form.name).empty());

    engine::Node play = column(6);
    play.margin.top = Val::px(6);
    engine::EntityCommands play_node = root.spawn(play);
    engine::ChildSpawner in_play(root.commands(), play_node.id());
    spawn_form_button(in_play, fonts, icon_font, SignInInput::of(InputKind::Leave), ICON_PLAY,
                      "Play without signing in", ButtonStyle::Secondary, true);
    spawn_text(in_play,
               text_node("You can play any game without signing in. Your scores are kept on "
                         "this device and go to the family board once someone signs in.",
                         fonts.regular, 13, MUTED),
               wrapping());

    // Stands outside the signed_in check below, so the message also shows when nobody is signed
    // in.
    if (status.sign_out_message) {
        spawn_text(root, text_node(*status.sign_out_message, fonts.bold, 15, SOFT_RED), wrapping());
    }
    if (status.signed_in) {
        const std::string& name = status.signed_in->name;
        // An empty node that takes up the free height and pushes the sign-out section to the
        // bottom. It works because the form's root itself grows to fill the screen.
        engine::Node grow;
        grow.flex_grow = 1;
        root.spawn(grow);
        engine::EntityCommands section = root.spawn(column(4));
        engine::ChildSpawner in_section(root.commands(), section.id());
        spawn_text(in_section,
                   text_node(name + " is signed in on this device now.", fonts.regular, 13, MUTED),
                   wrapping());
        spawn_form_button(in_section, fonts, icon_font, SignInInput::of(InputKind::SignOutPerson),
                          ICON_SIGN_OUT, "Sign " + name + " out", ButtonStyle::TextOnly, true);
        if (status.mine_waiting > 0) {
            spawn_text(in_section,
                       text_node(fmt::format("{}'s {} waiting {} stay here and go once {} signs "
                                             "in again.",
                                             name, status.mine_waiting,
                                             status.mine_waiting == 1 ? "score" : "scores", name),
                                 fonts.regular, 12, MUTED),
                       wrapping());
        }
    }
}

// The PIN appears only as filled dots, not as digits. While an answer is awaited the button for
// changing the name is disabled, but the number pad is still built with working keys, so what a
// press does then is decided in edit_sign_in_form.
void spawn_pin_step(engine::ChildSpawner& root, const Form& form, std::string_view host,
                    const Fonts& fonts, engine::Handle<engine::Font> icon_font,
                    const FormWidths& widths) {
    engine::Node header = row(0);
    header.align_items = engine::AlignItems::Center;
    header.justify_content = engine::JustifyContent::SpaceBetween;
    engine::EntityCommands header_node = root.spawn(header);
    engine::ChildSpawner in_header(root.commands(), header_node.id());
    spawn_text(in_header, text_node(trimmed_name(form.name) + "'s PIN", fonts.bold, 20, OFF_WHITE));
    spawn_form_button(in_header, fonts, icon_font, SignInInput::of(InputKind::BackToName),
                      ICON_CHANGE_NAME, "Change name", ButtonStyle::Secondary, !form.waiting);

    spawn_text(root, text_node("The 4 numbers a parent gave you.", fonts.regular, 14, MUTED));

    engine::Node dots = row(18);
    dots.justify_content = engine::JustifyContent::Center;
    dots.margin.top = Val::px(8);
    dots.margin.bottom = Val::px(8);
    engine::EntityCommands dots_node = root.spawn(dots);
    engine::ChildSpawner in_dots(root.commands(), dots_node.id());
    // Four dots are drawn whatever has been typed. With two digits entered, dots 0 and 1 are
    // filled and dots 2 and 3 are outlines.
    for (size_t i = 0; i < 4; ++i) {
        const bool filled = i < form.pin.size();
        engine::Node dot;
        dot.width = Val::px(20);
        dot.height = Val::px(20);
        dot.border = engine::UiRect::all(Val::px(2));
        // A radius of 10 is half the dot's width of 20, which makes it a circle.
        in_dots.spawn(dot, engine::BorderRadius::all(Val::px(10)),
                      engine::BackgroundColor{filled ? GOLD : CLEAR},
                      engine::BorderColor::all(filled ? GOLD : MUTED));
    }

    // The checking line takes the message's place, so an old error isn't shown next to a new
    // attempt.
    if (form.waiting) {
        spawn_text(
            root, text_node(fmt::format("Checking with {}...", host), fonts.regular, 15, GOLD),
            engine::TextLayout{engine::JustifyText::Center, engine::LineBreak::WordBoundary});
    } else {
        spawn_form_message(root, form, fonts);
    }

    engine::Node pad = column(10);
    pad.align_items = engine::AlignItems::Center;
    engine::EntityCommands pad_node = root.spawn(pad);
    engine::ChildSpawner in_pad(root.commands(), pad_node.id());
    const float K = widths.digit_key;
    // Each value starts a row of three: 4 gives the keys 4, 5 and 6. The 0 doesn't fit this
    // pattern and gets a row of its own below.
    for (uint8_t first : {1, 4, 7}) {
        engine::EntityCommands pad_row = in_pad.spawn(row(12));
        engine::ChildSpawner in_row(root.commands(), pad_row.id());
        for (uint8_t d = first; d < first + 3; ++d) {
            spawn_form_key(in_row, SignInInput::digit_of(d),
                           std::string(1, static_cast<char>('0' + d)), fonts.bold, K,
                           DIGIT_KEY_HEIGHT, 26);
        }
    }
    engine::EntityCommands last = in_pad.spawn(row(12));
    engine::ChildSpawner in_last(root.commands(), last.id());
    // An empty space one key wide in the left column. It puts 0 under the 8 and Backspace under
    // the 9.
    engine::Node gap;
    gap.width = Val::px(K);
    in_last.spawn(gap);
    spawn_form_key(in_last, SignInInput::digit_of(0), "0", fonts.bold, K, DIGIT_KEY_HEIGHT, 26);
    spawn_form_key(in_last, SignInInput::of(InputKind::Backspace), glyph(ICON_BACKSPACE), icon_font,
                   K, DIGIT_KEY_HEIGHT, 26);
}

}  // namespace

// Works out the panel and key widths from the window width. The 32 is the screen's padding of 16
// on both sides, the 45 is nine gaps of 5 between ten letter keys, and the 24 is two gaps of 12
// between three digit keys. A window of 360 gives a panel of 328, letter keys of 28 and digit keys
// of about 101. A wide window stops at 460, 41 and 110. Changing a gap or the padding means
// changing these numbers too.
FormWidths form_widths(float logical_width) {
    const float w = std::min(logical_width - 32.0f, 460.0f);
    return FormWidths{w, std::floor((w - 45.0f) / 10.0f), std::min((w - 24.0f) / 3.0f, 110.0f)};
}

void spawn_form_message(engine::ChildSpawner& parent, const Form& form, const Fonts& fonts) {
    if (!form.message) return;
    spawn_text(parent, text_node(*form.message, fonts.bold, 15, SOFT_RED), wrapping());
}

void spawn_form_key(engine::ChildSpawner& parent, SignInInput input, std::string_view label,
                    engine::Handle<engine::Font> label_font, float width, float height,
                    float label_size) {
    engine::Node key;
    key.width = Val::px(width);
    key.height = Val::px(height);
    key.align_items = engine::AlignItems::Center;
    key.justify_content = engine::JustifyContent::Center;
    key.border = engine::UiRect::all(Val::px(1));
    // A key keeps the width it was given even in a tight row, so the fit depends on form_widths
    // alone.
    key.flex_shrink = 0;
    engine::EntityCommands node =
        parent.spawn(key, engine::BorderRadius::all(Val::px(8)), engine::Button{},
                     engine::BackgroundColor{FIELD_BLUE}, engine::BorderColor::all(EDGE_BLUE));
    // Not focusable: the physical keyboard types directly.
    node.observe("sign_in_key",
                 [input](engine::On<engine::Pointer<engine::Click>>& on,
                         engine::MaybeRes<ScrollGestures> scrolls, engine::ResMut<Form> form,
                         engine::MaybeRes<FamilyHandle> handle,
                         engine::ResMut<engine::NextState<Screen>> next) {
                     // A press that turned into a scroll must not type a letter when it is
                     // released. Without the ScrollGestures resource no click is held back.
                     if (scrolls && scrolls->cancels_click(on->pointer)) return;
                     apply_input(input, form, handle, next);
                 });
    engine::ChildSpawner in_key(parent.commands(), node.id());
    spawn_text(in_key, text_node(label, label_font, label_size, OFF_WHITE));
}

// Builds a button with an icon and a label. A disabled one is drawn in muted colours and gets no
// focus, tag or handler, so it can't be reached or activated; it becomes usable when the form is
// rebuilt with enabled set.
void spawn_form_button(engine::ChildSpawner& parent, const Fonts& fonts,
                       engine::Handle<engine::Font> icon_font, SignInInput input, char32_t icon,
                       std::string_view label, ButtonStyle style, bool enabled) {
    // The braced values below rely on this field order. Colours share a type, as do the sizes, so
    // swapping two fields would still compile and change the look.
    struct Look {
        engine::Color fill, edge, text;
        float size, pad_x, pad_y;
    };
    Look look = style == ButtonStyle::Primary     ? Look{GOLD, GOLD, NAVY, 18, 20, 12}
                : style == ButtonStyle::Secondary ? Look{CLEAR, EDGE_BLUE, OFF_WHITE, 15, 14, 9}
                                                  : Look{CLEAR, CLEAR, SOFT_RED, 15, 0, 6};
    // Only the colours change. Size and padding stay, so the layout doesn't jump when the button
    // becomes enabled.
    if (!enabled) {
        look.fill = FIELD_BLUE;
        look.edge = EDGE_BLUE;
        look.text = MUTED;
    }
    engine::Node button = row(8);
    button.align_items = engine::AlignItems::Center;
    button.align_self = engine::AlignSelf::FlexStart;
    button.border = engine::UiRect::all(Val::px(1));
    button.padding = engine::UiRect::axes(Val::px(look.pad_x), Val::px(look.pad_y));
    engine::EntityCommands node =
        parent.spawn(button, engine::BorderRadius::all(Val::px(12)), engine::Button{},
                     engine::BackgroundColor{look.fill}, engine::BorderColor::all(look.edge));
    if (enabled) {
        // The tag names the button by its input, not its entity. The entity is gone after a
        // rebuild, while the tag can be matched to the new button.
        node.insert(Focusable{}, FocusTag::of_input(input));
        observe_activation(node, "sign_in_form_button",
                           [input](engine::ResMut<Form> form, engine::MaybeRes<FamilyHandle> handle,
                                   engine::ResMut<engine::NextState<Screen>> next) {
                               apply_input(input, form, handle, next);
                           });
    }
    engine::ChildSpawner in_button(parent.commands(), node.id());
    spawn_text(in_button, text_node(glyph(icon), icon_font, look.size, look.text));
    spawn_text(in_button, text_node(label, fonts.bold, look.size, look.text));
}

// The host is used only by the PIN step and the status only by the name step.
void build_sign_in_form(engine::ChildSpawner& root, const Form& form,
                        const vg_family::sync::FamilyStatus& status, std::string_view host,
                        const Fonts& fonts, engine::Handle<engine::Font> icon_font,
                        const FormWidths& widths) {
    if (form.pin_step) {
        spawn_pin_step(root, form, host, fonts, icon_font, widths);
    } else {
        spawn_name_step(root, form, status, fonts, icon_font, widths);
    }
}

// Does its work when the form changed, the family status has a new generation or the panel width
// is different, and otherwise returns early. The old children are thrown away and built again, so
// nothing that must last may be kept in them.
void rebuild_sign_in_form(
    engine::ResMut<Form> form, engine::Res<FamilyHandle> handle, engine::Res<Fonts> fonts,
    engine::Res<FamilyIcons> icons,
    engine::Query<engine::Entity, engine::Node, engine::With<FormRoot>> roots,
    engine::MaybeRes<KeyFocus> focus, engine::Query<const FocusTag> tags,
    engine::Query<const engine::Window, engine::With<engine::PrimaryWindow>> windows,
    engine::ResMut<Refocus> refocus, engine::Local<float> last_panel_width,
    engine::Commands commands) {
    if (windows.count() != 1 || !handle->sync) return;
    float window_width = 0;
    // The count was checked to be 1, so this loop just fetches the one window's width.
    for (auto window : windows) window_width = window->width();
    const FormWidths widths = form_widths(window_width);

    const vg_family::sync::FamilyStatus status = handle->sync->family_status();
    // Keys sized for an old width would stick out of a narrower panel.
    const bool resized = widths.panel != *last_panel_width;
    // The generation covers changes that don't touch the form, such as a sign-out finishing on the
    // sync side. The width is compared after the cap, so resizing between two wide sizes rebuilds
    // nothing.
    if (!form.is_changed() && status.generation == form.get().built_generation && !resized) return;
    // An ordinary write would count as a change to the form, and the next run would then rebuild
    // it again, without end.
    form.bypass_change_detection().built_generation = status.generation;
    *last_panel_width = widths.panel;

    // Has to come before the children are despawned, because the focused button is one of them and
    // its tag is read here.
    remember_focus(focus ? &focus.get() : nullptr, tags, *refocus);
    if (roots.count() != 1) return;
    engine::Entity root = engine::Entity{};
    for (auto [e, node] : roots) {
        root = e;
        // The panel is W wide and centred, so the key rows never outgrow it.
        node->width = Val::px(widths.panel);
        node->align_self = engine::AlignSelf::Center;
    }
    // The root itself stays, since build_who_panel spawns it just once per visit and later
    // rebuilds look it up again.
    commands.entity(root).despawn_children();
    engine::ChildSpawner in_root(commands, root);
    build_sign_in_form(in_root, form.get(), status, handle->host_name, *fonts, icons->font, widths);
}

}  // namespace vorrel_games::family
