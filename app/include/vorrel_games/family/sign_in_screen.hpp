// The sign-in form, drawn from the Form and the family status under the one FormRoot
// node: the name step with its on-screen keyboard, the PIN step with its digit pad.
// Rebuilt whole when the Form, the status generation or the panel width changes.
#pragma once

#include <string_view>

#include "engine/app.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/color.hpp"
#include "vorrel_games/family/family_plugin.hpp"
#include "vorrel_games/family/focus_tag.hpp"
#include "vorrel_games/family/form.hpp"
#include "vorrel_games/shell/app_state.hpp"
#include "vorrel_games/shell/builders.hpp"

namespace vorrel_games::family {

// The container the form is built under (one, spawned with the sign-in screen).
struct FormRoot {};

// Colours of the family screens (sRGB).
inline constexpr engine::Color OFF_WHITE = LIGHT_TEXT;
inline constexpr engine::Color MUTED = MUTED_TEXT;
inline constexpr engine::Color GOLD = engine::Color::srgb_u8(245, 197, 66);
inline constexpr engine::Color FIELD_BLUE = BUTTON_FILL;
inline constexpr engine::Color EDGE_BLUE = BUTTON_EDGE;
inline constexpr engine::Color NAVY = engine::Color::srgb_u8(18, 21, 39);
inline constexpr engine::Color SOFT_RED = engine::Color::srgb_u8(255, 154, 154);
inline constexpr engine::Color GREEN = engine::Color::srgb_u8(76, 217, 138);
inline constexpr engine::Color DEEP_GREEN = engine::Color::srgb_u8(14, 42, 26);
inline constexpr engine::Color CLEAR = engine::Color::srgba(0, 0, 0, 0);

inline constexpr char32_t ICON_CHANGE_NAME = 0xE058;
inline constexpr char32_t ICON_NEXT = 0xE06C;
inline constexpr char32_t ICON_PLAY = 0xE3D0;
inline constexpr char32_t ICON_SIGN_OUT = 0xE42A;
inline constexpr char32_t ICON_BACKSPACE = 0xE0AE;

// The panel width and the key widths for a window `logical_width` wide.
struct FormWidths {
    float panel = 0;       // W: the window minus 32, at most 460
    float letter_key = 0;  // k: floor((W - 45) / 10)
    float digit_key = 0;   // K: min((W - 24) / 3, 110)
};
[[nodiscard]] FormWidths form_widths(float logical_width);

enum class ButtonStyle : uint8_t { Primary, Secondary, TextOnly };

void spawn_form_message(engine::ChildSpawner& parent, const Form& form, const Fonts& fonts);
void spawn_form_key(engine::ChildSpawner& parent, SignInInput input, std::string_view label,
                    engine::Handle<engine::Font> label_font, float width, float height,
                    float label_size);
void spawn_form_button(engine::ChildSpawner& parent, const Fonts& fonts,
                       engine::Handle<engine::Font> icon_font, SignInInput input, char32_t icon,
                       std::string_view label, ButtonStyle style, bool enabled);

// Builds the step the form is on under `root`, for a panel `widths` wide.
void build_sign_in_form(engine::ChildSpawner& root, const Form& form,
                        const vg_family::sync::FamilyStatus& status, std::string_view host,
                        const Fonts& fonts, engine::Handle<engine::Font> icon_font,
                        const FormWidths& widths);

// Every frame on the sign-in screen, after watch_sign_in.
void rebuild_sign_in_form(
    engine::ResMut<Form> form, engine::Res<FamilyHandle> handle, engine::Res<Fonts> fonts,
    engine::Res<FamilyIcons> icons,
    engine::Query<engine::Entity, engine::Node, engine::With<FormRoot>> roots,
    engine::MaybeRes<KeyFocus> focus, engine::Query<const FocusTag> tags,
    engine::Query<const engine::Window, engine::With<engine::PrimaryWindow>> windows,
    engine::ResMut<Refocus> refocus, engine::Local<float> last_panel_width,
    engine::Commands commands);

}  // namespace vorrel_games::family
