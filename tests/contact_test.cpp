// The hero meeting enemies, shells, springs, bumped blocks and hazards: stomps and their bounce,
// several contacts in one frame, the one hit rule and its grace, the deaths, and the death
// sequence through a real restart of the level. Enemies, shells and pipe plants come as minimal
// stand-ins of their categories.
#include <cmath>
#include <string>
#include <vector>

#include "core/bumpable.hpp"
#include "core/enemy.hpp"
#include "game/level_controller.hpp"
#include "game_stage.hpp"

namespace {

using game::Player;

// A stand-in that only stands there, with a mask from `top` to `bottom` pixels below its position.
template <int top, int bottom>
struct StandIn : game::Enemy {
    void on_create() override { set_mask_rect({-16, top, 16, bottom}); }
};
using Walker = StandIn<-32, 0>;  // its position at its feet, like every ground enemy
using Flyer = StandIn<-8, 24>;   // its position near the top of its figure
using Shell = StandIn<-16, 0>;

struct TestBlock : game::Bumpable {
    void on_create() override { set_mask_rect({0, 0, 32, 32}); }
};

struct ContactStage : test::GameStage {
    void add_types(rt::TypeRegistry& t) override {
        t.add<Walker>("test_walker", {"npc"});
        t.add<Flyer>("test_flyer", {"npc_ptak"});
        t.add<Shell>("test_skorupiak", {"skorupiak_death"});
        t.add<Shell>("test_pancernik", {"pancernik_death"});
        t.add<Walker>("test_rura", {"red_rura"});
        t.add<TestBlock>("test_block", {"block"});
    }
};

TEST_F(ContactStage, StompsKillFromAboveAndEverythingElseHurtsOrIsHarmless) {
    struct Case {
        const char* name;
        const char* other;
        double dx, dy;  // its position from the hero's
        double vsp;     // the hero's at the start; 0: standing on the ground
        bool killed;
        double points, hp, vsp_after;
        int death_sounds;
    };
    const std::vector<Case> cases{
        // -3.5, then the gravity of the same frame
        {"falling onto a walker whose feet are lower", "test_walker", 4, 10, 2, true, 200, 3, -3.2, 1},
        {"standing, touched by a lower walker", "test_walker", 12, 4, 0, false, 0, 2, 0, 0},
        {"falling onto a flyer whose position is above the feet", "test_flyer", 0, -20, 2, true, 200, 3, -3.2, 0},
        {"falling onto a flyer whose position is below the feet", "test_flyer", 0, 4, 2, false, 0, 2, 2.3, 0},
        {"falling onto a shell", "test_skorupiak", 4, 10, 2, true, 400, 3, -3.2, 0},
        {"falling onto the other shell", "test_pancernik", 4, 10, 2, true, 400, 3, -3.2, 0},
        {"standing against a shell", "test_skorupiak", 20, 0, 0, false, 0, 3, 0, 0},
        {"falling beside a shell level with the feet", "test_pancernik", 20, 0, 2, false, 0, 3, 2.3, 0},
        // Level with the feet is not below them for a walker, nor above them for a flyer.
        {"falling onto a walker level with the feet", "test_walker", 4, 0, 2, false, 0, 2, 2.3, 0},
        {"falling onto a flyer level with the feet", "test_flyer", 0, 0, 2, false, 0, 2, 2.3, 0},
        {"standing under a flyer above the feet", "test_flyer", 0, -20, 0, false, 0, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room();
        Player* p = hero(1, 300, c.vsp == 0 ? ground_y : 300);
        p->vsp = c.vsp;
        auto* e = rt().spawn_as<game::Enemy>(p->x + c.dx, p->y + c.dy, c.other);
        frames(1);
        EXPECT_EQ(e->death, c.killed ? 1 : 0);
        EXPECT_EQ(state().score, c.points);
        EXPECT_EQ(p->hp, c.hp);
        EXPECT_NEAR(p->vsp, c.vsp_after, 1e-9);
        EXPECT_EQ(p->thrown, c.killed ? 1 : 0);
        EXPECT_EQ(plays("sfx_death"), c.death_sounds);
        EXPECT_EQ(plays("sfx_damage"), c.hp < 3 ? 1 : 0);
    }
}

TEST_F(ContactStage, EveryHarmTakesOneHeartPerSixtyFramesAndThreeKill) {
    struct Case {
        const char* name;
        const char* source;
        double dx, dy;  // its position from the hero's
        int dying_frame;  // after the third hit
    };
    // Hazards hurt after the death test of the step, so their last heart kills in the next frame.
    const std::vector<Case> cases{
        {"a walker", "test_walker", 12, 0, 0},
        {"spikes", "kolce", -16, -32, 1},  // the image's corner at its position
        {"the red pipe plant", "test_rura", 12, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room();
        Player* p = hero(1, 300);
        rt().spawn(p->x + c.dx, p->y + c.dy, c.source);
        std::vector<double> hp;  // after each frame
        for (int f = 1; f <= 120; ++f) {
            frames(1);
            hp.push_back(p->hp);
            if (f == 1 || f == 59) {
                EXPECT_EQ(p->image_alpha, 0.5) << "frame " << f;
            }
        }
        // A hit in frame 1; frames 2 to 60 are the 59 safe ones; the grace ends before frame 61's step.
        EXPECT_EQ(hp[0], 2);
        EXPECT_EQ(hp[59], 2);
        EXPECT_EQ(hp[60], 1);
        EXPECT_EQ(hp[119], 1);
        EXPECT_EQ(plays("sfx_damage"), 2);
        EXPECT_EQ(plays("sfx_death"), 0);
        const double x = p->x, y = p->y;
        frames(1);  // the third hit
        EXPECT_EQ(plays("sfx_damage"), 3);
        if (c.dying_frame == 1) {
            ASSERT_EQ(rt().count("player"), 1);
            EXPECT_EQ(p->hp, 0);
            frames(1);
        }
        EXPECT_EQ(rt().count("player"), 0);
        ASSERT_EQ(rt().count("player_death"), 1);
        const rt::Entity* dead = rt().first("player_death");
        EXPECT_EQ(dead->xstart, x);
        EXPECT_EQ(dead->ystart, y);
        EXPECT_EQ(dead->sprite(), rt().sprites().id("spr_hero1_dead"));
        EXPECT_EQ(plays("sfx_death"), 1);
    }
}

TEST_F(ContactStage, TheHeroIsFadedForTheSixtyFramesOfTheGraceOnly) {
    room();
    Player* p = hero(1, 300);
    rt::Entity* walker = rt().spawn(p->x + 12, p->y, "test_walker");
    frames(1);
    ASSERT_EQ(p->hp, 2);
    walker->destroy();
    std::vector<double> alpha{p->image_alpha}, damaged{p->damaged};
    for (int f = 2; f <= 62; ++f) {
        frames(1);
        alpha.push_back(p->image_alpha);
        damaged.push_back(p->damaged);
    }
    // Frames 1 to 60 faded; the grace ends before frame 61's step.
    for (size_t i = 0; i < alpha.size(); ++i) {
        EXPECT_EQ(alpha[i], i < 60 ? 0.5 : 1) << "frame " << i + 1;
        EXPECT_EQ(damaged[i], i < 60 ? 1 : 0) << "frame " << i + 1;
    }
}

TEST_F(ContactStage, FallingOutOfTheSceneKillsAtOnceAndTheDeadHeroArcsByScale) {
    struct Case {
        double hero;
        bool hd;
        double hp;
        double gravity, first_speed;
    };
    for (const Case c : {Case{1, false, 3, 0.2, -6}, Case{6, true, 3, 1, -18}, Case{1, false, 1, 0.2, -6}}) {
        SCOPED_TRACE(testing::Message() << "hero " << c.hero << " with " << c.hp << " hearts");
        room({.hd = c.hd, .ground = false});
        Player* p = hero(c.hero, 300, room_height - 100);
        p->hp = c.hp;
        double last_y = p->y;
        for (int i = 0; i < 100 && rt().count("player") == 1; ++i) {
            ASSERT_LE(p->y, room_height);
            last_y = p->y;
            frames(1);
        }
        ASSERT_EQ(rt().count("player_death"), 1);
        const rt::Entity* dead = rt().first("player_death");
        EXPECT_GT(dead->ystart, room_height);
        EXPECT_LE(dead->ystart - last_y, c.hd ? 46.2 : 15.3);  // the move of the dying frame only
        EXPECT_EQ(dead->gravity, c.gravity);
        EXPECT_DOUBLE_EQ(dead->vspeed, c.first_speed + c.gravity);  // its own gravity came in that frame
        EXPECT_EQ(plays("sfx_death"), 1);
        EXPECT_EQ(plays("sfx_damage"), 0);
    }
}

TEST_F(ContactStage, OnlyBelowTheSceneHeightIsOut) {
    struct Case {
        double y0;  // one frame of hero 1's gravity (0.3) from the start, in the air
        bool dies;
    };
    for (const Case c : {Case{room_height - 0.3, false}, Case{room_height - 0.25, true}}) {
        SCOPED_TRACE(testing::Message() << "from y " << c.y0);
        room({.ground = false});
        Player* p = hero(1, 300, c.y0);
        frames(1);
        if (!c.dies) {
            ASSERT_EQ(rt().count("player"), 1);
            EXPECT_EQ(p->y, room_height);  // exactly at the bottom edge
            EXPECT_EQ(p->death, 0);
        }
        EXPECT_EQ(rt().count("player_death"), c.dies ? 1 : 0);
        EXPECT_EQ(plays("sfx_death"), c.dies ? 1 : 0);
    }
}

TEST_F(ContactStage, AHeroHeldOnASpringIsLaunchedWithItsSoundInEveryFrame) {
    room();
    rt::Entity* spring = rt().spawn(284, ground_y - 32, "spring");
    Player* p = hero(1, 300, ground_y);
    // A ceiling right over the head keeps the hero on the spring.
    rt::Entity* lid = rt().spawn(280, p->bbox().top - 16, "solid");
    lid->set_mask_rect({0, 0, 40, 16});
    for (int f = 1; f <= 10; ++f) {
        frames(1);
        SCOPED_TRACE(testing::Message() << "frame " << f);
        ASSERT_TRUE(p->overlaps_at(p->x, p->y, "spring"));
        EXPECT_EQ(plays("sfx_spring"), f);
        EXPECT_EQ(p->thrown, 1);
        EXPECT_EQ(spring->image_speed, 0.5);
    }
}

// A launch shuts out the air jump until the rise is over, then it works again.
TEST_F(ContactStage, AfterAStompBounceTheAirJumpWaitsForTheFall) {
    struct Case {
        int press_after;  // frames after the stomp
        bool jumps;
    };
    for (const Case c : {Case{1, false}, Case{6, false}, Case{11, false}, Case{12, true}, Case{14, true}}) {
        SCOPED_TRACE(testing::Message() << "space pressed " << c.press_after << " frames after the stomp");
        room();
        Player* p = hero(1, 300, 300);
        p->vsp = 2;
        auto* e = rt().spawn_as<game::Enemy>(p->x + 4, p->y + 10, "test_walker");
        frames(1);
        ASSERT_EQ(e->death, 1);
        e->destroy();  // out of the way of the fall
        frames(c.press_after - 1);
        const double before = p->vsp;
        ASSERT_EQ(before >= 0, c.jumps);  // the press comes while rising, or once falling
        frames(1, {rt::key::space});
        EXPECT_EQ(plays("sfx_doublejump"), c.jumps ? 1 : 0);
        EXPECT_NEAR(p->vsp, c.jumps ? p->jumpsp / 1.2 + p->grav : before + p->grav, 1e-9);
        EXPECT_EQ(p->jumps_used, c.jumps ? 0 : 1);
        EXPECT_EQ(p->thrown, c.jumps ? 0 : 1);
    }
}

TEST_F(ContactStage, SeveralContactsInOneFrame) {
    struct Other {
        const char* type;
        double dx, dy;
        bool killed;
    };
    struct Case {
        const char* name;
        bool damaged;  // still in the grace of an earlier hit
        double vsp;    // 0: standing on the ground
        std::vector<Other> others;
        double points, hp;
        int damage_sounds;
    };
    const std::vector<Case> cases{
        {"a stomp, then a flyer above the feet hurts: the bounce is no fall", false, 2,
         {{"test_walker", 4, 10, true}, {"test_flyer", 0, -20, false}}, 200, 2, 1},
        {"two hits in one frame take one heart", false, 0, {{"test_walker", 12, 4, false}, {"test_flyer", 0, -20, false}},
         0, 2, 1},
        {"both shells: the first stomp ends the stomping", false, 2,
         {{"test_skorupiak", 4, 10, true}, {"test_pancernik", -4, 10, false}}, 400, 3, 0},
        {"the other shell alone is stomped", false, 2, {{"test_pancernik", -4, 10, true}}, 400, 3, 0},
        {"a damaged hero stomps a walker", true, 2, {{"test_walker", 4, 10, true}}, 200, 3, 0},
        {"a damaged hero stomps a flyer", true, 2, {{"test_flyer", 0, -20, true}}, 200, 3, 0},
        {"a damaged hero stomps a shell", true, 2, {{"test_skorupiak", 4, 10, true}}, 400, 3, 0},
        {"a damaged hero is not hurt", true, 0, {{"test_walker", 12, 4, false}, {"kolce", -16, -32, false}}, 0, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room();
        Player* p = hero(1, 300, c.vsp == 0 ? ground_y : 300);
        p->vsp = c.vsp;
        p->damaged = c.damaged ? 1 : 0;
        std::vector<rt::Entity*> others;
        for (const auto& o : c.others) others.push_back(rt().spawn(p->x + o.dx, p->y + o.dy, o.type));
        frames(1);
        for (size_t i = 0; i < others.size(); ++i)
            if (const auto* enemy = dynamic_cast<const game::Enemy*>(others[i])) {  // hazards have no death
                EXPECT_EQ(enemy->death, c.others[i].killed ? 1 : 0) << c.others[i].type;
            }
        EXPECT_EQ(state().score, c.points);
        EXPECT_EQ(p->hp, c.hp);
        EXPECT_EQ(plays("sfx_damage"), c.damage_sounds);
        if (c.points > 0) {
            EXPECT_NEAR(p->vsp, -3.2, 1e-9);  // one bounce
            EXPECT_EQ(p->thrown, 1);
        }
    }
}

TEST_F(ContactStage, SpringsAndBumpedBlocksThrowTheHeroUpBeyondJumpControl) {
    struct Case {
        const char* name;
        double hero;
        bool hd;
        bool spring;  // otherwise a bumped block under the hero
        double launch;
    };
    const std::vector<Case> cases{
        {"a spring, hero 1", 1, false, true, -10.5},
        {"a spring, hero 6", 6, true, true, -39},
        {"a bumped block, hero 1", 1, false, false, -5},
        {"a bumped block, hero 6: not scaled", 6, true, false, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Once left alone, once with jump pressed and released at once: neither an air jump nor a
        // jump cut may change the rise.
        std::vector<double> peaks;
        for (bool meddle : {false, true}) {
            room({.ground = c.spring});
            rt::Entity* thing = c.spring ? rt().spawn(284, ground_y - 32, "spring") : rt().spawn(284, ground_y, "test_block");
            if (!c.spring) static_cast<game::Bumpable*>(thing)->breakbrick = 1;
            Player* p = hero(c.hero, 300, ground_y);
            const double y0 = p->y;
            frames(1);
            EXPECT_NEAR(p->vsp, c.launch + p->grav, 1e-9);
            EXPECT_EQ(p->thrown, 1);
            if (c.spring) {
                EXPECT_EQ(thing->image_speed, 0.5);
                EXPECT_GE(plays("sfx_spring"), 1);
            }
            if (meddle) {
                frames(1, {rt::key::space});
                frames(1);
            }
            double peak = y0;
            for (int i = 0; i < 60 && p->vsp < 0; ++i) {
                frames(1);
                peak = std::min(peak, static_cast<double>(p->y));
            }
            peaks.push_back(y0 - peak);
            if (c.spring) {  // it played once and rests on its first frame
                EXPECT_EQ(thing->image_speed, 0);
                EXPECT_EQ(thing->image_index, 0);
            }
        }
        EXPECT_GT(peaks[0], 0);
        EXPECT_DOUBLE_EQ(peaks[1], peaks[0]);
    }
}

TEST_F(ContactStage, ADeathCostsALifeAndRestartsTheLevelUnderTheWipes) {
    struct Case {
        double lives;
        double lives_after;
        int reveals;
    };
    for (const Case c : {Case{2, 1, 1}, Case{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.lives << " lives");
        room({.level = true});
        const auto* control = static_cast<game::LevelController*>(rt().first("control"));
        const auto control_id = control->id();
        state().lives = c.lives;
        state().score = 1200;
        state().apples = 4;
        const auto adverts_before = platform().ads_.calls().size();
        Player* p = the_hero();
        p->hp = 1;
        rt().spawn(p->x + 12, p->y, "test_walker");
        frames(1);  // frame 0 of the death
        ASSERT_EQ(rt().count("player_death"), 1);
        auto adverts = [&] { return platform().ads_.calls().size() - adverts_before; };
        for (int f = 1; f <= 150; ++f) {
            frames(1);
            SCOPED_TRACE(testing::Message() << "frame " << f);
            ASSERT_EQ(rt().count("fadeout"), f >= 60 && f < 150 ? 1 : 0);
            ASSERT_EQ(adverts(), f >= 60 ? 1u : 0u);
            ASSERT_EQ(rt().count("player_death"), f < 150 ? 1 : 0);  // gone with the restart
            ASSERT_EQ(state().lives, f < 150 ? c.lives : c.lives_after);
        }
        EXPECT_EQ(platform().ads_.calls().back(), "interstitial 117");
        frames(1);  // the restarted level's first frame
        ASSERT_NE(rt().first("control"), nullptr);
        EXPECT_EQ(rt().first("control")->id(), control_id);
        EXPECT_EQ(rt().count("fadein"), c.reveals);
        EXPECT_EQ(state().lives, c.lives_after);
        EXPECT_EQ(state().score, 1200);
        ASSERT_EQ(rt().count("player"), 1);
        EXPECT_EQ(the_hero()->hp, 3);
        EXPECT_EQ(state().apples, 0);
        EXPECT_EQ(adverts(), 1u);
    }
}

} // namespace
