// screenshots: runs the program headless at a window size, plays a list of steps and
// saves a PNG of each screen it is asked to. Each run is private and repeatable: it gets
// a fresh temporary HOME, APPDATA, LOCALAPPDATA, XDG_RUNTIME_DIR and TMPDIR (removed
// afterwards), no family server (every request is offline) and no session bus (so no
// keyring), and pinned clocks that
// advance only with the frames' fake time, so two runs with the same arguments give
// the same PNGs.
//
//   screenshots [--tour NAME [--all-sizes]] [--size WxH] [--out DIR] [--assets ROOT]
//               [--home DIR] [--clock MS] [--seed N] [--keep-home] [--family-server]
//               [--list] [STEP...]
//
// --tour NAME   plays a named tour (tours/NAME.cpp; --list names them) at --size, else at
//               the tour's first size; --all-sizes plays it at each of its sizes.
//               Without a tour or steps: the picker tour.
// --home DIR    copies DIR's files into the run's data folder first (a name without a
//               slash is a fixture: tools/screenshots/fixtures/NAME).
// --clock MS    the wall clock at the first frame, ms since 1970 (default: the tour's,
//               2026-01-01 12:00 UTC).
// --seed N      the precise wall clock stands still at N ns since 1970 (in whole 100 ns),
//               so every new Marble Glide run has the seed N.
// --keep-home   keeps the private folders and prints where they are.
// --family-server  runs against tools/family-server (Ada 1234/7, Bo 0000/8), its test CA
//               in DIR/family-ca, instead of offline.
// ROOT is the folder holding assets/ (default: ENGINE_ASSET_ROOT, else the source tree).
//
// Steps (logical pixels; TEXT is a visible node's text, TEXT#n its n-th such node from
// 1, scrolled into view when outside the window):
//   key:NAME          press and release a key, named as the engine names it (Tab, Enter,
//                     Escape, ArrowRight, KeyA, Digit1, Space...)
//   hold:KEY:FRAMES   hold a key down for FRAMES frames
//   type:TEXT         a key press with its typed text for each character
//   click:TEXT[#n]    a mouse click on the node's centre
//   tap:TEXT[#n]      a touch tap on the node's centre
//   down:TEXT|X,Y     mouse to the node or the point, left button down (one frame)
//   move:TEXT|X,Y     mouse to the node or the point (one frame)
//   up                left button up (one frame)
//   touch-hold:X,Y:FRAMES  a touch held for FRAMES frames, then lifted
//   frames:N          N frames of 1/60 s;  frames:N@SECS  N frames of SECS each
//   wait:SECS         the real event loop for SECS of fake time (idle waits included)
//   until:TEXT:MAX    frames until TEXT shows, failing after MAX
//   resize:WxH        the window's logical size
//   shot:NAME         DIR/NAME.png, once loading pictures and fonts are in
//   score:GAME:POINTS a finished game's score handed to the family queue
//   server:JSON       switches of the family test server (see tools/family-server)
//   pause:family      holds the sync thread before its next command (a sign-in waits)
//   wait:family       lets it go, until it has done what it was asked and it shows
// "{size}" in a step becomes the window size ("430x880"). A step that cannot be done
// (unknown, malformed, or its text not found) ends the run with its number, status 2;
// a shot that was not written gives status 1.
//
// A screen adds its tour as one file, tours/<name>.cpp (see tour.hpp); CTest plays every
// tour at each of its sizes and checks that each shot was written.

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/testing/headless.hpp"
#include "player.hpp"
#include "tour.hpp"
#include "vorrel_games/run_app.hpp"

namespace fs = std::filesystem;

