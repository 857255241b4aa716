/*
 * Orders systems and runs them one after another on a World. add() flattens nested groups into
 * entries and chain edges and marks the order dirty; the next run() or order() sorts the entries
 * by those edges and by their after/before names. run() then checks the conditions of each entry,
 * maintains the storage and runs the system, reporting a failure and going on with the next.
 */
#include "engine/app/schedule.hpp"

#include <queue>
#include <set>

namespace engine {
namespace {

class NotCondition final : public ConditionSystem {
public:
    // The base class is initialised before inner_, so the name is read before the pointer is moved
    // away.
    explicit NotCondition(std::shared_ptr<ConditionSystem> inner)
        : ConditionSystem("not_(" + inner->name() + ")"), inner_(std::move(inner)) {}
    vg::Result<bool> run(World& world) override {
        auto r = inner_->run(world);
        // An error is passed on, not inverted; otherwise a failing inner condition could let the
        // system run.
        if (!r) return r;
        return !*r;
    }

private:
    std::shared_ptr<ConditionSystem> inner_;
};

}  // namespace

Condition not_(Condition c) {
    return Condition(std::make_shared<NotCondition>(c.system()));
}

std::vector<size_t> Schedule::flatten(Group& g,
                                      const std::vector<std::shared_ptr<GroupCondition>>& conds,
                                      const std::vector<std::string>& after,
                                      const std::vector<std::string>& before) {
    auto my_conds = conds;
    // Each condition becomes one shared object for all systems below this group, which lets
    // conditions_hold() evaluate it once per run for the whole group.
    for (auto& c : g.conditions_)
        my_conds.push_back(std::make_shared<GroupCondition>(GroupCondition{c.system()}));
    auto my_after = after;
    my_after.insert(my_after.end(), g.after_.begin(), g.after_.end());
    auto my_before = before;
    my_before.insert(my_before.end(), g.before_.begin(), g.before_.end());

    std::vector<size_t> all;
    std::vector<size_t> previous;
    for (auto& item : g.items_) {
        std::vector<size_t> made;
        if (auto* sys = std::get_if<std::unique_ptr<System>>(&item)) {
            // The system is moved out, so a group can be flattened only once.
            entries_.push_back(Entry{std::move(*sys), my_conds, my_after, my_before});
            made.push_back(entries_.size() - 1);
        } else {
            made = flatten(std::get<Group>(item), my_conds, my_after, my_before);
        }
        if (g.chained_) {
            // Chaining links whole items: for a group {a, b} followed by c the edges are a-c and
            // b-c, while a and b stay unordered unless their own group is chained.
            for (size_t a : previous)
                for (size_t b : made) edges_.emplace_back(a, b);
        }
        previous = made;
        all.insert(all.end(), made.begin(), made.end());
    }
    return all;
}

void Schedule::add(Group group) {
    flatten(group, {}, {}, {});
    dirty_ = true;
}

void Schedule::sort() {
    const size_t n = entries_.size();
    std::vector<std::set<size_t>> next(n);
    std::vector<size_t> indegree(n, 0);
    // The set drops duplicate edges, so indegree counts each pair once. Self edges are ignored, or
    // a system could never become ready.
    auto edge = [&](size_t a, size_t b) {
        if (a != b && next[a].insert(b).second) ++indegree[b];
    };
    for (auto [a, b] : edges_) edge(a, b);
    for (size_t i = 0; i < n; ++i) {
        // A name applies to every entry that bears it; a name that no entry has adds no
        // constraint.
        for (const auto& name : entries_[i].after)
            for (size_t j = 0; j < n; ++j)
                if (entries_[j].system->name() == name) edge(j, i);
        for (const auto& name : entries_[i].before)
            for (size_t j = 0; j < n; ++j)
                if (entries_[j].system->name() == name) edge(i, j);
    }
    // The smallest ready index goes first, so unconstrained systems keep the order in which they
    // were added. With three entries and the one edge 2 to 0, the result is 1, 2, 0.
    std::priority_queue<size_t, std::vector<size_t>, std::greater<>> ready;
    for (size_t i = 0; i < n; ++i)
        if (indegree[i] == 0) ready.push(i);
    order_.clear();
    while (!ready.empty()) {
        const size_t i = ready.top();
        ready.pop();
        order_.push_back(i);
        for (size_t j : next[i])
            if (--indegree[j] == 0) ready.push(j);
    }
    VG_ASSERT(order_.size() == n, "system ordering has a cycle (after/before/chain)");
    dirty_ = false;
}

std::vector<std::string> Schedule::order() {
    if (dirty_) sort();
    std::vector<std::string> names;
    for (size_t i : order_) names.push_back(entries_[i].system->name());
    return names;
}

bool Schedule::conditions_hold(World& world, Entry& e) {
    for (auto& c : e.conditions) {
        // runs_ serves as a stamp: the first system that needs a shared condition evaluates it,
        // and later ones in the same run reuse the result, errors included, so an error is
        // reported once per run.
        if (c->evaluated_run != runs_) {
            c->evaluated_run = runs_;
            auto r = run_guarded(ErrorKind::RunCondition, c->system->name(),
                                 [&] { return c->system->run(world); });
            if (!r) {
                world.report_error(ErrorKind::RunCondition, c->system->name(), r.error());
                c->result = false;
            } else {
                c->result = *r;
            }
        }
        if (!c->result) return false;
    }
    return true;
}

void Schedule::run(World& world) {
    if (dirty_) sort();
    ++runs_;
    for (size_t i : order_) {
        Entry& e = entries_[i];
        if (!conditions_hold(world, e)) continue;
        // Done before each system, so that holes left by the previous one are closed before the
        // next iterates.
        world.maintain_storage();
        vg::Status s =
            run_guarded(ErrorKind::System, e.system->name(), [&] { return e.system->run(world); });
        if (!s) world.report_error(ErrorKind::System, e.system->name(), s.error());
    }
}

}  // namespace engine
