// The shared screen builders: text, buttons and their activation, the muted help line,
// the game screen's frame and the back button to the picker, so every screen shares
// one look.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/app.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/kinds.hpp"
#include "engine/ecs/fn_traits.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer_events.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/shell/app_state.hpp"
#include "vorrel_games/shell/scroll.hpp"

namespace vorrel_games {

// The shared palette (sRGB).
inline constexpr engine::Color LIGHT_TEXT = engine::Color::srgb_u8(243, 241, 234);
inline constexpr engine::Color MUTED_TEXT = engine::Color::srgb_u8(165, 171, 201);
inline constexpr engine::Color BUTTON_FILL = engine::Color::srgb_u8(34, 40, 70);
inline constexpr engine::Color BUTTON_EDGE = engine::Color::srgb_u8(51, 59, 99);

// "‹  All games": U+2039, two spaces, "All games".
inline constexpr std::string_view BACK_LABEL = "\xE2\x80\xB9  All games";

// A text node's components: a default node style (a text leaf), the string, its font
// at a size, its colour, and no part in pointer picking (a click on a button's label
// reaches the button). A tuple, which spawn and insert spread into its components, so
// `parent.spawn(text_node(...), Marker{})` makes one entity holding all of them.
using TextNode =
    std::tuple<engine::Node, engine::Text, engine::TextFont, engine::TextColor, engine::Pickable>;

[[nodiscard]] TextNode text_node(std::string_view text, engine::Handle<engine::Font> font,
                                 float size, engine::Color colour);

// Spawns a text node as the spawner's next child, with any further components
// (the same as parent.spawn(t, extra...)).
template <typename... Extra>
engine::EntityCommands spawn_text(engine::ChildSpawner& parent, TextNode t, Extra&&... extra) {
    return parent.spawn(std::move(t), std::forward<Extra>(extra)...);
}
// Puts a text node's components on an entity (the same as entity.insert(t)).
inline engine::EntityCommands& insert_text(engine::EntityCommands& entity, TextNode t) {
    return entity.insert(std::move(t));
}

namespace detail {
template <typename F, typename... P>
void observe_activation_with(engine::EntityCommands& button, std::string_view name, F fn,
                             std::tuple<P...>*) {
    button.observe(std::string(name) + "_observer_2",
                   [fn](engine::On<engine::Pointer<engine::Click>>& on,
                        engine::MaybeRes<ScrollGestures> scrolls, P... params) {
                       // The release of a drag that scrolled a column is no click.
                       using R = decltype(fn(std::forward<P>(params)...));
                       if (scrolls && scrolls->cancels_click(on->pointer)) {
                           if constexpr (std::is_void_v<R>)
                               return;
                           else
                               return R(vg::success());
                       }
                       return fn(std::forward<P>(params)...);
                   });
    button.observe(std::string(name) + "_observer_1", [fn](engine::On<KeyActivate>&, P... params) {
        return fn(std::forward<P>(params)...);
    });
}
}  // namespace detail

// Gives a button its two activations with one effect: `{name}_observer_2` on a
// pointer click (on the button or any of its unpickable labels; not the release of a
// drag that scrolled a column) and `{name}_observer_1` on KeyActivate. `fn` takes what an observer
// takes after its event (Commands, Res, ResMut, Query, ...), e.g.
//   observe_activation(button, "sudoku_new_game", [](ResMut<Play> play) { ... });
template <typename F>
engine::EntityCommands& observe_activation(engine::EntityCommands& button, std::string_view name,
                                           F fn) {
    using Args = typename engine::detail::FnTraits<F>::Args;
    detail::observe_activation_with(button, name, std::move(fn), static_cast<Args*>(nullptr));
    return button;
}

// The shell's button: 14 × 8 px padding, a 1 px BUTTON_EDGE border, 10 px corners,
// BUTTON_FILL, Button and Focusable, with its label in bold 17 px LIGHT_TEXT. No
// activation: see spawn_button.
engine::EntityCommands spawn_plain_button(engine::ChildSpawner& parent, const Fonts& fonts,
                                          std::string_view label);

// The shell's button with both activations running `fn` (see observe_activation);
// `name` names the observers. Returns the button, for further components (AutoFocus,
// a marker).
template <typename F>
engine::EntityCommands spawn_button(engine::ChildSpawner& parent, const Fonts& fonts,
                                    std::string_view label, F fn,
                                    std::string_view name = "button") {
    engine::EntityCommands button = spawn_plain_button(parent, fonts, label);
    observe_activation(button, name, std::move(fn));
    return button;
}
template <typename F>
engine::EntityCommands spawn_button(engine::EntityCommands& parent, const Fonts& fonts,
                                    std::string_view label, F fn,
                                    std::string_view name = "button") {
    engine::ChildSpawner under(parent.commands(), parent.id());
    return spawn_button(under, fonts, label, std::move(fn), name);
}

// The 12 px muted help line, centred and wrapping at word boundaries.
void spawn_muted_text(engine::ChildSpawner& parent, engine::Handle<engine::Font> font,
                      std::string_view text);
void spawn_muted_text(engine::EntityCommands& parent, engine::Handle<engine::Font> font,
                      std::string_view text);

// The game screen's root (removed when Game is left) with its header: the back button
// and the title. The caller spawns its content as further children of the root.
engine::EntityCommands spawn_game_frame(engine::Commands& commands, const Fonts& fonts,
                                        std::string_view title);

// The button that returns to the picker, by pointer click or by KeyActivate.
void spawn_back_button(engine::ChildSpawner& parent, const Fonts& fonts);
void spawn_back_button(engine::EntityCommands& parent, const Fonts& fonts);

// Both back-button observers request the picker and touch nothing else.
void request_picker(engine::ResMut<engine::NextState<Screen>> next);

}  // namespace vorrel_games
