// Journeys across the program against the family test server: a Blockdrop score played
// as nobody, claimed by Ada and kept across a restart; a sign-in that cannot be kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "../blockdrop/screen_fixture.hpp"
#include "screens_fixture.hpp"
#include "vg_core/blockdrop/record.hpp"
#include "vg_core/json/write.hpp"
#include "vg_core/store/game_records.hpp"
#include "vorrel_games/shell/picker.hpp"

namespace {

using namespace screens_test;

// A kept guest game of Blockdrop with one placement left: only the dot fits (no two
// empty cells touch), the square never will, and the second chance is used.
std::string blockdrop_with_one_placement_left() {
    std::vector<std::string> board(7, std::string(8, '#'));
    for (size_t r = 0; r < 7; ++r) {
        for (size_t c = 0; c < 8; ++c) {
            if ((r + c) % 3 == 0) board[r][c] = '.';
        }
    }
    vg_core::blockdrop::BlockdropGame game = bdt::game_of(board, {"dot", "square-3", ""});
    game.second_chance = true;
    game.score = 480;
    vg_core::json::Object players;
    players.set("guest", vg_core::blockdrop_saved_to_value(
                             vg_core::blockdrop::blockdrop_saved_record(game)));
    vg_core::json::Object file;
    file.set("version", 1);
    file.set("players", players);
    return *vg_core::json::write(vg_core::json::Value(file));
}

bool server_has(vg_family::testing::FamilyServer& server, int64_t person, const char* game) {
    const nlohmann::json stats = server.stats();
    for (const nlohmann::json& s : stats["scores"])
        if (s["personId"] == person && s["game"] == game) return true;
    return false;
}

TEST_F(Screens, a_blockdrop_score_played_as_nobody_is_claimed_by_ada_and_stays_hers) {
    vg_family::testing::FamilyServer server(vg_family::testing::default_people());
    write_bytes(folders.data / "blockdrop-game.json", blockdrop_with_one_placement_left());
    start(server.base_address());
    ASSERT_TRUE(until([&] { return button("Sign in").has_value(); }));

    // By keys: the first Tab lands on the current game's tile, Blockdrop.
    h().press(KeyCode::Tab);
    ASSERT_TRUE(focused() && world().get<vorrel_games::PickerTile>(*focused()));
    h().press(KeyCode::Enter);
    ASSERT_TRUE(until([&] { return screen() == Screen::Game; }));
    h().steps(40);  // the deal-in
    ASSERT_TRUE(world().resource<bdt::bd::Play>().game.second_chance) << "the kept game";
    h().press(KeyCode::Digit1);
    h().press(KeyCode::Enter);
    ASSERT_TRUE(
        until([&] { return shows("Nobody's signed in, so this score is kept on this device."); }));

    h().press(KeyCode::Escape);
    ASSERT_TRUE(until([&] { return screen() == Screen::Picker; }));
    ASSERT_TRUE(until([&] { return shows("1 score waiting for someone to sign in."); }));

    ASSERT_TRUE(run->sign_in("Ada", "1234", 7));
    ASSERT_TRUE(until([&] { return button("Yes, add it to mine").has_value(); }));
    for (int i = 0; i < 12 && focused() != button("Yes, add it to mine"); ++i) {
        h().press(KeyCode::Tab);
    }
    ASSERT_EQ(focused(), button("Yes, add it to mine"));
    h().press(KeyCode::Enter);
    ASSERT_TRUE(until([&] { return shows("Added 1 score to Ada's."); }));
    ASSERT_TRUE(until([&] { return server_has(server, 7, "blockdrop"); }));
    ASSERT_TRUE(until([&] { return run->handle()->sync->family_status().mine_waiting == 0; }));

    // A new start over the same data folder: Ada is still signed in, nothing waits.
    run.reset();
    start(server.base_address());
    ASSERT_TRUE(until([&] { return shows("Switch person") && shows("Ada"); }));
    EXPECT_EQ(vorrel_games::family::signed_in_person_id(run->handle()),
              vg_core::PlayerKey::of_person(7));
    const vg_family::sync::FamilyStatus status = run->handle()->sync->family_status();
    EXPECT_EQ(status.mine_waiting + status.unclaimed_waiting + status.others_waiting, 0u);
    EXPECT_FALSE(shows("waiting"));
    EXPECT_FALSE(button("Yes, add it to mine"));
}

TEST_F(Screens, a_sign_in_that_cannot_be_kept_says_so_and_stores_nothing) {
    vg_family::testing::FamilyServer server(vg_family::testing::default_people());
    const auto refuse = [](std::string_view) -> vg::Result<std::string> {
        return vg::error("no keyring");
    };
    start(server.base_address(), {}, vg_family::Sealer{refuse, refuse});
    ASSERT_TRUE(until([&] { return button("Sign in").has_value(); }));
    ASSERT_TRUE(h().click(*button("Sign in")));
    h().steps(3);
    type("ada");
    h().press(KeyCode::Enter);
    type("1234");
    ASSERT_TRUE(until([&] { return shows("couldn't keep your sign-in"); }));
    EXPECT_EQ(screen(), Screen::SignIn);
    const auto& form = world().resource<vorrel_games::family::Form>();
    EXPECT_FALSE(form.waiting);
    EXPECT_TRUE(form.pin.empty());
    EXPECT_FALSE(run->handle()->sync->family_status().signed_in);
    EXPECT_FALSE(std::filesystem::exists(folders.data / "account.json"));
}

}  // namespace
