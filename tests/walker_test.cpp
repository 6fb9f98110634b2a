// The ground walkers and the shells on rooms built in code, on their real art: how each kind
// meets ledges, drops, walls, bumped blocks and its own kind; reversing, the freeze, the terminal
// speed, paths; stomps by the real hero, shots, deaths and the remains they leave; and the data of
// every row (images at both scales, masks standing on their origin, remains that exist).
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/game.hpp"
#include "core/bumpable.hpp"
#include "enemies/walker.hpp"
#include "fixture.hpp"
#include "game_stage.hpp"
#include "heroes/player.hpp"

namespace {

using game::Player;
using game::Walker;

// A block that only takes the bump, 32 pixels square, its position at the top-left corner.
struct TestBlock : game::Bumpable {
    void on_create() override { set_mask_rect({0, 0, 32, 32}); }
};

// A shot as a shell sees it: a small square of the `bullet` category flying by built-in motion.
struct TestShot : rt::Entity {
    void on_create() override { set_mask_rect({-4, -4, 4, 4}); }
};

constexpr int ground_y = 400;             // the top row of the ground
constexpr double feet = ground_y - 1;     // a standing walker's position: its mask's last row
constexpr int room_height = 1000;

// The game's stage with a stand-in block and shot, and rooms as wide as a walker needs.
struct WalkerStage : test::GameStage {
    void add_types(rt::TypeRegistry& types) override {
        types.add<TestBlock>("test_block", {"block"});
        types.add<TestShot>("test_shot", {"bullet"});
    }

