/*
 * Loads and writes the file that holds marbleglide progress for each player. Opening creates the
 * parent folders, asks for the lock, loads, and then decides by the outcome: a failed read is
 * reported, a newer version blocks, and anything else hands over the players. If some of the
 * content could not be read, the original bytes are copied aside before the file is rewritten with
 * what did load.
 */
#include "vg_core/store/marble_store.hpp"

#include "vg_core/json/read.hpp"
#include "vg_core/store/frame.hpp"
#include "vg_core/store/marble_progress.hpp"

namespace vg_core {

MarbleLoadOutcome marble_store_load(const std::filesystem::path& path) {
    vg::Result<std::optional<std::string>> read = read_whole_file(path);
    if (!read) {
        return LoadFailed{read.error()};
    }
    // A missing file and an empty one both count as a fresh start, not as a failure.
    if (!read->has_value() || (*read)->empty()) {
        return MarbleLoaded{};
    }
    std::string bytes = std::move(**read);
    vg::Result<json::Value> parsed = json::parse(bytes, {.max_depth = json::PROGRESS_MAX_DEPTH});
    // The version is checked before the frame is decoded, so a newer layout is reported as newer
    // and not as unreadable.
    if (parsed) {
        if (const StoredVersion v = stored_version_of(*parsed, FILE_VERSION); v.newer) {
            return LoadNewer{v.version};
        }
    }
    // Text that does not parse and a bad frame share the path below, which does not look at the
    // error text.
    vg::Result<Frame> frame = parsed ? frame_from_value(std::move(*parsed)) : vg::error("");
    MarbleLoaded out;
    if (!frame) {
        out.unreadable = true;
        out.bytes = std::move(bytes);
        return out;
    }
    // One bad record does not cost the others: three records with one bad give two players and
    // skipped = 1.
    for (const auto& [key, value] : frame->players) {
        vg::Result<marbleglide::Progress> progress = marble_progress_from_value(value);
        if (progress) {
            out.players.emplace(key, std::move(*progress));
        } else {
            ++out.skipped;
        }
    }
    out.bytes = std::move(bytes);
    return out;
}

vg::Status marble_store_write(const std::filesystem::path& path, const MarblePlayers& players) {
    json::Object map;
    for (const auto& [key, progress] : players) {
        map.set(key, marble_progress_to_value(progress));
    }
    vg::Result<std::string> text = write_frame(map);
    if (!text) {
        return vg::error(text.error());
    }
    return write_atomic(path, *text);
}

// An existing entry is returned unchanged; an unknown key first gets a default Progress.
marbleglide::Progress& marble_record_entry(MarblePlayers& players, const std::string& key) {
    return players.try_emplace(key).first->second;
}

MarbleOpening open_marble_file(const std::filesystem::path& path) {
    MarbleOpening out;
    if (std::optional<std::string> failed = make_parent_folders(path)) {
        out.report.error = std::move(failed);
        return out;
    }
    // Declared ahead of the load so that its lifetime spans the load, the copy and the rewrite.
    std::optional<StoreLock> lock = lock_store_file(path);
    MarbleLoadOutcome loaded = marble_store_load(path);
    if (auto* failed = std::get_if<LoadFailed>(&loaded)) {
        out.report.error = fmt::format("{}: {}", path.string(), failed->error);
    } else if (auto* newer = std::get_if<LoadNewer>(&loaded)) {
        out.blocked = newer->version;
        out.report.newer = newer->version;
    } else {
        auto& read = std::get<MarbleLoaded>(loaded);
        out.players = std::move(read.players);
        out.report.skipped = read.skipped;
        // The rewrite drops whatever was not understood, so it runs only once the copy exists. If
        // copying fails, the file is left as it was.
        if (read.unreadable || read.skipped > 0) {
            vg::Result<std::filesystem::path> copy = keep_bad_copy(path, read.bytes);
            if (!copy) {
                out.report.error = copy.error();
            } else {
                out.report.backed_up = true;
                if (vg::Status written = marble_store_write(path, out.players); !written) {
                    out.report.error = written.error();
                }
            }
        }
    }
    return out;
}

}  // namespace vg_core
