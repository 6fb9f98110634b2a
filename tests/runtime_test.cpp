// The runtime's guarantees: handler order within a frame, timers, deferred destroy, spawning,
// categories, queries and the grid, flush pixel stepping, motion, paths, timelines, animation,
// the view, scene operations, deactivation and drawing order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "fixture.hpp"
#include "runtime/rng.hpp"

namespace {

using test::World;

std::vector<std::string> journal;

// Writes every handler it runs into the journal.
class Recorder : public rt::Entity {
public:
    std::string tag = "a";
    void on_create() override {
        journal.push_back(tag + ".create");
        set_timer(0, 1);
    }
    void on_begin_step() override { journal.push_back(tag + ".begin"); }
    void on_timer(int id) override { journal.push_back(tag + ".timer" + std::to_string(id)); }
    void on_step() override { journal.push_back(tag + ".step x=" + std::to_string(static_cast<int>(x))); }
    void on_touch(rt::Entity& o, rt::TypeId) override { journal.push_back(tag + ".touch " + o.type_name()); }
    void on_end_step() override { journal.push_back(tag + ".end x=" + std::to_string(static_cast<int>(x))); }
    void on_animation_end() override { journal.push_back(tag + ".animend"); }
    void on_draw() override { journal.push_back(tag + ".draw"); }
};

struct RecorderB : Recorder {
    RecorderB() { tag = "b"; }
};

struct Box : rt::Entity {
    void on_create() override { set_sprite(runtime().sprites().id("box16")); }
};

struct RuntimeTest : ::testing::Test {
    World w;
    rt::TypeId box, player, falcino, recorder, recorder_b;
    void SetUp() override {
        journal.clear();
        test::box_sprite(w.sprites, w.platform, "box16", 16, 16, 0, 0, 4);
        box = w.types.add<Box>("box");
        player = w.types.add<Box>("player");
        falcino = w.types.add<Box>("falcino", {"player"});
        recorder = w.types.add<Recorder>("recorder").touches({"box"});
        recorder_b = w.types.add<RecorderB>("recorder_b");
    }
};

TEST_F(RuntimeTest, OneFrameRunsTheHandlersInTheirOrder) {
    auto& s = w.scene("s");
    World::place(s, recorder, 0, 0);
    World::place(s, recorder_b, 100, 100);
    World::place(s, box, 2, 0);
    auto& rt = w.start();
    auto* a = rt.first(recorder);
    a->set_sprite(rt.sprites().id("box16"));
    a->image_speed = 1;
    a->image_index = 3;
    a->hspeed = 4;
    journal.clear();
    w.frame();
    const std::vector<std::string> expected{
        "a.begin", "b.begin", "a.timer0", "b.timer0", "a.step x=0", "b.step x=100", "a.touch box",
        "a.end x=4", "b.end x=100", "a.animend", "a.draw", "b.draw"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(a->xprevious(), 0);
    w.frame();
    EXPECT_EQ(a->xprevious(), 4);  // recorded at the start of the frame, before any handler
}

// Moves in its step and in its draw handler; in its first step it makes a box and moves that at once.
struct Drifter : rt::Entity {
    rt::Entity* made = nullptr;
    void on_step() override {
        x += 3;
        if (!made) {
            made = runtime().spawn(50, 60, "box");
            made->x = 70;
        }
    }
    void on_draw() override { y += 1; }
};

// However and whenever an entity moves, its previous position is where the frame found it.
TEST_F(RuntimeTest, ThePreviousPositionIsWhereTheFrameFoundTheEntity) {
    const rt::TypeId drifter = w.types.add<Drifter>("drifter");
    auto& s = w.scene("s");
    World::place(s, drifter, 10, 20);
    World::place(s, box, 200, 0);
    auto& rt = w.start();
    auto* d = static_cast<Drifter*>(rt.first(drifter));
    rt::Entity* still = rt.first(box);
    w.frame();
    EXPECT_EQ(d->xprevious(), 10);
    EXPECT_EQ(d->yprevious(), 20);
    ASSERT_NE(d->made, nullptr);
    EXPECT_EQ(d->made->xprevious(), 50);  // where it was made, until the next frame
    EXPECT_EQ(still->xprevious(), 200);
    still->x = 230;  // between frames, as a tool would
    EXPECT_EQ(still->xprevious(), 200);
    w.frame();
    EXPECT_EQ(d->xprevious(), 13);
    EXPECT_EQ(d->yprevious(), 21);  // the draw handler's move of the frame before counts
    EXPECT_EQ(d->made->xprevious(), 70);
    EXPECT_EQ(still->xprevious(), 230);
    w.frame();
    EXPECT_EQ(still->xprevious(), 230);
}

TEST_F(RuntimeTest, TouchesSeeThePositionsAfterTheBuiltInMotion) {
    auto& s = w.scene("s");
    World::place(s, recorder, 0, 0);
    World::place(s, box, 40, 0);
    auto& rt = w.start();
    auto* a = rt.first(recorder);
    a->set_sprite("box16");
    a->hspeed = 30;  // 0..16 does not reach the box at 40; 30..46 does
    journal.clear();
    w.frame();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "a.touch box"), journal.end());
}

