// The who's-playing row's sentences from a snapshot.
#include "vorrel_games/family/who_texts.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace vorrel_games::family;
using vg_family::sync::FamilyStatus;
using vg_family::sync::GameCount;

// Builds status snapshots by hand and compares the sentences made from them, with no shell, server
// or thread involved. The helper signs Ada in and sets the unclaimed total to the sum of the
// per-game counts; tests that need the two to differ overwrite the total afterwards. The card is
// worded from the per-game counts, while the waiting line reports what those counts do not cover.
FamilyStatus signed_in_with(std::vector<GameCount> unclaimed) {
    FamilyStatus s;
    s.signed_in = vg_family::sync::SignedInPerson{7, "Ada"};
    s.unclaimed_by_game = std::move(unclaimed);
    for (const auto& g : s.unclaimed_by_game) s.unclaimed_waiting += g.count;
    return s;
}

TEST(WhoTexts, the_card_counts_the_games_and_picks_the_pronoun) {
    const UnclaimedCard one = unclaimed_card(signed_in_with({{"blockdrop", 1}}));
    EXPECT_EQ(one.question,
              "1 Blockdrop score was played on this device while nobody was signed in. Add it "
              "to Ada's scores?");
    EXPECT_EQ(one.yes_label, "Yes, add it to mine");
    EXPECT_EQ(one.no_label, "Not mine");
    EXPECT_EQ(one.explanation,
              "Yes sends it to the family board as Ada. Not mine keeps it on this device for "
              "whoever played it.");

    // A single game is named in the question by its display name, so "puzzlestack" becomes "Puzzle
    // Stack"; a count of 3 turns "it" into "them" in the question, the yes label and the
    // explanation.
    const UnclaimedCard three = unclaimed_card(signed_in_with({{"puzzlestack", 3}}));
    EXPECT_EQ(three.question,
              "3 Puzzle Stack scores were played on this device while nobody was signed in. "
              "Add them to Ada's scores?");
    EXPECT_EQ(three.yes_label, "Yes, add them to mine");
    EXPECT_EQ(three.explanation,
              "Yes sends them to the family board as Ada. Not mine keeps them on this device "
              "for whoever played them.");

    // With more than one game the question leads with the total, 3 + 2 + 1 = 6, and lists the
    // games in brackets in the snapshot's order. The id "marbleglide" appears unchanged.
    const UnclaimedCard several =
        unclaimed_card(signed_in_with({{"blockdrop", 3}, {"puzzlestack", 2}, {"marbleglide", 1}}));
    EXPECT_EQ(several.question,
              "6 scores (3 Blockdrop, 2 Puzzle Stack, 1 marbleglide) were played on this device "
              "while nobody was signed in. Add them to Ada's scores?");
}

TEST(WhoTexts, the_waiting_line_says_what_waits_for_whom) {
    struct Case {
        const char* what;
        FamilyStatus status;
        // An empty optional means that the row shows no line at all.
        std::optional<WaitingLine> line;
    };
    FamilyStatus nobody_waiting;
    nobody_waiting.unclaimed_waiting = 1;
    nobody_waiting.others_waiting = 2;
    FamilyStatus disowned_three = signed_in_with({});
    // A total of 3 with no per-game counts stands for scores the signed-in person has refused:
    // they still wait, but the card no longer offers them.
    disowned_three.unclaimed_waiting = 3;
    FamilyStatus disowned_one = signed_in_with({});
    disowned_one.unclaimed_waiting = 1;
    FamilyStatus offline = signed_in_with({});
    // With scores of her own waiting, the status message is not repeated; it turns the line into
    // the offline sentence, which names the server.
    offline.mine_waiting = 2;
    offline.status_message = "Can't reach the family board.";
    FamilyStatus message_only = signed_in_with({});
    // Nothing waits here, so the message itself becomes the line.
    message_only.status_message = "Can't reach the family board.";
    FamilyStatus card_and_more = signed_in_with({{"blockdrop", 2}});
    // The total of 3 replaces the helper's 2. The card covers two of them, so the line speaks of 3
    // - 2 = 1.
    card_and_more.unclaimed_waiting = 3;
    card_and_more.others_waiting = 4;  // not told while someone is signed in
    FamilyStatus mine_one = signed_in_with({});
    // Without a status message there is no sign of being offline, so the sentence stays short and
    // has the waiting icon.
    mine_one.mine_waiting = 1;

    const std::vector<Case> cases = {
        {"nothing waits", FamilyStatus{}, std::nullopt},
        {"nobody signed in", nobody_waiting,
         WaitingLine{ICON_WAITING,
                     "1 score waiting for someone to sign in. 2 scores waiting for their players "
                     "to sign in again."}},
        {"three disowned", disowned_three,
         WaitingLine{ICON_WAITING, "3 scores from nobody signed in waiting for their players."}},
        {"one disowned", disowned_one,
         WaitingLine{ICON_WAITING, "1 score from nobody signed in waiting for its player."}},
        {"offline", offline,
         WaitingLine{ICON_OFFLINE,
                     "2 scores waiting to send. They'll go when the app can reach "
                     "family.example."}},
        {"a status message alone", message_only,
         WaitingLine{ICON_OFFLINE, "Can't reach the family board."}},
        {"the card's scores are not counted", card_and_more,
         WaitingLine{ICON_WAITING, "1 score from nobody signed in waiting for its player."}},
        {"one of mine", mine_one, WaitingLine{ICON_WAITING, "1 score waiting to send."}},
    };
    for (const Case& c : cases) {
        const std::optional<WaitingLine> got = waiting_line(c.status, "family.example");
        // Checked first because the comparisons below dereference both optionals; when both are
        // empty the case is finished.
        ASSERT_EQ(got.has_value(), c.line.has_value()) << c.what;
        if (!got) continue;
        EXPECT_EQ(got->text, c.line->text) << c.what;
        EXPECT_EQ(got->icon, c.line->icon) << c.what;
    }
}

}  // namespace
