/*
 * Keeps the tours that files register during static initialisation, sorted by name for listing and
 * lookup.
 */
#include <algorithm>

#include "tour.hpp"

namespace screenshots {
namespace {

std::vector<Tour>& table() {
    // Built on first use, so registration works whichever file's statics are initialised first.
    static std::vector<Tour> all;
    return all;
}

}  // namespace

bool register_tour(std::string name, std::vector<std::string> steps, std::vector<std::string> sizes,
                   std::string home, int64_t clock_ms, bool family_server) {
    auto& all = table();
    all.push_back(Tour{std::move(name), std::move(steps), std::move(sizes), std::move(home),
                       clock_ms, family_server});
    // Adding and sorting move elements, so a pointer from find_tour holds only until the next
    // registration.
    std::sort(all.begin(), all.end(), [](const Tour& a, const Tour& b) { return a.name < b.name; });
    return true;
}

const std::vector<Tour>& tours() {
    return table();
}

const Tour* find_tour(const std::string& name) {
    for (const auto& tour : table())
        if (tour.name == name) return &tour;
    return nullptr;
}

}  // namespace screenshots