struct TimerProbe : rt::Entity {
    std::vector<long long> fired;
    void on_create() override { set_timer(1, 3); }
    void on_timer(int) override { fired.push_back(runtime().frame_number()); }
    void on_begin_step() override {
        if (runtime().frame_number() == 2) set_timer(3, 2);  // before this frame's timers: still 2 frames on
    }
    void on_step() override {
        if (runtime().frame_number() == 5) set_timer(2, 2);
    }
};

TEST_F(RuntimeTest, TimersFireOnceNFramesLaterAndStopWhileDeactivated) {
    const auto t = w.types.add<TimerProbe>("probe");
    const auto keeper = w.types.add<Box>("keeper");
    auto& s = w.scene("s");
    World::place(s, t, 0, 0);
    World::place(s, keeper, 0, 0);
    auto& rt = w.start();
    auto* p = static_cast<TimerProbe*>(rt.first(t));
    w.frames(8);
    EXPECT_EQ(p->fired, (std::vector<long long>{3, 4, 7}));  // set at creation (frame 0), in frames 2 and 5
    p->set_timer(0, 2);
    rt.deactivate_all_except(*rt.first(keeper));
    w.frames(5);
    EXPECT_EQ(p->fired.size(), 3u);
    rt.reactivate_all();
    w.frames(2);
    EXPECT_EQ(p->fired.back(), rt.frame_number());
}

// Statics: the entity is freed at the end of the frame, before the test can look at it.
int seen_after_destroy = -1;
bool end_step_ran = false;
struct SelfDestroyer : rt::Entity {
    void on_step() override {
        destroy();
        seen_after_destroy = runtime().count(type());  // the rest of the handler still runs
    }
    void on_end_step() override { end_step_ran = true; }
};

TEST_F(RuntimeTest, DestroyTakesEffectWhenTheHandlerEnds) {
    const auto t = w.types.add<SelfDestroyer>("self");
    auto& s = w.scene("s");
    World::place(s, t, 0, 0);
    auto& rt = w.start();
    seen_after_destroy = -1;
    end_step_ran = false;
    rt.frame({});
    EXPECT_EQ(seen_after_destroy, 1);  // still counted after destroy() in its own handler
    EXPECT_FALSE(end_step_ran);        // but gone before the later handlers of the frame
    EXPECT_EQ(rt.count(t), 0);
    EXPECT_EQ(rt.entity_count(), 0u);
}

struct Spawner : rt::Entity {
    double seen_in_create = 0;
    void on_step() override {
        if (runtime().frame_number() != 1) return;
        rt::Entity* child = runtime().spawn(5, 5, "recorder");
        // The creation handler ran at once; the spawner may overwrite what it set.
        child->set_timer(0, 10);
    }
};

TEST_F(RuntimeTest, SpawnRunsTheCreationHandlerAtOnce) {
    const auto t = w.types.add<Spawner>("spawner");
    auto& s = w.scene("s");
    World::place(s, t, 0, 0);
    auto& rt = w.start();
    journal.clear();
    w.frame();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "a.create");
    EXPECT_EQ(rt.first(recorder)->timer(0), 10);
}

TEST_F(RuntimeTest, ATypeWithoutAListYetCanBeSpawnedAndFound) {
    struct Case {
        const char* what;
        bool scene_started;
    };
    for (const Case c : {Case{"registered after the scene was loaded", true}, Case{"spawned before any scene", false}}) {
        SCOPED_TRACE(c.what);
        World fresh;
        test::box_sprite(fresh.sprites, fresh.platform, "box16", 16, 16, 0, 0);
        fresh.scene("s");
        std::unique_ptr<rt::Runtime> own;
        rt::Runtime* rt = nullptr;
        if (c.scene_started) {
            rt = &fresh.start();
        } else {
            fresh.sprites.finish(fresh.platform);
            own = std::make_unique<rt::Runtime>(fresh.types, fresh.platform, fresh.sprites, fresh.null_host);
            rt = own.get();
        }
        const rt::TypeId late = fresh.types.add<Box>("late");
        rt::Entity* e = rt->spawn(40, 40, late);
        EXPECT_EQ(rt->count(late), 1);
        EXPECT_EQ(rt->first(late), e);
        EXPECT_EQ(rt->all(late), std::vector<rt::Entity*>{e});
        EXPECT_EQ(rt->entity_at_point(45, 45, late), e);
        EXPECT_EQ(rt->count(fresh.types.add<Box>("later")), 0);
    }
}

