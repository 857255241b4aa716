// Keeping the Blockdrop game with the real store in the test's data folder: written
// once per change, never while a shape is only held or moved, dropped once over, and
// damaged, refused and newer files.
#include <fstream>
#include <sstream>

#include "engine/app/log.hpp"
#include "screen_fixture.hpp"
#include "vg_core/blockdrop/record.hpp"
#include "vg_core/json/read.hpp"
#include "vg_core/json/write.hpp"
#include "vg_core/store/game_records.hpp"

using namespace bdt;
namespace fs = std::filesystem;

namespace {

// Seven rows of eight dots make a board with no filled cell.
const std::vector<std::string> EMPTY(7, "........");

fs::path kept_path() {
    return vg_core::data_dir() / "blockdrop-game.json";
}
// A file that cannot be opened reads as an empty string, so an absent file needs no separate
// check. Binary mode leaves the bytes untranslated, which the exact comparisons below depend on.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// The folder is created first because an ofstream does not create missing folders. The stream is a
// temporary, so it is flushed and closed at the end of the statement, before a Screen can look at
// the file.
void write_bytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}
// The guest's record in the file, if any.
std::optional<rules::Saved> guest_record() {
    // Every step that fails gives nullopt: unparsable text, no players object, no guest entry or a
    // record the conversion refuses. An empty result therefore does not tell which of these
    // happened.
    const auto parsed = vg_core::json::parse(read_bytes(kept_path()));
    if (!parsed) return std::nullopt;
    const auto* players = parsed->if_object() ? parsed->object().find("players") : nullptr;
    if (!players || !players->if_object()) return std::nullopt;
    const auto* guest = players->object().find("guest");
    if (!guest) return std::nullopt;
    auto saved = vg_core::blockdrop_saved_from_value(*guest);
    if (!saved) return std::nullopt;
    return *saved;
}
// Counts only the top level of the data folder, by last extension. The folder must exist, since
// this form of directory_iterator throws otherwise.
size_t bad_copies() {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(vg_core::data_dir())) {
        if (e.path().extension() == ".bad") ++n;
    }
    return n;
}

}  // namespace

TEST(BlockdropKeeping, one_write_per_placement_none_while_held_or_moved) {
    Screen s(430, 880, 1.0, game_of(EMPTY, {"dot", "two-h", "dot"}));
    s.enter();
    // Asserted first because the next line dereferences the optional.
    ASSERT_TRUE(guest_record());
    EXPECT_EQ(*guest_record(), rules::blockdrop_saved_record(s.play().game));
    // Holds each distinct content in turn, beginning with what entering wrote. Only a change from
    // the last content is added, so rewriting identical bytes would not show up here.
    std::vector<std::string> seen{read_bytes(kept_path())};
    const auto frame = [&] {
        const std::string now = read_bytes(kept_path());
        if (now != seen.back()) seen.push_back(now);
    };
    s.press(KeyCode::Digit2);
    frame();
    for (KeyCode k : {KeyCode::ArrowLeft, KeyCode::ArrowDown, KeyCode::ArrowRight}) {
        s.press(k);
        frame();
    }
    EXPECT_EQ(seen.size(), 1u) << "a held shape changed the kept game";
    s.press(KeyCode::Enter);
    // The extra frames give a late or repeated change time to appear as a third content.
    for (int i = 0; i < 10; ++i) {
        s.step();
        frame();
    }
    // One content from entering and one from the placement.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(*guest_record(), rules::blockdrop_saved_record(s.play().game));
}

TEST(BlockdropKeeping, leaving_a_stuck_game_ends_it_and_drops_the_entry) {
    std::vector<std::string> sparse(7, std::string(8, '#'));
    for (size_t r = 0; r < 7; ++r) {
        for (size_t c = 0; c < 8; ++c) {
            // Any three neighbouring cells in a row hold exactly one gap: row 0 is open at columns
            // 0, 3 and 6. No 3 × 3 area is free, so none of the square-3 shapes fits and the game
            // is stuck from the start.
            if ((r + c) % 3 == 0) sparse[r][c] = '.';
        }
    }
    engine::LogCapture cap;
    Screen s(430, 880, 1.0, game_of(sparse, {"square-3", "square-3", "square-3"}));
    s.start();
    s.world().resource_mut<engine::NextState<vorrel_games::Screen>>().set(
        vorrel_games::Screen::Game);
    s.step();
    s.press(KeyCode::Escape);
    ASSERT_EQ(s.screen(), vorrel_games::Screen::Picker);
    EXPECT_EQ(cap.count_containing("blockdrop: left a finished game; ending it"), 1u);
    EXPECT_EQ(cap.count_containing("blockdrop: game over"), 1u);
    EXPECT_FALSE(guest_record());
    // The next entry starts a new game, which is kept at once.
    s.world().resource_mut<engine::NextState<vorrel_games::Screen>>().set(
        vorrel_games::Screen::Game);
    s.step(2);
    EXPECT_FALSE(s.play().game.stuck);
    EXPECT_EQ(s.play().over, bd::OVER_NONE);
    EXPECT_TRUE(guest_record());
}

TEST(BlockdropKeeping, damaged_refused_and_newer_files) {
    const rules::BlockdropGame start = game_of(EMPTY, {"dot", "dot", "dot"});
    {
        // Damaged: set aside, the start-up game plays and is kept.
        write_bytes(kept_path(), "{\"version\":1,\"players\":{\"guest\":");
        Screen s(430, 880, 1.0, start, true);
        s.enter();
        // The JSON text stops right after the guest key, so it cannot be parsed at all, unlike the
        // well-formed file in the next block.
        EXPECT_EQ(bad_copies(), 1u);
        EXPECT_EQ(s.play().game, start);
        EXPECT_EQ(*guest_record(), rules::blockdrop_saved_record(start));
    }
    {
        // A record the rules refuse (a shape that does not exist): silently none, then
        // replaced by the start-up game.
        rules::Saved refused = rules::blockdrop_saved_record(game_of(EMPTY, {"dot", "", ""}));
        // Only the name is changed in an otherwise valid record, so the refusal can come from
        // nothing else. Slot 0 was given a dot, which makes the dereference valid.
        refused.tray[0]->shape = "no-such-shape";
        vg_core::json::Object players;
        players.set("guest", vg_core::blockdrop_saved_to_value(refused));
        vg_core::json::Object file;
        file.set("version", 1);
        file.set("players", players);
        write_bytes(kept_path(), *vg_core::json::write(vg_core::json::Value(file)));
        engine::LogCapture cap;
        Screen s(430, 880, 1.0, start, true);
        s.enter();
        EXPECT_EQ(s.play().game, start);
        EXPECT_EQ(cap.count_containing("carrying on"), 0u);
        EXPECT_EQ(*guest_record(), rules::blockdrop_saved_record(start));
    }
    {
        // Newer: nothing restored, nothing written, one warning however long one plays.
        const std::string newer = R"({"version":2,"players":{}})";
        write_bytes(kept_path(), newer);
        engine::LogCapture cap;
        Screen s(430, 880, 1.0, start, true);
        s.enter();
        s.press(KeyCode::Digit1);
        s.press(KeyCode::Enter);
        s.press(KeyCode::Enter);
        // One slot key and two Enters give two placements, so the second Enter places a dot
        // without another slot key.
        EXPECT_EQ(s.play().game.placed, 2u);
        EXPECT_EQ(read_bytes(kept_path()), newer);
        // Entering and both placements together may log this only once.
        EXPECT_EQ(cap.count_containing("game in progress not saved"), 1u);
    }
}
