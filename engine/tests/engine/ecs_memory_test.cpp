// Component references stay valid while the world grows under them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.hpp"
#include "engine/ecs.hpp"

namespace engine {
namespace {

struct Pos {
    int x = 0;
};
struct Wide {
    int v[32] = {};
};
struct Ping {};

// The loop covers what matched when it began: one entity is visited although 100 more with the
// same component appear, giving 101 afterwards.
TEST(StorageMemory, a_query_loop_that_spawns_writes_through_its_items_and_ends) {
    World w;
    const Entity first = w.spawn(Pos{1});
    int visited = 0;
    for (auto p : w.query<Pos>()) {
        for (int i = 0; i < 100; ++i) w.spawn(Pos{});
        // Written after the 100 spawns, so the item must still point at the first entity's value
        // once the storage has grown.
        p->x = 7;
        // Ends the loop if new entities were visited after all, so that a regression fails the
        // check below instead of running forever.
        if (++visited > 3) break;
    }
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(w.get<Pos>(first)->x, 7);
    EXPECT_EQ(w.query<Pos>().count(), 101u);
}

TEST(StorageMemory, a_mut_held_across_a_query_of_a_storage_with_holes_stays_valid) {
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 10; ++i) es.push_back(w.spawn(Wide{}));
    auto last = w.get_mut<Wide>(es[9]);
    w.despawn(es[0]);
    w.insert(es[2], Wide{});  // replaced in place
    w.remove<Wide>(es[3]);
    w.insert(es[3], Wide{});  // appended after es[9]: out of spawn order
    std::vector<Entity> order;
    // The query has to give es[1] to es[9] in spawn order although es[3] now sits behind es[9] and
    // es[0] has left a hole. Any reordering this takes must not move the value that last refers
    // to.
    for (auto [e, wide] : w.query<Entity, const Wide>()) order.push_back(e);
    last->v[0] = 5;
    EXPECT_EQ(w.get<Wide>(es[9])->v[0], 5);
    const std::vector<Entity> expected(es.begin() + 1, es.end());
    EXPECT_EQ(order, expected);
}

// Closing the holes a despawned subtree leaves keeps every value with its entity,
// in spawn order.
TEST(StorageMemory, closing_holes_keeps_values_with_their_entities) {
    struct Named {
        std::string name;
    };
    World w;
    const Entity root = w.spawn(Named{"root"});
    std::vector<Entity> kept;
    for (int i = 0; i < 12; ++i) {
        const Entity e = w.spawn(Named{"n" + std::to_string(i)});
        // Picks 1, 4, 7 and 10 as children of the root, so removing the root leaves four scattered
        // gaps and eight kept entities.
        if (i % 3 == 1) {
            w.add_child(root, e);
        } else {
            kept.push_back(e);
        }
    }
    w.despawn(root);
    w.maintain_storage();
    std::vector<Entity> order;
    for (auto [e, named] : w.query<Entity, const Named>()) {
        order.push_back(e);
        // Names were numbered in spawn order, so the distance from n0 in spawn sequence gives the
        // number back: n5 was spawned five after n0.
        EXPECT_EQ(named->name, "n" + std::to_string(w.spawn_seq(e) - w.spawn_seq(kept[0])));
    }
    EXPECT_EQ(order, kept);
    EXPECT_EQ(w.entity_count(), kept.size());
    for (Entity e : kept) EXPECT_NE(w.get<Named>(e), nullptr);
}

TEST(StorageMemory, observer_commands_applied_inside_a_systems_query_loop) {
    App app;
    const Entity e = app.world().spawn(Pos{1});
    int visited = 0;
    app.add_systems(Update, system("ping_each", [&visited](World& w, Query<Entity, Pos> q) {
        for (auto [target, pos] : q) {
            // The observer's 100 spawns are applied before this returns, so the write on the next
            // line goes through a reference taken before the storage grew.
            w.trigger(Ping{}, target);
            pos->x = 42;
            ++visited;
        }
    }));
    app.add_observer("spawn_more", [](On<Ping>&, Commands c) {
        for (int i = 0; i < 100; ++i) c.spawn(Pos{2});
    });
    app.update();
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(app.world().get<Pos>(e)->x, 42);
}

TEST(StorageMemory, a_copied_entity_list_skips_what_was_despawned_while_iterating) {
    World w;
    const Entity a = w.spawn(Pos{1});
    const Entity b = w.spawn();
    std::vector<Entity> seen;
    // The optional term makes b match without a Pos. Once b is gone its index belongs to a new
    // entity, so the loop must compare whole ids, or it would visit the newcomer in b's place.
    for (auto [e, pos] : w.query<Entity, Maybe<Pos>>()) {
        seen.push_back(e);
        if (e == a) {
            w.despawn(b);
            w.spawn(Pos{3});  // reuses b's index
        }
    }
    EXPECT_EQ(seen, std::vector<Entity>{a});
}

}  // namespace
}  // namespace engine