TEST_F(RuntimeTest, QueriesFindKindsOfACategoryAndTheFirstCreated) {
    auto& s = w.scene("s");
    World::place(s, box, 0, 0);
    World::place(s, falcino, 10, 0);
    World::place(s, player, 12, 0);
    World::wall(s, w.types.id("oneway"), {0, 100, 64, 132});
    auto& rt = w.start();
    auto* probe = rt.first(box);
    EXPECT_TRUE(probe->overlaps_at(0, 0, player));  // falcino is a player
    EXPECT_EQ(probe->entity_at(0, 0, player)->type(), falcino);  // created before the plain player
    EXPECT_EQ(rt.count(player), 2);
    EXPECT_TRUE(probe->overlaps_at(0, 90, "solid"));  // oneway is solid
    EXPECT_FALSE(probe->overlaps_at(0, 84, "solid"));  // touching is not overlapping
    EXPECT_FALSE(probe->overlaps_at(0, 0, box));       // never itself
    EXPECT_DOUBLE_EQ(probe->distance_to("solid"), 84);  // box bottom at 16, platform top at 100
    EXPECT_DOUBLE_EQ(probe->distance_to(player), 0);
}

TEST_F(RuntimeTest, PointQueriesUseTheExactShape) {
    rt::Image ring;
    ring.width = ring.height = 8;
    ring.rgba.assign(8 * 8 * 4, 255);
    rt::Mask m;
    m.box = {0, 0, 8, 8};
    m.pixels.assign(64, true);
    m.pixels[3 * 8 + 3] = false;  // a hole at (3, 3)
    w.sprites.add(w.platform, "ring", ring, 8, 8, 0, 0, m);
    struct Ring : rt::Entity {
        void on_create() override { set_sprite(runtime().sprites().id("ring")); }
    };
    const auto t = w.types.add<Ring>("ring");
    auto& s = w.scene("s");
    World::place(s, t, 40.5, 40.5);
    auto& rt = w.start();
    EXPECT_NE(rt.entity_at_point(40, 40, t), nullptr);
    EXPECT_EQ(rt.entity_at_point(43.2, 43.9, t), nullptr);
    EXPECT_NE(rt.entity_at_point(47.9, 47.9, t), nullptr);
    EXPECT_EQ(rt.entity_at_point(48, 40, t), nullptr);
}

// What a query must answer: the first entity of `all` (creation order) other than the probe whose
// box meets `at`.
rt::Entity* first_by_full_scan(const std::vector<rt::Entity*>& all, const rt::Entity& probe, const rt::IRect& at) {
    for (auto* o : all)
        if (o != &probe && o->bbox().overlaps(at)) return o;
    return nullptr;
}

TEST_F(RuntimeTest, GridAnswersAsAFullScanWouldWhileEntitiesMove) {
    auto& s = w.scene("s", 4000, 3000);
    for (int i = 0; i < 400; ++i) World::place(s, box, 0, 0);
    auto& rt = w.start();
    rt::Rng rng(7);
    auto all = rt.all(box);
    for (int round = 0; round < 30; ++round) {
        for (auto* e : all) {
            e->x = rng.real(-200, 4200);  // some outside the scene
            e->y = rng.real(-200, 3200);
        }
        for (int q = 0; q < 40; ++q) {
            rt::Entity* probe = all[static_cast<size_t>(rng.integer(0, 399))];
            const double px = rng.real(-100, 4100), py = rng.real(-100, 3100);
            const rt::IRect box16 = probe->bbox_at(px, py);
            const bool brute = first_by_full_scan(all, *probe, box16) != nullptr;
            ASSERT_EQ(probe->overlaps_at(px, py, box), brute);
        }
    }
}

// Cells that overflow into the grid's pool and empty again, cells that hold only the asker or one
// other, handles used again after a restart: every query answers as a full scan would.
TEST_F(RuntimeTest, GridAnswersAsAFullScanWouldAsCrowdsGatherAndScatter) {
    auto& s = w.scene("s", 2000, 2000);
    for (int i = 0; i < 24; ++i) World::place(s, box, 0, 0);
    auto& rt = w.start();
    rt::Rng rng(5);
    for (int round = 0; round < 40; ++round) {
        if (round == 20) {
            rt.restart_scene();
            w.frame();
        }
        const auto all = rt.all(box);  // in creation order
        // A crowd in one cell, then all but a few scattered one or two to a cell.
        for (size_t i = 0; i < all.size(); ++i) {
            const bool crowd = round % 2 == 0 || i < 3;
            all[i]->x = crowd ? 1000 + rng.real(0, 40) : static_cast<double>(rng.integer(0, 30) * 64) + rng.real(0, 40);
            all[i]->y = crowd ? 1000 + rng.real(0, 40) : static_cast<double>(rng.integer(0, 30) * 64) + rng.real(0, 40);
        }
        for (auto* probe : all)
            for (int q = 0; q < 4; ++q) {
                const double px = probe->x + rng.real(-70, 70), py = probe->y + rng.real(-70, 70);
                const rt::IRect at = probe->bbox_at(px, py);
                rt::Entity* first = first_by_full_scan(all, *probe, at);
                ASSERT_EQ(probe->overlaps_at(px, py, box), first != nullptr) << "round " << round;
                ASSERT_EQ(probe->entity_at(px, py, box), first) << "round " << round;
            }
    }
}

