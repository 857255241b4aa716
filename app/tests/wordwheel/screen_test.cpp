// The Wordwheel screen run in the headless harness with the whole shell: by keys,
// mouse and touch, across a restart, on the level map.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/app/frame_stats.hpp"
#include "engine/app/log.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/testing/headless.hpp"
#include "engine/ui/node.hpp"
#include "vg_core/store/files.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/games/wordwheel/state.hpp"
#include "vorrel_games/games/wordwheel/view_rules.hpp"
#include "vorrel_games/run_app.hpp"
#include "vorrel_games/shell/app_state.hpp"
#include "vorrel_games/shell/names.hpp"
#include "vorrel_games/testing/visits.hpp"

namespace ww = vorrel_games::games::wordwheel;
using engine::KeyCode;
using engine::Vec2;

namespace {

// Runs the shell in a headless app and gives the tests short calls for looking things up and
// sending input. Engine errors are gathered while a test runs and fail it when the object goes out
// of scope. The error handler holds a pointer to this object, which must stay where it was built.
// The declared destructor and the unique_ptr member see to that, as they rule out both moving and
// copying.
class Screen {
public:
    explicit Screen(float width = 430, float height = 880) {
        // Set before the app is built, so that a lookup of the asset root during start finds the
        // source tree. The 1 makes it replace a value already in the environment.
        setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
        engine::testing::HeadlessOptions options;
        options.window = vorrel_games::primary_window(
            {static_cast<uint32_t>(width), static_cast<uint32_t>(height)});
        h = std::make_unique<engine::testing::HeadlessApp>(options);
        // Installed before the shell is added, so that errors raised while it sets itself up are
        // collected too.
        h->app().set_error_handler([this](const engine::EngineError& e) {
            errors.push_back(
                fmt::format("{} `{}`: {}", engine::kind_name(e.kind), e.name, e.message));
        });
        vorrel_games::add_shell(h->app());
        // One frame lets the shell start its loads, the wait lets them finish, and the further
        // frames let their results reach the picker. Without the wait, what a test finds on screen
        // would depend on how fast files load.
        h->step();
        world().resource<engine::AssetServer>().wait_idle();
        h->steps(3);
    }
    // An EXPECT, because the ASSERT macros return from the function and can't be used in a
    // destructor. The joined list shows the gathered errors together.
    ~Screen() { EXPECT_TRUE(errors.empty()) << fmt::format("{}", fmt::join(errors, "\n")); }

    engine::World& world() { return h->world(); }
    ww::Play& play() { return world().resource_mut<ww::Play>(); }
    vorrel_games::Screen screen() {
        return world().resource<engine::State<vorrel_games::Screen>>().current;
    }

    // Compares the whole text and gives the first match in query order, or nullopt when there is
    // none. A label that appears twice can't be told apart this way.
    std::optional<engine::Entity> text_node(std::string_view text) {
        for (auto [e, t] : world().query<engine::Entity, const engine::Text>()) {
            if (t->text == text) return e;
        }
        return std::nullopt;
    }
    // Settles a screen build: the frame that builds, the one that lays out.
    void settle() {
        h->step();
        world().resource<engine::AssetServer>().wait_idle();
        h->steps(2);
    }
    // The ASSERTs end only this helper when they fail. The calling test goes on, so its next
    // checks may fail as well.
    void open_from_picker() {
        auto tile = text_node("Wordwheel");
        ASSERT_TRUE(tile);
        ASSERT_TRUE(h->click(*tile));
        settle();
        ASSERT_EQ(screen(), vorrel_games::Screen::Game);
    }
    // Takes lower-case a to z only, since the key is counted on from KeyA: 'c' is two keys after
    // it. The press and the release get a frame each, so a four-letter word takes eight frames.
    void type(std::string_view letters) {
        for (char c : letters) {
            const auto code = static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + (c - 'a'));
            h->key_with_text(code, std::string(1, c));
            h->step();
            h->key_up(code);
            h->step();
        }
    }
    void enter() { h->press(KeyCode::Enter); }

