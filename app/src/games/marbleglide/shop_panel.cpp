// The marble style shop: the four styles with their swatches and status, the shop
// note and the wallet, and the way back.
#include <algorithm>
#include <string>

#include "games/marbleglide/markers.hpp"
#include "games/marbleglide/meshes.hpp"
#include "games/marbleglide/palette.hpp"
#include "games/marbleglide/panels.hpp"
#include "games/marbleglide/widgets.hpp"
#include "vg_core/marbleglide/shop.hpp"
#include "vorrel_games/desktop/focus.hpp"

namespace vorrel_games::games::marbleglide::panels {

namespace mgr = vg_core::marbleglide;
using engine::AlignItems;
using engine::FlexDirection;
using engine::Node;
using engine::Val;

namespace {

// What a style button says about its style; the one colour is used for both the icon and the text.
struct Status {
    const char* icon;
    std::string text;
    engine::Color colour;
};

// The order of the checks matters. The style in use comes first, since an owned one would
// otherwise read "Use this one", and ownership comes before price, so an owned style is not
// offered for sale again. A price equal to the wallet can be paid: at a price of 500, 500 coins
// give the buy text and 499 give the lock.
Status status_of(const mgr::MarbleStyle& style, const mgr::Progress& progress) {
    // The glass style counts as owned without being listed, so a player with an empty styles list
    // still has one to use.
    const bool owned = style.key == mgr::GLASS_STYLE ||
                       std::find(progress.styles.begin(), progress.styles.end(), style.key) !=
                           progress.styles.end();
    if (mgr::marble_style(progress).key == style.key) return {icon::CHECK, "Rolling now", GREEN};
    if (owned) return {icon::PLAY, "Use this one", CREAM};
    if (style.price <= progress.coins) {
        return {icon::COIN, "Buy for " + format_coins_grouped(style.price), GOLD};
    }
    return {icon::LOCK, format_coins_grouped(style.price) + " coins", MUTED};
}

// The marble colours are linear values, so they go through linear_rgba; read as sRGB they would
// come out in a different shade. Alpha is fixed at 1.
engine::Color swatch(const draw::LinearColour& c) {
    return engine::Color::linear_rgba(c[0], c[1], c[2], 1.0f);
}

// The index r both selects the style shown and travels in the PickStyle intent, so it must remain
// a position in MARBLE_STYLES and not a position among, say, the owned styles.
void spawn_style_button(engine::ChildSpawner& grid, const Mg& mg, const PanelInputs& in,
                        size_t r) {
    const mgr::MarbleStyle& style = mgr::MARBLE_STYLES[r];
    const bool rolled = mgr::marble_style(mg.progress).key == style.key;
    const Status status = status_of(style, mg.progress);

    Node node = pass_row(10);
    node.width = Val::px(style_button_width(in.width));
    node.padding = engine::UiRect::all(Val::px(10));
    // The style in use is set apart by a thicker border as well as by its gold colour.
    node.border = engine::UiRect::all(Val::px(rolled ? 2.0f : 1.0f));
    engine::EntityCommands button = grid.spawn(
        engine::Button{}, Focusable{}, node, engine::BackgroundColor{BUTTON_FILL_DARK},
        engine::BorderColor::all(rolled ? GOLD : SLATE), engine::BorderRadius::all(Val::px(12)));
    // A pick that changes the style or the coins rebuilds the panel and despawns the old buttons,
    // so keyboard focus has to be placed again. It goes to the style in use, and only when
    // from_keys is set.
    if (rolled && mg.from_keys) button.insert(AutoFocus{});
    attach_button_observers(button, MarbleIntent{IntentKind::PickStyle, 0, r});

    engine::Commands& commands = grid.commands();
    engine::ChildSpawner in_button(commands, button.id());
    const draw::MarbleColours colours = draw::marble_style_colours(style.key);
    // A small marble made of nested nodes. A radius of half the side gives a circle: 22 for the 44
    // px disc and 7 for the 14 px core. The border takes the body colour and the fill the light
    // one.
    Node disc;
    disc.width = Val::px(44);
    disc.height = Val::px(44);
    disc.border = engine::UiRect::all(Val::px(3));
    disc.justify_content = engine::JustifyContent::Center;
    disc.align_items = AlignItems::Center;
    engine::EntityCommands swatch_node = in_button.spawn(
        disc, engine::Pickable::IGNORE, engine::BorderRadius::all(Val::px(22)),
        engine::BorderColor::all(swatch(colours.body)),
        engine::BackgroundColor{swatch(colours.light)});
    engine::ChildSpawner in_swatch(commands, swatch_node.id());
    Node core;
    core.width = Val::px(14);
    core.height = Val::px(14);
    in_swatch.spawn(core, engine::Pickable::IGNORE, engine::BorderRadius::all(Val::px(7)),
                    engine::BackgroundColor{swatch(colours.shine)});
    Node shine;
    // Absolute placement takes the highlight out of the centred flow; otherwise it would sit
    // beside the core and push it off centre.
    shine.position_type = engine::PositionType::Absolute;
    shine.left = Val::px(7);
    shine.top = Val::px(6);
    shine.width = Val::px(9);
    shine.height = Val::px(9);
    in_swatch.spawn(shine, engine::Pickable::IGNORE, engine::BorderRadius::all(Val::px(5)),
                    engine::BackgroundColor{engine::Color::srgba(1, 1, 1, 0.85f)});

    Node column;
    column.flex_direction = FlexDirection::Column;
    column.row_gap = Val::px(3);
    engine::EntityCommands text = spawn_pass(in_button, column);
    engine::ChildSpawner in_text(commands, text.id());
    spawn_label(in_text, style.name, in.fonts.bold, 14.0f, CREAM);
    engine::EntityCommands status_row = spawn_pass(in_text, pass_row(4));
    engine::ChildSpawner in_status(commands, status_row.id());
    spawn_label(in_status, status.icon, in.icons, 12.0f, status.colour);
    spawn_label(in_status, status.text, in.fonts.bold, 12.0f, status.colour);
}

}  // namespace

// Lays out the header, hint, style grid, notice and wallet from top to bottom. Statuses and the
// coin count are read from mg once, so they stay right only because the panel is rebuilt when the
// coins or the style change; both are part of PanelKey.
void build_shop_panel(const Mg& mg, const PanelInputs& in, engine::ChildSpawner& frame) {
    engine::Commands& commands = frame.commands();
    engine::EntityCommands header = frame.spawn(pass_row(12));
    engine::ChildSpawner in_header(commands, header.id());
    Node back_style = pass_row(6);
    back_style.padding = engine::UiRect::axes(Val::px(12), Val::px(7));
    back_style.border = engine::UiRect::all(Val::px(1));
    engine::EntityCommands back = in_header.spawn(
        engine::Button{}, Focusable{}, back_style, engine::BackgroundColor{NAVY},
        engine::BorderColor::all(SLATE), engine::BorderRadius::all(Val::px(10)));
    attach_button_observers(back, MarbleIntent{IntentKind::CloseShop});
    engine::ChildSpawner in_back(commands, back.id());
    spawn_label(in_back, icon::BACK, in.icons, 14.0f, CREAM);
    spawn_label(in_back, "Back", in.fonts.bold, 15.0f, CREAM);
    spawn_label(in_header, "Marble styles", in.fonts.bold, 20.0f, CREAM);

    spawn_label(frame, "Pick the marble you roll. New styles cost coins from your runs.",
                in.fonts.regular, 12.0f, MUTED);

    Node grid = pass_row(10);
    // Buttons that do not fit move to a new line, and row_gap separates those lines. Stretch gives
    // buttons on the same line equal height.
    grid.flex_wrap = engine::FlexWrap::Wrap;
    grid.row_gap = Val::px(10);
    grid.align_items = AlignItems::Stretch;
    engine::EntityCommands grid_node = frame.spawn(grid);
    engine::ChildSpawner in_grid(commands, grid_node.id());
    for (size_t r = 0; r < mgr::MARBLE_STYLES.size(); ++r) spawn_style_button(in_grid, mg, in, r);

    // Starts empty and carries a Txt marker so that its text can be found later, unlike the wallet
    // text below, which is plain and fixed until the next rebuild.
    spawn_label(frame, "", in.fonts.regular, 12.0f, CORAL, Txt{TxtKind::Notice});

    engine::EntityCommands wallet = spawn_pass(frame, pass_row(6));
    engine::ChildSpawner in_wallet(commands, wallet.id());
    spawn_label(in_wallet, icon::COIN, in.icons, 14.0f, GOLD);
    spawn_label(in_wallet, "You have " + format_coins_grouped(mg.progress.coins) + " coins",
                in.fonts.bold, 14.0f, GOLD);
}

}  // namespace vorrel_games::games::marbleglide::panels
