// Grid tracks along one axis: their sizing functions, the track sizing algorithm
// (intrinsic sizes from the items, maximising, flexible tracks, stretched auto tracks)
// and their positions once content alignment has spread them.
#pragma once

#include <vector>

#include "layout_grid_items.hpp"
#include "layout_internal.hpp"

namespace engine::ui::detail {

struct Track {
    GridTrack fn;
    float base = 0;
    float growth = 0;
    float pos = 0;
    [[nodiscard]] bool is_flex() const { return fn.max.kind == TrackKind::Fr; }
};

// `count` tracks: the template's, then the implicit ones from `autos` (auto when empty).
// Percentages are of `size`, the container's inner size (NaN when indefinite).
[[nodiscard]] std::vector<Track> make_tracks(const std::vector<GridTrack>& tmpl,
                                             const std::vector<GridTrack>& autos, int count,
                                             float size);

// Sizes one axis' tracks (axis 0 = columns, 1 = rows). `size` is the container's inner
// size on the axis (NaN when indefinite); `kind` is the sizing constraint when it is
// indefinite. `stretch_auto` says whether auto tracks stretch into the room left, which
// for an indefinite size is what the container's minimum, `min_size`, leaves (NaN none).
void size_tracks(std::vector<Track>& tracks, const std::vector<GridItem>& items, int axis,
                 float size, AvailableSpace::Kind kind, float gap, bool stretch_auto,
                 float min_size);

// The tracks' sizes with the gaps between them.
[[nodiscard]] inline float tracks_total(const std::vector<Track>& tracks, float gap) {
    if (tracks.empty()) return 0;
    float total = gap * static_cast<float>(tracks.size() - 1);
    for (const Track& t : tracks) total += t.base;
    return total;
}

// The size of `span` positioned tracks from `start`: with the gaps between them and the
// space content distribution adds to those gaps.
[[nodiscard]] inline float span_size(const std::vector<Track>& tracks, int start, int span) {
    const Track& last = tracks[start + span - 1];
    return last.pos + last.base - tracks[start].pos;
}

// Places the tracks along the axis as content alignment says.
template <typename Align>
void position_tracks(std::vector<Track>& tracks, float size, float gap, Align align) {
    const float total = tracks_total(tracks, gap);
    const float free = def(size) ? size - total : 0.0f;
    const auto [start, between] = distribute_free_space(align, free, tracks.size());
    float pos = start;
    for (Track& t : tracks) {
        t.pos = pos;
        pos += t.base + gap + between;
    }
}

}  // namespace engine::ui::detail
