// The Blockdrop screen end to end in the program's app: entering, playing by keys,
// mouse and touch, leaving and coming back.
#include <fstream>

#include "engine/app/log.hpp"
#include "screen_fixture.hpp"
#include "vg_core/blockdrop/deal.hpp"
#include "vg_core/blockdrop/record.hpp"
#include "vg_family/queue/file.hpp"
#include "vorrel_games/games/blockdrop/held_rules.hpp"
#include "vorrel_games/testing/visits.hpp"

using namespace bdt;

TEST(BlockdropEndToEnd, enter_by_keys_shows_the_board_and_three_slots) {
    Screen s;
    s.enter();
    EXPECT_EQ(s.screen(), vorrel_games::Screen::Game);
    // One node for each cell of the board, 7 rows by 8 columns.
    EXPECT_EQ(s.world().query<const bd::CellNode>().count(), 56u);
    EXPECT_EQ(s.world().query<const bd::TraySlot>().count(), 3u);
    EXPECT_EQ(s.metrics().cell, 45.0f);
    (void)s.harness->save_png("/tmp/bd_start.png");
}

namespace {

const std::vector<std::string> EMPTY(7, "........");

// Empties the cells where r + c divides by 3, so the first rows are ".##.##.#", "##.##.##" and
// "#.##.##.". Each 3 by 3 area then holds three empty and six filled cells, and each line has at
// least two gaps.
std::vector<std::string> sparse_board() {
    std::vector<std::string> b(7, std::string(8, '#'));
    for (size_t r = 0; r < 7; ++r) {
        for (size_t c = 0; c < 8; ++c) {
            if ((r + c) % 3 == 0) b[r][c] = '.';
        }
    }
    return b;
}

}  // namespace

TEST(BlockdropEndToEnd, by_keys_into_blockdrop_and_placing_until_a_clear) {
    Screen s;
    s.start();
    s.press(KeyCode::Enter);  // the focus shows on the Blockdrop tile
    s.press(KeyCode::Enter);  // and opens it
    s.settle();
    ASSERT_EQ(s.screen(), vorrel_games::Screen::Game);
    // Ends at the first cleared line. The limit of 40 stops a game that never clears one, and the
    // check after the loop then fails.
    for (int placement = 0; placement < 40 && s.play().game.lines == 0; ++placement) {
        // Pick up by its digit a shape that clears a line if one does, else one that fits.
        const rules::BlockdropGame& now = s.play().game;
        std::optional<uint32_t> pick;
        for (uint32_t slot = 0; slot < 3 && !pick; ++slot) {
            const auto& piece = now.tray[slot];
            if (piece && !rules::line_clearing_spots(now.board, *piece->shape).empty()) pick = slot;
        }
        // Runs only when the first pass found nothing, since pick is still empty then.
        for (uint32_t slot = 0; slot < 3 && !pick; ++slot) {
            const auto& piece = now.tray[slot];
            if (piece && rules::fits_anywhere(now.board, piece->shape->cells())) pick = slot;
        }
        ASSERT_TRUE(pick) << "placement " << placement;
        // A placement picks up the next shape by itself, which may not be the chosen one. Escape
        // puts it back; with nothing held it would leave the screen, hence the check.
        if (s.play().held && s.play().held->slot != *pick) s.press(KeyCode::Escape);
        if (!s.play().held) {
            // Counts on Digit1 to Digit3 following one another in KeyCode.
            s.press(static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + static_cast<int>(*pick)));
        }
        ASSERT_TRUE(s.play().held);
        // A copy, because the key presses below change the held shape in the play.
        const bd::Held held = *s.play().held;
        // Steer to a spot that clears a line when there is one, else the first that fits.
        const auto spots = rules::line_clearing_spots(s.play().game.board, *held.shape);
        bd::RowCol target = *held.cursor;
        if (!spots.empty()) {
            target = {static_cast<int32_t>(spots[0].row), static_cast<int32_t>(spots[0].col)};
        } else {
            // The first spot in reading order packs the rows, so a line fills soon.
            bool found = false;
            for (int32_t r = 0; r < 7 && !found; ++r) {
                for (int32_t c = 0; c < 8 && !found; ++c) {
                    found = bd::fits_on_board(s.play().game.board, held.shape->cells(), {r, c});
                    if (found) target = {r, c};
                }
            }
        }
        while (s.play().held->cursor->row < target.row) s.press(KeyCode::ArrowDown);
        while (s.play().held->cursor->row > target.row) s.press(KeyCode::ArrowUp);
        while (s.play().held->cursor->col < target.col) s.press(KeyCode::ArrowRight);
        while (s.play().held->cursor->col > target.col) s.press(KeyCode::ArrowLeft);
        // Read before Enter, so the check after it shows that this press placed exactly one shape.
        const uint32_t placed = s.play().game.placed;
        s.press(KeyCode::Enter);
        ASSERT_EQ(s.play().game.placed, placed + 1) << "placement " << placement;
        // Stuck would leave nothing to pick up in the next round.
        ASSERT_FALSE(s.play().game.stuck);
    }
    EXPECT_GT(s.play().game.lines, 0u);
}

