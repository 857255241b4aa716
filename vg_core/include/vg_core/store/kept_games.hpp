// KeptGames: one game's games in progress, one record per player in the game's file.
// The game screen hands over its state (keep_set) and flushes (save_if_changed); only a
// state that differs from what was last written or read for that player reaches the
// file, through a read-modify-write under the file's lock (keep_write). A write that
// fails keeps its change for the next write that succeeds.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include "vg_base/result.hpp"
#include "vg_core/json/read.hpp"
#include "vg_core/json/write.hpp"
#include "vg_core/store/files.hpp"
#include "vg_core/store/game_file.hpp"
#include "vg_core/store/load_report.hpp"
#include "vg_core/store/player_key.hpp"

namespace vg_core {

// Where a store's reports go; the program sends them to its log (target
// "vorrel_games::keep") and its error log. Unset hooks drop the text.
struct KeepHooks {
    std::function<void(const std::string&)> info;
    std::function<void(const std::string&)> warn;
    std::function<void(const std::string&)> error_log;
};

// `Form` is one of RunForm, PuzzlestackForm, SudokuForm, BlockdropForm, WordwheelForm
// (game_records.hpp): the record type, its reader, writer and equality.
template <typename Form>
class KeptGames {
public:
    using Record = typename Form::Record;
    using Game = std::optional<Record>;  // none: no game in progress

    KeptGames(std::filesystem::path path, std::string word, KeepHooks hooks)
        : path_(std::move(path)), word_(std::move(word)), hooks_(std::move(hooks)) {}
    KeptGames(KeptGames&& o) noexcept
        : path_(std::move(o.path_)),
          word_(std::move(o.word_)),
          hooks_(std::move(o.hooks_)),
          blocked_(o.blocked_),
          unwritten_(std::move(o.unwritten_)),
          current_(std::move(o.current_)),
          stored_(std::move(o.stored_)),
          failure_logged_(o.failure_logged_),
          image_(std::move(o.image_)),
          live_(std::exchange(o.live_, false)) {}
    KeptGames& operator=(KeptGames&&) = delete;
    KeptGames(const KeptGames&) = delete;
    KeptGames& operator=(const KeptGames&) = delete;
    // A game still pending reaches the file, and changes that earlier writes could not
    // make are tried once more.
    ~KeptGames() {
        if (!live_) {
            return;  // moved from
        }
        save_if_changed();
        if (!unwritten_.empty() && !blocked_) {
            if (vg::Status written = write_unwritten(); !written) {
                report_failure(written.error());
            }
        }
    }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] const std::string& word() const { return word_; }
    [[nodiscard]] std::optional<std::uint64_t> blocked() const { return blocked_; }
    [[nodiscard]] const std::map<std::string, Game>& unwritten() const { return unwritten_; }
    [[nodiscard]] bool failure_logged() const { return failure_logged_; }

    // Opening: make the folder, read the file under its lock, drop entries the game
    // can no longer read, set a damaged file aside and rewrite it, report.
    [[nodiscard]] LoadReport open() {
        LoadReport report;
        if (std::optional<std::string> failed = make_parent_folders(path_)) {
            report.error = std::move(failed);
        } else {
            std::optional<StoreLock> lock = lock_store_file(path_);
            GameFileLoad loaded = load_game_file(path_);
            if (auto* failed_read = std::get_if<LoadFailed>(&loaded)) {
                report.error = fmt::format("{}: {}", path_.string(), failed_read->error);
            } else if (auto* newer = std::get_if<LoadNewer>(&loaded)) {
                blocked_ = newer->version;
                report.newer = newer->version;
            } else {
                auto& read = std::get<GameFileLoaded>(loaded);
                json::Object kept;
                for (auto& [key, value] : read.players) {
                    if (Form::from_value(value)) {
                        kept.set(key, std::move(value));
                    } else {
                        ++report.skipped;
                    }
                }
                if (report.skipped > 0 || read.bad) {
                    vg::Result<std::filesystem::path> copy = keep_bad_copy(path_, read.raw);
                    if (!copy) {
                        report.error = copy.error();
                    } else {
                        report.backed_up = true;
                        if (vg::Status written = save_game_file(path_, kept); !written) {
                            report.error = written.error();
                        } else {
                            remember_image(kept);
                        }
                    }
                } else {
                    remember_image(kept, std::move(read.raw));
                }
            }
        }
        say(hooks_.info,
            fmt::format("{}: game in progress kept in {} ({})", word_, path_.string(), report));
        if (report.error) {
            say(hooks_.error_log, fmt::format("{} game in progress: {}", word_, *report.error));
        }
        return report;
    }