namespace {

std::optional<vorrel_games::shell::WindowSize> size_named(std::string_view text) {
    if (text.find('x') == std::string_view::npos) return std::nullopt;
    return vorrel_games::shell::parse_window_size(text);
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The run's private folders, made fresh and removed at the end.
// The caller's temporary folder, read before the first run replaces TMPDIR.
const std::string& caller_temp() {
    static const std::string tmp = [] {
        const char* t = std::getenv("TMPDIR");
        return std::string(t && *t ? t : "/tmp");
    }();
    return tmp;
}

class PrivateFolders {
public:
    PrivateFolders() {
        std::string pattern = caller_temp() + "/vg-screenshots-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        root_ = pattern;
        for (const char* sub : {"home", "appdata", "localappdata", "runtime", "tmp"}) {
            fs::create_directories(root_ / sub);
            chmod((root_ / sub).c_str(), 0700);
        }
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("APPDATA", (root_ / "appdata").c_str(), 1);
        setenv("LOCALAPPDATA", (root_ / "localappdata").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        // Not https: every family request is offline, whatever the caller's setting.
        setenv("VG_FAMILY_SERVER", "offline", 1);
        // No session bus: a sign-in is never sealed into the caller's keyring.
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
    ~PrivateFolders() {
        std::error_code ec;
        if (!keep_ && !root_.empty()) fs::remove_all(root_, ec);
    }
    [[nodiscard]] bool ok() const { return !root_.empty(); }
    [[nodiscard]] fs::path data_folder() const { return root_ / "appdata" / "Vorrel Games"; }
    [[nodiscard]] const fs::path& root() const { return root_; }
    void keep() { keep_ = true; }

private:
    fs::path root_;
    bool keep_ = false;
};

struct Run {
    std::vector<std::string> steps;
    vorrel_games::shell::WindowSize size;
    std::string home;
    int64_t clock_ms = screenshots::Tour::DEFAULT_CLOCK_MS;
    std::optional<uint64_t> seed;
    fs::path out;
    bool keep_home = false;
    bool family_server = false;
};

fs::path fixture_path(const std::string& home) {
    if (home.find('/') != std::string::npos) return home;
    return fs::path(VG_SOURCE_DIR) / "tools/screenshots/fixtures" / home;
}

int play(const Run& run) {
    PrivateFolders folders;
    if (!folders.ok()) {
        fmt::print(stderr, "screenshots: cannot make the private folders\n");
        return 2;
    }
    if (run.keep_home) {
        folders.keep();
        fmt::print("private folders: {}\n", folders.root().string());
    }
    if (!run.home.empty()) {
        const fs::path from = fixture_path(run.home);
        std::error_code ec;
        fs::create_directories(folders.data_folder(), ec);
        fs::copy(from, folders.data_folder(), fs::copy_options::recursive, ec);
        if (ec || !fs::is_directory(from)) {
            fmt::print(stderr, "screenshots: cannot copy {}: {}\n", from.string(), ec.message());
            return 2;
        }
    }
    std::error_code ec;
    fs::create_directories(run.out, ec);

    // Outlives the program, whose sync thread talks to it until the end.
    std::unique_ptr<screenshots::FamilyServerRun> family;
    if (run.family_server) {
        std::string error;
        family = screenshots::FamilyServerRun::start(run.out / "family-ca", error);
        if (!family) {
            fmt::print(stderr, "screenshots: {}\n", error);
            return 2;
        }
    }
    engine::testing::HeadlessOptions options;
    options.window = vorrel_games::primary_window(vorrel_games::shell::clamp_window_size(run.size));
    engine::testing::HeadlessApp harness(options);
    vorrel_games::ShellOptions shell;
    shell.clocks =
        vorrel_games::clocks_following([&harness] { return harness.now(); }, run.clock_ms);
    if (run.seed) {
        const uint64_t ticks = vg::UNIX_EPOCH_TICKS + *run.seed / 100;
        shell.clocks.wall_ticks = [ticks] { return ticks; };
    }
    if (family) shell.family = family->options();
    vorrel_games::add_shell(harness.app(), std::move(shell));
    harness.step();
    screenshots::Player player(harness, run.out);
    player.use_family_server(family.get());
    player.settle();
    const std::string tag = fmt::format("{}x{}", run.size.width, run.size.height);
    for (size_t i = 0; i < run.steps.size(); ++i) {
        const std::string step = replace_all(run.steps[i], "{size}", tag);
        if (!player.run(step)) {
            fmt::print(stderr, "screenshots: step {} ({}): {}\n", i + 1, step, player.error());
            return 2;
        }
    }
    int missing = 0;
    for (const auto& file : player.shots()) {
        if (fs::is_regular_file(file) && fs::file_size(file) > 0) {
            fmt::print("{}\n", file.string());
        } else {
            fmt::print(stderr, "screenshots: {} was not written\n", file.string());
            ++missing;
        }
    }
    return missing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    (void)caller_temp();
    std::optional<vorrel_games::shell::WindowSize> size;
    Run run;
    run.out = "screenshots";
    std::optional<std::string> tour_name, home;
    std::optional<int64_t> clock_ms;
    bool all_sizes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--size" && has_value) {
            size = size_named(argv[++i]);
            if (!size) {
                fmt::print(stderr, "screenshots: bad size {}\n", argv[i]);
                return 2;
            }
        } else if (arg == "--out" && has_value) {
            run.out = argv[++i];
        } else if (arg == "--assets" && has_value) {
            setenv("ENGINE_ASSET_ROOT", argv[++i], 1);
        } else if (arg == "--tour" && has_value) {
            tour_name = argv[++i];
        } else if (arg == "--home" && has_value) {
            home = argv[++i];
        } else if (arg == "--clock" && has_value) {
            char* end = nullptr;
            clock_ms = std::strtoll(argv[++i], &end, 10);
            if (*end != '\0') {
                fmt::print(stderr, "screenshots: bad clock {}\n", argv[i]);
                return 2;
            }
        } else if (arg == "--seed" && has_value) {
            char* end = nullptr;
            run.seed = std::strtoull(argv[++i], &end, 10);
            if (*end != '\0') {
                fmt::print(stderr, "screenshots: bad seed {}\n", argv[i]);
                return 2;
            }
        } else if (arg == "--all-sizes") {
            all_sizes = true;
        } else if (arg == "--keep-home") {
            run.keep_home = true;
        } else if (arg == "--family-server") {
            run.family_server = true;
        } else if (arg == "--list") {
            for (const auto& tour : screenshots::tours())
                fmt::print("{} {}\n", tour.name, fmt::join(tour.sizes, " "));
            return 0;
        } else if (arg.starts_with("--")) {
            fmt::print(stderr, "screenshots: unknown option {}\n", arg);
            return 2;
        } else {
            run.steps.emplace_back(arg);
        }
    }
    if (!std::getenv("ENGINE_ASSET_ROOT")) setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);

    std::vector<vorrel_games::shell::WindowSize> sizes;
    if (tour_name || run.steps.empty()) {
        const screenshots::Tour* tour = screenshots::find_tour(tour_name.value_or("picker"));
        if (!tour) {
            fmt::print(stderr, "screenshots: no tour named {}\n", *tour_name);
            return 2;
        }
        run.steps.insert(run.steps.begin(), tour->steps.begin(), tour->steps.end());
        run.home = tour->home;
        run.clock_ms = tour->clock_ms;
        run.family_server = run.family_server || tour->family_server;
        for (const auto& s : tour->sizes)
            if (const auto parsed = size_named(s)) sizes.push_back(*parsed);
        if (!all_sizes && !sizes.empty()) sizes.resize(1);
    }
    if (size) sizes = {*size};
    if (sizes.empty()) sizes = {vorrel_games::shell::DEFAULT_WINDOW_SIZE};
    if (home) run.home = *home;
    if (clock_ms) run.clock_ms = *clock_ms;

    int status = 0;
    for (const auto& s : sizes) {
        run.size = s;
        status = std::max(status, play(run));
        if (status == 2) break;
    }
    return status;
}
