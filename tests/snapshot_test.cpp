// Snapshots of the whole runtime: a restored state runs on exactly as the original did, frame by
// frame, whatever happened in between (other input, entities made, destroyed and moved, another
// scene). First on types of the test's own that lean on each part of the state, then on the real
// game in hd_level.
#include <functional>
#include <stdexcept>

#include "fixture.hpp"
#include "game_stage.hpp"
#include "level/platforms.hpp"
#include "runtime/replay.hpp"
#include "runtime/trace.hpp"

namespace {

using test::World;

std::uint64_t state_hash(const rt::Runtime& rt) {
    rt::TraceWriter w(false);
    rt.trace(w);
    return w.hash();
}

// The hashes of `n` frames run with input `in`.
std::vector<std::uint64_t> run(rt::Runtime& rt, int n, const rt::RawInput& in) {
    std::vector<std::uint64_t> out;
    for (int i = 0; i < n; ++i) {
        rt.frame(in);
        out.push_back(state_hash(rt));
    }
    return out;
}

rt::RawInput held(std::initializer_list<int> keys) {
    rt::RawInput in;
    for (int k : keys) in.keys.set(static_cast<size_t>(k));
    return in;
}

// Every few frames it throws a child at a random speed (the generator), which asks its own timer
// to remove it; it steps whenever space is pressed (the input's previous frame) and counts what
// stands where it looks (the collision grid).
class Thrower : public rt::Entity {
public:
    double thrown = 0, presses = 0, seen = 0;
    void on_create() override {
        set_sprite("box16");
        set_timer(0, 3);
    }
    void on_timer(int) override {
        rt::Entity* child = runtime().spawn(x, y, "child");
        child->hspeed = runtime().rng().real(-3, 3);
        ++thrown;
        set_timer(0, 3);
    }
    void on_step() override {
        if (runtime().input().key_pressed(rt::key::space)) {
            ++presses;
            x += 5;
        }
        seen += runtime().count("child");
        if (overlaps_at(x + 20, y, runtime().types().id("child"))) seen += 100;
    }
    void trace(rt::TraceWriter& out) const override {
        out.field("thrown", thrown);
        out.field("presses", presses);
        out.field("seen", seen);
    }
};

class Child : public rt::Entity {
public:
    void on_create() override {
        set_sprite("box16");
        set_timer(1, 7);
    }
    void on_timer(int) override { destroy(); }
};

struct WorldSnapshots : ::testing::Test {
    World w;
    rt::TypeId thrower, child;
    void SetUp() override {
        test::box_sprite(w.sprites, w.platform, "box16", 16, 16, 0, 0);
        thrower = w.types.add<Thrower>("thrower");
        child = w.types.add<Child>("child");
        World::place(w.scene("first"), thrower, 100, 100);
        World::place(w.scene("second", 5000, 3000), thrower, 900, 900);
    }
};

TEST_F(WorldSnapshots, ARestoredRuntimeRunsOnAsTheOriginalDid) {
    const struct {
        const char* name;
        std::function<void(World&)> in_between;
    } cases[] = {
        {"nothing", [](World&) {}},
        {"other input", [](World& w) {
             w.frames(5, held({rt::key::space}));
             w.frames(9);
         }},
        {"entities made, destroyed and moved between frames", [](World& w) {
             rt::Runtime& rt = *w.runtime;
             rt.spawn(120, 100, "child");
             rt.first("child")->destroy();
             rt.first("thrower")->x = 400;
         }},
        {"another scene", [](World& w) {
             w.runtime->goto_scene(1);  // the larger scene
             w.frames(4);
         }},
        {"a restart of the scene", [](World& w) {
             w.runtime->restart_scene();
             w.frames(2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Runtime& rt = w.start();
        // Space is held across the snapshot: the next frame must not see a new press.
        w.frames(10);
        w.frames(2, held({rt::key::space}));
        const rt::Snapshot snap = rt.snapshot();
        const std::uint64_t at_snapshot = state_hash(rt);
        const auto expected = run(rt, 30, held({rt::key::space}));
        c.in_between(w);
        rt.restore(snap);
        EXPECT_EQ(state_hash(rt), at_snapshot);
        EXPECT_EQ(run(rt, 30, held({rt::key::space})), expected);
        // And once more from the same snapshot.
        rt.restore(snap);
        EXPECT_EQ(run(rt, 30, held({rt::key::space})), expected);
    }
}

TEST_F(WorldSnapshots, TheGridAnswersForTheRestoredPositions) {
    rt::Runtime& rt = w.start();
    rt::Entity* probe = rt.spawn(0, 0, child);
    rt::Entity* target = rt.spawn(300, 300, child);
    const rt::EntityId probe_id = probe->id(), target_id = target->id();
    const rt::Snapshot snap = rt.snapshot();
    target->x = 600;
    rt.restore(snap);
    probe = rt.find(probe_id);
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->overlaps_at(300, 300, child));
    EXPECT_FALSE(probe->overlaps_at(600, 300, child));
    // The restored entity's coordinate reports to the restored copy.
    rt.find(target_id)->x = 800;
    EXPECT_TRUE(probe->overlaps_at(800, 300, child));
    EXPECT_FALSE(probe->overlaps_at(300, 300, child));
}

struct Uncopyable : rt::Entity {
    std::unique_ptr<int> own = std::make_unique<int>(1);
};

TEST_F(WorldSnapshots, RefusesWhatItCannotCopyAndAnotherRuntimesSnapshot) {
    const rt::TypeId t = w.types.add<Uncopyable>("uncopyable");
    rt::Runtime& rt = w.start();
    const rt::Snapshot snap = rt.snapshot();
    World other;
    other.scene("s");
    EXPECT_THROW(other.start().restore(snap), std::logic_error);
    rt.spawn(0, 0, t);
    try {
        (void)rt.snapshot();
        ADD_FAILURE() << "an entity without a copy was snapshotted";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("uncopyable"), std::string::npos) << e.what();
    }
}

// The real game in hd_level with hero 6: each case plays to a moment, takes a snapshot there, and
// plays on; a restore after other play must run on to the same hashes, frame by frame.
class GameSnapshots : public test::GameStage {};

struct Hold {
    int frames;
    std::vector<int> keys;
};

void play(rt::Runtime& rt, const std::vector<Hold>& script) {
    for (const Hold& r : script)
        for (int i = 0; i < r.frames; ++i) rt.frame(test::keys(r.keys));
}

std::vector<std::uint64_t> play_hashes(rt::Runtime& rt, const std::vector<Hold>& script) {
    std::vector<std::uint64_t> out;
    for (const Hold& r : script) {
        const auto h = run(rt, r.frames, test::keys(r.keys));
        out.insert(out.end(), h.begin(), h.end());
    }
    return out;
}

TEST_F(GameSnapshots, ARestoreRunsOnAsThePlayDidInHdLevel) {
    constexpr int right = rt::key::right, left = rt::key::left, space = rt::key::space, f12 = rt::key::f12;
    int bricks = 0;
    const struct {
        const char* name;
        std::vector<Hold> to_snapshot;  // or, when it is empty, the whole of `replay`
        std::function<void(rt::Runtime&)> check_moment;  // what the moment is
        std::vector<Hold> then;
        bool on_platform = false;  // the hero is put on the level's first horizontal_192 first
        std::function<void(rt::Runtime&)> check_after = [](rt::Runtime&) {};  // what playing on did
    } cases[] = {
        {"standing at the start", {{30, {}}},
         [](rt::Runtime& rt) { EXPECT_EQ(static_cast<game::Player*>(rt.first("player"))->grounded, 1); },
         {{164, {right}}, {21, {right, space}}, {100, {right}}}},
        // Space is held across the snapshot: the jump goes on, no new one starts.
        {"mid-jump", {{30, {}}, {60, {right}}, {8, {right, space}}},
         [](rt::Runtime& rt) {
             const auto* hero = static_cast<game::Player*>(rt.first("player"));
             EXPECT_EQ(hero->grounded, 0);
             EXPECT_LT(hero->vsp, 0);
         },
         {{13, {right, space}}, {20, {right}}, {1, {right, space}}, {60, {right}}}},
        // Under the brick: the jump breaks it, and the pieces take their speeds from the generator.
        {"before a brick breaks", {{30, {}}, {145, {right}}, {40, {}}},
         [&](rt::Runtime& rt) { bricks = rt.count("brickhd"); },
         {{21, {space}}, {60, {}}}, false, [&](rt::Runtime& rt) { EXPECT_EQ(rt.count("brickhd"), bricks - 1); }},
        // Into the first pit: the death, its timers, the restart that keeps the controller.
        {"before a fall to death", {{30, {}}, {330, {right}}},
         [](rt::Runtime& rt) { EXPECT_NE(rt.first("player"), nullptr); },
         {{40, {right}}, {200, {}}, {30, {right}}}, false,
         [](rt::Runtime& rt) {
             // The level started again, the hero with it.
             const auto* hero = rt.first("player");
             ASSERT_NE(hero, nullptr);
             EXPECT_LT(hero->x, 1000);
         }},
        // Standing on a horizontal_192, carried by it.
        {"mid-platform-ride", {{40, {}}}, [](rt::Runtime& rt) {
             const auto* hero = static_cast<game::Player*>(rt.first("player"));
             ASSERT_NE(hero, nullptr);
             EXPECT_EQ(hero->grounded, 1);
             EXPECT_NE(rt.entity_at_point(hero->x, hero->y + 32, "horizontal_192"), nullptr);
         },
         {{40, {}}, {10, {right}}, {21, {right, space}}, {60, {right}}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        platform().set_drawing(false);
        state().player = 6;
        start("hd_level");
        rt::Runtime& rt = this->rt();
        if (c.on_platform) {
            const rt::Entity* ride = rt.first("horizontal_192");
            ASSERT_NE(ride, nullptr);
            rt::Entity* hero = rt.first("player");
            hero->x = (ride->bbox().left + ride->bbox().right) / 2.0;
            hero->y = static_cast<double>(ride->bbox().top) - 1;
        }
        play(rt, c.to_snapshot);
        c.check_moment(rt);
        const rt::Snapshot snap = rt.snapshot();
        const std::uint64_t at_snapshot = state_hash(rt);
        const auto expected = play_hashes(rt, c.then);
        c.check_after(rt);
        // Other play in between, then a restart of the level.
        play(rt, {{25, {left, space}}, {1, {f12}}, {15, {right}}});
        rt.restore(snap);
        EXPECT_EQ(state_hash(rt), at_snapshot);
        EXPECT_EQ(play_hashes(rt, c.then), expected);
    }
}

} // namespace