    // Window position of the wheel slot holding `letter`, the `nth` such slot.
    Vec2 letter_at(char letter, int nth = 0) {
        // Needs exactly one wheel on screen, as the result of single() is used unchecked. Call it
        // only once the level has been built.
        auto [node, at] = *world()
                               .query<const engine::ComputedNode, const engine::UiGlobalTransform,
                                      engine::With<ww::WheelNode>>()
                               .single();
        // The transform's centre is in physical pixels, while the pointer and the slot centres use
        // logical ones. The factor converts it, and taking off half the size gives the wheel's
        // outer corner, from which slot centres are measured.
        const float k = node->inverse_scale_factor;
        const Vec2 size = node->logical_size();
        const Vec2 corner{at->center.x * k - size.x / 2, at->center.y * k - size.y / 2};
        const std::string& wheel = play().wheel;
        for (size_t i = 0; i < wheel.size(); ++i) {
            // The count goes down only on a matching letter, because the right side isn't
            // evaluated otherwise. With nth 1 the first match is passed over and the second one
            // returned.
            if (wheel[i] == letter && nth-- == 0) {
                return corner + ww::wheel_slot_centre(i, wheel.size(),
                                                      world().resource<ww::Metrics>().wheel);
            }
        }
        // Marks the test as failed but doesn't stop it, so the caller still gets a position to
        // use.
        ADD_FAILURE() << "no letter " << letter;
        return {};
    }
    // Needs at least one letter, which is where the button goes down. A frame follows each move,
    // so the wheel sees the letters one after another. Each letter is looked up as its first slot,
    // so a word that needs both slots of a doubled letter can't be spelled here.
    void mouse_drag(std::string_view word) {
        h->mouse_move(letter_at(word[0]));
        h->step();
        h->mouse_down(engine::MouseButton::Left);
        h->step();
        for (char c : word.substr(1)) {
            h->mouse_move(letter_at(c));
            h->step();
        }
        h->mouse_up(engine::MouseButton::Left);
        h->step();
    }
    // Levels count from 0 here, so tile(0) is the one the texts call level 1. Gives nullopt when
    // no such tile exists, as when the map isn't open.
    std::optional<engine::Entity> tile(size_t level) {
        for (auto [e, t] : world().query<engine::Entity, const ww::map::MapTile>()) {
            if (t->level == level) return e;
        }
        return std::nullopt;
    }

    std::unique_ptr<engine::testing::HeadlessApp> h;
    std::vector<std::string> errors;
};

// A failed read and a file that isn't there both give an empty string, so a search in the result
// then finds nothing.
std::string read_data(const char* name) {
    auto r = vg_core::read_whole_file(vg_core::data_dir() / name);
    return r && r->has_value() ? **r : std::string();
}

}  // namespace

