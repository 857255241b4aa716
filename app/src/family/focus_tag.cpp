#include "vorrel_games/family/focus_tag.hpp"

#include "engine/ui/node.hpp"
#include "vorrel_games/desktop/desktop_plugin.hpp"

namespace vorrel_games::family {

void remember_focus(const KeyFocus* focus, const engine::Query<const FocusTag>& tags,
                    Refocus& refocus) {
    if (!focus || !focus->entity) return;
    if (auto tag = tags.get(*focus->entity)) {
        refocus.pending = Refocus::Request{tag->get(), focus->shown};
    }
}

void focus_new_focus_tag(
    engine::ResMut<Refocus> refocus, engine::MaybeResMut<KeyFocus> focus,
    engine::Query<engine::Entity, const FocusTag, engine::Added<FocusTag>> added,
    engine::Commands commands) {
    if (!refocus.get().pending) return;
    const Refocus::Request request = *refocus->pending;
    refocus->pending.reset();
    if (!focus) return;
    for (auto [entity, tag] : added) {
        if (!(tag.get() == request.tag)) continue;
        *focus = KeyFocus{entity, request.shown};
        // The shell drew its outline earlier in the frame; without this one the outline
        // would wait for the next frame, which may be seconds away.
        if (request.shown) {
            commands.entity(entity).insert(engine::Outline{engine::Val::px(FOCUS_OUTLINE_WIDTH),
                                                           engine::Val::px(FOCUS_OUTLINE_OFFSET),
                                                           FOCUS_OUTLINE_COLOUR});
        }
        return;
    }
}

}  // namespace vorrel_games::family