    // An empty room; `ground` lays solid ground at ground_y across its whole width.
    void room(bool ground = true, bool hd = false, int w = 3000, int h = room_height) {
        GameStage::room({.hd = hd, .ground = ground, .width = w, .height = h});
    }
    Walker* walker(std::string_view type, double x, double y = feet) { return rt().spawn_as<Walker>(x, y, type); }
    Player* hero(double x, double y = ground_y, double n = 1) { return GameStage::hero(n, x, y); }
    Walker* find(rt::EntityId id) { return static_cast<Walker*>(rt().find(id)); }
    // Half the width of a walker's collision shape.
    static double half_width(const rt::Entity& e) { return static_cast<double>(e.bbox().width()) / 2; }
};

// One walker of each kind.
struct KindSample {
    game::WalkerKind kind;
    const char* type;
};
constexpr KindSample kinds[] = {
    {game::WalkerKind::turner, "green_niespadnij"}, {game::WalkerKind::faller, "dolny_zgniec"},
    {game::WalkerKind::slime_turner, "slime"},      {game::WalkerKind::hopper, "slime_jumper_dumb"},
    {game::WalkerKind::prober, "brown"},
};

enum class Outcome { nothing, turns, jumps, hops, dies, walks_off };

const char* name_of(Outcome o) {
    switch (o) {
    case Outcome::nothing: return "nothing";
    case Outcome::turns: return "turns";
    case Outcome::jumps: return "jumps";
    case Outcome::hops: return "hops";
    case Outcome::dies: return "dies";
    case Outcome::walks_off: return "walks off";
    }
    return "?";
}

TEST_F(WalkerStage, EachKindMeetsLedgesDropsWallsBumpsAndItsOwnKindAsItsKindSays) {
    // A drop's lower ground is solid from its depth down; a slab is one pixel thick there, so
    // that only the prober's point at that depth can find it.
    enum class Setup { deep_ledge, drop, slab, wall, wall_falling, bumped_block, own_kind_ahead };
    struct Case {
        const char* name;
        Setup setup;
        bool hd;
        int drop;  // pixels below the feet, for drops and slabs
        Outcome turner, faller, slime, hopper, prober;
    };
    using O = Outcome;
    const std::vector<Case> cases{
        {"a ledge over nothing", Setup::deep_ledge, false, 0, O::turns, O::walks_off, O::turns, O::jumps, O::turns},
        {"a ledge over nothing, high scale", Setup::deep_ledge, true, 0, O::turns, O::walks_off, O::turns, O::jumps,
         O::turns},
        {"a drop of 16", Setup::drop, false, 16, O::turns, O::walks_off, O::turns, O::jumps, O::jumps},
        {"a drop of 32", Setup::drop, false, 32, O::turns, O::walks_off, O::turns, O::jumps, O::jumps},
        {"a drop of 33", Setup::drop, false, 33, O::turns, O::walks_off, O::turns, O::jumps, O::turns},
        {"a drop of 48", Setup::drop, false, 48, O::turns, O::walks_off, O::turns, O::jumps, O::turns},
        {"a drop of 32, high scale", Setup::drop, true, 32, O::turns, O::walks_off, O::turns, O::jumps, O::jumps},
        {"a slab 8 below", Setup::slab, false, 8, O::turns, O::walks_off, O::turns, O::jumps, O::jumps},
        {"a slab 16 below", Setup::slab, false, 16, O::turns, O::walks_off, O::turns, O::jumps, O::jumps},
        {"a slab 20 below, between the probes", Setup::slab, false, 20, O::turns, O::walks_off, O::turns, O::jumps,
         O::turns},
        {"a slab 24 below", Setup::slab, false, 24, O::turns, O::walks_off, O::turns, O::jumps, O::jumps},
        {"a slab 32 below", Setup::slab, false, 32, O::turns, O::walks_off, O::turns, O::jumps, O::jumps},
        {"a wall ahead on the ground", Setup::wall, false, 0, O::turns, O::turns, O::turns, O::jumps, O::jumps},
        {"a wall ahead on the ground, high scale", Setup::wall, true, 0, O::turns, O::turns, O::turns, O::jumps,
         O::jumps},
        {"a wall beside it while falling", Setup::wall_falling, false, 0, O::turns, O::turns, O::turns, O::turns,
         O::turns},
        {"the block under it bumped", Setup::bumped_block, false, 0, O::dies, O::dies, O::hops, O::hops, O::hops},
        {"one of its own type just ahead", Setup::own_kind_ahead, false, 0, O::nothing, O::nothing, O::turns,
         O::nothing, O::nothing},
    };
    constexpr double edge = 500;          // where the ledge, the drop or the wall's right side is
    constexpr double wall_right = 432;
    for (const auto& c : cases)
        for (const KindSample& k : kinds) {
            SCOPED_TRACE(testing::Message() << c.name << ": " << k.type);
            const bool ground = c.setup == Setup::wall || c.setup == Setup::wall_falling ||
                                c.setup == Setup::bumped_block || c.setup == Setup::own_kind_ahead;
            room(ground, c.hd);
            Walker* w = nullptr;
            switch (c.setup) {
            case Setup::deep_ledge:
            case Setup::drop:
            case Setup::slab:
                put("solid", edge, ground_y, {0, 0, 2500, 32});
                if (c.setup != Setup::deep_ledge)
                    put("solid", 0, ground_y + c.drop, {0, 0, static_cast<long long>(edge), c.setup == Setup::slab ? 1 : 32});
                w = walker(k.type, edge + 20);
                break;
            case Setup::wall:
            case Setup::wall_falling: {
                put("solid", wall_right - 32, 0, {0, 0, 32, ground_y});
                w = walker(k.type, 3000 - 100, c.setup == Setup::wall ? feet : 200);
                const double h = half_width(*w);
                // Walking: 12 pixels short of seeing the wall; falling: already within 8 pixels of it.
                w->x = c.setup == Setup::wall ? wall_right + 8 + h + 12 : wall_right + h + 4;
                break;
            }
            case Setup::bumped_block: {
                auto* b = static_cast<game::Bumpable*>(rt().spawn(edge - 16, ground_y, "test_block"));
                b->breakbrick = 1;
                w = walker(k.type, edge);
                break;
            }
            case Setup::own_kind_ahead: {
                w = walker(k.type, 1000);
                walker(k.type, 1000 - 2 * half_width(*w) - 6);
                break;
            }
            }
            const rt::EntityId id = w->id();
            const double y0 = w->y, jump = w->jumpsp + w->grav, hop = -5 + w->grav;
            Outcome seen = Outcome::nothing;
            double x_then = 0, left_then = 0;  // where it was as the frame of its reaction began
            for (int f = 0; f < 200 && seen == Outcome::nothing; ++f) {
                x_then = w->x;
                left_then = static_cast<double>(w->bbox().left);
                frames(1);
                const Walker* now = find(id);
                if (!now) seen = Outcome::dies;
                else if (now->gotodir == 1) seen = Outcome::turns;
                else if (std::abs(now->vsp - hop) < 1e-9) seen = Outcome::hops;  // a slime's jump is a hop
                else if (std::abs(now->vsp - jump) < 1e-9) seen = Outcome::jumps;
                else if (now->y > y0 + 4) seen = Outcome::walks_off;
            }
            const Outcome expected[] = {c.turner, c.faller, c.slime, c.hopper, c.prober};
            EXPECT_STREQ(name_of(seen), name_of(expected[static_cast<int>(k.kind)]));
            // It reacts where it should: 8 px short of the ledge or the wall, having walked there.
            if (seen == Outcome::turns || seen == Outcome::jumps) {
                if (c.setup == Setup::deep_ledge || c.setup == Setup::drop || c.setup == Setup::slab) {
                    EXPECT_LT(x_then - 8, edge);
                    EXPECT_GE(x_then - 8, edge - 2 * w->walksp);
                }
                if (c.setup == Setup::wall) {
                    EXPECT_LT(left_then - 8, wall_right);
                    EXPECT_GE(left_then - 8, wall_right - 2 * w->walksp - 1);
                }
            }
        }
}

TEST_F(WalkerStage, TurnersStayOnTheirGroundWhileFallersGoOverTheEdgeAndNothingPressesAgainstAWall) {
    struct Case {
        const char* type;
        bool hd;
        bool stays;
    };
    for (const Case c : {Case{"green_niespadnij", false, true}, Case{"crab_niespadaj", true, true},
                         Case{"zielony_zgniec", false, false}}) {
        SCOPED_TRACE(testing::Message() << c.type << (c.hd ? " at the high scale" : ""));
        room(false, c.hd);
        // A platform between two walls; the walkers start walking left towards its left end.
        put("solid", 300, ground_y, {0, 0, 600, 32});
        put("solid", 880, ground_y - 200, {0, 0, 32, 200});
        Walker* w = walker(c.type, 600);
        const rt::EntityId id = w->id();
        bool left_the_platform = false;
        int turns = 0;
        for (int f = 0; f < 900 && !left_the_platform; ++f) {
            const double dir = w->gotodir, speed = w->motionspd;
            frames(1);
            const Walker* now = find(id);
            left_the_platform = !now || now->y > feet;
            if (left_the_platform) break;
            turns += now->gotodir != dir;
            // Turned 8 pixels short, it slows down on its way on and never runs into the wall,
            // which would stop it dead.
            ASSERT_LE(now->bbox().right, 880) << "frame " << f;
            ASSERT_LE(std::abs(now->motionspd - speed), 2 * now->accel + 1e-9) << "frame " << f;
        }
        EXPECT_EQ(!left_the_platform, c.stays);
        if (c.stays) {
            EXPECT_GE(turns, 3);
        }
    }
}

TEST_F(WalkerStage, EverySolidBlocksAWalkerFromEverySideAndItsHeadBumpsABlock) {
    room();
    // A one-way platform's side turns a turner as a wall would.
    put("oneway", 400, ground_y - 40, {0, 0, 64, 40});
    Walker* turner = walker("green_niespadnij", 520);
    frames(120);
    EXPECT_EQ(turner->gotodir, 1);
    EXPECT_GT(turner->bbox().left, 464);

    // A hopper's jump is stopped flush under a one-way platform and a block overhead is bumped.
    for (const char* overhead : {"oneway", "test_block"}) {
        SCOPED_TRACE(overhead);
        room();
        Walker* w = walker("slime_jumper_dumb", 1000);
        const double top = static_cast<double>(w->bbox().top);
        rt::Entity* lid = put(overhead, 960, top - 20, {0, 0, 80, 10});
        w->vsp = w->jumpsp;  // as its ledge and wall rules launch it
        long long highest = w->bbox().top;
        for (int f = 0; f < 8; ++f) {
            frames(1);
            highest = std::min(highest, w->bbox().top);
        }
        EXPECT_EQ(highest, lid->bbox().bottom);  // stopped flush, never inside
        if (std::string_view(overhead) == "test_block") {
            EXPECT_EQ(static_cast<game::Bumpable*>(lid)->breakbrick, 1);
        }
    }
}

TEST_F(WalkerStage, AWalkerReversingFromFullSpeedCrossesZeroInSevenFramesAndIsBackToFullSpeedThirteenLater) {
    room();
    put("solid", 2400, ground_y - 100, {0, 0, 32, 100});
    Walker* w = walker("green_niespadnij", 1600);
    w->gotodir = 1;  // towards the wall, far enough to reach full speed first
    int turned = -1, crossed = -1, full = -1;
    for (int f = 0; f < 600 && full < 0; ++f) {
        const double dir = w->gotodir, speed = w->motionspd;
        frames(1);
        if (turned < 0 && dir != w->gotodir) {
            ASSERT_EQ(speed, 2) << "it turned at full speed";
            turned = f;
        }
        if (turned >= 0 && crossed < 0 && w->motionspd < 0) crossed = f;
        if (crossed >= 0 && w->motionspd == -2) full = f;
    }
    ASSERT_GE(turned, 0);
    EXPECT_EQ(crossed - turned + 1, 7);
    EXPECT_EQ(full - crossed, 13);
}

TEST_F(WalkerStage, BeyondItsFreezeDistanceAWalkerCoastsSinksAndNeverJumpsAndWakesInRange) {
    struct Case {
        const char* name;
        const char* type;
        double freeze;
        int warm_up;  // frames with no hero about, getting up to speed
        bool in_the_air, facing_a_wall;
    };
    const std::vector<Case> cases{
        {"a walker at full speed", "green_niespadnij", 1000, 30, false, false},
        {"a slime at full speed", "slime", 400, 30, false, false},
        {"a walker in mid-air", "dolny_zgniec", 1000, 0, true, false},
        {"a hopper at a wall", "slime_jumper_dumb", 400, 0, false, true},
        {"a prober at a wall", "brown", 1000, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room(true, false, 6000);
        Walker* w = walker(c.type, 2000, c.in_the_air ? 100 : feet);
        if (c.facing_a_wall) put("solid", 2000 - half_width(*w) - 10, ground_y - 64, {0, 0, 4, 64});
        frames(c.warm_up);
        // The hero stands on the ground just beyond the freeze distance, measured between boxes.
        Player* p = hero(0);
        p->x = static_cast<double>(w->bbox().right) + c.freeze + 1 + (p->x - static_cast<double>(p->bbox().left));
        const double top = w->y;
        std::vector<double> xs, ys;
        for (int f = 0; f < 60; ++f) {
            frames(1);
            xs.push_back(w->x);
            ys.push_back(w->y);
            ASSERT_GE(w->y, top) << "frame " << f;  // it never rises: no jump
        }
        if (c.in_the_air) {
            for (size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], w->grav, 1e-9);
        } else {
            EXPECT_EQ(xs[20], xs.back());  // coasted to rest
            EXPECT_EQ(w->hsp, 0);
        }
        // Within range again, it sets off at once.
        p->x -= c.freeze / 2;
        const double x0 = w->x, y0 = w->y;
        frames(3);
        if (c.in_the_air) {
            EXPECT_GT(w->vsp, 2 * w->grav);  // speeding up again
        } else {
            EXPECT_TRUE(w->x != x0 || w->y < y0);
        }
    }
}

TEST_F(WalkerStage, AFallIsCappedAtFifteenAfterTheMoveAtBothScales) {
    for (const bool hd : {false, true}) {
        SCOPED_TRACE(hd ? "high scale" : "low scale");
        room(false, hd, 3000, 20000);
        Walker* w = walker("dolny_zgniec", 500, 0);
        frames(40);
        const double y0 = w->y;
        frames(1);
        EXPECT_NEAR(w->y - y0, 15 + w->grav, 1e-9);
        EXPECT_EQ(w->vsp, 15);
    }
}

TEST_F(WalkerStage, PathWalkersFollowTheirPathFromWhereTheyStartThereAndBack) {
    for (const game::WalkerSettings& row : game::walker_rows()) {
        if (!row.path) continue;
        SCOPED_TRACE(row.type);
        room();
        Walker* w = walker(row.type, 800, feet);
        const rt::Path& path = *row.path;
        const auto [sx, sy] = path.at(0);
        const double length = path.length();
        const int one_way = static_cast<int>(length / 0.5);
        int frame = 0;
        for (const int f : {1, 40, one_way / 2, one_way + 40}) {
            for (; frame < f; ++frame) frames(1);
            const double along = 0.5 * f <= length ? 0.5 * f : 2 * length - 0.5 * f;  // back from the far end
            const auto [px, py] = path.at(along);
            EXPECT_NEAR(w->x, 800 + px - sx, 1e-6) << "frame " << f;
            EXPECT_NEAR(w->y, feet + py - sy, 1e-6) << "frame " << f;
        }
    }
}

TEST_F(WalkerStage, TheHeroStompsWalkersForTwoHundredAndShellsForFourHundredAndOnlyWalkersHurtFromTheSide) {
    struct Case {
        const char* name;
        const char* type;
        bool from_above;
        double points, hp;
        const char* remains;
    };
    const std::vector<Case> cases{
        {"stomping a walker", "green_niespadnij", true, 200, 3, "dolny_zgniec_death"},
        {"stomping a slime", "slime", true, 200, 3, "npc_death"},
        {"stomping a snail's shell", "skorupiak_death", true, 400, 3, "npc_death"},
        {"stomping an armadillo's shell", "pancernik_death", true, 400, 3, "npc_death"},
        {"walking into a walker", "green_niespadnij", false, 0, 2, nullptr},
        {"walking into a shell", "skorupiak_death", false, 0, 3, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room();
        Walker* w = walker(c.type, 600);
        const rt::EntityId id = w->id();
        // Falling with its feet a few pixels into the walker's top, or standing beside it.
        Player* p = c.from_above ? hero(600, static_cast<double>(w->bbox().top) + 4) : hero(600 + half_width(*w) + 8);
        if (c.from_above) p->vsp = 2;
        frames(2);
        EXPECT_EQ(state().score, c.points);
        EXPECT_EQ(p->hp, c.hp);
        EXPECT_EQ(find(id) == nullptr, c.remains != nullptr);
        if (c.remains) {
            EXPECT_EQ(rt().count(c.remains), 1);
        }
    }
}

// A hero falling at its scale's fastest onto any walker or shell, from any height within one
// frame's fall, meets it from above in some frame: every figure is taller than a fall per frame.
TEST_F(WalkerStage, EveryWalkerAndShellIsStompedByAHeroFallingAtFullSpeedOnTheRealArt) {
    struct Scale {
        bool hd;
        double hero, cap;  // the heaviest hero of the scale and its fall cap
    };
    for (const Scale s : {Scale{false, 2, 15}, Scale{true, 7, 45}})
        for (const game::WalkerSettings& row : game::walker_rows()) {
            if (row.path) continue;  // placed by their paths, not standing on the ground
            for (const double phase : {0.0, 0.3, 0.55, 0.8}) {
                SCOPED_TRACE(testing::Message() << row.type << (s.hd ? " at the high scale" : "") << ", phase " << phase);
                room(true, s.hd);
                Walker* w = walker(row.type, 600);
                const rt::EntityId id = w->id();
                Player* p = hero(600, 100, s.hero);
                const double fall = s.cap + p->grav;
                // Its feet one frame's fall above the walker's top, less a part of a frame.
                p->y = static_cast<double>(w->bbox().top) - fall * phase;
                p->vsp = s.cap;
                frames(4);
                EXPECT_EQ(find(id), nullptr);
                EXPECT_EQ(p->hp, 3);
            }
        }
}

// Shots leave 40 pixels above the hero's feet: at the high scale they must meet every walker
// standing on the hero's ground, and a shell dies of one at its next step.
TEST_F(WalkerStage, AtTheHighScaleAShotAtItsHeightMeetsEveryWalkerAndKillsAShell) {
    for (const game::WalkerSettings& row : game::walker_rows()) {
        if (row.path) continue;
        SCOPED_TRACE(row.type);
        room(true, true);
        Walker* w = walker(row.type, 900);
        EXPECT_TRUE(w->shape_contains(w->x, ground_y - 40));
        if (!row.shell) continue;
        const rt::EntityId id = w->id();
        rt::Entity* shot = rt().spawn(600 + 8, ground_y - 40, "test_shot");
        shot->hspeed = 12;
        int frame = 0;
        while (find(id) && frame < 60) {
            frames(1);
            ++frame;
            if (find(id) && w->death == 1) {
                frames(1);
                EXPECT_EQ(find(id), nullptr) << "dies at its next step";
                EXPECT_EQ(rt().count("npc_death"), 1);
            }
        }
        EXPECT_EQ(find(id), nullptr);
        EXPECT_TRUE(shot->alive()) << "the shell does not stop the shot";
    }
}

TEST_F(WalkerStage, AShotEmptyingTheHitPointsKillsAtTheNextStepWithoutTheHurtLook) {
    struct Case {
        double hp;  // before the shot
        bool dies;
    };
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(testing::Message() << c.hp << " hit points");
        room();
        Walker* w = walker("green_niespadnij", 600);
        frames(1);
        const rt::EntityId id = w->id();
        w->hp = c.hp;
        // What a shot's touch writes, after the walker's step of that frame.
        w->hp -= 1;
        w->damaged = 1;
        w->contdamg = 10;
        w->hsp = 0;
        w->vsp = -2;
        const rt::SpriteId hurt = w->spritedead;
        frames(1);
        if (c.dies) {
            EXPECT_EQ(find(id), nullptr);  // gone before the frame drew it
            ASSERT_EQ(rt().count("dolny_zgniec_death"), 1);
            EXPECT_EQ(rt().first("dolny_zgniec_death")->sprite(), hurt);
            continue;
        }
        std::vector<bool> shown{w->sprite() == hurt};
        for (int f = 2; f <= 14; ++f) {
            frames(1);
            shown.push_back(w->sprite() == hurt);
        }
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], i < 11) << "frame " << i + 1;
        EXPECT_EQ(w->damaged, 0);
    }
}