TEST(WordwheelScreen, journey_by_keys_mouse_and_touch_across_a_restart) {
    std::string wheel_before;
    {
        // The inner block is the first run of the program. Its end destroys the app, and the
        // Screen made after it must get the state back from what was stored.
        Screen s;
        s.open_from_picker();
        EXPECT_EQ(s.play().level, 0u);
        s.type("curl");
        s.enter();
        s.type("cur");
        s.enter();
        ASSERT_TRUE(s.play().feedback);
        EXPECT_EQ(s.play().feedback->text, "CUR: bonus word!");
        s.h->key_with_text(KeyCode::Slash, "/");
        s.h->step();
        s.h->key_up(KeyCode::Slash);
        s.h->step();
        // The hinted flags are stored row by row, so this is row 1, column 0. The same cell is
        // checked again after the restart.
        EXPECT_TRUE(s.play().play.hinted[1 * s.play().play.width + 0]);
        s.type("hurl");
        s.enter();
        auto shuffle = s.text_node("Shuffle");
        ASSERT_TRUE(shuffle);
        ASSERT_TRUE(s.h->click(*shuffle));
        // Kept outside the block to compare with the second run: the shuffled order must come
        // back, not the level's own "hurlc".
        wheel_before = s.play().wheel;
        EXPECT_NE(wheel_before, "hurlc");
    }
    Screen s;
    s.open_from_picker();
    EXPECT_EQ(s.play().level, 0u);
    EXPECT_EQ(s.play().wheel, wheel_before);
    // Entries 1 and 2 are the two grid words typed before the restart. The bonus word isn't among
    // them and is checked through its count below.
    EXPECT_TRUE(s.play().play.found[1]);
    EXPECT_TRUE(s.play().play.found[2]);
    EXPECT_TRUE(s.play().play.hinted[1 * s.play().play.width + 0]);
    EXPECT_TRUE(s.text_node("1 bonus word"));

    // The last of the level's three words, so it finishes the level. The slots are looked up in
    // the restored, shuffled wheel.
    s.mouse_drag("lurch");
    ASSERT_TRUE(s.play().done_at);
    // Finishing drops the player's entry from the file of the level in play and records it in the
    // progress file. That file counts levels from 1: current 2 is index 1 in the program, and
    // finished 1 is index 0.
    EXPECT_EQ(read_data("wordwheel-level.json").find("guest"), std::string::npos);
    EXPECT_NE(read_data("wordwheel.json").find(R"("guest":{"current":2,"finished":[1]})"),
              std::string::npos)
        << read_data("wordwheel.json");

    s.h->steps(100);  // 1.6 s: the panel is up and its button has taken the focus
    // Shuffle and Hint, which the panel covers, are out of the keyboard's reach.
    for (auto v : s.world().query<const engine::Visibility, engine::With<ww::WheelButton>>()) {
        EXPECT_EQ(*v, engine::Visibility::Hidden);
    }
    // Enter goes to the panel's focused button, which opens the next level, index 1.
    s.enter();
    EXPECT_EQ(s.play().level, 1u);
    s.settle();

    // Started before the map opens, so that it catches the scroll message as well as the one for
    // the level opened from the map.
    engine::LogCapture log;
    auto levels = s.text_node("Levels");
    ASSERT_TRUE(levels);
    ASSERT_TRUE(s.h->tap(*levels));
    s.settle();
    EXPECT_TRUE(s.play().on_map);
    // The opening bracket keeps "level 2" from also matching level 20 or 200. A count of 1 shows
    // that the map scrolled once for this opening.
    EXPECT_EQ(log.count_containing("wordwheel: map scrolled to level 2 ("), 1u);

    // Level 1 is finished by now, so opening it is a replay, and the player's place on level 2
    // must not move.
    auto first = s.tile(0);
    ASSERT_TRUE(first);
    ASSERT_TRUE(s.h->tap(*first));
    s.settle();
    EXPECT_EQ(log.count_containing("wordwheel: level 1 (again)"), 1u);
    s.type("lurch");
    s.enter();
    s.type("curl");
    s.enter();
    s.type("hurl");
    s.enter();
    s.h->steps(60);
    EXPECT_TRUE(s.text_node("Back to level 2"));
    bool still_on_2 = false;
    for (auto t : s.world().query<const engine::Text>()) {
        // Only the end is compared, because the sentence is the last part of a longer text node
        // that text_node, which wants the whole text, wouldn't match.
        still_on_2 |= t->text.ends_with("still on level 2.");
    }
    EXPECT_TRUE(still_on_2);
    s.h->press(KeyCode::Escape);
    s.h->press(KeyCode::Escape);
    EXPECT_EQ(s.screen(), vorrel_games::Screen::Picker);
}

TEST(WordwheelScreen, letters_typed_in_one_frame_all_count_in_their_order) {
    Screen s;
    s.open_from_picker();
    // No frame runs between these presses and releases, so the single step below has to handle six
    // events at once and keep the letters in order.
    s.h->key_with_text(KeyCode::KeyC, "c");
    s.h->key_up(KeyCode::KeyC);
    s.h->key_with_text(KeyCode::KeyU, "u");
    s.h->key_up(KeyCode::KeyU);
    s.h->key_with_text(KeyCode::KeyR, "r");
    s.h->key_up(KeyCode::KeyR);
    s.h->step();
    EXPECT_EQ(vg_core::wordwheel::path_word(s.play().path, s.play().wheel), "CUR");
    // A "?" typed on any key asks for a hint, as the slash key does.
    s.h->key_with_text(KeyCode::Comma, "?");
    s.h->key_up(KeyCode::Comma);
    s.h->step();
    ASSERT_TRUE(s.play().feedback);
    EXPECT_EQ(s.play().feedback->text, "Here's a letter");
    s.type("cur");
    // Escape clears the word, a second one leaves for the picker.
    s.h->press(KeyCode::Escape);
    EXPECT_TRUE(s.play().path.empty());
    EXPECT_EQ(s.screen(), vorrel_games::Screen::Game);
    s.h->press(KeyCode::Escape);
    EXPECT_EQ(s.screen(), vorrel_games::Screen::Picker);
}

