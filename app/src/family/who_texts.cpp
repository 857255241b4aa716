/*
 * Builds the wording about scores that have not been sent yet, from one FamilyStatus snapshot.
 * unclaimed_card writes the question put to the signed-in player about scores made while nobody
 * was signed in, and waiting_line writes one line summing up what is still queued. Both count the
 * claimable scores with the same helper, so while someone is signed in the line leaves out what
 * the card already asks about. Nothing is stored between calls, and glyph stands apart as a plain
 * UTF-8 encoder.
 */
#include "vorrel_games/family/who_texts.hpp"

#include <fmt/format.h>

namespace vorrel_games::family {
namespace {

// A word without a case here comes back unchanged, so its score still gets a complete sentence.
std::string game_shown_name(const std::string& word) {
    if (word == "blockdrop") return "Blockdrop";
    if (word == "puzzlestack") return "Puzzle Stack";
    return word;
}

uint64_t unclaimed_total(const vg_family::sync::FamilyStatus& status) {
    uint64_t n = 0;
    for (const auto& g : status.unclaimed_by_game) n += g.count;
    return n;
}

std::string_view scores(uint64_t n) {
    return n == 1 ? "score" : "scores";
}
std::string_view players(uint64_t n) {
    return n == 1 ? "its player" : "their players";
}

}  // namespace

// Encodes one code point as one to four UTF-8 bytes, picked by range. U+E242 takes the three-byte
// branch and gives EE 89 82.
std::string glyph(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

UnclaimedCard unclaimed_card(const vg_family::sync::FamilyStatus& status) {
    const auto& games = status.unclaimed_by_game;
    const uint64_t n = unclaimed_total(status);
    const std::string_view it = n == 1 ? "it" : "them";
    const std::string name = status.signed_in ? status.signed_in->name : std::string();

    std::string lead;
    if (games.size() == 1 && games[0].count == 1) {
        lead = fmt::format("1 {} score was", game_shown_name(games[0].game));
    } else if (games.size() == 1) {
        lead = fmt::format("{} {} scores were", games[0].count, game_shown_name(games[0].game));
    } else {
        // With several games the total comes first and the split follows: 2 for Blockdrop and 1
        // for Puzzle Stack read "3 scores (2 Blockdrop, 1 Puzzle Stack) were".
        std::string parts;
        for (const auto& g : games) {
            if (!parts.empty()) parts += ", ";
            parts += fmt::format("{} {}", g.count, game_shown_name(g.game));
        }
        lead = fmt::format("{} scores ({}) were", n, parts);
    }
    return UnclaimedCard{
        fmt::format("{} played on this device while nobody was signed in. Add {} to {}'s scores?",
                    lead, it, name),
        fmt::format("Yes, add {} to mine", it),
        "Not mine",
        fmt::format("Yes sends {0} to the family board as {1}. Not mine keeps {0} on this device "
                    "for whoever played {0}.",
                    it, name),
    };
}

std::optional<WaitingLine> waiting_line(const vg_family::sync::FamilyStatus& status,
                                        std::string_view host) {
    const bool signed_in = status.signed_in.has_value();
    std::string text;
    auto add = [&text](const std::string& sentence) {
        if (!text.empty()) text += ' ';
        text += sentence;
    };
    if (status.mine_waiting > 0) {
        std::string s =
            fmt::format("{} {} waiting to send.", status.mine_waiting, scores(status.mine_waiting));
        if (status.status_message) s += fmt::format(" They'll go when the app can reach {}.", host);
        add(s);
    }
    const uint64_t n = signed_in ? unclaimed_total(status) : 0;
    // The card covers n of these scores, so just the rest is reported: 5 waiting with 3 on the
    // card leaves 2. The comparison comes first because the unsigned subtraction would wrap to a
    // huge number if n were larger.
    const uint64_t u = status.unclaimed_waiting > n ? status.unclaimed_waiting - n : 0;
    if (u > 0) {
        add(signed_in ? fmt::format("{} {} from nobody signed in waiting for {}.", u, scores(u),
                                    players(u))
                      : fmt::format("{} {} waiting for someone to sign in.", u, scores(u)));
    }
    if (!signed_in && status.others_waiting > 0) {
        add(fmt::format("{} {} waiting for {} to sign in again.", status.others_waiting,
                        scores(status.others_waiting), players(status.others_waiting)));
    }
    // The status message becomes the text when no sentence was added above; without one there is
    // no line at all.
    if (text.empty()) {
        if (!status.status_message) return std::nullopt;
        text = *status.status_message;
    }
    return WaitingLine{status.status_message ? ICON_OFFLINE : ICON_WAITING, std::move(text)};
}

}  // namespace vorrel_games::family