// Falling or running into terrain by pixel steps ends flush, whatever the fraction or speed.
TEST_F(RuntimeTest, PixelSteppingEndsFlush) {
    auto& s = w.scene("s");
    const auto solid = w.types.id("solid");
    World::wall(s, solid, {0, 200, 640, 232});
    World::wall(s, solid, {300, 0, 332, 200});
    World::place(s, box, 100, 0);
    auto& rt = w.start();
    auto* e = rt.first(box);
    for (double frac : {0.0, 0.25, 0.5, 0.99})
        for (double speed : {0.4, 3.7, 15.3, 46.2}) {
            e->x = 100;
            e->y = 150 + frac;
            while (!e->overlaps_at(e->x, e->y + speed + 1, solid)) e->y += speed;  // as a landing tests the move first
            e->step_until_contact(0, 1, solid);
            EXPECT_EQ(e->bbox().bottom, 200) << frac << " " << speed;
            e->y = 100;
            e->x = 250 + frac;
            while (!e->overlaps_at(e->x + speed, e->y, solid)) e->x += speed;
            e->step_until_contact(1, 0, solid);
            EXPECT_EQ(e->bbox().right, 300) << frac << " " << speed;
        }
}

TEST_F(RuntimeTest, BuiltInMotionPathsAndTimelines) {
    auto& s = w.scene("s", 2000, 2000);
    World::place(s, box, 100, 100);
    World::place(s, box, 100, 100);
    World::place(s, box, 0, 0);
    auto& rt = w.start();
    auto all = rt.all(box);
    auto *faller = all[0], *walker = all[1], *timed = all[2];

    faller->gravity = 0.5;
    faller->vspeed = -2;
    w.frame();
    EXPECT_DOUBLE_EQ(faller->vspeed, -1.5);  // gravity first, then the move
    EXPECT_DOUBLE_EQ(faller->y, 98.5);
    faller->gravity = 0;
    faller->move_towards(103, 102.5, 5);  // from (100, 98.5): a 3-4-5 triangle
    w.frame();
    EXPECT_DOUBLE_EQ(faller->x, 103);
    EXPECT_DOUBLE_EQ(faller->y, 102.5);

    static const rt::Path path{{{0, 0}, {10, 0}}};
    walker->start_path(&path, 4, rt::PathEnd::reverse, true);
    std::vector<double> xs;
    for (int i = 0; i < 6; ++i) {
        w.frame();
        xs.push_back(walker->x);
    }
    EXPECT_EQ(xs, (std::vector<double>{104, 108, 108, 104, 100, 104}));  // relative to where it started, reversing at the ends

    static int hits = 0;
    static const rt::Timeline tl{{{0, [](rt::Entity&) { ++hits; }}, {2, [](rt::Entity& e) { e.x += 1; }}}};
    timed->start_timeline(&tl, true);
    w.frames(6);
    EXPECT_EQ(hits, 2);
    EXPECT_DOUBLE_EQ(timed->x, 2);
}

TEST_F(RuntimeTest, AnimationWrapsAndRunsTheEndHandler) {
    auto& s = w.scene("s");
    World::place(s, recorder, 0, 0);
    auto& rt = w.start();
    auto* e = rt.first(recorder);
    e->set_sprite("box16");  // four frames
    e->image_speed = 0.5;
    journal.clear();
    w.frames(8);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.animend"), 1);
    EXPECT_DOUBLE_EQ(e->image_index, 0);
    e->image_speed = -1;
    w.frame();
    EXPECT_DOUBLE_EQ(e->image_index, 3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.animend"), 2);
}

// An entity without camera hooks: the look-ahead points the way it last moved, a leap of more
// than a view's height leaves it in sight in that very frame, and the view stops at the scene's edges.
TEST_F(RuntimeTest, ViewKeepsItsEntityInSightInsideTheScene) {
    auto& s = w.scene("s", 2000, 1200);
    s.follow = "player";
    World::place(s, player, 1000, 600);
    auto& rt = w.start();
    rt::Entity* e = rt.first(player);
    const rt::View& v = rt.view();
    auto in_sight = [&] {
        const rt::IRect b = e->bbox();
        return b.left >= v.x && b.right <= v.x + v.width && b.top >= v.y && b.bottom <= v.y + v.height;
    };
    EXPECT_TRUE(in_sight());
    EXPECT_GT(v.x + v.width / 2.0, e->x);
    e->hspeed = -3;
    w.frames(100);
    e->hspeed = 0;
    EXPECT_LT(v.x + v.width / 2.0, e->x);
    e->y += 2 * v.height;
    w.frame();
    EXPECT_TRUE(in_sight());
    e->x = 10;
    e->y = 1190;
    w.frames(200);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 1200 - v.height);
}

// Asks for a scene operation in its step, then keeps going.
bool asker_ran_on = false;
struct Asker : rt::Entity {
    std::function<void(rt::Runtime&)> ask;
    void on_step() override {
        if (!ask) return;
        ask(runtime());
        ask = nullptr;
        asker_ran_on = runtime().scene_name() == "first";  // still in the old scene after asking
    }
};

struct Keeper : rt::Entity {
    int value = 0;
    void on_create() override { persistent_on_restart = true; }
};

