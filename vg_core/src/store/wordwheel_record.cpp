/*
 * Converts a saved Wordwheel game to and from JSON. The reader asks record::Fields for each field
 * by its position in the name list, so the list and the numbers 0 to 5 have to change together.
 * Problems found on the way are left in f, and record::finish turns them into the result.
 */
#include "vg_core/store/game_records.hpp"
#include "vg_core/store/record_fields.hpp"

namespace vg_core {

vg::Result<wordwheel::Saved> wordwheel_saved_from_value(const json::Value& value) {
    record::Fields f(value, {"level", "letters", "found", "hinted", "bonus", "wheel"});
    wordwheel::Saved s;
    s.level = f.integer<std::uint64_t>(0);
    s.letters = f.text(1);
    s.found = f.texts(2);
    if (const json::Array* hinted = f.array(3)) {
        for (const json::Value& pair : *hinted) {
            const json::Array* cell = pair.if_array();
            // The null and size tests come before the indexing, so a pair like [3] gives nullopt
            // and fails below instead of being read past its end.
            const auto col = cell && cell->size() == 2
                                 ? record::integer_of<std::uint64_t>((*cell)[0])
                                 : std::nullopt;
            const auto row = cell && cell->size() == 2
                                 ? record::integer_of<std::uint64_t>((*cell)[1])
                                 : std::nullopt;
            if (!col || !row) {
                f.fail("a \"hinted\" cell is not [column, row]");
                break;
            }
            s.hinted.emplace_back(*col, *row);
        }
    }
    s.bonus = f.texts(4);
    s.wheel = f.text(5);
    return record::finish(f, std::move(s));
}

json::Value wordwheel_saved_to_value(const wordwheel::Saved& s) {
    json::Array found(s.found.begin(), s.found.end());
    json::Array bonus(s.bonus.begin(), s.bonus.end());
    json::Array hinted;
    for (const auto& [col, row] : s.hinted) {
        // Column first, the order in which the reader takes the pair apart.
        hinted.emplace_back(json::Array{col, row});
    }
    return json::Object{
        {"level", s.level},          {"letters", s.letters},
        {"found", std::move(found)}, {"hinted", std::move(hinted)},
        {"bonus", std::move(bonus)}, {"wheel", s.wheel},
    };
}

}  // namespace vg_core
