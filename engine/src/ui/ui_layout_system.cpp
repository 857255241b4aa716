// The layout system: mirrors node entities into the layout tree (rebuilt when the
// hierarchy changes, patched when styles or texts change), lays out only when
// something changed, and writes the results back where they differ.
#include <cmath>

#include "engine/app/frame_stats.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/platform/render_target.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/text_measure.hpp"
#include "ui_state.hpp"

namespace engine::ui_detail {

// Builds the face from the asset's bytes on first use and then serves it by handle id. While the
// asset or its bytes are absent the id sits in missing, which run_layout polls so that waiting
// texts are laid out once the font arrives. Bytes that fail to parse are cached as a null face, so
// they are not parsed again at each request. Callers must expect null in all these cases.
std::shared_ptr<render::FontFace> FontCache::face(Handle<Font> h, const World& w) {
    if (!h.is_valid()) return nullptr;
    if (auto it = faces.find(h.id); it != faces.end()) return it->second;
    const auto* assets = w.get_resource<Assets<Font>>();
    const Font* font = assets ? assets->get(h) : nullptr;
    if (font == nullptr || !font->bytes) {
        missing[h.id] = true;
        return nullptr;
    }
    auto made = render::FontFace::from_bytes(*font->bytes);
    std::shared_ptr<render::FontFace> face = made.ok() ? *made : nullptr;
    faces.emplace(h.id, face);
    missing.erase(h.id);
    return face;
}

// The pointer goes into the stack vector, so it must not be kept past a change to the stack, such
// as the clear that follows a rebuild.
const StackEntry* UiState::entry_of(Entity e) const {
    for (const StackEntry& s : stack) {
        if (s.entity == e) return &s;
    }
    return nullptr;
}

namespace {

// A node whose direct parent lacks Node is a root, even when another node stands further up.
bool is_node_parent(const World& w, Entity e) {
    const Parent* p = w.get<Parent>(e);
    return p != nullptr && w.has<Node>(p->entity);
}

// Adds nodes depth first, so a parent's id is lower than the ids below it. For a root with
// children A and B, where A has one child, the ids are root 0, A 1, A's child 2, B 3. entity_of
// grows in step with tree.nodes, which lets one id index both.
void add_subtree(World& w, UiState& st, Entity e) {
    const uint32_t id = static_cast<uint32_t>(st.tree.nodes.size());
    st.tree.add(*w.get<Node>(e), false);
    st.entity_of.push_back(e);
    st.node_of[e.index] = id;
    std::vector<uint32_t> kids;
    if (const Children* ch = w.get<Children>(e)) {
        // Building the tree changes no component, so the list can be walked in place.
        for (Entity c : ch->entities) {
            if (!w.has<Node>(c)) continue;
            // The id is read before recursing: afterwards the size would already count the child's
            // whole subtree.
            kids.push_back(static_cast<uint32_t>(st.tree.nodes.size()));
            add_subtree(w, st, c);
        }
    }
    // Indexed afresh by id, because the recursion grows nodes and a reference taken earlier could
    // dangle. A Text that has node children is not measured.
    st.tree.nodes[id].is_measured = kids.empty() && w.has<Text>(e);
    st.tree.set_children(id, std::move(kids));
}

// Rebuilds the tree from the entities, keeping the memoised results of every node
// whose style, content kind and children are as before, so a change to one part of
// the screen lays out only that part and its ancestors. The old tree is set aside
// whole and its nodes found by entity, rather than copied out node by node.
void rebuild(World& w, UiState& st) {
    ui::LayoutTree old;
    std::swap(old, st.tree);
    // The count runs on across rebuilds instead of starting again at zero.
    st.tree.boxes_computed = old.boxes_computed;
    std::vector<Entity> old_entity_of;
    std::swap(old_entity_of, st.entity_of);
    std::unordered_map<uint32_t, uint32_t> old_node_of;
    std::swap(old_node_of, st.node_of);
    st.roots.clear();
    st.tree.nodes.reserve(old.nodes.size());
    st.tree.parents.reserve(old.nodes.size());
    st.entity_of.reserve(old_entity_of.size());
    st.node_of.reserve(old_node_of.size());
    std::vector<Entity> roots;
    for (auto [e, n] : w.query<Entity, const Node>()) {
        (void)n;
        if (!is_node_parent(w, e)) roots.push_back(e);
    }
    for (Entity r : roots) {
        st.roots.push_back(static_cast<uint32_t>(st.tree.nodes.size()));
        add_subtree(w, st, r);
    }
    st.node_count = st.entity_of.size();
    const auto old_node = [&](Entity e) -> ui::LayoutNode* {
        const auto it = old_node_of.find(e.index);
        // node_of is keyed by index alone, and an index may since have passed to another entity.
        // Comparing the whole entity keeps a newcomer from inheriting the results of the one it
        // replaced.
        if (it == old_node_of.end() || it->second >= old_entity_of.size() ||
            !(old_entity_of[it->second] == e)) {
            return nullptr;
        }
        return &old.nodes[it->second];
    };
    // A kept text keeps its measured widths too: a text whose inputs change has them
    // reset when the change is seen (mark_text), so they hold for what it shows now.
    std::vector<TextMeasureMemo> old_widths;
    std::swap(old_widths, st.text_widths);
    st.text_widths.assign(st.entity_of.size(), TextMeasureMemo{});
    std::vector<uint32_t> changed;
    for (uint32_t n = 0; n < st.entity_of.size(); ++n) {
        ui::LayoutNode& ln = st.tree.nodes[n];
        ui::LayoutNode* was = old_node(st.entity_of[n]);
        bool same = was != nullptr && was->is_measured == ln.is_measured &&
                    was->children.size() == ln.children.size() && was->style == ln.style;
        // Children are compared as entities because ids shift between the trees: one node added
        // early moves the later ids up while their children stay the same. Order counts as well,
        // so swapping two children makes their parent changed.
        for (size_t i = 0; same && i < ln.children.size(); ++i) {
            same = old_entity_of[was->children[i]] == st.entity_of[ln.children[i]];
        }
        if (same) {
            ln.cache = std::move(was->cache);
            ln.layout = was->layout;
            // The widths are stored by node id, and the offset into the old node array gives that
            // id back.
            const auto old_id = static_cast<size_t>(was - old.nodes.data());
            if (old_id < old_widths.size()) st.text_widths[n] = old_widths[old_id];
        } else {
            changed.push_back(n);
        }
    }
    // An unchanged ancestor of a changed node has just been given its old results back, and those
    // rest on the old descendant. The marking therefore has to follow the copying.
    for (uint32_t n : changed) st.tree.mark_dirty(n);
    // Text line caches of despawned nodes.
    std::erase_if(st.text_lines, [&](const auto& kv) { return !st.node_of.contains(kv.first); });
    // These are keyed by the whole entity, so an entry also goes when its index now belongs to
    // another entity.
    std::erase_if(st.text_inputs, [&](const auto& kv) {
        const Entity e = kv.first;
        const auto it = st.node_of.find(e.index);
        return it == st.node_of.end() || !(st.entity_of[it->second] == e);
    });
}

// Answers the layout's size question for a text node, first from the node's remembered boxes, then
// by breaking the text. A node lacking Text or TextFont measures as an empty result.
ui::MeasureResult measure_node(World& w, UiState& st, uint32_t node, float known_w,
                               ui::AvailableSpace aw) {
    const Entity e = st.entity_of[node];
    const Text* t = w.get<Text>(e);
    const TextFont* f = w.get<TextFont>(e);
    if (t == nullptr || f == nullptr) return {};
    if (st.text_widths.size() <= node) st.text_widths.resize(st.entity_of.size());
    TextMeasureMemo& memo = st.text_widths[node];
    // NaN never equals itself, so without the first test a query with a NaN width would miss its
    // remembered answer each time.
    const auto same_width = [](float a, float b) {
        return (std::isnan(a) && std::isnan(b)) || a == b;
    };
    for (uint8_t i = 0; i < memo.box_count; ++i) {
        const TextMeasureMemo::Box& b = memo.boxes[i];
        if (same_width(b.known_width, known_w) && b.available == aw) return b.result;
    }
    auto face = st.fonts.face(f->font, w);
    // This answer is not remembered. The font's id is in missing if its asset is absent, and
    // run_layout marks the text again when it arrives.
    if (!face) return {};
    const LineHeight* lh = w.get<LineHeight>(e);
    const TextLayout* tl = w.get<TextLayout>(e);
    const float size = f->font_size;
    const auto m = face->metrics(size);
    // Without a LineHeight a line is 1.2 times the font size, so 24 for a size of 20.
    const ui::TextStyleMetrics metrics{lh ? lh->resolve(size) : 1.2f * size, m.ascent, m.descent};
    const render::FontFace* fp = face.get();
    const ui::TextWidthFn width = [fp, size](std::string_view s) { return fp->measure(s, size); };
    ++st.texts_measured;
    const ui::MeasureResult r =
        ui::measure_text_box(t->text, tl ? tl->linebreak : LineBreak::WordBoundary, metrics, width,
                             known_w, aw, &memo.widths);
    // The boxes form a ring: once BOXES answers are held, the next one overwrites the oldest.
    memo.boxes[memo.next_box] = {known_w, aw, r};
    memo.next_box = static_cast<uint8_t>((memo.next_box + 1) % TextMeasureMemo::BOXES);
    if (memo.box_count < TextMeasureMemo::BOXES) ++memo.box_count;
    return r;
}

// A snapshot of what decides a text's measured size, which mark_text compares with the one last
// laid out. An absent component leaves that field at its default. Anything new that affects
// measuring belongs here too, or changes to it would go unnoticed.
TextInputs text_inputs_of(const World& w, Entity e) {
    TextInputs in;
    if (const Text* t = w.get<Text>(e)) in.text = *t;
    if (const TextFont* f = w.get<TextFont>(e)) in.font = *f;
    if (const LineHeight* lh = w.get<LineHeight>(e)) in.line_height = *lh;
    if (const TextLayout* tl = w.get<TextLayout>(e)) in.linebreak = tl->linebreak;
    return in;
}

// Stops at the first match. The With<Node> filter keeps hierarchy changes among entities that are
// not nodes from forcing a rebuild.
template <typename T>
bool any_changed_node(World& w) {
    for (auto e : w.query<Entity, Changed<T>, With<Node>>()) {
        (void)e;
        return true;
    }
    return false;
}

}  // namespace

// Breaks a text at its final width and keeps the lines per entity. The returned reference points
// into the cache, so it is good until a later call for the same entity refills it or a rebuild
// drops the entry.
const std::vector<ui::TextLine>& text_lines(World& w, UiState& st, Entity e, float width) {
    TextLinesCache& c = st.text_lines[e.index];
    const Text* t = w.get<Text>(e);
    const TextFont* f = w.get<TextFont>(e);
    const TextLayout* tl = w.get<TextLayout>(e);
    const LineBreak mode = tl ? tl->linebreak : LineBreak::WordBoundary;
    if (t == nullptr || f == nullptr) {
        c.lines.clear();
        return c.lines;
    }
    // The cheap comparisons come first, so the full text is compared just when the rest agrees.
    if (c.width == width && c.size == f->font_size && c.font == f->font.id && c.mode == mode &&
        c.text == t->text) {
        return c.lines;
    }
    auto face = st.fonts.face(f->font, w);
    c.lines.clear();
    if (face) {
        const float size = f->font_size;
        const render::FontFace* fp = face.get();
        ++st.texts_measured;
        // A hair of slack: the box was sized to these very widths.
        c.lines = ui::break_lines(t->text, width + 0.01f, mode,
                                  [fp, size](std::string_view s) { return fp->measure(s, size); });
    }
    c.text = t->text;
    c.width = width;
    c.size = f->font_size;
    c.font = f->font.id;
    c.mode = mode;
    return c.lines;
}

void run_layout(World& w) {
    UiState& st = *w.get_resource_ptr<UiState>();
    float vw = 0, vh = 0;
    double sf = 1.0;
    bool have_window = false;
    // The primary window decides the viewport; without one the render target does, with its
    // physical size divided by the scale. A target of 1920 by 1080 at scale 2 lays out as 960 by
    // 540. With neither, the size stays zero and no layout is computed.
    for (auto win : w.query<const Window, With<PrimaryWindow>>()) {
        vw = win->width();
        vh = win->height();
        sf = win->scale_factor();
        have_window = true;
    }
    if (!have_window) {
        if (const RenderTarget* rt = w.get_resource<RenderTarget>()) {
            sf = rt->scale_factor > 0 ? rt->scale_factor : 1.0;
            vw = static_cast<float>(rt->physical_width / sf);
            vh = static_cast<float>(rt->physical_height / sf);
        }
    }
    const bool viewport_changed = vw != st.viewport_w || vh != st.viewport_h || sf != st.scale;
    st.viewport_w = vw;
    st.viewport_h = vh;
    st.scale = sf;

    size_t count = 0;
    for (auto n : w.query<const Node>()) {
        (void)n;
        ++count;
    }
    // A despawned node is no longer there for a Changed query to find, so the count is compared.
    // One despawn and one spawn together leave the count equal, which the Added query catches.
    const bool structure = count != st.node_count || any_changed_node<Children>(w) ||
                           any_changed_node<Parent>(w) || [&] {
                               for (auto e : w.query<Entity, Added<Node>>()) {
                                   (void)e;
                                   return true;
                               }
                               return false;
                           }();
    bool dirty = viewport_changed || !st.has_layout;
    if (structure) {
        rebuild(w, st);
        st.stack.clear();  // it named nodes of the old tree
        dirty = true;
    }
    {
        // Changed only says the value was reachable for writing: compare with what
        // was laid out, so a system that merely reads through Mut costs nothing.
        for (auto [e, n] : w.query<Entity, const Node, Changed<Node>>()) {
            auto it = st.node_of.find(e.index);
            if (it == st.node_of.end()) continue;
            // Right after a rebuild the styles already match, so this loop then marks nothing
            // twice.
            if (st.tree.nodes[it->second].style == *n) continue;
            st.tree.nodes[it->second].style = *n;
            st.tree.mark_dirty(it->second);
            dirty = true;
        }
        // Marks a text for layout if its inputs differ from those last seen. The first sight of an
        // entity always marks it, and force does so even when the inputs are equal.
        auto mark_text = [&](Entity e, bool force) {
            auto it = st.node_of.find(e.index);
            if (it == st.node_of.end()) return;
            TextInputs now = text_inputs_of(w, e);
            auto [known, fresh] = st.text_inputs.try_emplace(e);
            if (!fresh && !force && known->second == now) return;
            known->second = std::move(now);
            // A Text can be added to an existing leaf without any hierarchy change, so the flag
            // cannot wait for a rebuild.
            st.tree.nodes[it->second].is_measured = st.tree.nodes[it->second].children.empty();
            st.tree.mark_dirty(it->second);
            // Remembered boxes and widths belong to the old inputs; left in place, measure_node
            // would answer with the old size.
            if (it->second < st.text_widths.size()) st.text_widths[it->second] = {};
            dirty = true;
        };
        // A text with several changed components is marked by the first of these loops; the later
        // ones find its inputs equal and return.
        for (auto e : w.query<Entity, Changed<Text>, With<Node>>()) mark_text(e, false);
        for (auto e : w.query<Entity, Changed<TextFont>, With<Node>>()) mark_text(e, false);
        for (auto e : w.query<Entity, Changed<LineHeight>, With<Node>>()) mark_text(e, false);
        for (auto e : w.query<Entity, Changed<TextLayout>, With<Node>>()) mark_text(e, false);
        // Fonts that arrived since a text asked for them: lay those texts out again.
        if (!st.fonts.missing.empty()) {
            const auto* assets = w.get_resource<Assets<Font>>();
            // The ids are gathered first because erasing from missing while walking it would
            // invalidate the iteration.
            std::vector<uint64_t> arrived;
            for (const auto& [id, _] : st.fonts.missing) {
                if (assets && assets->contains(Handle<Font>{id})) arrived.push_back(id);
            }
            for (uint64_t id : arrived) {
                st.fonts.missing.erase(id);
                for (auto [e, f] : w.query<Entity, const TextFont, With<Node>>()) {
                    // Forced, because the handle is the same as before and the inputs compare
                    // equal although the font can now be measured.
                    if (f->font.id == id) mark_text(e, true);
                }
            }
        }
    }
    if (!dirty) return;
    // The empty size has been stored above, so a later real size counts as a viewport change and
    // brings the layout about.
    if (vw <= 0 || vh <= 0) return;
    // The height arguments are ignored: a text's box follows from its width constraints alone.
    const ui::MeasureFn measure = [&](uint32_t node, float kw, float, ui::AvailableSpace aw,
                                      ui::AvailableSpace) {
        return measure_node(w, st, node, kw, aw);
    };
    const uint64_t boxes_before = st.tree.boxes_computed;
    for (uint32_t root : st.roots) ui::compute_layout(st.tree, root, vw, vh, measure);
    st.has_layout = true;
    ++st.layout_runs;
    if (auto* stats = w.get_resource_ptr<FrameStats>()) {
        ++stats->layout_runs;
        stats->nodes_laid_out += st.tree.boxes_computed - boxes_before;
    }

    // Scroll positions stay within what the content allows.
    const float fsf = static_cast<float>(sf);
    for (uint32_t n = 0; n < st.entity_of.size(); ++n) {
        const Entity e = st.entity_of[n];
        const ui::NodeLayout& l = st.tree.nodes[n].layout;
        // ComputedNode holds physical pixels, hence the scaling. ScrollPosition below is clamped
        // against the unscaled layout values and so stays in logical pixels.
        ComputedNode cn;
        cn.size = {l.width * fsf, l.height * fsf};
        cn.content_size = {l.content_width * fsf, l.content_height * fsf};
        cn.inverse_scale_factor = 1.0f / fsf;
        for (int k = 0; k < 4; ++k) {
            cn.border[k] = l.border[k] * fsf;
            cn.padding[k] = l.padding[k] * fsf;
        }
        if (auto m = w.get_mut<ComputedNode>(e)) {
            // The layout does not work out the stack index. Carrying it over keeps it from being
            // reset and from making an otherwise equal value look changed.
            cn.stack_index = m.get().stack_index;
            m.set_if_neq(cn);
        } else {
            w.insert(e, cn);
        }
        if (auto sp = w.get_mut<ScrollPosition>(e)) {
            // The range is the content size less the box inside its borders. With content 500
            // wide, a width of 200 and borders of 1, the inside is 198 and the offset may reach
            // 302. Content that fits gives 0, which pulls the offset back to the start.
            const float max_x =
                std::max(0.0f, l.content_width - (l.width - l.border[0] - l.border[1]));
            const float max_y =
                std::max(0.0f, l.content_height - (l.height - l.border[2] - l.border[3]));
            ScrollPosition c = sp.get();
            c.offset.x = std::clamp(c.offset.x, 0.0f, max_x);
            c.offset.y = std::clamp(c.offset.y, 0.0f, max_y);
            sp.set_if_neq(c);
        }
    }
}

}  // namespace engine::ui_detail
