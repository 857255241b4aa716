// Feeds every file loader's reading step arbitrary bytes: the version test, the frame,
// the progress records of the three progress files and the games-in-progress records.
// Whatever a loader accepts must write back to text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vg_base/panic.hpp"
#include "vg_core/json/read.hpp"
#include "vg_core/json/write.hpp"
#include "vg_core/store/files.hpp"
#include "vg_core/store/frame.hpp"
#include "vg_core/store/game_file.hpp"
#include "vg_core/store/game_records.hpp"
#include "vg_core/store/marble_progress.hpp"
#include "vg_core/store/sudoku_store.hpp"
#include "vg_core/store/wordwheel_store.hpp"

using namespace vg_core;

namespace {

// Writes the records that were read and reads them again. The first reading may have skipped
// damaged records, but the second must be clean, skip nothing and give equal players.
template <typename File>
void write_back(const ParsedPlayers<typename File::Record>& parsed) {
    json::Object map;
    for (const auto& [key, record] : parsed.players) {
        map.set(key, File::to_value(record));
    }
    vg::Result<std::string> text = write_frame(map);
    // A record that parse accepts but write_frame refuses is a failure, since a player's progress
    // could then be loaded and not saved.
    VG_ASSERT(text.ok(), "records read from a file must write");
    const ParsedPlayers<typename File::Record> again = File::parse(*text);
    VG_ASSERT(again.clean && again.skipped == 0, "written file must read cleanly");
    VG_ASSERT(again.players == parsed.players, "written file must read back the same");
}

// Takes one value through a form: reading, writing, reading again. A value the form refuses is
// fine. The second reading just has to succeed; the two records are not compared.
template <typename Form>
void read_record(const json::Value& value) {
    vg::Result<typename Form::Record> record = Form::from_value(value);
    if (!record) {
        return;
    }
    const json::Value back = Form::to_value(*record);
    VG_ASSERT(json::write(back).ok(), "a record read from a file must write");
    vg::Result<typename Form::Record> again = Form::from_value(back);
    // A NaN cannot come from a file, but a written non-finite float reads back refused.
    VG_ASSERT(again.ok(), "a written record must read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)stored_version_is_newer(bytes, FILE_VERSION);
    (void)stored_version_is_newer(bytes, FILE_VERSION, json::GAMES_MAX_DEPTH);

    // Marble records go through their value functions one by one, so the loop does by hand what
    // write_back does for the other two files. A refused record is left out of the map, and the
    // rest must still write.
    if (vg::Result<Frame> frame = read_frame(bytes, json::PROGRESS_MAX_DEPTH); frame) {
        json::Object map;
        for (const auto& [key, value] : frame->players) {
            vg::Result<marbleglide::Progress> progress = marble_progress_from_value(value);
            if (progress) {
                json::Value back = marble_progress_to_value(*progress);
                vg::Result<marbleglide::Progress> again = marble_progress_from_value(back);
                VG_ASSERT(again.ok() && *again == *progress, "marble record must read back");
                // Moved last, because the second reading above still needs back.
                map.set(key, std::move(back));
            }
        }
        VG_ASSERT(write_frame(map).ok(), "marble file must write");
    }
    write_back<sudoku::SudokuBestsFile>(sudoku::SudokuBestsFile::parse(bytes));
    // The first reading goes through the free function, the second through
    // WordwheelProgressFile::parse inside write_back, so the two have to agree.
    write_back<wordwheel::WordwheelProgressFile>(wordwheel::parse_wordwheel_file(bytes));
    if (vg::Result<json::Object> players = game_file_from_json(bytes); players) {
        // Each value is tried with all five forms whatever its key says, so a form also meets
        // records made for another game.
        for (const auto& [key, value] : *players) {
            read_record<RunForm>(value);
            read_record<PuzzlestackForm>(value);
            read_record<SudokuForm>(value);
            read_record<BlockdropForm>(value);
            read_record<WordwheelForm>(value);
        }
        // This writes the map as it was read, including values that none of the forms accepted.
        VG_ASSERT(game_file_to_json(*players).ok(), "a games file read must write");
    }
    return 0;
}
