// The shared builders' trees, checked without a window.
#include "vorrel_games/shell/builders.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/app.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/shell/not_yet.hpp"

using namespace vorrel_games;

namespace {

// Builds interface trees in an engine app without a window and checks their entities and
// components in the world. build_once runs a builder inside a system, because builders need
// Commands, and hands the root out through the Built resource; children then walks down from that
// root. The later tests also set up the Screen state and send key activations or an Escape press,
// then update the app so that a requested screen change takes effect. The two Handle numbers are
// arbitrary but differ, so a check can tell the bold font from the regular one.
const Fonts FONTS{engine::Handle<engine::Font>{11}, engine::Handle<engine::Font>{22}};

// Carries the root entity out of the system, which cannot return it to the test directly.
struct Built {
    engine::Entity root;
};

// Runs `build` once as a system and returns the root it gave.
template <typename F>
engine::Entity build_once(engine::App& app, F build) {
    app.insert_resource(Built{});
    app.add_systems(engine::Update, engine::system("build", [build](engine::Commands commands,
                                                                    engine::ResMut<Built> built) {
                        built->root = build(commands);
                    }));
    // The entities spawned through Commands must be in the world before the caller looks at the
    // root, so the update comes first.
    app.update();
    return app.world().resource<Built>().root;
}

// Gives an empty list for an entity without a Children component, so a missing child fails a size
// check instead of dereferencing null. The list is a copy and does not follow later changes.
std::vector<engine::Entity> children(engine::World& w, engine::Entity e) {
    const auto* c = w.get<engine::Children>(e);
    return c ? c->entities : std::vector<engine::Entity>{};
}

}  // namespace

TEST(Builders, game_frame_holds_header_back_button_and_title) {
    engine::App app;
    const engine::Entity root = build_once(app, [](engine::Commands& commands) {
        return spawn_game_frame(commands, FONTS, "Sudoku").id();
    });
    auto& w = app.world();
    const auto* style = w.get<engine::Node>(root);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->width, engine::Val::percent(100));
    EXPECT_EQ(style->flex_direction, engine::FlexDirection::Column);
    EXPECT_EQ(style->padding, engine::UiRect::all(engine::Val::px(16)));
    EXPECT_EQ(style->row_gap, engine::Val::px(16));
    ASSERT_TRUE(w.get<engine::DespawnOnExit<Screen>>(root));
    // Ties the frame to the Game screen: leaving that state removes the root and everything under
    // it, so a game need not clean up its frame.
    EXPECT_EQ(w.get<engine::DespawnOnExit<Screen>>(root)->state, Screen::Game);

    const auto header = children(w, root);
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(w.get<engine::Node>(header[0])->column_gap, engine::Val::px(14));
    EXPECT_EQ(w.get<engine::Node>(header[0])->align_items, engine::AlignItems::Center);
    const auto row = children(w, header[0]);
    ASSERT_EQ(row.size(), 2u);
    const engine::Entity back = row[0];
    EXPECT_TRUE(w.get<engine::Button>(back));
    // Button alone is not enough for keyboard use; Focusable is what the desktop focus code needs
    // on the same entity.
    EXPECT_TRUE(w.get<Focusable>(back));
    EXPECT_EQ(w.get<engine::BackgroundColor>(back)->color, BUTTON_FILL);
    EXPECT_EQ(*w.get<engine::BorderColor>(back), engine::BorderColor::all(BUTTON_EDGE));
    EXPECT_EQ(w.get<engine::Node>(back)->padding,
              engine::UiRect::axes(engine::Val::px(14), engine::Val::px(8)));
    EXPECT_EQ(*w.get<engine::BorderRadius>(back), engine::BorderRadius::all(engine::Val::px(10)));

    const auto label = children(w, back);
    ASSERT_EQ(label.size(), 1u);
    // The escapes are the UTF-8 bytes of a single left angle quote. The space after \xB9 also ends
    // the escape: an A directly behind it would be read as one more hex digit.
    EXPECT_EQ(w.get<engine::Text>(label[0])->text, "\xE2\x80\xB9  All games");
    // Counts bytes, not characters: three for the quote, two spaces and nine for "All games" make
    // 14. A lost space would show here.
    EXPECT_EQ(w.get<engine::Text>(label[0])->text.size(), 14u);
    EXPECT_EQ(w.get<engine::TextFont>(label[0])->font, FONTS.bold);
    EXPECT_EQ(w.get<engine::TextFont>(label[0])->font_size, 17.0f);
    // The label lies on top of the button, so it must let the pointer through for clicks to reach
    // the button.
    EXPECT_EQ(*w.get<engine::Pickable>(label[0]), engine::Pickable::IGNORE);

    const engine::Entity title = row[1];
    EXPECT_EQ(w.get<engine::Text>(title)->text, "Sudoku");
    EXPECT_EQ(w.get<engine::TextFont>(title)->font_size, 24.0f);
    EXPECT_EQ(w.get<engine::TextColor>(title)->color, LIGHT_TEXT);
    // The shared text leaves the line height at the engine's default.
    EXPECT_FALSE(w.get<engine::LineHeight>(title));
}