struct SceneOps : RuntimeTest {
    rt::TypeId asker, keeper;
    void SetUp() override {
        RuntimeTest::SetUp();
        asker = w.types.add<Asker>("asker");
        keeper = w.types.add<Keeper>("keeper");
        for (const char* n : {"first", "second", "third"}) {
            auto& s = w.scene(n);
            World::place(s, asker, 0, 0);
            World::place(s, keeper, 0, 0);
            s.start_code = n;
        }
    }
    Asker* asking() { return static_cast<Asker*>(w.runtime->first(asker)); }
};

TEST_F(SceneOps, ChangesTakeEffectAtTheEndOfTheFrame) {
    struct Case {
        std::function<void(rt::Runtime&)> op;
        std::string scene;
        bool restarts = false;
    };
    const std::vector<Case> cases{
        {[](rt::Runtime& r) { r.goto_scene("third"); }, "third"},
        {[](rt::Runtime& r) { r.goto_scene(2); }, "third"},
        {[](rt::Runtime& r) { r.next_scene(); }, "third"},
        {[](rt::Runtime& r) { r.goto_scene("nowhere"); }, "second"},
        {[](rt::Runtime& r) { r.restart_scene(); }, "second", true},
    };
    for (const auto& c : cases) {
        auto& rt = w.start(1);
        asking()->ask = c.op;
        const rt::EntityId before = asking()->id();
        auto* kept = static_cast<Keeper*>(rt.first(keeper));
        kept->value = 5;
        const rt::EntityId keeper_before = kept->id();
        const bool stays = c.scene == "second" && !c.restarts;
        w.frame();
        EXPECT_EQ(rt.scene_name(), c.scene);
        EXPECT_EQ(rt.count(asker), 1);
        // Every change but an unknown name makes the scene's entities anew; a restart keeps the keeper.
        EXPECT_EQ(asking()->id() == before, stays);
        ASSERT_EQ(rt.count(keeper), 1);
        auto* keeper_after = static_cast<Keeper*>(rt.first(keeper));
        const bool keeper_kept = stays || c.restarts;
        EXPECT_EQ(keeper_after->id() == keeper_before, keeper_kept);
        EXPECT_EQ(keeper_after->value, keeper_kept ? 5 : 0);
    }
}

TEST_F(SceneOps, TheAskingHandlerRunsOnAndTheFrameEndsInTheOldScene) {
    auto& rt = w.start(0);
    asking()->ask = [](rt::Runtime& r) { r.goto_scene("third"); };
    journal.clear();
    const rt::EntityId old = asking()->id();
    rt.frame({});
    EXPECT_EQ(rt.scene_name(), "third");
    EXPECT_NE(asking()->id(), old);
    EXPECT_TRUE(asker_ran_on);
    EXPECT_EQ(w.null_host.codes.back(), "third");  // start code after the placed entities were created
}

TEST_F(SceneOps, TheKeeperOutlivesARestartOnlyAndIsNeverDoubled) {
    auto& rt = w.start(1);
    static_cast<Keeper*>(rt.first(keeper))->value = 42;
    asking()->ask = [](rt::Runtime& r) { r.restart_scene(); };
    w.frame();
    EXPECT_EQ(rt.count(keeper), 1);
    EXPECT_EQ(static_cast<Keeper*>(rt.first(keeper))->value, 42);
    asking()->ask = [](rt::Runtime& r) { r.next_scene(); };
    w.frame();
    EXPECT_EQ(rt.count(keeper), 1);
    EXPECT_EQ(static_cast<Keeper*>(rt.first(keeper))->value, 0);  // a new scene makes a fresh one
    static_cast<Keeper*>(rt.first(keeper))->value = 7;
    asking()->ask = [](rt::Runtime& r) {
        r.restart_game();
        r.restart_scene();  // does not replace the restart of the game
    };
    w.frame();
    EXPECT_EQ(rt.scene_name(), "first");
    EXPECT_EQ(w.null_host.restarts, 1);
    EXPECT_EQ(static_cast<Keeper*>(rt.first(keeper))->value, 0);
    asking()->ask = [](rt::Runtime& r) { r.end_game(); };
    w.frame();
    EXPECT_TRUE(rt.ended());
}

// An entity whose freed memory is overwritten with ones, as a reused allocation would be: a read
// of its flags after it was freed sees it alive instead of passing by chance.
struct Doomed : rt::Entity {
    bool doom = false;  // moves and destroys itself in its next step
    void on_create() override { set_sprite(runtime().sprites().id("box16")); }
    void on_step() override {
        if (!doom) return;
        x += 1;
        destroy();
    }
    static void operator delete(void* p, std::size_t size) {
        std::memset(p, 1, size);
        ::operator delete(p, size);
    }
};