// A real shot's hit, not only its hit points: the walker is stopped, hops and turns toward the
// side the shot came from.
TEST_F(WalkerStage, AShotStopsAWalkerHopsItAndTurnsItTowardTheShot) {
    room();
    Walker* w = walker("green_niespadnij", 600);
    w->hp = 2;
    frames(20);  // walking left, at speed
    ASSERT_EQ(w->gotodir, -1);
    ASSERT_NE(w->hsp, 0);
    rt::Entity* shot = rt().spawn(w->x + 60, ground_y - 12, "bullet");
    shot->hspeed = -12;
    const rt::EntityId shot_id = shot->id();
    for (int f = 0; f < 20 && w->damaged == 0; ++f) frames(1);
    ASSERT_EQ(w->damaged, 1);
    EXPECT_EQ(w->hp, 1);
    EXPECT_EQ(w->hsp, 0);
    EXPECT_EQ(w->vsp, -2);
    EXPECT_EQ(w->gotodir, 1);
    EXPECT_EQ(rt().find(shot_id), nullptr) << "spent";
}

TEST_F(WalkerStage, ADeadWalkerLeavesItsRemainsWhereItWasShowingItsDeadImage) {
    auto is_shell = [](std::string_view type) {
        for (const game::WalkerSettings& row : game::walker_rows())
            if (row.type == type) return row.shell;
        return false;
    };
    for (const bool fallen_out : {false, true})
        for (const game::WalkerSettings& row : game::walker_rows()) {
            // A shell left below the scene falls out at once in its turn.
            if (fallen_out && is_shell(row.remains)) continue;
            SCOPED_TRACE(testing::Message() << row.type << (fallen_out ? " fallen out" : " killed"));
            room(!fallen_out);
            Walker* w = walker(row.type, 600, fallen_out ? room_height - 0.1 : feet);
            const rt::EntityId id = w->id();
            const rt::SpriteId dead = w->spritedead;
            if (!fallen_out) w->death = 1;
            const double x = w->x, y = w->y;
            const int before = rt().count(row.remains);
            frames(1);  // it moves in its step and dies at the end of it
            ASSERT_EQ(find(id), nullptr);
            ASSERT_EQ(rt().count(row.remains), before + 1);
            const rt::Entity* r = rt().all(rt().types().id(row.remains)).back();
            EXPECT_LE(std::abs(r->xstart - x), row.body.walksp);
            if (fallen_out) {
                EXPECT_GT(r->ystart, room_height);
            } else {
                EXPECT_EQ(r->ystart, y);
            }
            // A shell shows what its spawner gave it only until its own first step, in that frame.
            if (!is_shell(row.remains)) {
                EXPECT_EQ(r->sprite(), dead);
            }
        }
}

