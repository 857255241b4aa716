/*
 * Builds the frame of the sign-in screen and keeps the row that tells who is signed in up to date.
 * build_who_panel resets the form and spawns an empty FormRoot, which rebuild_sign_in_form fills.
 * update_who_rows draws its row again when the family status has a generation it hasn't shown yet,
 * with the person, a question about unclaimed scores or the result of a claim, and a line about
 * waiting scores. An answer to the question goes through answer_unclaimed_scores to the sync.
 */
#include "vorrel_games/family/who_panel.hpp"

#include <variant>

#include "engine/app/log.hpp"
#include "vorrel_games/family/sign_in_screen.hpp"
#include "vorrel_games/family/who_texts.hpp"
#include "vorrel_games/shell/builders.hpp"
#include "vorrel_games/shell/scroll.hpp"

namespace vorrel_games::family {
namespace {

using engine::Val;

// Centres its children across the row, unlike the helper of the same name in the sign-in form.
// spawn_card takes the centring back for its question.
engine::Node row(float gap) {
    engine::Node n;
    n.flex_direction = engine::FlexDirection::Row;
    n.column_gap = Val::px(gap);
    n.align_items = engine::AlignItems::Center;
    return n;
}

engine::TextLayout wrapping() {
    return engine::TextLayout{engine::JustifyText::Left, engine::LineBreak::WordBoundary};
}

// A text that may wrap: inside a plain row that can shrink.
void spawn_wrapping(engine::ChildSpawner& parent, TextNode text) {
    engine::Node holder;
    holder.flex_shrink = 1;
    // A flex item normally won't shrink below the width of its content. The zero lifts that limit,
    // so a long text wraps instead of pushing its neighbours out of the row.
    holder.min_width = Val::px(0);
    engine::EntityCommands node = parent.spawn(holder);
    engine::ChildSpawner in_holder(parent.commands(), node.id());
    spawn_text(in_holder, std::move(text), wrapping());
}

// The paddings come before the size here, while the form buttons' Look has the size first. Braced
// values copied from one to the other would compile and be wrong.
struct ButtonLook {
    engine::Color fill, edge, text;
    float pad_x, pad_y, size;
};

// The button does nothing by itself. It is returned so that the caller can attach the action, and
// the tag lets the focus find it again after the row is redrawn.
engine::EntityCommands spawn_row_button(engine::ChildSpawner& parent, const Fonts& fonts,
                                        engine::Handle<engine::Font> icon_font, char32_t icon,
                                        std::string_view label, const ButtonLook& look,
                                        FocusTag tag) {
    engine::Node style = row(6);
    style.border = engine::UiRect::all(Val::px(1));
    style.padding = engine::UiRect::axes(Val::px(look.pad_x), Val::px(look.pad_y));
    // The button keeps its full width, so a wrapping text beside it is what gives way in a narrow
    // window.
    style.flex_shrink = 0;
    engine::EntityCommands button =
        parent.spawn(style, engine::BorderRadius::all(Val::px(10)), engine::Button{}, Focusable{},
                     tag, engine::BackgroundColor{look.fill}, engine::BorderColor::all(look.edge));
    engine::ChildSpawner in_button(parent.commands(), button.id());
    spawn_text(in_button, text_node(glyph(icon), icon_font, 16, look.text));
    spawn_text(in_button, text_node(label, fonts.bold, look.size, look.text));
    return button;
}

void spawn_who_line(engine::ChildSpawner& row_parent, const vg_family::sync::FamilyStatus& status,
                    const Fonts& fonts, engine::Handle<engine::Font> icon_font) {
    engine::Node line = row(10);
    line.justify_content = engine::JustifyContent::SpaceBetween;
    engine::EntityCommands line_node = row_parent.spawn(line);
    engine::ChildSpawner in_line(row_parent.commands(), line_node.id());
    // Icon and name are grouped so that the line has two children and SpaceBetween puts one at
    // each end. Without the group the name would drift to the middle.
    if (status.signed_in) {
        engine::EntityCommands group = in_line.spawn(row(8));
        engine::ChildSpawner in_group(row_parent.commands(), group.id());
        spawn_text(in_group, text_node(glyph(ICON_PERSON), icon_font, 22, GOLD));
        spawn_text(in_group, text_node(status.signed_in->name, fonts.bold, 20, OFF_WHITE));
        spawn_sign_in_button(in_line, fonts, icon_font, ICON_SWITCH, "Switch person", false);
    } else {
        // This sentence shares the line with a button of fixed width, so it has to be able to
        // wrap.
        spawn_wrapping(in_line, text_node(NOBODY_YET, fonts.regular, 14, OFF_WHITE));
        spawn_sign_in_button(in_line, fonts, icon_font, ICON_SIGN_IN, "Sign in", true);
    }
}

// Needs someone signed in: signed_in is read without a check. update_who_rows calls it only inside
// its own signed_in test, and only with unclaimed scores present.
void spawn_card(engine::ChildSpawner& row_parent, const vg_family::sync::FamilyStatus& status,
                const Fonts& fonts, engine::Handle<engine::Font> icon_font) {
    const UnclaimedCard card = unclaimed_card(status);
    const int64_t person = status.signed_in->person_id;
    engine::Node style;
    style.flex_direction = engine::FlexDirection::Column;
    style.padding = engine::UiRect::all(Val::px(12));
    style.margin.top = Val::px(2);
    style.border = engine::UiRect::all(Val::px(1));
    style.row_gap = Val::px(10);
    engine::EntityCommands node =
        row_parent.spawn(style, engine::BorderRadius::all(Val::px(10)),
                         engine::BackgroundColor{NAVY}, engine::BorderColor::all(GOLD));
    engine::ChildSpawner in_card(row_parent.commands(), node.id());

    engine::Node top = row(8);
    // Drops the centring set by row(), since the question can run over several lines beside its
    // icon.
    top.align_items = engine::AlignItems::Default;
    engine::EntityCommands top_node = in_card.spawn(top);
    engine::ChildSpawner in_top(row_parent.commands(), top_node.id());
    spawn_text(in_top, text_node(glyph(ICON_QUESTION), icon_font, 18, GOLD));
    spawn_wrapping(in_top, text_node(card.question, fonts.bold, 15, OFF_WHITE));

    engine::Node answers = row(10);
    answers.justify_content = engine::JustifyContent::SpaceBetween;
    engine::EntityCommands answers_node = in_card.spawn(answers);
    engine::ChildSpawner in_answers(row_parent.commands(), answers_node.id());
    spawn_answer_button(in_answers, fonts, icon_font, person, true, card.yes_label);
    spawn_answer_button(in_answers, fonts, icon_font, person, false, card.no_label);

    spawn_text(in_card, text_node(card.explanation, fonts.regular, 12, MUTED), wrapping());
}

// Serves both the claim result and the waiting line, which is why icon and text take separate
// colours.
void spawn_icon_line(engine::ChildSpawner& row_parent, char32_t icon, engine::Color icon_colour,
                     const std::string& text, engine::Color text_colour, const Fonts& fonts,
                     engine::Handle<engine::Font> icon_font) {
    engine::EntityCommands line = row_parent.spawn(row(6));
    engine::ChildSpawner in_line(row_parent.commands(), line.id());
    spawn_text(in_line, text_node(glyph(icon), icon_font, 15, icon_colour));
    spawn_wrapping(in_line, text_node(text, fonts.regular, 13, text_colour));
}

}  // namespace

// The reset clears the name, PIN and message of an earlier visit, and also go_back. If that stayed
// true, watch_sign_in would return to the picker as soon as the screen opened.
void build_who_panel(engine::Commands commands, engine::Res<Fonts> fonts,
                     engine::ResMut<Form> form) {
    *form = Form{};  // counts as a change, so the first frame builds the name step
    engine::Node root;
    root.width = Val::percent(100);
    root.height = Val::percent(100);
    root.padding = engine::UiRect::all(Val::px(16));
    root.flex_direction = engine::FlexDirection::Column;
    root.row_gap = Val::px(14);
    // Ties the whole tree to the screen state, so leaving SignIn by any route removes it and the
    // next visit starts with a new one.
    engine::EntityCommands screen =
        commands.spawn(root, engine::DespawnOnExit<Screen>{Screen::SignIn});
    // At 360 × 640 the signed-in name step is taller than the window.
    scroll_vertically(screen);
    engine::ChildSpawner in_root(commands, screen.id());

    engine::Node header = row(14);
    engine::EntityCommands header_node = in_root.spawn(header);
    engine::ChildSpawner in_header(commands, header_node.id());
    spawn_back_button(in_header, *fonts);
    spawn_text(in_header, text_node(WHO_TITLE, fonts->bold, 24, OFF_WHITE));

    engine::Node form_root;
    form_root.flex_direction = engine::FlexDirection::Column;
    // Growing fills a tall window, which gives the spacer in the name step room to push against.
    // Not shrinking keeps the form at its full height in a short one, so the screen scrolls
    // instead of squeezing the keys.
    form_root.flex_grow = 1;
    form_root.flex_shrink = 0;
    form_root.row_gap = Val::px(12);
    // Left empty here. rebuild_sign_in_form finds it by this marker and builds nothing unless
    // there is exactly one.
    in_root.spawn(form_root, FormRoot{});
}

// Redraws the row from a fresh status, but only when the generation has moved on, so most calls
// with nothing new end after one comparison.
void update_who_rows(engine::Query<engine::Entity, WhoRow> rows,
                     engine::MaybeRes<FamilyHandle> handle, engine::MaybeRes<Fonts> fonts,
                     engine::MaybeRes<FamilyIcons> icons, engine::MaybeRes<KeyFocus> focus,
                     engine::Query<const FocusTag> tags, engine::ResMut<Refocus> refocus,
                     engine::Commands commands) {
    // The family plugin also runs without the shell (tests): then there is no row.
    if (rows.count() != 1 || !handle || !fonts || !icons || !handle->sync) return;
    for (auto [entity, who] : rows) {
        const vg_family::sync::FamilyStatus status = handle->sync->family_status();
        // Returning from inside the loop skips no other row, because the count above was checked
        // to be 1.
        if (status.generation == who.get().shown_generation) return;
        who->shown_generation = status.generation;
        // Comes before the despawn, since the focused button may be among the children about to
        // go.
        remember_focus(focus ? &focus.get() : nullptr, tags, *refocus);
        commands.entity(entity).despawn_children();

        engine::ChildSpawner in_row(commands, entity);
        spawn_text(in_row, text_node(WHO_TITLE, fonts->regular, 13, MUTED));
        spawn_who_line(in_row, status, *fonts, icons->font);
        if (status.signed_in) {
            // An open question goes before the result of an earlier claim. The claim message shows
            // once no unclaimed scores are left.
            if (!status.unclaimed_by_game.empty()) {
                spawn_card(in_row, status, *fonts, icons->font);
            } else if (status.claim_message) {
                spawn_icon_line(in_row, ICON_CHECK, GREEN, *status.claim_message, OFF_WHITE, *fonts,
                                icons->font);
            }
        }
        // Stands outside the signed_in check, so waiting scores can be mentioned when nobody is
        // signed in too.
        if (auto line = waiting_line(status, handle->host_name)) {
            spawn_icon_line(in_row, line->icon, MUTED, line->text, MUTED, *fonts, icons->font);
        }
    }
}

// Signing in and switching person use the same button and open the same screen, so nobody has to
// sign out first. Only the colours differ, with gold for the case where nobody is signed in yet.
void spawn_sign_in_button(engine::ChildSpawner& parent, const Fonts& fonts,
                          engine::Handle<engine::Font> icon_font, char32_t icon,
                          std::string_view label, bool primary) {
    const ButtonLook look = primary ? ButtonLook{GOLD, GOLD, NAVY, 12, 8, 15}
                                    : ButtonLook{CLEAR, EDGE_BLUE, OFF_WHITE, 12, 8, 15};
    engine::EntityCommands button =
        spawn_row_button(parent, fonts, icon_font, icon, label, look, FocusTag::sign_in_button());
    observe_activation(
        button, "sign_in_button",
        [](engine::ResMut<engine::NextState<Screen>> next) { next->set(Screen::SignIn); });
}

// Both answers come through here and differ in the flag, which sets the look, the icon, the focus
// tag and the answer sent. Separate tags keep the focus from moving from one answer to the other
// on a redraw.
void spawn_answer_button(engine::ChildSpawner& parent, const Fonts& fonts,
                         engine::Handle<engine::Font> icon_font, int64_t person_id, bool yes,
                         std::string_view label) {
    const ButtonLook look = yes ? ButtonLook{GREEN, GREEN, DEEP_GREEN, 14, 9, 15}
                                : ButtonLook{CLEAR, EDGE_BLUE, MUTED, 12, 8, 14};
    engine::EntityCommands button =
        spawn_row_button(parent, fonts, icon_font, yes ? ICON_CHECK : ICON_NOT_MINE, label, look,
                         FocusTag::answer(yes));
    // Fixes the person when the card is built and is copied into the handler. A click therefore
    // answers for the person the question was put to, even if someone else has signed in since.
    const UnclaimedAnswer answer{person_id, yes};
    observe_activation(button, "unclaimed_answer", [answer](engine::Res<FamilyHandle> handle) {
        answer_unclaimed_scores(answer, handle.get());
    });
}

// A no disowns the scores for this person and returns without asking for a send. A yes claims
// them, asks for a send and logs how many were added. With no sync the answer is dropped.
void answer_unclaimed_scores(UnclaimedAnswer answer, const FamilyHandle& handle) {
    if (!handle.sync) return;
    vg_family::sync::FamilyHandle& sync = *handle.sync;
    if (!answer.yes) {
        sync.disown_unclaimed_scores(answer.person_id);
        engine::log::info(LOG_TARGET, "family: person {} said the unclaimed scores aren't theirs",
                          answer.person_id);
        return;
    }
    // Holds the number of claimed scores or an error text. The claim comes before SendNow so that
    // the send can include its scores, and the send is asked for even if the claim failed, as the
    // result is looked at afterwards.
    const std::variant<uint64_t, std::string> claimed =
        sync.claim_unclaimed_scores(answer.person_id);
    (void)sync.send_command(vg_family::sync::SendNow{});
    if (const uint64_t* k = std::get_if<uint64_t>(&claimed)) {
        engine::log::info(LOG_TARGET, "family: added {} unclaimed score(s) to person {}", *k,
                          answer.person_id);
    } else {
        engine::log::warn(LOG_TARGET, "family: claim: {}", std::get<std::string>(claimed));
    }
}

}  // namespace vorrel_games::family