TEST(WordwheelScreen, touch_drags_and_same_frame_taps) {
    Screen s;
    s.open_from_picker();
    // A first finger drags c-u-r, stepping back over l; a second finger's quick tap in
    // between changes nothing of it.
    s.h->touch_down(1, s.letter_at('c'));
    s.h->step();
    s.h->touch_move(1, s.letter_at('u'));
    s.h->step();
    s.h->touch_move(1, s.letter_at('l'));
    s.h->step();
    // Down and up come in the same frame as the first finger's move back to u. The drag must
    // follow finger 1 alone, or h would get into the word.
    s.h->touch_down(2, s.letter_at('h'));
    s.h->touch_up(2, s.letter_at('h'));
    s.h->touch_move(1, s.letter_at('u'));
    s.h->step();
    // Finger 1 is still down, so the drag must have outlived the other finger's release. Going
    // back from l to u has taken l off again, which leaves "CU".
    ASSERT_TRUE(s.play().drag);
    EXPECT_EQ(vg_core::wordwheel::path_word(s.play().path, s.play().wheel), "CU");
    s.h->touch_move(1, s.letter_at('r'));
    s.h->step();
    s.h->touch_up(1, s.letter_at('r'));
    s.h->step();
    EXPECT_FALSE(s.play().drag);
    ASSERT_TRUE(s.play().feedback);
    EXPECT_EQ(s.play().feedback->text, "CUR: bonus word!");
    // A tap begun and ended in one frame leaves no drag behind.
    s.h->touch_down(3, s.letter_at('h'));
    s.h->touch_up(3, s.letter_at('h'));
    s.h->step();
    EXPECT_FALSE(s.play().drag);
    // Typing goes on from whatever is in the path. Had the tap left its h behind, the word would
    // read "HCU".
    s.type("cu");
    EXPECT_EQ(vg_core::wordwheel::path_word(s.play().path, s.play().wheel), "CU");
}

TEST(WordwheelScreen, map_taps_open_only_after_little_movement) {
    Screen s;
    s.open_from_picker();
    // Written before the map opens, so that it is built with index 4 among the finished levels and
    // that tile can be opened.
    s.play().progress.finished = {3, 4, 5};
    auto levels = s.text_node("Levels");
    ASSERT_TRUE(levels);
    ASSERT_TRUE(s.h->click(*levels));
    s.settle();
    struct Case {
        std::vector<Vec2> moves;  // each relative to the press
        bool opens;
    };
    // A movement of 10 still counts as a tap and 10.5 doesn't. The last case goes 6 down and 6
    // back, so the length travelled is what counts and not the distance from the press.
    const Case cases[] = {
        {{{0, 10}}, true},
        {{{0, 10.5f}}, false},
        {{{0, 6}, {0, 0}}, false},  // 12 along the path, back where it began
    };
    for (const Case& c : cases) {
        // Each case starts on the map. One that opens a level goes back through the Levels button,
        // while the others never left.
        ASSERT_TRUE(s.play().on_map);
        auto tile = s.tile(4);
        ASSERT_TRUE(tile);
        // Looked up again for each case, since an earlier drag may have scrolled the tile to
        // another place.
        const Vec2 at = *s.h->centre_of(*tile);
        const float offset_before =
            s.world()
                .query<const engine::ScrollPosition, engine::With<ww::map::MapScroll>>()
                .single()
                ->get()
                .offset.y;
        s.h->touch_down(50, at);
        s.h->step();
        for (Vec2 m : c.moves) {
            s.h->touch_move(50, at + m);
            s.h->step();
        }
        s.h->touch_up(50, at + c.moves.back());
        s.h->steps(3);
        EXPECT_EQ(!s.play().on_map, c.opens) << c.moves.back().y;
        if (c.opens) {
            EXPECT_EQ(s.play().level, 4u);
            ASSERT_TRUE(s.h->click(*s.text_node("Levels")));
            s.settle();
        } else if (c.moves.size() == 1) {
            const float offset =
                s.world()
                    .query<const engine::ScrollPosition, engine::With<ww::map::MapScroll>>()
                    .single()
                    ->get()
                    .offset.y;
            EXPECT_FLOAT_EQ(offset, std::max(0.0f, offset_before - c.moves.back().y));
        }
    }
}

