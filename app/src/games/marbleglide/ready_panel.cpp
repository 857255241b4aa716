// The panel before a run: the three tips, the landing rule, the upgrades with their
// pips and prices, the shop note, and the way to the style shop with the start hint.
#include <array>
#include <string>

#include "games/marbleglide/intents.hpp"
#include "games/marbleglide/markers.hpp"
#include "games/marbleglide/palette.hpp"
#include "games/marbleglide/panels.hpp"
#include "games/marbleglide/widgets.hpp"
#include "vg_core/marbleglide/shop.hpp"
#include "vorrel_games/desktop/focus.hpp"

namespace vorrel_games::games::marbleglide::panels {

namespace mgr = vg_core::marbleglide;
using engine::AlignItems;
using engine::FlexDirection;
using engine::JustifyContent;
using engine::Node;
using engine::Val;

namespace {

struct Tip {
    const char* icon;
    const char* title;
    const char* detail;
};
// Icon, title and detail of each cell, in order from left to right.
constexpr std::array<Tip, 3> TIPS = {{
    {icon::HOLD, "Hold", "Roll faster downhill"},
    {icon::LET_GO, "Let go", "Fly off the hilltops"},
    {icon::DIVE, "Hold in the air", "Dive back down"},
}};

// Indexed by upgrade number, like UPGRADE_NAMES and the cases in blurb, so the order of all three
// must agree. Adding an upgrade needs a new entry here, or spawn_upgrade reads past the end.
constexpr std::array<const char*, 3> UPGRADE_ICONS = {icon::PUSH, icon::COIN_VALUE,
                                                      icon::TOP_SPEED};

const engine::TextLayout CENTRED{engine::JustifyText::Center, engine::LineBreak::WordBoundary};

// A basis of 0 with a grow factor of 1 makes siblings share the row's width equally instead of by
// the length of their text. Three cards in a row 316 wide with gaps of 8 aim at (316 - 16) / 3 =
// 100 each.
Node grow_column(float gap, AlignItems align) {
    Node n;
    n.flex_direction = FlexDirection::Column;
    n.row_gap = Val::px(gap);
    n.align_items = align;
    n.flex_grow = 1.0f;
    n.flex_basis = Val::px(0);
    return n;
}

void spawn_tips(engine::ChildSpawner& frame, const PanelInputs& in) {
    Node tips = pass_row(8);
    // Overrides the centring from pass_row, so all the tip cells are as tall as the tallest one.
    tips.align_items = AlignItems::Stretch;
    tips.justify_content = JustifyContent::SpaceBetween;
    engine::EntityCommands row = frame.spawn(tips);
    engine::ChildSpawner in_row(frame.commands(), row.id());
    for (const Tip& tip : TIPS) {
        engine::EntityCommands cell = spawn_pass(in_row, grow_column(2, AlignItems::Center));
        engine::ChildSpawner in_cell(frame.commands(), cell.id());
        spawn_label(in_cell, tip.icon, in.icons, 24.0f, GOLD);
        spawn_label(in_cell, tip.title, in.fonts.bold, 14.0f, CREAM, CENTRED);
        spawn_label(in_cell, tip.detail, in.fonts.regular, 12.0f, MUTED, CENTRED);
    }
}

// Indexes 0 and 2 have fixed texts; any other index gets the coin text. There the level is held
// between 1 and 5 and then raised by one: levels 0 and 1 both read 2, level 3 reads 4, and level 5
// or more reads 6.
std::string blurb(size_t index, uint8_t level) {
    if (index == 0) return "Holding presses harder";
    if (index == 2) return "Rolls faster at full speed";
    const int worth = std::min<int>(5, std::max<int>(level, 1)) + 1;
    return "Each coin worth " + std::to_string(worth);
}

// Builds one upgrade card as a single button. The level and the coins held decide its state:
// maxed, affordable or too dear. Its colours and price line follow from that, while the labels and
// rows inside are only for show.
void spawn_upgrade(engine::ChildSpawner& row, const Mg& mg, const PanelInputs& in, size_t i) {
    const uint8_t level = mgr::upgrade_level(mg.progress, i);
    const bool maxed = level >= mgr::MAX_UPGRADE_LEVEL;
    // The price table is indexed by the current level, which gives the cost of the next one. The
    // maxed test comes first because at the top level there is no next price to read.
    const uint64_t price = maxed ? 0 : mgr::UPGRADE_PRICES[level];
    // Having exactly the price is enough: 50 coins buy an upgrade that costs 50. A maxed card
    // counts as neither affordable nor dim, so it keeps bright text but gets the plain border.
    const bool affordable = !maxed && price <= mg.progress.coins;
    const bool dim = !maxed && !affordable;

    Node style = grow_column(5, AlignItems::Center);
    style.justify_content = JustifyContent::SpaceBetween;
    style.padding = engine::UiRect{Val::px(6), Val::px(6), Val::px(10), Val::px(10)};
    style.border = engine::UiRect::all(Val::px(1));
    engine::EntityCommands button = row.spawn(
        engine::Button{}, Focusable{}, style, engine::BackgroundColor{BUTTON_FILL_DARK},
        engine::BorderColor::all(affordable ? GOLD : SLATE),
        engine::BorderRadius::all(Val::px(12)));
    // The card is a newly spawned entity, so keyboard focus has to be requested for it again. The
    // request is made just for the card that mg.bought names, and only when the keys were used.
    if (mg.bought == i && mg.from_keys) button.insert(AutoFocus{});
    // Attached whatever the card's state, so the colours alone do not stop a purchase. Whatever
    // applies the intent has to check the level and the coins itself.
    attach_button_observers(button, MarbleIntent{IntentKind::BuyUpgrade, static_cast<uint8_t>(i)});

    engine::Commands& commands = row.commands();
    engine::ChildSpawner in_button(commands, button.id());
    spawn_label(in_button, UPGRADE_ICONS[i], in.icons, 26.0f, dim ? MUTED : GOLD);
    spawn_label(in_button, UPGRADE_NAMES[i], in.fonts.bold, 15.0f, dim ? MUTED : CREAM);
    // Windows narrower than 380 get the smaller size, which helps the text fit three cards side by
    // side.
    spawn_label(in_button, blurb(i, level), in.fonts.regular, in.width < 380.0f ? 10.0f : 11.0f,
                MUTED, CENTRED);

    engine::EntityCommands pips = spawn_pass(in_button, pass_row(4));
    engine::ChildSpawner in_pips(commands, pips.id());
    // Pips fill from the left: at level 2, pips 0 and 1 are gold and the rest show only their
    // border. The radius of 5 is more than half of the 9 pixel side, so each pip is round.
    for (uint8_t k = 0; k < mgr::MAX_UPGRADE_LEVEL; ++k) {
        const bool filled = k < level;
        Node pip;
        pip.width = Val::px(9);
        pip.height = Val::px(9);
        pip.border = engine::UiRect::all(Val::px(1));
        in_pips.spawn(pip, engine::Pickable::IGNORE,
                      engine::BorderColor::all(filled ? GOLD : SLATE),
                      engine::BackgroundColor{filled ? GOLD : CLEAR},
                      engine::BorderRadius::all(Val::px(5)));
    }

    engine::EntityCommands price_row = spawn_pass(in_button, pass_row(4));
    engine::ChildSpawner in_price(commands, price_row.id());
    if (maxed) {
        spawn_label(in_price, icon::CHECK, in.icons, 13.0f, GREEN);
        // The number is typed into the text and does not follow MAX_UPGRADE_LEVEL, so the two must
        // be changed together.
        spawn_label(in_price, "All 5 levels", in.fonts.bold, 13.0f, GREEN);
    } else {
        const engine::Color c = affordable ? GOLD : MUTED;
        spawn_label(in_price, icon::COIN, in.icons, 13.0f, c);
        spawn_label(in_price, "Buy for " + format_coins_grouped(price), in.fonts.bold, 13.0f, c);
    }
    // Tagged with the upgrade's index, so this label can be told apart from the same label on the
    // other cards.
    spawn_label(in_button, "", in.fonts.bold, 12.0f, GREEN, CardFlash{static_cast<uint8_t>(i)});
}

// Last line of the panel: the shop button at one end and the start hint at the other. The hint is
// plain text in a row that ignores the pointer, so it starts nothing by itself.
void spawn_bottom(engine::ChildSpawner& frame, const PanelInputs& in) {
    engine::Commands& commands = frame.commands();
    Node ends = pass_row(0);
    ends.justify_content = JustifyContent::SpaceBetween;
    engine::EntityCommands bottom = frame.spawn(ends);
    engine::ChildSpawner in_bottom(commands, bottom.id());

    // The row node doubles as the button's own node, so the icon and the text lie side by side
    // inside its padding.
    Node style = pass_row(8);
    style.padding = engine::UiRect::axes(Val::px(12), Val::px(8));
    style.border = engine::UiRect::all(Val::px(1));
    engine::EntityCommands shop =
        in_bottom.spawn(engine::Button{}, Focusable{}, style, engine::BackgroundColor{NAVY},
                        engine::BorderColor::all(SLATE), engine::BorderRadius::all(Val::px(10)));
    attach_button_observers(shop, MarbleIntent{IntentKind::OpenShop});
    engine::ChildSpawner in_shop(commands, shop.id());
    spawn_label(in_shop, icon::STYLES, in.icons, 16.0f, CREAM);
    spawn_label(in_shop, "Marble styles", in.fonts.bold, 15.0f, CREAM);

    engine::EntityCommands hint = spawn_pass(in_bottom, pass_row(6));
    engine::ChildSpawner in_hint(commands, hint.id());
    spawn_label(in_hint, icon::PLAY, in.icons, 14.0f, GOLD);
    spawn_label(in_hint, "Click the hills or press Space", in.fonts.bold, 13.0f, GOLD);
}

}  // namespace

// Spawn order is the order from top to bottom, as the frame is a column. The builder needs nothing
// from an earlier build: levels, prices and colours are worked out again from `mg` on each call.
void build_ready_panel(const Mg& mg, const PanelInputs& in, engine::ChildSpawner& frame) {
    engine::Commands& commands = frame.commands();
    spawn_tips(frame, in);
    spawn_label(frame, "Land going downhill for a Smooth landing: x2, x3 and up.", in.fonts.regular,
                12.0f, MUTED);

    Node header = pass_row(0);
    header.justify_content = JustifyContent::SpaceBetween;
    engine::EntityCommands head = frame.spawn(header);
    engine::ChildSpawner in_head(commands, head.id());
    spawn_label(in_head, "Upgrades", in.fonts.bold, 17.0f, CREAM);
    spawn_label(in_head, "Coins come from runs", in.fonts.regular, 12.0f, MUTED);

    Node upgrades = pass_row(8);
    // Stretch keeps the cards equally tall even when one blurb wraps onto more lines than the
    // others.
    upgrades.align_items = AlignItems::Stretch;
    engine::EntityCommands row = frame.spawn(upgrades);
    engine::ChildSpawner in_row(commands, row.id());
    for (size_t i = 0; i < mgr::UPGRADE_COUNT; ++i) spawn_upgrade(in_row, mg, in, i);

    // Carries the Notice tag so that its text can be found and changed without building the panel
    // again.
    spawn_label(frame, "", in.fonts.regular, 12.0f, CORAL, Txt{TxtKind::Notice});
    spawn_bottom(frame, in);
}

}  // namespace vorrel_games::games::marbleglide::panels
