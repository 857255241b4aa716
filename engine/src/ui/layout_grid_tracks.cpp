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

// Fixed minimums are the base sizes; fixed maximums the growth limits, intrinsic and
// flexible ones unlimited until the items say otherwise.
void initialise_tracks(std::vector<Track>& tracks) {
    for (Track& t : tracks) {
        t.base = t.fn.min.kind == TrackKind::Px ? t.fn.min.value : 0.0f;
        t.growth = t.fn.max.kind == TrackKind::Px ? std::max(t.fn.max.value, t.base) : INF;
    }
}

// Items in one inflexible track raise its intrinsic minimum to their contribution and
// its intrinsic maximum to their content size.
void size_to_single_track_items(std::vector<Track>& tracks, const std::vector<GridItem>& items,
                                int axis) {
    for (const GridItem& it : items) {
        const ItemSpan span = span_on(it, axis);
        if (span.count != 1) continue;
        Track& t = tracks[span.start];
        if (t.is_flex()) continue;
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
        // A negative contribution (negative margins) still limits the track.
        float c = NONE;
        if (t.fn.max.kind == TrackKind::MinContent)
            c = it.min_content[axis];
        else if (t.fn.max.kind == TrackKind::MaxContent || t.fn.max.kind == TrackKind::Auto) {
            c = it.max_content[axis];
        }
        if (def(c)) t.growth = t.growth == INF ? c : std::max(t.growth, c);
    }
    for (Track& t : tracks) t.growth = std::max(t.growth, t.base);
}

enum class Contribution { Minimum, MinContent, MaxContent };

float contribution(const GridItem& it, int axis, Contribution c) {
    switch (c) {
        case Contribution::Minimum:
            return it.min_contrib[axis];
        case Contribution::MinContent:
            return it.min_content[axis];
        case Contribution::MaxContent:
            return it.max_content[axis];
    }
    return 0;
}

bool has_intrinsic_min(const Track& t) {
    return is_intrinsic(t.fn.min.kind);
}
bool has_content_min(const Track& t) {
    return t.fn.min.kind == TrackKind::MinContent || t.fn.min.kind == TrackKind::MaxContent;
}
bool has_max_content_min(const Track& t) {
    return t.fn.min.kind == TrackKind::MaxContent;
}
bool has_intrinsic_max(const Track& t) {
    return is_intrinsic(t.fn.max.kind);
}
bool has_max_content_max(const Track& t) {
    return t.fn.max.kind == TrackKind::MaxContent || t.fn.max.kind == TrackKind::Auto;
}
bool any_track(const Track&) {
    return true;
}

// One round of growing tracks for spanning items: which size it grows (base sizes or
// growth limits), by which contribution, in which tracks, and which of those take what
// is left once every one has reached its limit.
struct GrowthStep {
    bool growth_limits;
    Contribution contribution;
    bool (*affects)(const Track&);
    bool (*beyond_limits)(const Track&);
};

// Shares `space` equally among the tracks `picked`, none growing past its `room`;
// returns what is left once all are full.
float share_up_to_limits(const std::vector<float>& room, std::vector<float>& increase,
                         const std::vector<int>& picked, float space) {
    for (size_t round = 0; round <= picked.size() && space > 0.0001f; ++round) {
        int open = 0;
        for (int k : picked) open += increase[k] < room[k];
        if (open == 0) break;
        const float share = space / static_cast<float>(open);
        for (int k : picked) {
            if (increase[k] >= room[k]) continue;
            const float d = std::min(share, room[k] - increase[k]);
            increase[k] += d;
            space -= d;
        }
    }
    return space;
}

