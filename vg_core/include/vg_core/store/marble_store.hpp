// The Marble Glide progress store: every player's Progress in "marbleglide.json",
// changed by shop actions written through at once under the file's lock. A newer file
// blocks the store for the run; changes that could not be written wait in `unwritten`
// and are applied again to what the next write reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vg_base/result.hpp"
#include "vg_core/marbleglide/progress.hpp"
#include "vg_core/marbleglide/shop.hpp"
#include "vg_core/store/files.hpp"
#include "vg_core/store/player_key.hpp"
#include "vg_core/store/progress_store.hpp"

namespace vg_core {

using MarblePlayers = std::map<std::string, marbleglide::Progress>;

struct MarbleLoaded {
    MarblePlayers players;
    std::uint64_t skipped = 0;  // entries dropped because they did not read
    bool unreadable = false;    // the file was not a well-formed frame; no players then
    std::string bytes;          // as read, for a ".bad" copy
};
using MarbleLoadOutcome = std::variant<MarbleLoaded, LoadNewer, LoadFailed>;

// Reads the file; never locks, never copies, never writes.
[[nodiscard]] MarbleLoadOutcome marble_store_load(const std::filesystem::path& path);
// Writes the frame of these players with write_atomic; never locks.
[[nodiscard]] vg::Status marble_store_write(const std::filesystem::path& path,
                                            const MarblePlayers& players);

// The player's record, a default one put in first when there is none.
[[nodiscard]] marbleglide::Progress& marble_record_entry(MarblePlayers& players,
                                                         const std::string& key);

// `Rules` gives the change and what applying it gives:
//   using Action = …; using Outcome = …;
//   static Outcome apply(marbleglide::Progress&, const Action&);
//   static bool refused(const Outcome&);
template <typename Rules>
struct MarbleProgressStore {
    using Action = typename Rules::Action;
    using Outcome = typename Rules::Outcome;