    // Hands over the player's game; a pending game of another player is flushed first.
    void keep_set(const PlayerKey& player, Game game) {
        if (current_ && current_->first != player) {
            save_if_changed();
        }
        current_.emplace(player, std::move(game));
    }

    // The write-through of one player's game.
    [[nodiscard]] vg::Status keep_write(const PlayerKey& player, Game game) {
        unwritten_.insert_or_assign(player_key_string(player), std::move(game));
        if (blocked_) {
            return vg::error(newer_version_message(path_, *blocked_));
        }
        return write_unwritten();
    }

    // The player's kept game, from the changes not yet written or else from the file;
    // remembered as what the file holds for the player.
    [[nodiscard]] Game keep_get(const PlayerKey& player) {
        const std::string key = player_key_string(player);
        Game out;
        if (auto it = unwritten_.find(key); it != unwritten_.end()) {
            out = it->second;
        } else if (!blocked_) {
            out = read_player(key);
        }
        stored_.insert_or_assign(key, out);
        return out;
    }

    // The flush: writes the pending game when it differs from the player's last
    // written or read value. The first failure of the run is reported.
    void save_if_changed() {
        save_if_changed_loosely([](const Game&, const Game&) { return false; });
    }

    // The flush with a looser test of "unchanged": when `unchanged(last, pending)` holds
    // for the player's last written value but the two are not equal, the pending game
    // is put back to be written by a later flush.
    template <typename Test>
    void save_if_changed_loosely(Test&& unchanged) {
        if (!current_) {
            return;
        }
        auto [player, game] = std::move(*current_);
        current_.reset();
        std::string key = player_key_string(player);
        if (auto it = stored_.find(key); it != stored_.end()) {
            if (same(it->second, game)) {
                return;
            }
            if (unchanged(it->second, game)) {
                current_.emplace(std::move(player), std::move(game));
                return;
            }
        }
        if (vg::Status written = keep_write(player, game); !written) {
            report_failure(written.error());
        }
        stored_.insert_or_assign(std::move(key), std::move(game));
    }

    [[nodiscard]] static bool same(const Game& a, const Game& b) {
        if (a.has_value() != b.has_value()) {
            return false;
        }
        return !a || Form::equal(*a, *b);
    }

private:
    static void say(const std::function<void(const std::string&)>& hook, const std::string& text) {
        if (hook) {
            hook(text);
        }
    }

    void report_failure(const std::string& error) {
        if (failure_logged_) {
            return;
        }
        failure_logged_ = true;
        say(hooks_.warn, fmt::format("{}: game in progress not saved: {}", word_, error));
        say(hooks_.error_log, fmt::format("{} game in progress: {}", word_, error));
    }

    // Steps 3 to 8 of the write-through: under the lock, read the file, apply every
    // unwritten change, write it whole. When the file holds exactly what this store last
    // read or wrote, it is not parsed again and only the changed players are written
    // anew; anything else (another copy of the program, an edit by hand) is read whole.
    [[nodiscard]] vg::Status write_unwritten() {
        std::optional<StoreLock> lock = lock_store_file(path_);
        vg::Result<std::optional<std::string>> read = read_whole_file(path_);
        if (!read) {
            return vg::error(read.error());
        }
        std::map<std::string, std::string> players;
        if (image_ && read->has_value() && **read == image_->bytes) {
            players = std::move(image_->players);
        } else {
            GameFileLoad loaded = game_file_from_bytes(std::move(*read));
            if (auto* newer = std::get_if<LoadNewer>(&loaded)) {
                blocked_ = newer->version;
                return vg::error(newer_version_message(path_, newer->version));
            }
            auto& file = std::get<GameFileLoaded>(loaded);
            if (file.bad) {
                if (vg::Result<std::filesystem::path> copy = keep_bad_copy(path_, file.raw);
                    !copy) {
                    return vg::error(copy.error());
                }
            } else {
                vg::Result<std::map<std::string, std::string>> texts =
                    game_file_player_texts(file.players);
                if (!texts) {
                    return vg::error(texts.error());
                }
                players = std::move(*texts);
            }
        }
        // From here the image no longer matches what it names; it is made anew only
        // once the write has succeeded.
        image_.reset();
        for (const auto& [key, game] : unwritten_) {
            if (game) {
                vg::Result<std::string> text = json::write(Form::to_value(*game));
                if (!text) {
                    return vg::error(text.error());
                }
                players.insert_or_assign(key, std::move(*text));
            } else {
                players.erase(key);
            }
        }
        std::string bytes = game_file_text(players);
        if (vg::Status written = write_atomic(path_, bytes); !written) {
            return written;
        }
        image_ = GameFileImage{std::move(bytes), std::move(players)};
        unwritten_.clear();
        return vg::success();
    }

