// The grid track sizing algorithm for one axis, one function per step: initial sizes,
// items in one track, items over several, maximising towards the growth limits,
// flexible tracks, and stretching auto tracks into what is left.
#include "layout_grid_tracks.hpp"

namespace engine::ui::detail {
namespace {

bool is_intrinsic(TrackKind k) {
    return k == TrackKind::Auto || k == TrackKind::MinContent || k == TrackKind::MaxContent;
}

// Percent tracks of an indefinite container behave as auto.
GridTrack resolve_track(GridTrack t, float container) {
    auto fix = [&](TrackBreadth b) {
        if (b.kind == TrackKind::Percent) {
            if (def(container)) return TrackBreadth{TrackKind::Px, container * b.value / 100.0f};
            return TrackBreadth{TrackKind::Auto, 0};
        }
        return b;
    };
    return {fix(t.min), fix(t.max)};
}

// The tracks an item covers on the axis being sized.
struct ItemSpan {
    int start;
    int count;
};
ItemSpan span_on(const GridItem& it, int axis) {
    return axis == 0 ? ItemSpan{it.col, it.col_span} : ItemSpan{it.row, it.row_span};
}

bool spans_flex(const std::vector<Track>& tracks, ItemSpan span) {
    for (int i = span.start; i < span.start + span.count; ++i) {
        if (tracks[i].is_flex()) return true;
    }
    return false;
}

// Fixed minimums are the base sizes; fixed maximums the growth limits, intrinsic ones
// unlimited until the items say otherwise.
void initialise_tracks(std::vector<Track>& tracks) {
    for (Track& t : tracks) {
        t.base = t.fn.min.kind == TrackKind::Px ? t.fn.min.value : 0.0f;
        if (t.fn.max.kind == TrackKind::Px)
            t.growth = std::max(t.fn.max.value, t.base);
        else if (t.is_flex())
            t.growth = t.base;
        else
            t.growth = INF;
    }
}

// Items in one track raise its intrinsic minimum to their contribution and its intrinsic
// maximum to their content size. A growth limit still unlimited then is the base size.
void size_to_single_track_items(std::vector<Track>& tracks, const std::vector<GridItem>& items,
                                int axis) {
    for (const GridItem& it : items) {
        const ItemSpan span = span_on(it, axis);
        if (span.count != 1) continue;
        Track& t = tracks[span.start];
        switch (t.fn.min.kind) {
            case TrackKind::Auto:
                t.base = std::max(t.base, it.min_contrib[axis]);
                break;
            case TrackKind::MinContent:
                t.base = std::max(t.base, it.min_content[axis]);
                break;
            case TrackKind::MaxContent:
                t.base = std::max(t.base, it.max_content[axis]);
                break;
            default:
                break;
        }
        if (t.is_flex()) continue;
        float c = -1;
        if (t.fn.max.kind == TrackKind::MinContent)
            c = it.min_content[axis];
        else if (t.fn.max.kind == TrackKind::MaxContent || t.fn.max.kind == TrackKind::Auto) {
            c = it.max_content[axis];
        }
        if (c >= 0) t.growth = t.growth == INF ? c : std::max(t.growth, c);
    }
    for (Track& t : tracks) {
        if (t.growth == INF) t.growth = t.base;
        t.growth = std::max(t.growth, t.base);
    }
}

// Items over several tracks share out what they need beyond the tracks' sizes: their
// contribution among the intrinsic minimums (the flexible tracks only, when they span
// one), their content size among the intrinsic maximums.
void size_to_spanning_items(std::vector<Track>& tracks, const std::vector<GridItem>& items,
                            int axis, float gap) {
    for (const GridItem& it : items) {
        const ItemSpan span = span_on(it, axis);
        const int n = span.count;
        if (n == 1) continue;
        const int s0 = span.start;
        const bool flex = spans_flex(tracks, span);
        std::vector<int> grow_min;
        float base_sum = gap * static_cast<float>(n - 1);
        std::vector<int> grow_max;
        for (int i = s0; i < s0 + n; ++i) {
            base_sum += tracks[i].base;
            if (is_intrinsic(tracks[i].fn.min.kind) && (!flex || tracks[i].is_flex())) {
                grow_min.push_back(i);
            }
            if (!flex && is_intrinsic(tracks[i].fn.max.kind)) grow_max.push_back(i);
        }
        const float extra = it.min_contrib[axis] - base_sum;
        if (extra > 0 && !grow_min.empty()) {
            for (int i : grow_min) {
                tracks[i].base += extra / static_cast<float>(grow_min.size());
                tracks[i].growth = std::max(tracks[i].growth, tracks[i].base);
            }
        }
        // Growth limits grow by what the item needs beyond them once the base sizes have
        // taken their share.
        float growth_sum = gap * static_cast<float>(n - 1);
        for (int i = s0; i < s0 + n; ++i) growth_sum += tracks[i].growth;
        const float extra_g = it.max_content[axis] - growth_sum;
        if (extra_g > 0 && !grow_max.empty()) {
            for (int i : grow_max)
                tracks[i].growth += extra_g / static_cast<float>(grow_max.size());
        }
    }
}

// Grows the inflexible tracks towards their growth limits, in equal shares, while the
// container has room.
void maximise_tracks(std::vector<Track>& tracks, float size, float gap) {
    for (int round = 0; round < 8; ++round) {
        const float free = size - tracks_total(tracks, gap);
        int growable = 0;
        for (const Track& t : tracks) growable += (!t.is_flex() && t.growth > t.base);
        if (free <= 0.0001f || growable == 0) break;
        const float share = free / static_cast<float>(growable);
        for (Track& t : tracks) {
            if (!t.is_flex() && t.growth > t.base) t.base = std::min(t.growth, t.base + share);
        }
    }
}

// In a definite container the flexible tracks share what the others leave; one whose
// base size is larger than its share is treated as inflexible and the share found again.
void expand_flexible_tracks_in_space(std::vector<Track>& tracks, float size, float gap) {
    const float gaps = gap * static_cast<float>(tracks.size() - 1);
    std::vector<bool> inflexible(tracks.size(), false);
    float fr = 0;
    for (int round = 0; round < 16; ++round) {
        float leftover = size - gaps;
        float factors = 0;
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i].is_flex() && !inflexible[i])
                factors += tracks[i].fn.max.value;
            else
                leftover -= tracks[i].base;
        }
        fr = leftover / std::max(factors, 1.0f);
        bool changed = false;
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i].is_flex() && !inflexible[i] &&
                tracks[i].base > fr * tracks[i].fn.max.value) {
                inflexible[i] = true;
                changed = true;
            }
        }
        if (!changed) break;
    }
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].is_flex() && !inflexible[i]) {
            tracks[i].base = std::max(tracks[i].base, fr * tracks[i].fn.max.value);
        }
    }
}