TEST_F(SceneOps, AFreedEntityIsNeverReadAgain) {
    const rt::TypeId doomed = w.types.add<Doomed>("doomed");
    World::place(w.scenes[1], doomed, 200, 200);  // only in "second"
    struct Case {
        const char* how;
        std::function<void(rt::Runtime&, Doomed&)> end;
        int left;  // doomed entities afterwards, all new ones
    };
    const std::vector<Case> cases{
        {"destroyed in its own step", [](rt::Runtime&, Doomed& d) { d.doom = true; }, 0},
        {"moved and destroyed between frames", [](rt::Runtime&, Doomed& d) { d.x = 210; d.destroy(); }, 0},
        {"left behind by a change of scene", [](rt::Runtime& r, Doomed&) { r.goto_scene("third"); }, 0},
        {"made anew by a restart", [](rt::Runtime& r, Doomed&) { r.restart_scene(); }, 1},
        {"left behind by a restart of the game", [](rt::Runtime& r, Doomed&) { r.restart_game(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto& rt = w.start(1);
        auto* d = static_cast<Doomed*>(rt.first(doomed));
        ASSERT_NE(d, nullptr);
        const rt::EntityId old = d->id();
        c.end(rt, *d);
        w.frames(2);
        EXPECT_EQ(rt.find(old), nullptr);
        EXPECT_EQ(rt.count(doomed), c.left);
        const auto left = rt.all(doomed);
        ASSERT_EQ(left.size(), static_cast<size_t>(c.left));
        for (const rt::Entity* e : left) EXPECT_NE(e->id(), old);
        EXPECT_EQ(rt.entity_at_point(208, 208, doomed) != nullptr, c.left > 0);
    }
}

TEST_F(RuntimeTest, DeactivatedEntitiesRunNothingAndAreInvisibleToQueries) {
    auto& s = w.scene("s");
    World::place(s, recorder, 0, 0);
    World::place(s, box, 0, 0);
    World::place(s, recorder_b, 0, 0);
    auto& rt = w.start();
    rt.deactivate_all_except(*rt.first(recorder_b));
    journal.clear();
    w.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"b.begin", "b.timer0", "b.step x=0", "b.end x=0", "b.draw"}));
    EXPECT_EQ(rt.count(box), 0);
    EXPECT_FALSE(rt.first(recorder_b)->overlaps_at(0, 0, box));
    rt.reactivate_all();
    EXPECT_EQ(rt.count(box), 1);
}

struct Painter : rt::Entity {
    rt::Color colour;
    void on_draw() override { runtime().draw().rect(0, 0, 50, 50, colour); }
};
struct RedPainter : Painter {
    RedPainter() {
        colour = {255, 0, 0};
        depth = 5;
    }
};
struct BluePainter : Painter {
    BluePainter() {
        colour = {0, 0, 255};
        depth = -5;
    }
};

TEST_F(RuntimeTest, DrawingFollowsDepthAndTheCurrentView) {
    const auto blue = w.types.add<BluePainter>("blue");
    const auto red = w.types.add<RedPainter>("red");
    auto& s = w.scene("s", 1000, 1000);
    World::place(s, blue, 0, 0);  // created first but in front
    World::place(s, red, 0, 0);
    auto& rt = w.start();
    w.frame();
    EXPECT_EQ(w.platform.pixel(10, 10), (rt::Color{0, 0, 255}));
    rt.view().x = 30;  // scene x 40 is view x 10
    w.frame();
    EXPECT_EQ(w.platform.pixel(10, 10), (rt::Color{0, 0, 255}));
    EXPECT_EQ(w.platform.pixel(25, 10), rt::black);
}

// Drawn far behind, in view pixels: the overlay still covers the level in front of it.
struct HudPainter : rt::Entity {
    HudPainter() { depth = 1000; }
    void on_draw() override {
        auto& d = runtime().draw();
        d.rect_view(0, 0, 20, 20, {0, 255, 0});
        d.rect_view(5, 5, 10, 10, {255, 255, 0});  // overlay keeps its own order
    }
};
// Drawn last, in view pixels, at the wipes' depth.
struct WipePainter : rt::Entity {
    WipePainter() { depth = -1000; }
    void on_draw() override { runtime().draw().rect_view(15, 15, 30, 30, {255, 255, 255}); }
};

TEST_F(RuntimeTest, WhatIsDrawnInViewPixelsLiesOverTheLevelWhateverTheDepths) {
    const auto blue = w.types.add<BluePainter>("blue");
    const auto hud = w.types.add<HudPainter>("hud");
    const auto wipe = w.types.add<WipePainter>("wipe");
    auto& s = w.scene("s", 1000, 1000);
    World::place(s, wipe, 0, 0);
    World::place(s, hud, 0, 0);
    World::place(s, blue, 0, 0);
    w.start();
    w.frame();
    EXPECT_EQ(w.platform.pixel(2, 2), (rt::Color{0, 255, 0}));
    EXPECT_EQ(w.platform.pixel(7, 7), (rt::Color{255, 255, 0}));
    EXPECT_EQ(w.platform.pixel(17, 17), (rt::Color{255, 255, 255}));
    EXPECT_EQ(w.platform.pixel(40, 40), (rt::Color{0, 0, 255}));
}

struct Tappable : Box {
    int taps = 0, holds = 0;
    void on_tap() override { ++taps; }
    void on_hold() override { ++holds; }
};