TEST(WordwheelScreen, the_map_scrolls_to_the_first_and_the_last_level) {
    // Indices from 0: the two ends of the 240 levels, which the log calls 1 and 240.
    for (uint64_t current : {0u, 239u}) {
        Screen s;
        s.open_from_picker();
        // Must come before the map is asked for, since opening it scrolls to the current level.
        // The level being played stays as it is.
        s.play().progress.current = current;
        engine::LogCapture log;
        s.world().resource_mut<ww::Intents>().queue.push_back({ww::IntentKind::LevelMap});
        s.settle();
        const auto [list, scroll] =
            *s.world()
                 .query<const engine::ComputedNode, const engine::ScrollPosition,
                        engine::With<ww::map::MapScroll>>()
                 .single();
        const float k = list->inverse_scale_factor;
        // The furthest the list can scroll, which is the content's height less the visible height,
        // both in logical pixels.
        const float max = list->content_size.y * k - list->size.y * k;
        // If the content fitted in the list, both ends would have offset 0 and the checks below
        // would tell nothing.
        ASSERT_GT(max, 0.0f);
        if (current == 0) {
            EXPECT_EQ(scroll->offset.y, 0.0f);
            EXPECT_EQ(log.count_containing("wordwheel: map scrolled to level 1 (0 pt; list "), 1u);
        } else {
            EXPECT_NEAR(scroll->offset.y, max, 0.5f);
            EXPECT_EQ(log.count_containing("wordwheel: map scrolled to level 240 ("), 1u);
        }
        // Focus on the current tile, outline hidden.
        const auto& focus = s.world().resource<vorrel_games::KeyFocus>();
        EXPECT_EQ(focus.entity, s.tile(current));
        EXPECT_FALSE(focus.shown);
        EXPECT_TRUE(s.world().get_resource<vorrel_games::ArrowsMoveFocus>());
    }
}

TEST(WordwheelScreen, resizes_in_one_frame_rebuild_once) {
    Screen s;
    s.open_from_picker();
    // Looks the wheel up on each call, because a rebuild replaces the entity and an id kept from
    // before would be stale.
    auto wheel_node = [&] {
        return *s.world().query<engine::Entity, engine::With<ww::WheelNode>>().single();
    };
    s.play().path = {0, 1};
    const engine::Entity before = wheel_node();
    // Both sizes arrive before the next frame, so the screen must be built once, for the second
    // one.
    s.h->resize(500, 900);
    s.h->resize(360, 640);
    s.h->step();
    const engine::Entity rebuilt = wheel_node();
    // Further frames in which a late second rebuild would show itself as another change of entity.
    s.h->steps(2);
    EXPECT_NE(rebuilt, before);
    EXPECT_EQ(wheel_node(), rebuilt);     // no second rebuild for the same messages
    EXPECT_EQ(s.play().path.size(), 2u);  // the word being spelled stays
    EXPECT_EQ(s.world().resource<ww::Metrics>().wheel, 180.0f);
    // Narrow: the Levels button shows its icon alone.
    EXPECT_FALSE(s.text_node("Levels"));
}

