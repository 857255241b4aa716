/*
 * Checks the entity world piece by piece: entities and their ids, queries, resources, the parent
 * and child links, messages, observers, deferred commands, systems and bundles. Each test builds
 * its own World, so nothing carries over between them. Direct calls on the World take effect at
 * once, while calls on Commands are collected in a queue and change components only when the queue
 * is applied. Observers and systems get their arguments from the World by parameter type, and an
 * argument that can't be supplied keeps the body from running.
 */
#include "engine/ecs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

struct Pos {
    int x = 0;
    friend bool operator==(const Pos&, const Pos&) = default;
};
struct Vel {
    int dx = 0;
};
struct Tag {};
struct Score {
    int value = 0;
};

// The freed index is used again, but the two ids still compare unequal. That difference makes
// lookups through the old id return nothing instead of the new entity's data.
TEST(World, despawned_id_never_aliases_a_live_one) {
    World w;
    const Entity a = w.spawn(Pos{1});
    ASSERT_TRUE(w.despawn(a));
    const Entity b = w.spawn(Pos{2});
    EXPECT_EQ(a.index, b.index);
    EXPECT_NE(a, b);
    EXPECT_FALSE(w.contains(a));
    EXPECT_EQ(w.get<Pos>(a), nullptr);
    EXPECT_EQ(w.get<Pos>(b)->x, 2);
}

TEST(Query, iterates_in_spawn_order_even_after_reuse_and_late_inserts) {
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 6; ++i) es.push_back(w.spawn(Pos{i}));
    w.despawn(es[1]);
    w.despawn(es[3]);
    // Takes over a low index but was spawned last, so it must come last: the order follows
    // spawning, not the index.
    const Entity late = w.spawn(Pos{10});  // reuses a freed index
    // Vel inserted in reverse order must still iterate in spawn order.
    w.insert(late, Vel{});
    w.insert(es[4], Vel{});
    w.insert(es[0], Vel{});
    std::vector<int> xs;
    for (auto p : w.query<const Pos>()) xs.push_back(p->x);
    EXPECT_EQ(xs, (std::vector<int>{0, 2, 4, 5, 10}));
    std::vector<int> with_vel;
    for (auto [e, p] : w.query<Entity, const Pos, With<Vel>>()) with_vel.push_back(p->x);
    // Vel was added to 10, then 4, then 0, and the result still follows spawn order.
    EXPECT_EQ(with_vel, (std::vector<int>{0, 4, 10}));
}

TEST(Query, filters_and_optional_terms) {
    World w;
    w.spawn(Pos{1}, Tag{});
    w.spawn(Pos{2});
    w.spawn(Pos{3}, Vel{7});
    std::vector<int> without_tag;
    for (auto p : w.query<const Pos, Without<Tag>>()) without_tag.push_back(p->x);
    EXPECT_EQ(without_tag, (std::vector<int>{2, 3}));
    int seen_vel = 0;
    // An optional term does not filter: all three entities are visited, and v is null for the two
    // without Vel, so it has to be tested before use.
    for (auto [p, v] : w.query<const Pos, Maybe<const Vel>>())
        if (v) seen_vel += v->dx;
    EXPECT_EQ(seen_vel, 7);
}

TEST(Query, single_reports_none_and_many) {
    World w;
    // Finding no match or several is returned as an error value, not a panic, so callers must
    // check ok() before they take the value.
    auto none = w.query<const Score>().single();
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "No matching entities");
    w.spawn(Score{1});
    EXPECT_EQ(w.query<const Score>().single().value()->value, 1);
    w.spawn(Score{2});
    auto many = w.query<const Score>().single();
    ASSERT_FALSE(many.ok());
    EXPECT_EQ(many.error(), "Multiple matching entities");
}

TEST(Resources, insert_replaces_init_keeps_remove_absent_is_fine) {
    World w;
    EXPECT_FALSE(w.contains_resource<Score>());
    EXPECT_EQ(w.get_resource<Score>(), nullptr);
    w.insert_resource(Score{1});
    // Leaves the existing value of 1 alone. Init creates a default only when the resource is
    // absent, as the last lines show with 0.
    w.init_resource<Score>();
    EXPECT_EQ(w.resource<Score>().value, 1);
    w.insert_resource(Score{5});
    EXPECT_EQ(w.resource<Score>().value, 5);
    EXPECT_TRUE(w.remove_resource<Score>());
    EXPECT_FALSE(w.remove_resource<Score>());
    w.init_resource<Score>();
    EXPECT_EQ(w.resource<Score>().value, 0);
}

