// What a focusable family button does, so that the keyboard focus can follow it when
// its screen is rebuilt: the rebuilders remember the focused tag in Refocus, and
// focus_new_focus_tag gives the focus to the new node carrying an equal tag.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/system_param.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/family/form.hpp"

namespace vorrel_games::family {

struct FocusTag {
    enum Kind : uint8_t { SignInButton = 8, Answer = 9 };
    uint8_t kind = 0;        // 0 to 7: a SignInInput kind; 8 SignInButton; 9 Answer
    uint8_t payload = 0;     // Digit's value, or the answer (1 yes, 0 not mine)
    char32_t character = 0;  // Letter's character

    [[nodiscard]] static constexpr FocusTag of_input(SignInInput in) {
        return {static_cast<uint8_t>(in.kind), in.digit, in.character};
    }
    [[nodiscard]] static constexpr FocusTag sign_in_button() { return {SignInButton, 0, 0}; }
    [[nodiscard]] static constexpr FocusTag answer(bool yes) {
        return {Answer, static_cast<uint8_t>(yes ? 1 : 0), 0};
    }

    friend constexpr bool operator==(const FocusTag& a, const FocusTag& b) {
        if (a.kind != b.kind) return false;
        if (a.kind == static_cast<uint8_t>(InputKind::Letter)) return a.character == b.character;
        if (a.kind == static_cast<uint8_t>(InputKind::Digit) || a.kind == Answer)
            return a.payload == b.payload;
        return true;
    }
};
static_assert(sizeof(FocusTag) == 8);

// A node to take the focus once it has been rebuilt, and whether its outline showed.
struct Refocus {
    struct Request {
        FocusTag tag;
        bool shown = false;
    };
    std::optional<Request> pending;
};

// Remembers the focused node's tag (when it has one) for focus_new_focus_tag.
void remember_focus(const KeyFocus* focus, const engine::Query<const FocusTag>& tags,
                    Refocus& refocus);

// Every frame, after the rebuilders (and after the shell drew its outline): hands the
// focus to the first new node whose tag equals the request, outline included.
void focus_new_focus_tag(
    engine::ResMut<Refocus> refocus, engine::MaybeResMut<KeyFocus> focus,
    engine::Query<engine::Entity, const FocusTag, engine::Added<FocusTag>> added,
    engine::Commands commands);

}  // namespace vorrel_games::family