TEST(WordwheelScreen, arrows_move_over_the_map_and_the_list_follows) {
    Screen s;
    s.open_from_picker();
    // Finishes indices 1 to 119, so that tiles far down the map can be reached. The current level
    // stays 0, and the map therefore opens at the top.
    for (uint64_t i = 1; i < 120; ++i) s.play().progress.finished.insert(i);
    s.world().resource_mut<ww::Intents>().queue.push_back({ww::IntentKind::LevelMap});
    s.settle();
    auto offset = [&] {
        return s.world()
            .query<const engine::ScrollPosition, engine::With<ww::map::MapScroll>>()
            .single()
            ->get()
            .offset.y;
    };
    EXPECT_EQ(offset(), 0.0f);
    // With five tiles to a row, twelve rows down from index 0 is index 60. The check for more than
    // 40 leaves some room below that.
    for (int i = 0; i < 12; ++i) s.h->press(KeyCode::ArrowDown);
    s.h->steps(2);
    const auto& focus = s.world().resource<vorrel_games::KeyFocus>();
    ASSERT_TRUE(focus.entity);
    ASSERT_TRUE(focus.shown);
    const auto* focused = s.world().get<ww::map::MapTile>(*focus.entity);
    ASSERT_TRUE(focused);
    EXPECT_GT(focused->level, 40u);
    EXPECT_GT(offset(), 0.0f);
    // The focused tile is inside the list's box.
    auto [list, list_at] = *s.world()
                                .query<const engine::ComputedNode, const engine::UiGlobalTransform,
                                       engine::With<ww::map::MapScroll>>()
                                .single();
    const Vec2 centre = *s.h->centre_of(*focus.entity);
    const float k = list->inverse_scale_factor;
    // The list's top edge is its centre less half its height, and the next line tests the bottom
    // edge the same way. The factor brings both to the logical pixels of centre_of.
    EXPECT_GT(centre.y, list_at->center.y * k - list->size.y * k / 2);
    EXPECT_LT(centre.y, list_at->center.y * k + list->size.y * k / 2);
    // Enter with the outline shown opens the focused tile, not the current level.
    const size_t chosen = focused->level;
    s.h->steps(30);
    s.h->press(KeyCode::Enter);
    s.settle();
    EXPECT_FALSE(s.play().on_map);
    EXPECT_EQ(s.play().level, chosen);
}

TEST(WordwheelScreen, a_still_screen_lays_nothing_out_and_sleeps) {
    Screen s;
    s.open_from_picker();
    // About two seconds at 16 ms a frame, for the opening to come to rest.
    s.h->steps(120);
    // The counts are those of the latest frame, so the same reference can be read again after
    // later steps.
    const auto& stats = s.world().resource<engine::FrameStats>();
    EXPECT_EQ(stats.layout_runs, 0u);
    EXPECT_EQ(stats.nodes_laid_out, 0u);
    // A drag writes only the line pieces that are shown.
    s.h->mouse_move(s.letter_at('c'));
    s.h->step();
    s.h->mouse_down(engine::MouseButton::Left);
    s.h->step();
    s.h->mouse_move(s.letter_at('u'));
    // The first frame shows the new piece and the later ones have nothing to change, so the last
    // must run no layout.
    s.h->steps(3);
    // Resting on u: the piece from c to u is shown and, unchanged, is not written again.
    size_t shown = 0;
    for (auto n : s.world().query<const engine::Node, engine::With<ww::Segment>>()) {
        shown += n->display != engine::Display::None;
    }
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(stats.layout_runs, 0u);
    s.h->mouse_up(engine::MouseButton::Left);
    s.h->steps(120);
    // A minute at 16 ms a frame would be 3,750 frames. At most 13 means that the app sleeps
    // between the few times it wakes.
    EXPECT_LE(s.h->run_for(60.0), 13u);
}

TEST(WordwheelScreen, leaving_any_game_screen_drops_the_arrow_keys_focus_rule) {
    Screen s;
    // Put in by hand and then left through another game, so the removal is shown to belong to
    // leaving the game screen in general and not to Wordwheel's map.
    s.world().insert_resource(vorrel_games::ArrowsMoveFocus{});
    auto other = s.text_node("Zavevorid");
    ASSERT_TRUE(other);
    ASSERT_TRUE(s.h->click(*other));
    s.settle();
    ASSERT_EQ(s.screen(), vorrel_games::Screen::Game);
    s.h->press(KeyCode::Escape);
    EXPECT_EQ(s.screen(), vorrel_games::Screen::Picker);
    EXPECT_FALSE(s.world().get_resource<vorrel_games::ArrowsMoveFocus>());
}

TEST(WordwheelScreen, two_hundred_visits_leave_nothing_behind) {
    Screen s;
    vorrel_games::test_support::VisitOptions options;
    // Runs during a visit and leaves a letter in the path, so that the screen is left with a word
    // begun and not untouched.
    options.while_on_screen = [](engine::testing::HeadlessApp& h) {
        h.key_with_text(KeyCode::KeyC, "c");
        h.step();
        h.key_up(KeyCode::KeyC);
        h.step();
    };
    vorrel_games::test_support::expect_visits_leave_nothing_behind(*s.h, ww::GAME_INDEX, 200,
                                                                   options);
}