    std::optional<std::uint64_t> blocked;  // the newer version found; never cleared
    std::filesystem::path path;
    std::vector<std::pair<std::string, Action>> unwritten;  // accepted, not yet in the file
    MarblePlayers players;  // every change of this run, written or not
};

template <typename Rules>
struct MarblePut {
    typename Rules::Outcome outcome;
    std::optional<std::string> error;  // the change is applied in memory but not in the file
};

// A copy of the player's record, or the default record. Adds nothing.
template <typename Rules>
[[nodiscard]] marbleglide::Progress marble_record_or_default(
    const MarbleProgressStore<Rules>& store, const PlayerKey& player) {
    const auto it = store.players.find(player_key_string(player));
    return it == store.players.end() ? marbleglide::Progress{} : it->second;
}

template <typename Rules>
[[nodiscard]] MarbleLoadOutcome store_load(const MarbleProgressStore<Rules>& store) {
    return marble_store_load(store.path);
}
template <typename Rules>
[[nodiscard]] vg::Status store_write(const MarbleProgressStore<Rules>& store,
                                     const MarblePlayers& players) {
    return marble_store_write(store.path, players);
}

namespace detail {

template <typename Rules>
void apply_unwritten(const MarbleProgressStore<Rules>& store, MarblePlayers& base) {
    for (const auto& [key, action] : store.unwritten) {
        (void)Rules::apply(marble_record_entry(base, key), action);
    }
}

}  // namespace detail

namespace detail {

// Under the caller's lock: the records a write starts from (the file read afresh with
// the unwritten changes on top), or the store's own records and the reason the file
// must not be written. A damaged file whose bytes could not be set aside is not
// written over: the changes wait in memory as after a failed read.
template <typename Rules>
[[nodiscard]] std::pair<MarblePlayers, std::optional<std::string>> write_base(
    MarbleProgressStore<Rules>& store) {
    if (store.blocked) {
        return {store.players, newer_version_message(store.path, *store.blocked)};
    }
    MarbleLoadOutcome loaded = marble_store_load(store.path);
    if (auto* newer = std::get_if<LoadNewer>(&loaded)) {
        store.blocked = newer->version;
        return {store.players, newer_version_message(store.path, newer->version)};
    }
    if (auto* failed = std::get_if<LoadFailed>(&loaded)) {
        return {store.players, failed->error};
    }
    auto& read = std::get<MarbleLoaded>(loaded);
    if (read.unreadable || read.skipped > 0) {
        if (vg::Result<std::filesystem::path> copy = keep_bad_copy(store.path, read.bytes);
            !copy) {
            return {store.players, copy.error()};
        }
    }
    MarblePlayers base = std::move(read.players);
    apply_unwritten(store, base);
    return {std::move(base), std::nullopt};
}

}  // namespace detail

template <typename Rules>
[[nodiscard]] MarblePut<Rules> store_put(MarbleProgressStore<Rules>& store, const PlayerKey& player,
                                         const typename Rules::Action& action) {
    const std::string key = player_key_string(player);
    std::optional<StoreLock> lock = lock_store_file(store.path);
    auto [base, error] = detail::write_base(store);
    typename Rules::Outcome outcome = Rules::apply(marble_record_entry(base, key), action);
    if (Rules::refused(outcome)) {
        store.players = std::move(base);
        return {std::move(outcome), std::nullopt};
    }
    store.unwritten.emplace_back(key, action);
    if (!error) {
        if (vg::Status written = marble_store_write(store.path, base); !written) {
            error = written.error();
        }
    }
    lock.reset();
    if (!error) {
        store.unwritten.clear();
    }
    store.players = std::move(base);
    return {std::move(outcome), std::move(error)};
}

// Another try for the changes earlier writes could not make, with the same locked
// read and rules as store_put; nothing happens when none waits. Gives the failure.
template <typename Rules>
[[nodiscard]] std::optional<std::string> store_flush(MarbleProgressStore<Rules>& store) {
    if (store.unwritten.empty()) {
        return std::nullopt;
    }
    std::optional<StoreLock> lock = lock_store_file(store.path);
    auto [base, error] = detail::write_base(store);
    if (!error) {
        if (vg::Status written = marble_store_write(store.path, base); !written) {
            error = written.error();
        }
    }
    lock.reset();
    if (!error) {
        store.unwritten.clear();
    }
    store.players = std::move(base);
    return error;
}

// Reads the file again (the screen does it before showing a player's progress), with
// the unwritten changes applied on top. Makes no copy of a damaged file.
template <typename Rules>
void store_reload(MarbleProgressStore<Rules>& store) {
    if (store.blocked) {
        return;
    }
    std::optional<StoreLock> lock = lock_store_file(store.path);
    MarbleLoadOutcome loaded = marble_store_load(store.path);
    if (auto* read = std::get_if<MarbleLoaded>(&loaded)) {
        MarblePlayers base = std::move(read->players);
        detail::apply_unwritten(store, base);
        store.players = std::move(base);
    }
}

// Opening without the rules: the loaded players, the blocked version and the report.
struct MarbleOpening {
    std::optional<std::uint64_t> blocked;
    MarblePlayers players;
    LoadReport report;
};
[[nodiscard]] MarbleOpening open_marble_file(const std::filesystem::path& path);

template <typename Rules>
struct StoreOpener<MarbleProgressStore<Rules>> {
    static Opened<MarbleProgressStore<Rules>> open(const std::filesystem::path& path) {
        MarbleOpening opening = open_marble_file(path);
        MarbleProgressStore<Rules> store;
        store.path = path;
        store.blocked = opening.blocked;
        store.players = std::move(opening.players);
        return {std::move(store), std::move(opening.report)};
    }
};

// The store the Marble Glide screen uses: changes are the shop's actions.
struct MarbleShopRules {
    using Action = marbleglide::ShopAction;
    using Outcome = marbleglide::ShopResult;
    static Outcome apply(marbleglide::Progress& progress, const Action& action) {
        return marbleglide::apply_shop_action(progress, action);
    }
    static bool refused(const Outcome& outcome) {
        return std::holds_alternative<marbleglide::Refused>(outcome);
    }
};
using MarbleStore = MarbleProgressStore<MarbleShopRules>;

}  // namespace vg_core