    // The player's value in the file as it is now, under the lock; none when the file
    // holds nothing readable for the player.
    [[nodiscard]] Game read_player(const std::string& key) {
        std::optional<StoreLock> lock = lock_store_file(path_);
        vg::Result<std::optional<std::string>> read = read_whole_file(path_);
        if (!read) {
            return std::nullopt;
        }
        if (image_ && read->has_value() && **read == image_->bytes) {
            auto it = image_->players.find(key);
            if (it == image_->players.end()) {
                return std::nullopt;
            }
            vg::Result<json::Value> value =
                json::parse(it->second, {.max_depth = json::GAMES_MAX_DEPTH});
            if (!value) {
                return std::nullopt;
            }
            vg::Result<Record> record = Form::from_value(*value);
            return record ? Game(std::move(*record)) : std::nullopt;
        }
        std::string raw = read->value_or(std::string());
        GameFileLoad loaded = game_file_from_bytes(std::move(*read));
        auto* file = std::get_if<GameFileLoaded>(&loaded);
        if (file == nullptr) {
            return std::nullopt;
        }
        Game out;
        if (const json::Value* value = file->players.find(key)) {
            if (vg::Result<Record> record = Form::from_value(*value)) {
                out = std::move(*record);
            }
        }
        if (!file->bad) {
            remember_image(file->players, std::move(raw));
        }
        return out;
    }

    // Remembers what the file holds: `bytes` when given, else the text written for these
    // players.
    void remember_image(const json::Object& players, std::optional<std::string> bytes = {}) {
        vg::Result<std::map<std::string, std::string>> texts = game_file_player_texts(players);
        if (!texts) {
            image_.reset();
            return;
        }
        std::string file_bytes = bytes ? std::move(*bytes) : game_file_text(*texts);
        image_ = GameFileImage{std::move(file_bytes), std::move(*texts)};
    }

    std::filesystem::path path_;
    std::string word_;
    KeepHooks hooks_;
    std::optional<std::uint64_t> blocked_;
    std::map<std::string, Game> unwritten_;
    std::optional<std::pair<PlayerKey, Game>> current_;
    std::unordered_map<std::string, Game> stored_;
    bool failure_logged_ = false;
    std::optional<GameFileImage> image_;
    bool live_ = true;
};

// Opens a game's store at a path (the plugins pass data_dir() / Form::FILE_NAME).
template <typename Form>
[[nodiscard]] std::pair<KeptGames<Form>, LoadReport> open_kept_games_at(std::filesystem::path path,
                                                                        std::string word,
                                                                        KeepHooks hooks) {
    KeptGames<Form> store(std::move(path), std::move(word), std::move(hooks));
    LoadReport report = store.open();
    return {std::move(store), std::move(report)};
}

template <typename Form>
[[nodiscard]] std::pair<KeptGames<Form>, LoadReport> open_kept_games(KeepHooks hooks) {
    return open_kept_games_at<Form>(data_dir() / Form::FILE_NAME, Form::WORD, std::move(hooks));
}

// The free-function spellings the game screens use.
template <typename Form>
void keep_set(KeptGames<Form>& store, const PlayerKey& player,
              typename KeptGames<Form>::Game game) {
    store.keep_set(player, std::move(game));
}
template <typename Form>
[[nodiscard]] vg::Status keep_write(KeptGames<Form>& store, const PlayerKey& player,
                                    typename KeptGames<Form>::Game game) {
    return store.keep_write(player, std::move(game));
}
template <typename Form>
[[nodiscard]] typename KeptGames<Form>::Game keep_get(KeptGames<Form>& store,
                                                      const PlayerKey& player) {
    return store.keep_get(player);
}
template <typename Form>
void save_if_changed(KeptGames<Form>& store) {
    store.save_if_changed();
}

}  // namespace vg_core
