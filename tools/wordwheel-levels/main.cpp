// wordwheel-levels: prints the built-in Wordwheel level list, or checks a list.
//
//   wordwheel-levels [--common FILE] [--large FILE]          print the list
//   wordwheel-levels [--common FILE] [--large FILE] --check LIST
#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check.hpp"
#include "generate.hpp"
#include "word_lists.hpp"

// Exit status 0 means the list was printed or passed its check, 1 that reading, generating or
// checking failed, and 2 that the arguments were wrong.
int main(int argc, char** argv) {
    using namespace wordwheel_levels;
    std::string common(COMMON_WORDS_PATH);
    std::string large(LARGE_WORDS_PATH);
    std::string check;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag counts only with a value after it, so a trailing "--check" falls through to the
        // usage text. A repeated flag keeps its last value.
        if ((arg == "--common" || arg == "--large" || arg == "--check") && i + 1 < argc) {
            (arg == "--common" ? common : arg == "--large" ? large : check) = argv[++i];
        } else {
            fmt::print(stderr,
                       "usage: wordwheel-levels [--common FILE] [--large FILE] [--check LIST]\n");
            return 2;
        }
    }
    auto lists = load_word_lists(common, large);
    if (!lists) {
        fmt::print(stderr, "wordwheel-levels: {}\n", lists.error());
        return 1;
    }
    if (!check.empty()) {
        // Binary mode keeps line endings as stored, so the checker gets the file's own bytes.
        std::ifstream in(check, std::ios::binary);
        if (!in) {
            fmt::print(stderr, "wordwheel-levels: cannot read {}\n", check);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        const auto problems = check_levels(text.str(), *lists);
        // Problems go to stdout and the summary to stderr, so redirected output holds only the
        // findings.
        for (const auto& p : problems) fmt::print("{}\n", p);
        if (!problems.empty()) {
            fmt::print(stderr, "{}: {} problems\n", check, problems.size());
            return 1;
        }
        fmt::print(stderr, "{}: every check passes\n", check);
        return 0;
    }
    // The text is written only once generation has succeeded, so a failure leaves stdout empty.
    auto text = generate_levels(*lists);
    if (!text) {
        fmt::print(stderr, "wordwheel-levels: {}\n", text.error());
        return 1;
    }
    std::fwrite(text->data(), 1, text->size(), stdout);
    return 0;
}
