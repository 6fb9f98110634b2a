// The pet on small rooms built in code: following and braking, copied and silent jumps, being put
// back at the hero, bumping blocks and one-way platforms overhead, its fall cap, and what it does
// without a hero; then whole levels played from replays.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game_stage.hpp"
#include "app/game.hpp"
#include "heroes/pet.hpp"
#include "heroes/player.hpp"
#include "runtime/replay.hpp"

namespace {

using game::Pet;
using game::Player;
using rt::key::space;

constexpr int ground_y = 400;
constexpr double grav = 0.3;
constexpr double ground_jump_rise = 7 - grav;  // the first frame of a jump, gravity already in

// The real game on the built assets, playing one room made in code at a time. The hero is made
// before the pet, as in the levels, unless a test says otherwise.
struct PetStage : test::GameStage {
    void room(bool ground = true, bool hd = false, int w = 2000, int h = 1000) {
        GameStage::room({.hd = hd, .ground = ground, .width = w, .height = h});
    }
    // Hero 8 is the shooting hero, a type of its own.
    Player* hero(double n, double x, double y = ground_y) {
        state().player = n;
        return rt().spawn_as<Player>(x, y, n == 8 ? "falcino" : "player");
    }
    Pet* pet(double x, double y = ground_y) { return rt().spawn_as<Pet>(x, y, "pet"); }
    double box_distance(const Pet& p) { return p.distance_to("player"); }
};

TEST_F(PetStage, RunsTowardTheHeroReachingTopSpeedInThreeFrames) {
    struct Case {
        double hero;  // 8 is the shooting hero, which counts as a hero too
        double side;  // where the hero stands: 1 right, -1 left
    };
    for (const Case c : {Case{1, 1}, Case{1, -1}, Case{8, 1}}) {
        SCOPED_TRACE(testing::Message() << "hero " << c.hero << " on side " << c.side);
        room();
        hero(c.hero, 1000 + 100 * c.side);
        Pet* p = pet(1000);
        for (const double speed : {0.7, 1.4, 2.0, 2.0}) {
            const double x0 = p->x;
            frames(1);
            EXPECT_NEAR(p->x - x0, speed * c.side, 1e-9);
        }
        EXPECT_EQ(p->dir, c.side);
        EXPECT_EQ(p->image_xscale, c.side);
    }
}

// Above the pet, the hero is never within 10 pixels, so only the 20-pixel slack decides: the pet
// walks on past the hero's x and turns back once it is more than 20 pixels beyond.
TEST_F(PetStage, KeepsItsWayWithinTwentyPixelsOfAHeroOverhead) {
    for (const double from : {-1.0, 1.0}) {
        SCOPED_TRACE(from < 0 ? "coming from the left" : "coming from the right");
        room();
        put("solid", 250, 200, {0, 0, 100, 16});
        Player* h = hero(1, 300, 200);
        Pet* p = pet(300 + 60 * from);
        double furthest = p->x;
        for (int i = 0; i < 80; ++i) {
            frames(1);
            furthest = from < 0 ? std::max(furthest, p->x.get()) : std::min(furthest, p->x.get());
        }
        const double beyond = (furthest - h->x) * -from;  // how far past the hero it got
        EXPECT_GT(beyond, 20);
        EXPECT_LT(beyond, 23);  // a frame's run past the slack, then the step that turns it
        EXPECT_EQ(p->grounded, 1);
    }
}

TEST_F(PetStage, StopsRunningWithinTenPixelsOfTheHeroAndBrakes) {
    struct Case {
        const char* name;
        double start;  // the pet's x; the hero stands at 300
        double run;    // its move per frame at top speed
        double braking_move;
        double settled_motionspd;
    };
    const std::vector<Case> cases{
        {"running right", 220, 2, 1.3, -0.1},
        {"running left", 380, -2, -1.3, -0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room();
        hero(1, 300);
        Pet* p = pet(c.start);
        frames(3);  // up to top speed
        bool braking = false;
        for (int i = 0; i < 60; ++i) {
            const bool near = box_distance(*p) < 10;
            const double x0 = p->x;
            frames(1);
            const double move = p->x - x0;
            if (!braking && !near) {
                ASSERT_NEAR(move, c.run, 1e-9) << "frame " << i;
            } else if (!braking) {
                EXPECT_NEAR(move, c.braking_move, 1e-9) << "frame " << i;
                braking = true;
            } else {
                ASSERT_EQ(move, 0) << "frame " << i;
            }
        }
        EXPECT_TRUE(braking);
        EXPECT_GT(box_distance(*p), 0);
        EXPECT_NEAR(p->motionspd, c.settled_motionspd, 1e-9);
        EXPECT_EQ(p->dir, -1);  // a pet at rest faces left
        EXPECT_EQ(p->image_xscale, -1);
    }
}

TEST_F(PetStage, CopiesTheHerosJumpWithSoundAndAirJumpsWhileTheHeroRises) {
    struct Case {
        const char* name;
        bool pet_first;
        int jump_frame;  // the frame of the pet's ground jump, counted from the hero's
    };
    const std::vector<Case> cases{{"made after the hero", false, 1}, {"made before the hero", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room();
        Pet* p = c.pet_first ? pet(275) : nullptr;
        hero(1, 300);
        if (!c.pet_first) p = pet(275);
        frames(1, {space});
        if (c.jump_frame == 2) {
            EXPECT_EQ(p->vsp, 0);
            frames(1);
        }
        EXPECT_NEAR(p->vsp, -ground_jump_rise, 1e-9);
        EXPECT_EQ(plays("sfx_jump"), 2);  // the hero's and the pet's
        frames(1);
        EXPECT_NEAR(p->vsp, -7 / 1.2 + grav, 1e-9);
        EXPECT_EQ(plays("sfx_doublejump"), 1);
        frames(60);
        EXPECT_EQ(plays("sfx_jump"), 2);
        EXPECT_EQ(plays("sfx_doublejump"), 1);
        EXPECT_EQ(p->grounded, 1);
    }
}

TEST_F(PetStage, JumpsSilentlyAtTheEdgeOfAGapAndAtAWall) {
    struct Case {
        const char* name;
        bool wall;
    };
    for (const Case c : {Case{"gap edge", false}, Case{"wall", true}}) {
        SCOPED_TRACE(c.name);
        room(false);
        if (c.wall) {
            put("solid", 0, ground_y, {0, 0, 2000, 32});
            put("solid", 500, ground_y, {0, -30, 32, 0});  // low enough to jump over
        } else {
            put("solid", 0, ground_y, {0, 0, 500, 32});  // the ground ends at 500
            put("solid", 560, ground_y, {0, 0, 1440, 32});
        }
        hero(1, 900);
        Pet* p = pet(400);
        double gap_ahead = -1;  // from the pet's front to the edge or the wall, when it jumped
        for (int i = 0; i < 100 && gap_ahead < 0; ++i) {
            const double y0 = p->y;
            const double front = c.wall ? static_cast<double>(p->bbox().right) : p->x.get();
            frames(1);
            if (p->y < y0) {
                gap_ahead = 500 - front;
                EXPECT_NEAR(y0 - p->y, ground_jump_rise, 1e-9);
            }
        }
        // Within the 8-pixel look-ahead, and no more than a frame's run inside it.
        EXPECT_GE(gap_ahead, 6);
        EXPECT_LE(gap_ahead, 8);
        frames(100);
        EXPECT_GT(p->x, 560);  // over it and on
        EXPECT_EQ(plays("sfx_jump"), 0);
        EXPECT_EQ(plays("sfx_doublejump"), 0);
    }
}

// A wall too high for it: it jumps, falls pressed against the wall, lands and jumps again, and is
// put back at the hero once those falling frames make 300 in all.
TEST_F(PetStage, IsPutBackAtTheHeroAfterThreeHundredStuckFramesInAll) {
    room();
    put("solid", 500, 0, {0, 0, 32, ground_y});
    Player* h = hero(1, 800);
    Pet* p = pet(400);
    int stuck = 0;
    bool stood_between = false;
    for (int i = 0; i < 2000; ++i) {
        const bool falling_at_wall = p->grounded == 0 && p->vsp > 0 && p->overlaps_at(p->x + 8, p->y, "solid");
        stuck += falling_at_wall;
        if (stuck > 0 && p->grounded == 1) stood_between = true;
        frames(1);
        if (p->x > 500) break;
    }
    EXPECT_NEAR(p->x, h->x, 2);  // put there, then its own step of the frame
    EXPECT_EQ(stuck, 300);
    EXPECT_TRUE(stood_between);
}

TEST_F(PetStage, IsPutBackAtTheHeroInTheFrameItFallsOutOfTheScene) {
    room(false);
    put("solid", 700, ground_y, {0, 0, 200, 32});
    Player* h = hero(1, 800);
    Pet* p = pet(300, 900);
    bool put_back = false;
    for (int i = 0; i < 60 && !put_back; ++i) {
        const double would_reach = p->y + p->vsp + grav;
        frames(1);
        ASSERT_LE(p->y, rt().scene_height()) << "frame " << i;
        put_back = p->x == h->x && p->y == h->y;
        EXPECT_EQ(put_back, would_reach > rt().scene_height()) << "frame " << i;
    }
    EXPECT_TRUE(put_back);
    EXPECT_EQ(p->death, 0);
}

TEST_F(PetStage, BreaksBricksFromBelowAndHitsItsHeadOnOneWayPlatforms) {
    struct Case {
        const char* kind;
        bool breaks;
    };
    for (const Case c : {Case{"brick", true}, Case{"oneway", false}}) {
        SCOPED_TRACE(c.kind);
        room();
        Pet* p = pet(300);
        // Its underside 330, within a jump's reach of a head 44 pixels above the feet.
        rt::Entity* overhead = rt().spawn(284, 298, c.kind);
        if (!c.breaks) overhead->set_mask_rect({0, 0, 32, 32});
        const rt::EntityId id = overhead->id();
        p->vsp = p->jumpsp;
        double highest_top = p->bbox().top;
        for (int i = 0; i < 40; ++i) {
            frames(1);
            highest_top = std::min(highest_top, static_cast<double>(p->bbox().top));
        }
        EXPECT_EQ(highest_top, 330);
        EXPECT_EQ(rt().find(id) == nullptr, c.breaks);
        EXPECT_EQ(rt().first("brokenblock") != nullptr, c.breaks);
        EXPECT_EQ(p->grounded, 1);
    }
}

TEST_F(PetStage, FallsAtMostFifteenPixelsAFrameAtEitherScale) {
    for (const bool hd : {false, true}) {
        SCOPED_TRACE(hd ? "hdgraphics 1" : "hdgraphics 0");
        room(false, hd, 2000, 20000);
        Pet* p = pet(300, 200);
        frames(200);
        const double y0 = p->y;
        frames(1);
        EXPECT_NEAR(p->y - y0, 15 + grav, 1e-9);
    }
}

TEST_F(PetStage, WhileTheDeadHeroFallsThePetBrakesToAHaltWhereItIs) {
    for (const double side : {1.0, -1.0}) {
        SCOPED_TRACE(side > 0 ? "running right" : "running left");
        room();
        Player* h = hero(1, 1000 + 600 * side);
        Pet* p = pet(1000);
        frames(10);
        h->hp = 0;
        double x0 = p->x;
        frames(1);
        ASSERT_EQ(rt().first("player"), nullptr);
        EXPECT_NEAR(p->x - x0, 1.3 * side, 1e-9);
        x0 = p->x;
        for (int i = 0; i < 120; ++i) {
            frames(1);
            ASSERT_NE(rt().first("player_death"), nullptr) << "frame " << i;
            ASSERT_EQ(p->x, x0) << "frame " << i;
            ASSERT_EQ(p->y, ground_y) << "frame " << i;
        }
    }
}

// A platform that moves into the pet leaves it overlapping terrain behind it; its first slow
// step away must not carry it on to the next wall ahead.
TEST_F(PetStage, APetInsideTerrainMovesNoFurtherThanItsOwnStep) {
    room();
    put("solid", 260, 360, {0, 0, 31, 40});  // overlaps the pet's leftmost column
    put("solid", 700, 300, {0, 0, 32, 100});
    hero(1, 1200);
    Pet* p = pet(300);
    frames(1);
    EXPECT_LE(p->x, 301);
}

TEST_F(PetStage, WholeLevelsEndWithThePetWaitingBesideTheHero) {
    for (const char* replay : {"pet_level1_1.replay", "pet_hd_level.replay"}) {
        SCOPED_TRACE(replay);
        const rt::Replay r = rt::read_replay(std::string(GAME_SOURCE_DIR) + "/tests/replays/" + replay);
        ASSERT_EQ(r.window_width, platform().window_width());
        ASSERT_EQ(r.window_height, platform().window_height());
        ASSERT_EQ(r.seed, 1u);  // the fixture's game
        platform().set_drawing(false);
        state().player = r.hero;
        start(r.scene);
        for (rt::ReplayPlayer play(r); !play.done();) {
            platform().next_input = play.next();
            rt().frame(platform().next_input);
        }
        auto* p = static_cast<Pet*>(rt().first("pet"));
        ASSERT_NE(p, nullptr);
        ASSERT_NE(rt().first("player"), nullptr);
        EXPECT_LT(box_distance(*p), 10);
        EXPECT_EQ(p->grounded, 1);
        EXPECT_EQ(p->hsp, 0);
        EXPECT_EQ(p->death, 0);
    }
}

} // namespace