TEST(Hierarchy, children_keep_order_and_despawn_is_recursive) {
    World w;
    const Entity root = w.spawn();
    // Giving an entity a Parent also updates the Children list of that parent, in spawn order
    // here, so the list is never written by hand.
    const Entity a = w.spawn(Parent{root});
    const Entity b = w.spawn(Parent{root});
    const Entity a1 = w.spawn(Parent{a});
    ASSERT_NE(w.get<Children>(root), nullptr);
    EXPECT_EQ(w.get<Children>(root)->entities, (std::vector<Entity>{a, b}));
    // Takes a1 along, being a child of a, and removes a from the root's list so that no dead id
    // stays there.
    w.despawn(a);
    EXPECT_FALSE(w.contains(a1));
    EXPECT_EQ(w.get<Children>(root)->entities, (std::vector<Entity>{b}));
    EXPECT_TRUE(w.despawn_children(root));
    EXPECT_FALSE(w.contains(b));
    // The Children component goes away with the last child, so code has to expect null here and
    // not an empty list.
    EXPECT_EQ(w.get<Children>(root), nullptr);
    EXPECT_TRUE(w.despawn_children(root));  // none left: not an error
}

TEST(Hierarchy, reparenting_moves_the_child) {
    World w;
    const Entity p1 = w.spawn();
    const Entity p2 = w.spawn();
    const Entity c = w.spawn(Parent{p1});
    // Replacing the Parent unlinks the child from p1 before the check, and p1 loses its Children
    // component because c was its only child.
    w.insert(c, Parent{p2});
    EXPECT_EQ(w.get<Children>(p1), nullptr);
    EXPECT_EQ(w.get<Children>(p2)->entities, (std::vector<Entity>{c}));
    EXPECT_TRUE(w.remove<Parent>(c));
    EXPECT_EQ(w.get<Children>(p2), nullptr);
}

TEST(Messages, two_readers_have_their_own_cursors_and_messages_live_two_frames) {
    World w;
    w.add_message<Score>();
    auto& m = w.resource_mut<Messages<Score>>();
    // Reading moves only the cursor, never the message store, so one reader can't use up messages
    // meant for another.
    MessageCursor<Score> a, b;
    m.write(Score{1});
    m.write(Score{2});
    m.write(Score{3});
    const Score* first = a.next(m);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 1);  // a stops part-way
    EXPECT_EQ(b.read(m).size(), 3u);
    w.update_messages();
    EXPECT_EQ(a.read(m).size(), 2u);  // goes on where it stopped
    // Message 4 is written after the first update and is dropped by the two that follow. Neither
    // reader has seen it: b then finds nothing, and a later skips from 3 straight to 5 without an
    // error.
    m.write(Score{4});
    w.update_messages();
    w.update_messages();  // 1..4 are now older than two frames
    EXPECT_EQ(b.read(m).size(), 0u);
    m.write(Score{5});
    auto rest = a.read(m);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0]->value, 5);
}

struct Ping {
    int n = 0;
};
// Events stay on their target unless their type sets this constant. Ping has no such constant and
// therefore does not climb to the parents.
struct Bubbling {
    static constexpr bool PROPAGATE = true;
};

TEST(Observers, bubble_to_ancestors_until_stopped) {
    World w;
    const Entity root = w.spawn();
    const Entity mid = w.spawn(Parent{root});
    const Entity leaf = w.spawn(Parent{mid});
    std::vector<std::string> seen;
    w.observe(leaf, "leaf", [&](On<Bubbling>& on) {
        seen.push_back("leaf");
        // The target is the entity whose observer is running now, and the original target stays
        // the one that was triggered, as the observer on mid checks.
        EXPECT_EQ(on.target(), leaf);
    });
    w.observe(mid, "mid", [&](On<Bubbling>& on) {
        seen.push_back("mid");
        EXPECT_EQ(on.original_target(), leaf);
        // Ends the climb before root. Observers that are not tied to an entity still run, here
        // after the ones on entities.
        on.stop_propagation();
    });
    w.observe(root, "root", [&](On<Bubbling>&) { seen.push_back("root"); });
    w.add_observer("global", [&](On<Bubbling>&) { seen.push_back("global"); });
    w.trigger(Bubbling{}, leaf);
    EXPECT_EQ(seen, (std::vector<std::string>{"leaf", "mid", "global"}));
}

TEST(Observers, non_propagating_events_reach_only_their_target) {
    World w;
    const Entity root = w.spawn();
    const Entity leaf = w.spawn(Parent{root});
    int root_hits = 0, leaf_hits = 0;
    w.observe(root, "root", [&](On<Ping>&) { ++root_hits; });
    w.observe(leaf, "leaf", [&](On<Ping>& on) { leaf_hits += on->n; });
    w.trigger(Ping{3}, leaf);
    EXPECT_EQ(leaf_hits, 3);
    EXPECT_EQ(root_hits, 0);
}