TEST(Builders, muted_text_is_small_centred_and_not_pickable) {
    engine::App app;
    const engine::Entity parent = build_once(app, [](engine::Commands& commands) {
        engine::EntityCommands p = commands.spawn(engine::Node{});
        // The text is spawned as a child of the entity passed in, so the test looks for it among
        // the parent's children.
        spawn_muted_text(p, FONTS.regular, "Keys: arrows move");
        return p.id();
    });
    auto& w = app.world();
    const auto kids = children(w, parent);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(w.get<engine::TextFont>(kids[0])->font, FONTS.regular);
    EXPECT_EQ(w.get<engine::TextFont>(kids[0])->font_size, 12.0f);
    EXPECT_EQ(w.get<engine::TextColor>(kids[0])->color, MUTED_TEXT);
    EXPECT_EQ(w.get<engine::TextLayout>(kids[0])->justify, engine::JustifyText::Center);
    EXPECT_EQ(w.get<engine::TextLayout>(kids[0])->linebreak, engine::LineBreak::WordBoundary);
    EXPECT_EQ(*w.get<engine::Pickable>(kids[0]), engine::Pickable::IGNORE);
}

TEST(Builders, back_button_activation_requests_the_picker_once_and_keeps_the_game) {
    engine::App app;
    app.init_state(Screen::Game);
    app.insert_resource(CurrentGame{3});
    const engine::Entity root = build_once(
        app, [](engine::Commands& commands) { return spawn_game_frame(commands, FONTS, "").id(); });
    auto& w = app.world();
    // The first child of the root is the header, and the header's first child is the back button.
    const engine::Entity back = children(w, children(w, root)[0])[0];
    // An empty title is still spawned.
    EXPECT_EQ(w.get<engine::Text>(children(w, children(w, root)[0])[1])->text, "");
    w.trigger(KeyActivate{}, back);
    // The second activation comes before any update and asks for the same screen, so a quick
    // double press leaves one pending change.
    w.trigger(KeyActivate{}, back);
    // The activation only requests the change. The current screen stays Game until the update
    // below.
    EXPECT_EQ(w.resource<engine::NextState<Screen>>().pending, Screen::Picker);
    app.update();
    EXPECT_EQ(w.resource<engine::State<Screen>>().current, Screen::Picker);
    // Going back leaves the index alone, so the picker can still tell which game was open.
    EXPECT_EQ(w.resource<CurrentGame>().index, 3);
    // Leaving Game took the whole frame with it.
    EXPECT_FALSE(w.contains(root));
    EXPECT_FALSE(w.contains(back));
}

TEST(Builders, a_text_node_spreads_into_one_entity_in_every_spelling) {
    // Marks the four texts under test, so the query skips the plain root.
    struct Marker {};
    engine::App app;
    build_once(app, [](engine::Commands& commands) {
        engine::EntityCommands root = commands.spawn(engine::Node{});
        engine::ChildSpawner under(commands, root.id());
        commands.spawn(text_node("a", FONTS.bold, 20.0f, LIGHT_TEXT), Marker{});
        under.spawn(text_node("b", FONTS.bold, 20.0f, LIGHT_TEXT), Marker{});
        spawn_text(under, text_node("c", FONTS.bold, 20.0f, LIGHT_TEXT), Marker{});
        // Here the entity exists before its text, so insert_text has to add the parts to it and
        // keep the Marker.
        engine::EntityCommands d = under.spawn(Marker{});
        insert_text(d, text_node("d", FONTS.bold, 20.0f, LIGHT_TEXT));
        return root.id();
    });
    std::string texts;
    for (auto [text, font, colour, pickable] :
         app.world()
             .query<const engine::Text, const engine::TextFont, const engine::TextColor,
                    const engine::Pickable, engine::With<Marker>, engine::With<engine::Node>>()) {
        texts += text->text;
        EXPECT_EQ(font->font_size, 20.0f);
        EXPECT_EQ(colour->color, LIGHT_TEXT);
        EXPECT_EQ(*pickable, engine::Pickable::IGNORE);
    }
    // Checks that the four spellings each gave one entity, and also the order in which the query
    // visits them.
    EXPECT_EQ(texts, "abcd");
}

TEST(NotYet, escape_handler_runs_only_on_the_game_screen) {
    engine::App app;
    app.init_state(Screen::Picker);
    app.insert_resource(CurrentGame{2});
    app.init_resource<Playable>();
    app.insert_resource(engine::ButtonInput<engine::KeyCode>{});
    add_leave_not_yet_screen(app);
    app.world().resource_mut<engine::ButtonInput<engine::KeyCode>>().press(engine::KeyCode::Escape);
    app.update();
    // Escape counts as just pressed in this update, yet nothing is requested, because the screen
    // is still the Picker.
    EXPECT_FALSE(app.world().resource<engine::NextState<Screen>>().pending);

    app.world().resource_mut<engine::NextState<Screen>>().set(Screen::Game);
    app.update();  // enters Game; Escape is still just pressed (no input pump here)
    // The update before entered Game and let the handler ask for the Picker; this one carries that
    // out. Nothing is pending afterwards although Escape still counts as pressed, so the handler
    // did not run again on the Picker.
    app.update();
    EXPECT_EQ(app.world().resource<engine::NextState<Screen>>().pending, std::nullopt);
    EXPECT_EQ(app.world().resource<engine::State<Screen>>().current, Screen::Picker);
}