// Compares three views of one game: after a return to the screen, after a new app has read it
// back, and as a copy in memory that was never saved. Playing the last two on side by side shows
// that the saved state also fixes the shapes still to be dealt.
TEST(BlockdropEndToEnd, leaving_and_coming_back_and_a_new_app_carry_on_the_same_game) {
    engine::LogCapture cap;
    rules::Saved left;
    rules::BlockdropGame uninterrupted;
    {
        Screen s;
        s.enter();
        s.press(KeyCode::Digit1);
        s.press(KeyCode::Enter);
        const rules::BlockdropGame game = s.play().game;
        s.press(KeyCode::Escape);  // the shape picked up after the placement goes back
        s.press(KeyCode::Escape);
        ASSERT_EQ(s.screen(), vorrel_games::Screen::Picker);
        // Comes back by setting the next state directly, without the picker's tile.
        s.world().resource_mut<engine::NextState<vorrel_games::Screen>>().set(
            vorrel_games::Screen::Game);
        s.settle();
        EXPECT_EQ(s.play().game, game);
        EXPECT_EQ(s.play().shown_score, static_cast<float>(game.score));
        left = rules::blockdrop_saved_record(s.play().game);
        uninterrupted = s.play().game;
        // Closing and then stepping once gives the app a frame to act on the close before the
        // block ends and destroys it.
        s.harness->close();
        s.step();
    }
    Screen again(430, 880, 1.0, std::nullopt, true);
    again.enter();
    // The capture covers both apps, so a count of one also means that the return within the first
    // app did not log this.
    EXPECT_EQ(cap.count_containing("blockdrop: carrying on Guest's game"), 1u);
    EXPECT_EQ(rules::blockdrop_saved_record(again.play().game), left);
    // Both copies deal the same next trays.
    rules::BlockdropGame resumed = again.play().game;
    // Each round puts every shape of the tray at the first spot in reading order that takes it.
    // Both copies make the same moves, so they stay equal only if they deal alike.
    for (int i = 0; i < 6; ++i) {
        for (rules::BlockdropGame* g : {&resumed, &uninterrupted}) {
            for (uint32_t slot = 0; slot < 3; ++slot) {
                if (!g->tray[slot]) continue;
                const auto spots = rules::line_clearing_spots(g->board, *g->tray[slot]->shape);
                for (int32_t r = 0; r < 7; ++r) {
                    for (int32_t c = 0; c < 8; ++c) {
                        // Leaves both cell loops at once; a break would end only the columns, and
                        // the next row would try the slot again.
                        if (rules::place_piece(*g, slot, r, c)) goto next_slot;
                    }
                }
            next_slot:;
                (void)spots;
            }
        }
        // Compared after each round, so a difference is reported at the tray where it begins.
        EXPECT_EQ(resumed, uninterrupted) << "tray " << i;
    }
}