TEST(Observers, commands_apply_right_after_and_failures_are_reported) {
    World w;
    std::vector<EngineError> errors;
    w.set_error_handler([&](const EngineError& e) { errors.push_back(e); });
    const Entity target = w.spawn();
    w.observe(target, "spawner", [](On<Ping>&, Commands c) { c.spawn(Score{9}); });
    // No Tag resource is ever inserted, so this observer fails while its arguments are fetched.
    // The failure goes to the error handler under the observer's name, and the other observer on
    // the same target still runs.
    w.observe(target, "reader", [](On<Ping>&, Res<Tag>) {});
    w.trigger(Ping{}, target);
    // The spawn was only queued inside the observer, yet it is visible as soon as trigger returns.
    EXPECT_EQ(w.query<const Score>().count(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, ErrorKind::Observer);
    EXPECT_EQ(errors[0].name, "reader");
    EXPECT_EQ(errors[0].message, "Resource does not exist");
    // Despawning the entity removes its observers.
    w.despawn(target);
    // A stale target triggers nothing, so the count stays at one.
    w.trigger(Ping{}, target);
    EXPECT_EQ(w.query<const Score>().count(), 1u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(Commands, children_spawn_in_order_with_ids_reserved_at_once) {
    World w;
    CommandQueue q;
    Commands c(w, q);
    Entity a, b;
    // The lambda runs during this call and fills in a and b by reference, so both ids can be used
    // below before anything is applied.
    const Entity root = c.spawn(Tag{}).with_children([&](ChildSpawner& s) {
        a = s.spawn(Pos{1});
        b = s.spawn(Pos{2});
    });
    const Entity late = c.spawn(Pos{3});
    // Children keep the order of the calls: a and b from the builder, then late, then the new
    // entity with Pos 4, which is read back through the list as its id was not kept.
    c.entity(root).add_child(late).with_child(Pos{4});
    EXPECT_TRUE(w.contains(a));  // reserved before the commands apply
    EXPECT_EQ(w.get<Pos>(a), nullptr);
    w.apply_commands(q, "test");
    const Children* kids = w.get<Children>(root);
    ASSERT_NE(kids, nullptr);
    ASSERT_EQ(kids->size(), 4u);
    EXPECT_EQ((*kids)[0], a);
    EXPECT_EQ((*kids)[1], b);
    EXPECT_EQ((*kids)[2], late);
    EXPECT_EQ(w.get<Pos>((*kids)[3])->x, 4);
    EXPECT_EQ(w.get<Parent>(b)->entity, root);
}

TEST(Commands, despawn_takes_descendants_and_their_observers) {
    World w;
    CommandQueue q;
    Commands c(w, q);
    int hits = 0;
    const Entity root = c.spawn();
    Entity child;
    // The observer is itself set up by a command, so it can't react before the queue is applied.
    c.entity(root).with_children(
        [&](ChildSpawner& s) { child = s.spawn(Pos{}).observe([&hits](On<Ping>&) { ++hits; }); });
    w.apply_commands(q, "test");
    w.trigger(Ping{}, child);
    EXPECT_EQ(hits, 1);
    c.entity(root).despawn();
    // The same queue is filled and applied a second time. Only now does the despawn happen, and it
    // takes the child and its observer along.
    w.apply_commands(q, "test");
    EXPECT_FALSE(w.contains(child));
    EXPECT_EQ(w.entity_count(), 0u);
    const Entity reused = w.spawn();  // may reuse the index; the old observer is gone
    w.trigger(Ping{}, reused);
    EXPECT_EQ(hits, 1);
}

TEST(Systems, a_failed_single_stops_the_system_with_its_text) {
    World w;
    // Single needs exactly one match. With none, the run returns the query's error text and the
    // body is skipped, so no Tag is spawned.
    auto sys = make_system_of<void>("needs_one", [](Single<const Score> s, Commands c) {
        c.spawn(Tag{});
        (void)s;
    });
    auto r = sys->run(w);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "No matching entities");
    EXPECT_EQ(w.query<const Tag>().count(), 0u);
    w.spawn(Score{4});
    // A failed run does not disable the system: the same object succeeds once the world holds one
    // Score.
    EXPECT_TRUE(sys->run(w).ok());
    EXPECT_EQ(w.query<const Tag>().count(), 1u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Returns two components as one value, the form in which a function can describe a reusable piece
// of an entity.
std::tuple<Pos, Vel> moving(int x, int dx) {
    return {Pos{x}, Vel{dx}};
}

TEST(Bundles, a_tuple_of_components_spreads_on_spawn_insert_and_commands) {
    World w;
    const Entity a = w.spawn(moving(1, 2), Tag{});
    EXPECT_EQ(w.get<Pos>(a)->x, 1);
    EXPECT_EQ(w.get<Vel>(a)->dx, 2);
    EXPECT_TRUE(w.has<Tag>(a));
    // Tuples are flattened at any depth shown here: Score is new on the entity, and the inner Pos
    // 9 replaces the earlier Pos 1.
    w.insert(a, std::tuple<Score, std::tuple<Pos>>{Score{5}, {Pos{9}}});
    EXPECT_EQ(w.get<Score>(a)->value, 5);
    EXPECT_EQ(w.get<Pos>(a)->x, 9);
    CommandQueue q;
    Commands c(w, q);
    // Chaining with_child still yields the parent's id, so b is the entity with Vel 4 and the
    // child holds Pos 5.
    const Entity b = c.spawn(moving(3, 4)).with_child(moving(5, 6));
    w.apply_commands(q, "test");
    EXPECT_EQ(w.get<Vel>(b)->dx, 4);
    EXPECT_EQ(w.get<Pos>(w.get<Children>(b)->entities[0])->x, 5);
}

}  // namespace
}  // namespace engine