TEST_F(RuntimeTest, TapsHoldsAndOnScreenKeys) {
    const auto t = w.types.add<Tappable>("tappable").pointer();
    auto& s = w.scene("s");
    World::place(s, t, 32, 32);
    auto& rt = w.start();  // view 320x240 in an 800x480 window: scale 2, letterboxed by 80 on each side
    auto* e = static_cast<Tappable*>(rt.first(t));
    rt::RawInput down;
    down.pointers.push_back({0, 80 + 40 * 2, 40 * 2});
    w.frame(down);
    w.frame(down);
    w.frame({});
    EXPECT_EQ(e->taps, 1);
    EXPECT_EQ(e->holds, 2);

    rt.input().add_virtual_key(rt::key::space, {310, 160, 320, 240});
    rt.input().add_virtual_key(rt::key::space, {310, 160, 320, 240});
    EXPECT_EQ(rt.input().virtual_key_count(), 1u);
    rt::RawInput touch;
    touch.pointers.push_back({3, 80 + 315 * 2, 200 * 2});
    w.frame(touch);
    EXPECT_TRUE(rt.input().key_pressed(rt::key::space));
    w.frame(touch);
    EXPECT_TRUE(rt.input().key_held(rt::key::space));
    EXPECT_FALSE(rt.input().key_pressed(rt::key::space));
    w.frame({});
    EXPECT_TRUE(rt.input().key_released(rt::key::space));
}

TEST(Letterbox, WholeScaleWhereItFitsAndCentred) {
    const struct {
        int ww, wh, vw, vh;
        double scale;
        int ox, oy;
    } cases[] = {
        {800, 480, 400, 240, 2, 0, 0},
        {1000, 480, 400, 240, 2, 100, 0},
        {1300, 900, 400, 240, 3, 50, 90},
        {300, 180, 400, 240, 0.75, 0, 0},
    };
    for (const auto& c : cases) {
        const auto lb = rt::Letterbox::fit(c.ww, c.wh, c.vw, c.vh);
        EXPECT_DOUBLE_EQ(lb.scale, c.scale);
        EXPECT_EQ(lb.offset_x, c.ox);
        EXPECT_EQ(lb.offset_y, c.oy);
    }
}

} // namespace

// Scenes are loaded when entered; a scene that cannot be loaded is refused before anything of the
// scene on show goes, and says why to whoever asked for the change.
TEST_F(RuntimeTest, AScenesDataIsLoadedOnEntryAndABadOneLeavesTheSceneOnShow) {
    auto& s = w.scene("first");
    World::place(s, box, 10, 10);
    auto& rt = w.start();
    std::vector<int> asked;
    rt.set_scenes({"first", "broken", "third"}, [&](int n) {
        asked.push_back(n);
        if (n == 1) throw rt::SceneError("broken.tmj:\n  the fault");
        rt::SceneData d = w.scenes[0];
        d.name = n == 0 ? "first" : "third";
        return d;
    });
    EXPECT_TRUE(asked.empty());  // nothing is read before it is entered

    rt.goto_scene("broken");
    EXPECT_THROW(w.frame(), rt::SceneError);
    EXPECT_EQ(rt.scene_name(), "first");
    EXPECT_EQ(rt.count(box), 1);
    w.frame();  // the refused change is not asked again
    EXPECT_EQ(rt.scene_name(), "first");

    rt.goto_scene("third");
    w.frame();
    EXPECT_EQ(rt.scene_name(), "third");
    rt.restart_scene();
    w.frame();
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));  // a restart reuses what was loaded
}

// A round thing: a 16 x 16 box whose exact shape is a disc, as the art of coins and spikes declares.
struct Disc : rt::Entity {
    int touched = 0;
    void on_create() override { set_sprite(runtime().sprites().id("disc16")); }
    void on_touch(rt::Entity&, rt::TypeId) override { ++touched; }
};

TEST_F(RuntimeTest, OverlapsAndTouchesUseTheExactShapeWhereTheArtHasOne) {
    rt::Image img;
    img.width = img.height = 16;
    img.rgba.assign(16 * 16 * 4, 255);
    rt::Mask m;
    m.box = {0, 0, 16, 16};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) m.pixels.push_back((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) <= 64);
    w.sprites.add(w.platform, "disc16", img, 16, 16, 0, 0, m);
    const auto disc = w.types.add<Disc>("disc").touches({"box"});
    auto& s = w.scene("s");
    World::place(s, disc, 100, 100);
    auto& rt = w.start();
    auto* d = static_cast<Disc*>(rt.first(disc));
    // A 16 x 16 box at these places: its corner only over the disc's transparent corner, or over the
    // shape itself.
    const struct {
        double x, y;
        bool overlaps;
    } cases[] = {{100 - 14, 100 - 14, false}, {100 + 14, 100 + 14, false}, {100 - 12, 100, true}, {100, 100 - 15, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        rt::Entity* b = rt.spawn(c.x, c.y, box);
        EXPECT_EQ(b->overlaps_at(b->x, b->y, disc), c.overlaps);
        EXPECT_EQ(b->entity_at(b->x, b->y, disc) != nullptr, c.overlaps);
        EXPECT_EQ(d->overlaps_at(d->x, d->y, box), c.overlaps);
        d->touched = 0;
        w.frame();
        EXPECT_EQ(d->touched, c.overlaps ? 1 : 0);
        b->destroy();
        w.frame();
    }
}