TEST_F(WalkerStage, SquashedRemainsLieTwentyFiveFramesAndFallingOnesGoOnlyOnceFallingOutOfSight) {
    room();
    Walker* w = walker("green_niespadnij", 600);
    w->death = 1;
    frames(1);
    ASSERT_EQ(rt().count("dolny_zgniec_death"), 1);
    const rt::Entity* squashed = rt().first("dolny_zgniec_death");
    const double x = squashed->x, y = squashed->y;
    frames(24);
    ASSERT_EQ(rt().count("dolny_zgniec_death"), 1);
    EXPECT_EQ(squashed->x, x);
    EXPECT_EQ(squashed->y, y);
    frames(1);
    EXPECT_EQ(rt().count("dolny_zgniec_death"), 0);
    EXPECT_EQ(plays("sfx_death"), 0);

    struct Case {
        const char* name;
        int room_height;
        double start;
        double gone_below;  // the view (240 tall at the top of the room) or the scene, plus 100
    };
    const std::vector<Case> cases{
        {"popping up in view", 3000, 100, 240 + 100},
        {"popping up far below the view", 3000, 1200, 240 + 100},
        {"in a room shorter than the view", 200, 350, 200 + 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room(false, false, 3000, c.room_height);
        const rt::EntityId id = rt().spawn(600, c.start, "npc_death")->id();
        EXPECT_EQ(plays("sfx_death"), 1);
        bool gone = false;
        for (int f = 0; f < 400 && !gone; ++f) {
            const rt::Entity* body = rt().find(id);
            const double v = body->vspeed, y = body->y;  // what its step will see
            frames(1);
            gone = rt().find(id) == nullptr;
            EXPECT_EQ(gone, v > 0 && y > c.gone_below) << "frame " << f << " at " << y << " moving " << v;
        }
        EXPECT_TRUE(gone);
    }
}

TEST_F(WalkerStage, TwoSlimesNeverPassEachOther) {
    room();
    put("solid", 100, ground_y - 64, {0, 0, 32, 64});
    put("solid", 900, ground_y - 64, {0, 0, 32, 64});
    Walker* right = walker("slime", 700);
    Walker* left = walker("slime", 300);
    left->gotodir = 1;
    int turns = 0;
    for (int f = 0; f < 3000; ++f) {
        const double dir = left->gotodir;
        frames(1);
        turns += left->gotodir != dir;
        ASSERT_LT(left->bbox().right, right->bbox().left) << "frame " << f;
    }
    EXPECT_GE(turns, 4);  // they met and parted, again and again
}

TEST_F(WalkerStage, AShellJumpsInPlaceAtAStepDownRestsOnFlatGroundAndTurnsAfterOneJumpAtAWall) {
    enum class Setup { step_down, deep_ledge, flat, tall_wall };
    struct Case {
        const char* name;
        Setup setup;
        int min_jumps, max_jumps;  // in 120 frames
        double gotodir_after;
    };
    const std::vector<Case> cases{
        {"at the top of a 32-px step down", Setup::step_down, 2, 99, -1},
        {"at a ledge over nothing", Setup::deep_ledge, 0, 0, 1},
        {"on flat ground", Setup::flat, 0, 0, -1},
        {"beside a tall wall", Setup::tall_wall, 1, 1, 1},
    };
    for (const char* type : {"skorupiak_death", "pancernik_death"})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << type << " " << c.name);
            room(c.setup == Setup::flat || c.setup == Setup::tall_wall);
            constexpr double x = 600;
            Walker* s = walker(type, x);
            const double h = half_width(*s);
            if (c.setup == Setup::step_down || c.setup == Setup::deep_ledge) {
                // Its probe side (the left) ends just under its feet.
                put("solid", x - 4, ground_y, {0, 0, 1000, 32});
                if (c.setup == Setup::step_down) put("solid", 0, ground_y + 32, {0, 0, static_cast<long long>(x - 4), 32});
            }
            if (c.setup == Setup::tall_wall) put("solid", x - h - 6 - 32, 0, {0, 0, 32, ground_y});
            int jumps = 0;
            double lowest_y = s->y;
            for (int f = 0; f < 120; ++f) {
                frames(1);
                jumps += std::abs(s->vsp - (s->jumpsp + s->grav)) < 1e-9;
                lowest_y = std::max(lowest_y, s->y.get());
                ASSERT_EQ(s->x, x) << "a shell never moves sideways";
            }
            EXPECT_GE(jumps, c.min_jumps);
            EXPECT_LE(jumps, c.max_jumps);
            EXPECT_EQ(s->gotodir, c.gotodir_after);
            EXPECT_EQ(std::floor(lowest_y), feet);  // back on the same ground after every jump
            EXPECT_EQ(s->sprite(), s->grounded == 1 ? s->spriteidle : s->spritejump);
        }
}

