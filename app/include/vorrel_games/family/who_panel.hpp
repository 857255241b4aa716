// The family side of the picker (the who's-playing row, rebuilt whenever the family
// status changes) and the sign-in screen's frame around the form.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/app.hpp"
#include "vorrel_games/family/family_plugin.hpp"
#include "vorrel_games/family/focus_tag.hpp"
#include "vorrel_games/family/form.hpp"
#include "vorrel_games/family/who_row.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games::family {

inline constexpr std::string_view WHO_TITLE = "Who's playing?";

struct UnclaimedAnswer {
    int64_t person_id = 0;
    bool yes = false;
};

// On entering the sign-in screen: resets the Form and spawns the header and FormRoot.
void build_who_panel(engine::Commands commands, engine::Res<Fonts> fonts,
                     engine::ResMut<Form> form);

// Every frame: refills the one WhoRow when the status generation moved on.
void update_who_rows(engine::Query<engine::Entity, WhoRow> rows,
                     engine::MaybeRes<FamilyHandle> handle, engine::MaybeRes<Fonts> fonts,
                     engine::MaybeRes<FamilyIcons> icons, engine::MaybeRes<KeyFocus> focus,
                     engine::Query<const FocusTag> tags, engine::ResMut<Refocus> refocus,
                     engine::Commands commands);

void spawn_sign_in_button(engine::ChildSpawner& parent, const Fonts& fonts,
                          engine::Handle<engine::Font> icon_font, char32_t icon,
                          std::string_view label, bool primary);
void spawn_answer_button(engine::ChildSpawner& parent, const Fonts& fonts,
                         engine::Handle<engine::Font> icon_font, int64_t person_id, bool yes,
                         std::string_view label);

// Claims the unclaimed scores for the person (and asks for a send), or disowns them.
void answer_unclaimed_scores(UnclaimedAnswer answer, const FamilyHandle& handle);

}  // namespace vorrel_games::family
