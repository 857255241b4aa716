// json-check FILE: exit 0 when the strict JSON reader accepts the file, 1 when it
// refuses it (or the file cannot be read), 2 on a wrong command line.
//   --max-depth N      nesting allowed (default 128; progress files use 127)
//   --refuse-repeats   a member name given twice in one object is refused
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vg_core/json/read.hpp"
#include "vg_core/store/files.hpp"

int main(int argc, char** argv) {
    vg_core::json::ReadOptions options;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--max-depth") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long long n = std::strtoull(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0') {
                std::fprintf(stderr, "json-check: --max-depth takes a number\n");
                return 2;
            }
            options.max_depth = static_cast<std::size_t>(n);
        } else if (std::strcmp(argv[i], "--refuse-repeats") == 0) {
            options.repeats = vg_core::json::Repeats::Refuse;
        } else if (file == nullptr && argv[i][0] != '-') {
            file = argv[i];
        } else {
            file = nullptr;
            break;
        }
    }
    if (file == nullptr) {
        std::fprintf(stderr, "usage: json-check [--max-depth N] [--refuse-repeats] FILE\n");
        return 2;
    }
    vg::Result<std::optional<std::string>> bytes = vg_core::read_whole_file(file);
    if (!bytes || !bytes->has_value()) {
        std::fprintf(stderr, "json-check: %s: %s\n", file,
                     bytes ? "No such file or directory" : bytes.error().c_str());
        return 1;
    }
    vg::Result<vg_core::json::Value> value = vg_core::json::parse(**bytes, options);
    if (!value) {
        std::fprintf(stderr, "json-check: %s: %s\n", file, value.error().c_str());
        return 1;
    }
    return 0;
}