// Placed walkers are made before the level's start code runs, yet they must wear the look of the
// scale the level plays at, whichever scale the scene before it had.
TEST_F(WalkerStage, PlacedWalkersInTheLevelsWearTheirLevelsScaleFromTheFirstFrame) {
    game::Game& g = game();
    struct Case {
        const char* from;
        const char* level;
        bool hd;
    };
    for (const Case c : {Case{"title", "hd_level", true}, Case{"hd_level", "Level1_1", false}}) {
        SCOPED_TRACE(c.level);
        g.start(c.from);
        g.runtime().goto_scene(c.level);
        g.runtime().frame({});
        const auto walkers = g.runtime().all(g.runtime().types().id("npc"));
        ASSERT_FALSE(walkers.empty());
        for (const rt::Entity* e : walkers) {
            const std::string& image = g.runtime().sprites().get(e->sprite()).name;
            EXPECT_EQ(image.ends_with("_hd"), c.hd) << e->type_name() << " shows " << image;
        }
    }
}

// Both test levels meet every kind, both shells and a path; the gallery shows every type, each
// kept on a stage of its own.
TEST_F(WalkerStage, TheTestLevelsHoldEveryKindAndTheGalleryEveryTypeOnItsOwnStage) {
    auto row_of = [](std::string_view type) -> const game::WalkerSettings* {
        for (const game::WalkerSettings& row : game::walker_rows())
            if (row.type == type) return &row;
        return nullptr;
    };
    for (const char* level : {"Level1_1", "hd_level"}) {
        SCOPED_TRACE(level);
        start(level);
        std::vector<bool> kinds(5, false);
        int shells = 0, paths = 0;
        for (const rt::Entity* e : rt().all(rt().types().id("npc"))) {
            if (const game::WalkerSettings* row = row_of(e->type_name())) {
                kinds[static_cast<size_t>(row->kind)] = true;
                paths += row->path != nullptr;
            }
        }
        for (const char* shell : {"skorupiak_death", "pancernik_death"}) shells += rt().count(shell) > 0;
        EXPECT_EQ(kinds, std::vector<bool>(5, true));
        EXPECT_EQ(shells, 2);
        EXPECT_GE(paths, 1);
    }

    start("enemy_gallery");
    struct Placed {
        rt::EntityId id;
        double x, y;
    };
    std::vector<Placed> placed;
    for (const game::WalkerSettings& row : game::walker_rows()) {
        SCOPED_TRACE(row.type);
        const rt::TypeId type = rt().types().id(row.type);
        ASSERT_EQ(rt().count(type), 1);
        const rt::Entity* e = rt().first(type);
        EXPECT_TRUE(row.path || static_cast<const Walker*>(e)->grounded == 1) << "standing from the first frame";
        placed.push_back({e->id(), e->x, e->y});
    }
    rt().view().width = rt().view().height = 64;  // the picture is not what this looks at
    frames(300);
    for (const Placed& p : placed) {
        const rt::Entity* e = rt().find(p.id);
        ASSERT_NE(e, nullptr);
        SCOPED_TRACE(e->type_name());
        EXPECT_LT(std::abs(e->x - p.x), 300);  // still on its own stage
        EXPECT_LT(std::abs(e->y - p.y), 120);
    }
}

