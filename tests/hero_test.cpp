// The hero's movement on small rooms built in code (run, coast, jumps, air jumps, fall speed,
// one-way platforms, ceilings and blocks, walls and scene bounds, platform carry), the moving
// platforms' turns, the roster rows and setplayer, the frozen hero, the hearts and the damage
// flicker.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/bumpable.hpp"
#include "game_stage.hpp"
#include "heroes/roster.hpp"
#include "level/platforms.hpp"

namespace {

using game::Player;

// A block that only takes the bump, 32 pixels square, its position at the top-left corner.
struct TestBlock : game::Bumpable {
    void on_create() override { set_mask_rect({0, 0, 32, 32}); }
};

struct HeroStage : test::GameStage {
    void add_types(rt::TypeRegistry& t) override { t.add<TestBlock>("test_block", {"block"}); }
};

using rt::key::left;
using rt::key::right;
using rt::key::space;

TEST_F(HeroStage, RunningBuildsUpSpeedAndCoastsToAHalt) {
    struct Case {
        const char* name;
        int warmup;  // frames of right held first
        std::vector<int> held;
        int frames;
        double dx;
        bool moving_at_end;
        std::optional<double> motionspd;
    };
    const std::vector<Case> cases{
        {"top speed after 20 frames", 0, {right}, 20, 21, true, 2},
        {"not yet after 19", 0, {right}, 19, 19, true, 1.9},
        {"coasting still moves in the 28th frame", 20, {}, 28, 17.06, true, {}},
        {"and stops in the 29th", 20, {}, 29, 17.06, false, {}},
        {"both keys coast as if neither were held", 20, {left, right}, 29, 17.06, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room();
        Player* p = hero(1, 100);
        frames(c.warmup, {right});
        const double x0 = p->x;
        frames(c.frames, c.held);
        EXPECT_NEAR(p->x - x0, c.dx, 0.005);
        EXPECT_EQ(p->hsp != 0, c.moving_at_end);
        if (c.motionspd) {
            EXPECT_NEAR(p->motionspd, *c.motionspd, 1e-9);
        }
    }
}

TEST_F(HeroStage, GroundJumpsRiseAsFarAsTheirHeroAllows) {
    struct Case {
        const char* name;
        double hero;
        bool hd;
        int release_frame;  // the frame in which space is let go; 0 = held throughout
        double first_rise, peak;
        int rising_frames;
    };
    const std::vector<Case> cases{
        {"hero 1", 1, false, 0, 6.7, 78.2, 23},
        {"hero 6", 6, true, 0, 24.8, 268.8, 21},
        {"hero 1 cut in the third frame", 1, false, 3, 6.7, 34.88, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room({.hd = c.hd});
        Player* p = hero(c.hero, 300);
        const double y0 = p->y;
        std::vector<double> ys;
        for (int f = 1; f <= 60; ++f) {
            if (c.release_frame == 0 || f < c.release_frame) frames(1, {space});
            else frames(1);
            ys.push_back(p->y);
        }
        EXPECT_NEAR(y0 - ys[0], c.first_rise, 1e-9);
        int rising = 0;
        double last = y0;
        while (rising < static_cast<int>(ys.size()) && ys[static_cast<size_t>(rising)] < last) last = ys[static_cast<size_t>(rising++)];
        EXPECT_EQ(rising, c.rising_frames);
        EXPECT_NEAR(y0 - last, c.peak, 0.005);
        EXPECT_EQ(std::floor(p->y), y0);  // back on the ground, landed a whole pixel at a time
        EXPECT_EQ(p->grounded, 1);
    }
}

TEST_F(HeroStage, AnAirJumpSnapsTheRunToFullSpeedFromTheNextFrame) {
    struct Case {
        const char* name;
        std::vector<int> held;
        double motionspd;
    };
    const std::vector<Case> cases{{"right", {right}, 2}, {"left", {left}, -2}, {"no run key", {}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room();
        Player* p = hero(1, 300);
        frames(1, {space});
        frames(5);
        const double x0 = p->x;
        std::vector<int> held = c.held;
        held.push_back(space);
        frames(1, held);
        EXPECT_NEAR(p->vsp, -7 / 1.2 + 0.3, 1e-9);  // -5.83, then the gravity of that frame
        EXPECT_EQ(p->motionspd, c.motionspd);
        EXPECT_NEAR(std::abs(p->x - x0), c.held.empty() ? 0 : 0.1, 1e-9);  // this frame still at the old speed
        EXPECT_EQ(p->jumps_used, 0);
    }
}

TEST_F(HeroStage, AirJumpsLastUntilTheHeroStandsAgain) {
    struct Case {
        const char* name;
        double hero;
        bool off_a_ledge;  // walks off instead of jumping from the ground
        int air_presses;
        int kicks;
    };
    const std::vector<Case> cases{
        {"hero 1 has one", 1, false, 2, 1},
        {"hero 5 has three", 5, false, 4, 3},
        {"hero 5 keeps all three after walking off a ledge", 5, true, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room({.ground = false, .height = 20000});
        put("solid", 0, ground_y, {0, 0, 200, 32});
        Player* p = hero(c.hero, 150);
        if (c.off_a_ledge) {
            for (int i = 0; i < 200 && p->grounded == 1; ++i) frames(1, {right});
            ASSERT_EQ(p->grounded, 0);
            frames(1);
        } else {
            frames(1, {space});
            frames(1);
        }
        int kicks = 0;
        for (int n = 0; n < c.air_presses; ++n) {
            frames(1, {space});
            kicks += std::abs(p->vsp - (p->jumpsp / 1.2 + p->grav)) < 1e-9;
            frames(3);
        }
        EXPECT_EQ(kicks, c.kicks);
    }
}

TEST_F(HeroStage, ALongFallSettlesAtTheCapPlusOneFrameOfGravity) {
    struct Case {
        double hero;
        bool hd;
        double settled;
    };
    for (const Case c : {Case{1, false, 15.3}, Case{6, true, 46.2}, Case{1, true, 45.3}}) {
        SCOPED_TRACE(testing::Message() << "hero " << c.hero << " hdgraphics " << c.hd);
        room({.hd = c.hd, .ground = false, .height = 20000});
        Player* p = hero(c.hero, 300, 200);
        frames(200);
        const double y0 = p->y;
        frames(1);
        EXPECT_NEAR(p->y - y0, c.settled, 1e-9);
    }
}

TEST_F(HeroStage, OneWayPlatformsAreStoodOnFromAboveOnly) {
    struct Piece {
        const char* kind;
        double x, y;
        rt::IRect r;  // relative to the piece's position
    };
    struct Case {
        const char* name;
        bool ground;
        std::vector<Piece> pieces;
        double x, y;  // the hero
        std::vector<int> held;
        int frames;
        std::optional<double> floor_y;  // where it stands at the end; none: still falling
        std::optional<double> past_x;   // it got further right than this
    };
    // A piece whose position is at its bottom, level with the ground, lets the hero on the ground
    // overlap it without losing its footing.
    const std::vector<Case> cases{
        {"jumped through from below, then landed on", true, {{"oneway", 220, 340, {0, 0, 160, 16}}}, 300, ground_y,
         {space}, 90, 340, {}},
        {"run into from the side", true, {{"oneway", 300, ground_y, {0, -30, 40, 0}}}, 200, ground_y, {right}, 120,
         ground_y, 360},
        {"a wall inside it does not stop the run either", true,
         {{"solid", 310, ground_y, {0, -30, 8, 0}}, {"oneway", 300, ground_y, {0, -30, 40, 0}}}, 200, ground_y, {right},
         70, ground_y, 305},
        {"fallen onto from above", false, {{"oneway", 200, 400, {0, 0, 200, 16}}}, 300, 300, {}, 60, 400, {}},
        {"partly inside, its position at the feet or below: lands", false, {{"oneway", 200, 420, {0, -20, 200, 0}}}, 300,
         410, {}, 1, 410, {}},
        {"partly inside, its position above the feet: falls on", false, {{"oneway", 200, 400, {0, 0, 200, 20}}}, 300, 410,
         {}, 1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room({.ground = c.ground});
        for (const auto& piece : c.pieces) put(piece.kind, piece.x, piece.y, piece.r);
        Player* p = hero(1, c.x, c.y);
        frames(c.frames, c.held);
        if (c.floor_y) {
            EXPECT_EQ(std::floor(p->y), *c.floor_y);
            EXPECT_EQ(p->grounded, 1);
        } else {
            EXPECT_EQ(p->grounded, 0);
            EXPECT_GT(p->y, c.y);
        }
        if (c.past_x) {
            EXPECT_GT(p->x, *c.past_x);
        }
    }
}

TEST_F(HeroStage, ABumpMarksOneBlockAndStopsTheRiseFlush) {
    room();
    auto* a = rt().spawn_as<TestBlock>(140, 300, "test_block");
    auto* b = rt().spawn_as<TestBlock>(172, 300, "test_block");
    Player* p = hero(1, 172);  // its mask straddles both blocks
    frames(1, {space});
    double highest_top = 1e9;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        highest_top = std::min(highest_top, static_cast<double>(p->bbox().top));
    }
    EXPECT_EQ(a->breakbrick + b->breakbrick, 1);
    EXPECT_EQ(a->breakbrick, 1);  // the first one found
    EXPECT_EQ(highest_top, 332);  // flush with the blocks' underside
}

TEST_F(HeroStage, WallsAndSceneBoundsStopTheRun) {
    struct Case {
        const char* name;
        bool wall;
        double x;
        int key;
        double floor_x;
    };
    const std::vector<Case> cases{
        {"flush against a wall", true, 200, right, 290},  // mask right edge at the wall's 300
        {"left bound", false, 70, left, 50},
        {"right bound", false, 1980, right, 1995},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room();
        if (c.wall) put("solid", 300, 300, {0, 0, 32, 100});
        Player* p = hero(1, c.x);
        for (int i = 0; i < 100; ++i) {
            frames(1, {c.key});
            ASSERT_GE(p->x, 50);
            ASSERT_LE(p->x, 1995);
        }
        EXPECT_EQ(std::floor(p->x), c.floor_x);
        EXPECT_EQ(p->motionspd, 0);
    }
}

TEST_F(HeroStage, TheHeroRidesTheCarryingPlatformsOnly) {
    struct Case {
        const char* platform;
        const char* marker;
        double px, py;  // the platform
        double m1x, m1y, m2x, m2y;
        bool carries;
        std::vector<int> held;
        int frames;
    };
    const std::vector<Case> cases{
        {"horizontal_192", "platform_zawrot", 300, 400, 236, 400, 600, 400, true, {}, 200},
        {"vertical_192", "platform_zawrot", 300, 300, 364, 200, 364, 460, true, {}, 200},
        // The slow lift turns at both markers in this time and carries the hero up as well as down.
        {"movingp", "turnaround", 300, 300, 300, 200, 300, 360, true, {}, 200},
        {"movingp_horizontal", "turnaround", 300, 400, 236, 400, 420, 400, false, {}, 200},
        // Its own run on top of the ride, through turns of the platform both ways.
        {"horizontal_192", "platform_zawrot", 300, 400, 270, 400, 520, 400, true, {right}, 60},
        {"horizontal_192", "platform_zawrot", 300, 400, 270, 400, 520, 400, true, {left}, 60},
        {"movingp_horizontal", "turnaround", 300, 400, 236, 400, 420, 400, false, {right}, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.platform << (c.held.empty() ? "" : c.held[0] == right ? ", running right" : ", running left"));
        room({.ground = false});
        // As in the levels, the hero is placed before the platforms and so moves first.
        Player* p = hero(1, c.held == std::vector<int>{left} ? 450 : 350, c.py);
        rt::Entity* plat = rt().spawn(c.px, c.py, c.platform);
        rt().spawn(c.m1x, c.m1y, c.marker);
        rt().spawn(c.m2x, c.m2y, c.marker);
        bool platform_moved_both_ways[2] = {false, false};
        for (int i = 0; i < c.frames; ++i) {
            const double x0 = p->x, rel0 = p->x - plat->x;
            frames(1, c.held);
            ASSERT_EQ(p->grounded, 1) << "frame " << i;
            const double ride = plat->x - plat->xprevious();
            if (ride != 0) platform_moved_both_ways[ride > 0] = true;
            if (c.carries) {
                // Relative to the platform the hero moved by its own run alone.
                ASSERT_NEAR(p->x - plat->x - rel0, p->hsp, 1e-9) << "frame " << i;
                ASSERT_EQ(p->y, plat->y) << "frame " << i;
            } else {
                ASSERT_NEAR(p->x - x0, p->hsp, 1e-9) << "frame " << i;
            }
        }
        if (!c.held.empty()) {
            EXPECT_NE(p->hsp, 0);
            EXPECT_TRUE(platform_moved_both_ways[0] && platform_moved_both_ways[1]);
        }
    }
}

// A wall the platform passes under stops the hero it carries: the platform slides on under him.
TEST_F(HeroStage, ACarryingPlatformNeverDragsTheHeroIntoAWall) {
    room({.ground = false});
    rt::Entity* wall = put("solid", 600, 200, {0, 0, 32, 196});  // its foot 4 pixels above the platform
    Player* p = hero(1, 350, 400);
    rt().spawn(300, 400, "horizontal_192");
    rt().spawn(236, 400, "platform_zawrot");
    rt().spawn(1000, 400, "platform_zawrot");
    bool met_wall = false;
    for (int i = 0; i < 120; ++i) {
        frames(1, {});
        ASSERT_FALSE(p->overlaps_at(p->x, p->y, "solid")) << "frame " << i;
        met_wall = met_wall || p->overlaps_at(p->x + 1, p->y, "solid");
    }
    EXPECT_TRUE(met_wall);
    EXPECT_LT(p->bbox().right, wall->x + 1);
}

// The slow lift judges by the hero's whole mask: one standing on its very edge rides it, and so
// does one standing on the ground beside the shaft it rises out of.
TEST_F(HeroStage, TheSlowLiftPicksUpAHeroOnItsEdgeAndOneOverhangingTheGround) {
    for (const bool on_ground : {false, true}) {
        SCOPED_TRACE(on_ground ? "on the ground beside it" : "on its edge");
        room({.ground = false});
        // A ledge left of the lift's shaft, its top level with the lift's highest point.
        if (on_ground) put("solid", 100, 300, {0, 0, 200, 100});
        rt::Entity* lift = rt().spawn(300, on_ground ? 340 : 300, "movingp");
        rt().spawn(300, 200, "turnaround");
        rt().spawn(300, 420, "turnaround");
        Player* p = hero(1, 300, 300);
        const rt::IRect feet = p->bbox();
        ASSERT_LT(feet.left, 300);  // the hero's middle is off the lift, his mask over it
        ASSERT_GT(feet.right, 300);
        bool rode_up = false;
        for (int i = 0; i < 300; ++i) {
            frames(1, {});
            ASSERT_FALSE(p->overlaps_at(p->x, p->y, "movingp")) << "frame " << i;
            if (lift->y < lift->yprevious() && std::floor(p->y) == lift->y) rode_up = true;
        }
        EXPECT_TRUE(rode_up);
    }
}

TEST_F(HeroStage, PlatformsTurnAtSolidsAndTheirOwnMarkersOnly) {
    struct Case {
        const char* platform;
        const char* obstacle;
        int gap;  // pixels between the platform and the obstacle ahead
        double step;  // its move in the first frame, along its axis
    };
    const std::vector<Case> cases{
        {"horizontal_192", "solid", 1, -2.5},
        {"horizontal_192", "platform_zawrot", 1, -2.5},
        {"horizontal_192", "turnaround", 1, 2.5},
        {"vertical_192", "solid", 1, -2},
        {"vertical_192", "turnaround", 1, 2},
        {"movingp", "solid", 0, -1},
        {"movingp", "turnaround", 0, -1},
        {"movingp", "platform_zawrot", 0, 1},
        {"movingp_horizontal", "turnaround", 1, -3},
        {"movingp_horizontal", "platform_zawrot", 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.platform << " meeting " << c.obstacle);
        room({.ground = false});
        auto* plat = rt().spawn_as<game::MovingPlatform>(300, 300, c.platform);
        const bool across = plat->xmov != 0;
        const rt::IRect box = plat->bbox();
        const double ox = across ? static_cast<double>(box.right + c.gap) : 300;
        const double oy = across ? 300 : static_cast<double>(box.bottom + c.gap);
        put(c.obstacle, ox, oy, {0, 0, 32, 32});
        frames(1);
        EXPECT_EQ((across ? plat->x : plat->y) - 300, c.step);
        frames(1);
        EXPECT_EQ((across ? plat->x : plat->y) - 300, 2 * c.step);  // it never stops
    }
}

TEST_F(HeroStage, SetplayerPlacesTheChosenHero) {
    struct Case {
        double player;
        const char* type;
        const char* mask;
        const char* idle;
        double apples_after;  // heroes 1 to 7 start without ammunition; the shooting hero keeps it
    };
    const std::vector<Case> cases{
        {0, "player", "mask_player", "spr_hero5_idle", 0},  // creation defaults
        {1, "player", "mask_player", "spr_hero1_idle", 0},
        {6, "player", "mask_player128", "spr_hero6_idle", 0},
        {7, "player", "mask_player128", "spr_hero7_idle", 0},
        {8, "falcino", "mask_falcino", "spr_falcino_idle", 5},  // hero 1's physics, looks of its own
        {9, "falcino", "mask_falcino", "spr_falcino_idle", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.player);
        room();
        state().player = c.player;
        state().apples = 5;
        rt().spawn(300, ground_y, "setplayer");
        frames(1);
        EXPECT_EQ(rt().count("setplayer"), 0);
        ASSERT_EQ(rt().count("player"), 1);
        Player* p = the_hero();
        EXPECT_EQ(p->type_name(), c.type);
        EXPECT_EQ(sprite_name(p->mask()), c.mask);
        EXPECT_EQ(sprite_name(p->sprite()), c.idle);  // standing from the start
        EXPECT_EQ(state().apples, c.apples_after);
    }
}

TEST_F(HeroStage, EveryHeroStandsOnItsFeet) {
    // The carry probe and the shots count from the position at the bottom of the figure.
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(testing::Message() << "hero " << n);
        room();
        Player* p = hero(n, 300);
        EXPECT_EQ(p->bbox().bottom, ground_y);
        EXPECT_EQ(p->grounded, 1);
        frames(10);
        EXPECT_EQ(p->y, ground_y);
    }
}

// Where the horizontal platform's move takes the probe onto a vertical platform, that one
// carries the hero too in the same frame; looked up from the unmoved position, it would not.
TEST_F(HeroStage, TheVerticalCarryIsLookedUpWhereTheHorizontalOneLeftTheHero) {
    room({.ground = false});
    Player* p = hero(1, 492, 400);  // near the right end of the first platform
    rt::Entity* across = rt().spawn(300, 400, "horizontal_192");  // 300..492, moving right
    rt::Entity* updown = rt().spawn(494, 400, "vertical_192");    // beside it, moving down
    ASSERT_FALSE(updown->bbox().contains(492, 432));
    frames(1);
    ASSERT_EQ(across->x - across->xprevious(), 2.5);
    ASSERT_EQ(updown->y - updown->yprevious(), 2);
    EXPECT_EQ(p->x, 494.5);
    EXPECT_EQ(p->y, 402);
}

TEST_F(HeroStage, EveryHeroWearsItsRosterRowAndAnyOtherNumberTheCreationDefaults) {
    for (int n = 0; n <= game::roster_size + 2; ++n) {
        SCOPED_TRACE(testing::Message() << "player " << n);
        // Outside the roster: hero 1's physics, hero 5's images, the type's own mask.
        const game::HeroRow* row = game::roster_row(n);
        const game::HeroRow& physics = row ? *row : *game::roster_row(1);
        const game::HeroRow& looks = row ? *row : *game::roster_row(5);
        const std::string mask = row ? row->mask : "mask_player";
        room();
        Player* p = hero(n, 300);
        EXPECT_EQ(p->walksp, physics.walksp);
        EXPECT_EQ(p->truesp, physics.walksp);
        EXPECT_EQ(p->jumpsp, physics.jumpsp);
        EXPECT_EQ(p->grav, physics.grav);
        EXPECT_EQ(p->animsp, physics.animsp);
        EXPECT_EQ(p->image_speed, physics.animsp);
        EXPECT_EQ(p->jumps, physics.jumps);
        EXPECT_EQ(p->jumps_used, physics.jumps);
        EXPECT_EQ(p->accel, physics.accel);
        EXPECT_EQ(sprite_name(p->spriteidle), looks.idle);
        EXPECT_EQ(sprite_name(p->spritejump), looks.jump);
        EXPECT_EQ(sprite_name(p->spriterun), looks.run);
        EXPECT_EQ(sprite_name(p->spritedead), looks.dead);
        EXPECT_EQ(sprite_name(p->mask()), mask);
        EXPECT_EQ(p->death, 0);
        EXPECT_EQ(p->hero, 1);
        EXPECT_EQ(p->thrown, 0);
        EXPECT_EQ(p->stopcontrol, 0);
        EXPECT_EQ(p->damaged, 0);
        EXPECT_EQ(p->hp, 3);
    }
}

TEST_F(HeroStage, HeroesOfTheSamePhysicsMoveIdenticallyAndOthersDoNot) {
    // Runs, a held jump, an air jump, a reversal and a coast, one position per frame.
    const std::vector<std::pair<int, std::vector<int>>> script{
        {25, {right}}, {12, {right, space}}, {3, {right}}, {1, {right, space}}, {20, {left}}, {40, {}}};
    auto trace = [&](double n) {
        room();
        Player* p = hero(n, 300);
        std::vector<std::pair<double, double>> out;
        for (const auto& [count, held] : script)
            for (int i = 0; i < count; ++i) {
                frames(1, held);
                out.emplace_back(p->x, p->y);
            }
        return out;
    };
    const auto one = trace(1), two = trace(2), three = trace(3), four = trace(4);
    EXPECT_EQ(one, three);
    EXPECT_EQ(two, four);
    EXPECT_NE(one, two);  // the script does tell physics apart
    EXPECT_NE(one, trace(5));
}

TEST_F(HeroStage, AFrozenHeroIgnoresRunAndJumpAndSlidesToAHalt) {
    struct Case {
        const char* name;
        std::vector<int> held;
    };
    const std::vector<Case> cases{
        {"right", {right}}, {"left", {left}}, {"jump", {space}}, {"jump and right", {space, right}}, {"fire", {rt::key::z}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room();
        Player* p = hero(1, 100);
        frames(20, {right});  // top speed
        p->stopcontrol = 1;
        const double x0 = p->x;
        // Held throughout; pressed in the first frame.
        frames(29, c.held);
        EXPECT_NEAR(p->x - x0, 17.06, 0.005);  // as coasting with no key held
        EXPECT_EQ(p->hsp, 0);
        EXPECT_EQ(p->y, ground_y);
        EXPECT_EQ(p->grounded, 1);
        EXPECT_EQ(plays("sfx_jump"), 0);
        EXPECT_EQ(rt().count("bullet"), 0);
    }
    // Nor an air jump.
    room({.ground = false});
    Player* p = hero(1, 300, 200);
    frames(2);
    p->stopcontrol = 1;
    const double vsp = p->vsp;
    frames(1, {space});
    EXPECT_NEAR(p->vsp, vsp + p->grav, 1e-9);
    EXPECT_EQ(p->jumps_used, 1);
}

TEST_F(HeroStage, TheHeroDrawsItsHeartsAtTheViewTop) {
    const rt::Color heart{0xff, 0x4a, 0x6a};  // the heart's middle
    for (double hp : {3.0, 2.0, 1.0}) {
        SCOPED_TRACE(testing::Message() << hp << " hearts");
        room();
        Player* p = hero(1, 300);
        p->hp = hp;
        rt().view().x = 350;  // the hero is out of sight below; the hearts stay put on the view
        rt().view().y = 100;
        frames(1);
        for (int i = 0; i < 4; ++i) {
            const bool drawn = i < hp;
            EXPECT_EQ(platform().pixel(200 + 50 * i + 16, 3 + 16), drawn ? heart : rt::black) << "heart " << i;
            EXPECT_EQ(platform().pixel(200 + 50 * i + 2, 3 + 16), rt::black) << "left of heart " << i;  // transparent edge
        }
    }
}

TEST_F(HeroStage, ADamagedHeroIsDrawnOnceAndTwiceInTurn) {
    room();
    // Two heroes made in the same frame show the same image; only the first is damaged.
    Player* hurt = hero(1, 300);
    Player* well = hero(1, 420);
    hurt->damaged = 1;
    rt().view().x = 200;
    rt().view().y = 200;
    // Half opacity over black: once gives half the colour, twice three quarters.
    std::vector<double> ratios;
    std::vector<double> switches;
    for (int f = 0; f < 6; ++f) {
        frames(1);
        switches.push_back(hurt->vswitch);
        ASSERT_EQ(well->vswitch, 0);
        double ratio = -1;
        for (int dy = 1; dy < 48 && ratio < 0; ++dy)
            for (int dx = -15; dx < 16 && ratio < 0; ++dx) {
                const rt::Color w = platform().pixel(220 + dx, 200 - dy), h = platform().pixel(100 + dx, 200 - dy);
                const int wm = std::max({w.r, w.g, w.b});
                if (wm >= 160) ratio = static_cast<double>(std::max({h.r, h.g, h.b})) / wm;
            }
        ASSERT_GT(ratio, 0) << "frame " << f;
        ratios.push_back(ratio);
    }
    EXPECT_EQ(switches, (std::vector<double>{1, 0, 1, 0, 1, 0}));
    for (int f = 0; f < 6; ++f) EXPECT_NEAR(ratios[static_cast<size_t>(f)], f % 2 == 0 ? 0.75 : 0.5, 0.02) << "frame " << f;
}

} // namespace