TEST(BlockdropEndToEnd, keys_only_a_stuck_game_ends_on_the_card_and_its_score_is_kept) {
    namespace fs = std::filesystem;
    // No 3 by 3 area of this board is free, so none of the three shapes fits and the offer comes
    // up on entering.
    rules::BlockdropGame g = game_of(sparse_board(), {"square-3", "square-3", "square-3"});
    g.score = 321;
    Screen s(430, 880, 1.0, g);
    s.enter();
    ASSERT_EQ(s.play().over, bd::OVER_NO_ROOM);
    ASSERT_TRUE(s.text_entity("Use my second chance"));
    s.step(30);  // past the focus's grace after the auto-focus
    s.press(KeyCode::Tab);
    const auto end = s.button(bd::BlockdropAction::EndGame);
    ASSERT_TRUE(end);
    // Makes sure that one Tab reached this button, because the Enter below presses whichever has
    // the focus.
    ASSERT_EQ(s.world().resource<vorrel_games::KeyFocus>().entity, end);
    s.press(KeyCode::Enter);
    EXPECT_EQ(s.play().over, bd::OVER_GAME_OVER);
    EXPECT_TRUE(s.text_entity(
        "Nobody's signed in, so this score is kept on this device. It goes to the family "
        "board once someone signs in and adds it."));
    EXPECT_TRUE(s.text_entity("Play again"));
    // Reads the scores back from disk, so it checks what was written and not what the app holds in
    // memory.
    const auto queue = vg_family::queue::parse_queue_file([&] {
        std::ifstream in(vg_core::data_dir() / "scores.json", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    ASSERT_EQ(queue.scores.size(), 1u);
    EXPECT_EQ(queue.scores[0].score, 321u);
    std::ifstream kept(vg_core::data_dir() / "blockdrop-game.json");
    const std::string bytes((std::istreambuf_iterator<char>(kept)), {});
    // The ended game must no longer be kept for the guest. A file that is not there reads as empty
    // and passes as well.
    EXPECT_EQ(bytes.find("\"guest\""), std::string::npos) << bytes;
    // Play again by keys: its button took the focus.
    s.step(30);
    s.press(KeyCode::Enter);
    EXPECT_EQ(s.play().over, bd::OVER_NONE);
    EXPECT_FALSE(s.play().game.stuck);
}

TEST(BlockdropEndToEnd, an_idle_screen_asks_for_no_frames_between_wake_ups) {
    Screen s;
    s.harness->focus(true);
    s.enter();
    // These three seconds are not counted, so what entering started can run out first. After them,
    // 5 frames in 20 seconds is one every 4 seconds on average.
    s.harness->run_for(3.0);
    const uint64_t frames = s.harness->run_for(20.0);
    EXPECT_LE(frames, 5u);
}

TEST(BlockdropEndToEnd, two_hundred_visits_leave_nothing_behind) {
    Screen s;
    s.start();
    vorrel_games::test_support::VisitOptions options;
    // Each visit is left with a shape in hand and its cursor moved, so the ghost and the held
    // state have to be cleared away too.
    options.while_on_screen = [](engine::testing::HeadlessApp& h) {
        h.press(KeyCode::Digit1);
        h.press(KeyCode::ArrowDown);
    };
    vorrel_games::test_support::expect_visits_leave_nothing_behind(*s.harness, 0, 200, options);
}

TEST(BlockdropEndToEnd, without_fonts_the_fit_settles_and_the_keys_still_play) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "blockdrop-no-fonts";
    fs::create_directories(root / "assets");
    engine::LogCapture cap;
    Screen s(430, 880, 1.0, game_of(EMPTY, {"dot", "dot", "dot"}), false, root.string());
    s.enter();
    // The number of fits logged while entering. Ten more frames must add none, or the size would
    // still be changing.
    const size_t fits = cap.count_containing("blockdrop: cell size");
    s.step(10);
    EXPECT_EQ(cap.count_containing("blockdrop: cell size"), fits);
    s.press(KeyCode::Digit2);
    s.press(KeyCode::Enter);
    EXPECT_EQ(s.play().game.placed, 1u);
    // The placement picked up the next dot, so the first Escape puts that back and the second
    // leaves.
    s.press(KeyCode::Escape);
    s.press(KeyCode::Escape);
    EXPECT_EQ(s.screen(), vorrel_games::Screen::Picker);
}