// Every row's images exist at both scales and stand on their origin: the mask's last row is the
// origin's row and the origin is the mask's middle, so the ledge probe one pixel below the feet
// lies in the ground and mirroring keeps the shape in place. Every row's remains exist.
TEST_F(WalkerStage, EveryRowsImagesExistAtBothScalesStandingOnTheirOriginAndEveryRemainsTypeExists) {
    const rt::SpriteBank& sprites = rt().sprites();
    const rt::TypeRegistry& types = rt().types();
    for (const game::WalkerSettings& row : game::walker_rows()) {
        SCOPED_TRACE(row.type);
        const rt::TypeId remains = types.find(row.remains);
        ASSERT_NE(remains, rt::no_type);
        EXPECT_TRUE(static_cast<bool>(types.info(remains).make));
        for (const bool hd : {false, true})
            for (const auto image : {game::LookImage::idle, game::LookImage::run, game::LookImage::jump,
                                     game::LookImage::dead}) {
                const std::string name = Walker::image_name(row.look, image, hd);
                const rt::SpriteId id = sprites.find(name);
                ASSERT_NE(id, rt::no_sprite) << name;
                const rt::Sprite& s = sprites.get(id);
                EXPECT_EQ(s.mask.box.bottom - 1, s.origin_y) << name;
                EXPECT_EQ(s.mask.box.left + s.mask.box.right, 2 * s.origin_x) << name;
                if (image == game::LookImage::jump) {
                    EXPECT_EQ(s.frame_count(), 3) << name;
                }
                if (image == game::LookImage::run) {
                    EXPECT_GE(s.frame_count(), 3) << name;
                }
            }
    }
}

} // namespace