// Sized by its content, a container's flexible tracks take the largest size per fr
// that a flexible track's base size or an item spanning flexible tracks asks for.
void expand_flexible_tracks_to_content(std::vector<Track>& tracks,
                                       const std::vector<GridItem>& items, int axis, float gap) {
    float fr = 0;
    for (const Track& t : tracks) {
        if (t.is_flex()) fr = std::max(fr, t.fn.max.value > 1 ? t.base / t.fn.max.value : t.base);
    }
    for (const GridItem& it : items) {
        const ItemSpan span = span_on(it, axis);
        if (!spans_flex(tracks, span)) continue;
        float fixed = gap * static_cast<float>(span.count - 1);
        float factors = 0;
        for (int i = span.start; i < span.start + span.count; ++i) {
            if (tracks[i].is_flex())
                factors += tracks[i].fn.max.value;
            else
                fixed += tracks[i].base;
        }
        if (factors > 0) {
            fr = std::max(fr, (it.max_content[axis] - fixed) / std::max(factors, 1.0f));
        }
    }
    for (Track& t : tracks) {
        if (t.is_flex()) t.base = std::max(t.base, fr * t.fn.max.value);
    }
}

// Auto tracks share what is left of a definite container equally.
void stretch_auto_tracks(std::vector<Track>& tracks, float size, float gap) {
    const float free = size - tracks_total(tracks, gap);
    int autos = 0;
    for (const Track& t : tracks) autos += t.fn.max.kind == TrackKind::Auto;
    if (free > 0 && autos > 0) {
        for (Track& t : tracks) {
            if (t.fn.max.kind == TrackKind::Auto) t.base += free / static_cast<float>(autos);
        }
    }
}

}  // namespace

std::vector<Track> make_tracks(const std::vector<GridTrack>& tmpl,
                               const std::vector<GridTrack>& autos, int count, float size) {
    std::vector<Track> out(count);
    const int n = static_cast<int>(tmpl.size());
    for (int i = 0; i < count; ++i) {
        GridTrack t =
            i < n ? tmpl[i] : (autos.empty() ? GridTrack::auto_() : autos[(i - n) % autos.size()]);
        out[i].fn = resolve_track(t, size);
    }
    return out;
}

void size_tracks(std::vector<Track>& tracks, const std::vector<GridItem>& items, int axis,
                 float size, AvailableSpace::Kind kind, float gap, bool stretch_auto) {
    initialise_tracks(tracks);
    size_to_single_track_items(tracks, items, axis);
    size_to_spanning_items(tracks, items, axis, gap);
    if (def(size)) {
        maximise_tracks(tracks, size, gap);
    } else if (kind == AvailableSpace::Kind::MaxContent) {
        for (Track& t : tracks) {
            if (!t.is_flex()) t.base = t.growth;
        }
    }
    bool any_flex = false;
    for (const Track& t : tracks) any_flex |= t.is_flex();
    if (any_flex && def(size)) {
        expand_flexible_tracks_in_space(tracks, size, gap);
    } else if (any_flex && kind == AvailableSpace::Kind::MaxContent) {
        expand_flexible_tracks_to_content(tracks, items, axis, gap);
    }
    if (def(size) && stretch_auto) stretch_auto_tracks(tracks, size, gap);
}

}  // namespace engine::ui::detail