// Grows the tracks for one group of items: each item's contribution beyond the sizes
// of the tracks it spans is shared among the affected ones, equally up to their limits
// (an unlimited growth limit, or one just become limited, has none), then among the
// ones the step prefers, or for items crossing flexible tracks by their flex factors.
// Each track grows by the most any item asked of it.
void grow_tracks_for_items(std::vector<Track>& tracks, const std::vector<const GridItem*>& group,
                           int axis, float gap, const GrowthStep& step,
                           std::vector<bool>& infinitely_growable, bool by_flex) {
    std::vector<float> planned(tracks.size(), NONE);
    std::vector<int> affected;
    std::vector<float> room;
    std::vector<float> increase;
    std::vector<int> picked;
    for (const GridItem* it : group) {
        const ItemSpan span = span_on(*it, axis);
        affected.clear();
        float space =
            contribution(*it, axis, step.contribution) - gap * static_cast<float>(span.count - 1);
        for (int i = span.start; i < span.start + span.count; ++i) {
            const Track& t = tracks[i];
            space -= step.growth_limits && t.growth != INF ? t.growth : t.base;
            if (step.affects(t)) affected.push_back(i);
        }
        if (affected.empty()) continue;
        room.assign(affected.size(), 0.0f);
        increase.assign(affected.size(), 0.0f);
        if (space > 0) {
            if (by_flex) {
                float factors = 0;
                for (int i : affected) factors += tracks[i].fn.max.value;
                const float n = static_cast<float>(affected.size());
                for (size_t k = 0; k < affected.size(); ++k) {
                    const float f = tracks[affected[k]].fn.max.value;
                    increase[k] = factors >= 1  ? space * f / factors
                                  : factors > 0 ? space * f + space * (1 - factors) / n
                                                : space / n;
                }
            } else {
                picked.clear();
                for (size_t k = 0; k < affected.size(); ++k) {
                    const Track& t = tracks[affected[k]];
                    if (!step.growth_limits)
                        room[k] = t.growth - t.base;
                    else
                        room[k] = t.growth == INF || infinitely_growable[affected[k]] ? INF : 0.0f;
                    picked.push_back(static_cast<int>(k));
                }
                space = share_up_to_limits(room, increase, picked, space);
                if (space > 0.0001f) {
                    picked.clear();
                    for (size_t k = 0; k < affected.size(); ++k) {
                        if (step.beyond_limits(tracks[affected[k]]))
                            picked.push_back(static_cast<int>(k));
                    }
                    if (picked.empty()) {
                        for (size_t k = 0; k < affected.size(); ++k)
                            picked.push_back(static_cast<int>(k));
                    }
                    for (int k : picked) increase[k] += space / static_cast<float>(picked.size());
                }
            }
        }
        for (size_t k = 0; k < affected.size(); ++k) {
            float& p = planned[affected[k]];
            p = def(p) ? std::max(p, increase[k]) : increase[k];
        }
    }
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (!def(planned[i])) continue;
        Track& t = tracks[i];
        if (!step.growth_limits) {
            t.base += planned[i];
        } else if (t.growth == INF) {
            t.growth = t.base + planned[i];
            if (step.contribution == Contribution::MinContent) infinitely_growable[i] = true;
        } else {
            t.growth += planned[i];
        }
    }
}