namespace {

struct Sized : rt::Entity {};

// Boxes of every size, some far beyond the scene (past what 32 bits hold), moving, destroyed and
// made anew, their places reused: the grid answers as a scan of them all would, first-created first.
TEST_F(RuntimeTest, GridAnswersAsAFullScanWouldForAnySizeAndPlace) {
    const auto sized = w.types.add<Sized>("sized");
    w.scene("s", 3000, 2000);
    auto& rt = w.start();
    rt::Rng rng(11);
    auto somewhere = [&](double& x, double& y) {
        const bool far = rng.real(0, 1) < 0.1;
        x = far ? 5e9 + rng.real(0, 600) : rng.real(-300, 3300);
        y = far ? -4e9 + rng.real(0, 600) : rng.real(-300, 2300);
    };
    auto place = [&](rt::Entity* e) {
        e->set_mask_rect({0, 0, rng.integer(1, 400), rng.integer(1, 300)});
        double x, y;
        somewhere(x, y);
        e->x = x;
        e->y = y;
    };
    std::vector<rt::Entity*> all;  // in creation order
    auto add = [&] {
        all.push_back(rt.spawn(0, 0, sized));
        place(all.back());
    };
    for (int i = 0; i < 300; ++i) add();
    for (int round = 0; round < 20; ++round) {
        for (int k = 0; k < 30; ++k) {
            const auto i = static_cast<size_t>(rng.integer(0, static_cast<long long>(all.size()) - 1));
            all[i]->destroy();
            all.erase(all.begin() + static_cast<long>(i));
        }
        w.frame();
        for (int k = 0; k < 30; ++k) add();
        for (auto* e : all)
            if (rng.real(0, 1) < 0.5) place(e);
        for (int q = 0; q < 60; ++q) {
            rt::Entity* probe = all[static_cast<size_t>(rng.integer(0, static_cast<long long>(all.size()) - 1))];
            double px, py;
            somewhere(px, py);
            const rt::IRect at = probe->bbox_at(px, py);
            rt::Entity* first = first_by_full_scan(all, *probe, at);
            ASSERT_EQ(probe->overlaps_at(px, py, sized), first != nullptr) << "round " << round;
            ASSERT_EQ(probe->entity_at(px, py, sized), first) << "round " << round;
        }
    }
}

// A frame passes over the entity's own empty handlers only: one a type declares out of sight, one
// it takes from a class between it and the entity, and every handler of a type made by a bare
// factory still run.
struct Counts : rt::Entity {
    int begins = 0, steps = 0, ends = 0, draws = 0;
};
class Hidden : public Counts {
    void on_begin_step() override { ++begins; }
    void on_step() override { ++steps; }
    void on_end_step() override { ++ends; }
    void on_draw() override { ++draws; }
};
struct Inherited : Hidden {};
struct Bare : Counts {
    void on_step() override { ++steps; }
};

TEST_F(RuntimeTest, EveryHandlerATypeHasRunsHoweverItIsWrittenOrRegistered) {
    const auto hidden = w.types.add<Hidden>("hidden");
    const auto inherited = w.types.add<Inherited>("inherited");
    const auto bare = w.types.add("bare", {}, [] { return std::make_unique<Bare>(); });
    auto& s = w.scene("s");
    for (auto t : {hidden, inherited, bare}) World::place(s, t, 0, 0);
    auto& rt = w.start();
    w.frames(3);
    for (auto t : {hidden, inherited}) {
        const auto* c = static_cast<const Counts*>(rt.first(t));
        EXPECT_EQ(c->begins, 3);
        EXPECT_EQ(c->steps, 3);
        EXPECT_EQ(c->ends, 3);
        EXPECT_EQ(c->draws, 3);
    }
    EXPECT_EQ(static_cast<const Counts*>(rt.first(bare))->steps, 3);
}

struct Plank : rt::Entity {
    void on_create() override { set_sprite(runtime().sprites().id("plank")); }
};

// Pictures only partly in view are drawn: one hanging over the view's left edge, and one above the
// view turned about its corner so that it reaches down into it.
TEST_F(RuntimeTest, APictureReachingIntoTheViewIsDrawn) {
    test::box_sprite(w.sprites, w.platform, "plank", 64, 8, 0, 0);
    const auto plank = w.types.add<Plank>("plank");
    auto& s = w.scene("s", 1000, 1000);
    World::place(s, plank, -60, 100);
    World::place(s, plank, 200, -40);
    auto& rt = w.start();
    rt.all(plank).back()->image_angle = -90;  // clockwise on screen: it hangs down, to the left of x 200
    w.frame();
    EXPECT_EQ(w.platform.pixel(1, 104), rt::white);
    EXPECT_EQ(w.platform.pixel(196, 10), rt::white);
    EXPECT_EQ(w.platform.pixel(196, 40), rt::black);
}

} // namespace