// Items over several tracks grow them by what they need beyond the tracks' sizes: items
// over inflexible tracks a group per span length, shortest first, then every item
// crossing a flexible track, which grows only those. An unlimited growth limit left
// then is the base size.
void size_to_spanning_items(std::vector<Track>& tracks, const std::vector<GridItem>& items,
                            int axis, float gap) {
    std::vector<const GridItem*> spanning;
    std::vector<const GridItem*> crossing_flex;
    for (const GridItem& it : items) {
        const ItemSpan span = span_on(it, axis);
        if (spans_flex(tracks, span))
            crossing_flex.push_back(&it);
        else if (span.count > 1)
            spanning.push_back(&it);
    }
    if (!spanning.empty() || !crossing_flex.empty()) {
        std::stable_sort(spanning.begin(), spanning.end(),
                         [&](const GridItem* a, const GridItem* b) {
                             return span_on(*a, axis).count < span_on(*b, axis).count;
                         });
        static constexpr GrowthStep steps[] = {
            {false, Contribution::Minimum, has_intrinsic_min, has_intrinsic_max},
            {false, Contribution::MinContent, has_content_min, has_intrinsic_max},
            {false, Contribution::MaxContent, has_max_content_min, has_max_content_max},
            {true, Contribution::MinContent, has_intrinsic_max, any_track},
            {true, Contribution::MaxContent, has_max_content_max, any_track},
        };
        std::vector<bool> infinitely_growable(tracks.size(), false);
        std::vector<const GridItem*> group;
        for (size_t a = 0; a < spanning.size();) {
            const int n = span_on(*spanning[a], axis).count;
            size_t b = a;
            while (b < spanning.size() && span_on(*spanning[b], axis).count == n) ++b;
            group.assign(spanning.begin() + static_cast<std::ptrdiff_t>(a),
                         spanning.begin() + static_cast<std::ptrdiff_t>(b));
            std::fill(infinitely_growable.begin(), infinitely_growable.end(), false);
            for (const GrowthStep& step : steps) {
                grow_tracks_for_items(tracks, group, axis, gap, step, infinitely_growable, false);
                if (!step.growth_limits && step.contribution == Contribution::MaxContent) {
                    for (Track& t : tracks) t.growth = std::max(t.growth, t.base);
                }
            }
            a = b;
        }
        // Only the flexible tracks grow, and only their base sizes.
        auto flexible_intrinsic_min = [](const Track& t) {
            return t.is_flex() && has_intrinsic_min(t);
        };
        auto flexible_content_min = [](const Track& t) {
            return t.is_flex() && has_content_min(t);
        };
        auto flexible_max_content_min = [](const Track& t) {
            return t.is_flex() && has_max_content_min(t);
        };
        const GrowthStep flex_steps[] = {
            {false, Contribution::Minimum, flexible_intrinsic_min, any_track},
            {false, Contribution::MinContent, flexible_content_min, any_track},
            {false, Contribution::MaxContent, flexible_max_content_min, any_track},
        };
        for (const GrowthStep& step : flex_steps) {
            grow_tracks_for_items(tracks, crossing_flex, axis, gap, step, infinitely_growable,
                                  true);
        }
    }
    for (Track& t : tracks) {
        if (t.growth == INF) t.growth = t.base;
        t.growth = std::max(t.growth, t.base);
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

// The size of one fr over `count` tracks from `start` filling `space` (gaps taken off):
// what the inflexible tracks' base sizes leave, shared by the flex factors (together at
// least 1). A flexible track whose base size is larger than its share counts as
// inflexible, and the share is found again without it.
float fr_size(const std::vector<Track>& tracks, int start, int count, float space) {
    std::vector<bool> inflexible(static_cast<size_t>(count), false);
    float fr = 0;
    for (int round = 0; round <= count; ++round) {
        float leftover = space;
        float factors = 0;
        for (int k = 0; k < count; ++k) {
            const Track& t = tracks[start + k];
            if (t.is_flex() && !inflexible[k])
                factors += t.fn.max.value;
            else
                leftover -= t.base;
        }
        fr = leftover / std::max(factors, 1.0f);
        bool changed = false;
        for (int k = 0; k < count; ++k) {
            const Track& t = tracks[start + k];
            if (t.is_flex() && !inflexible[k] && t.base > fr * t.fn.max.value) {
                inflexible[k] = true;
                changed = true;
            }
        }
        if (!changed) break;
    }
    return fr;
}

// Flexible tracks grow to `fr` times their factor; none shrinks below its base size.
void apply_fr(std::vector<Track>& tracks, float fr) {
    for (Track& t : tracks) {
        if (t.is_flex()) t.base = std::max(t.base, fr * t.fn.max.value);
    }
}

// In a definite container the flexible tracks share what the others leave.
void expand_flexible_tracks_in_space(std::vector<Track>& tracks, float size, float gap) {
    const int n = static_cast<int>(tracks.size());
    apply_fr(tracks, fr_size(tracks, 0, n, size - gap * static_cast<float>(n - 1)));
}

// Sized by its content, a container's flexible tracks take the largest size per fr
// that a flexible track's base size or an item spanning flexible tracks asks for, the
// item's being the fr that fills its max-content contribution over its tracks.
void expand_flexible_tracks_to_content(std::vector<Track>& tracks,
                                       const std::vector<GridItem>& items, int axis, float gap) {
    float fr = 0;
    for (const Track& t : tracks) {
        if (t.is_flex()) fr = std::max(fr, t.fn.max.value > 1 ? t.base / t.fn.max.value : t.base);
    }
    for (const GridItem& it : items) {
        const ItemSpan span = span_on(it, axis);
        if (!spans_flex(tracks, span)) continue;
        const float space = it.max_content[axis] - gap * static_cast<float>(span.count - 1);
        fr = std::max(fr, fr_size(tracks, span.start, span.count, space));
    }
    apply_fr(tracks, fr);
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
                 float size, AvailableSpace::Kind kind, float gap, bool stretch_auto,
                 float min_size) {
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
    if (stretch_auto) stretch_auto_tracks(tracks, or_(size, min_size), gap);
}

}  // namespace engine::ui::detail
