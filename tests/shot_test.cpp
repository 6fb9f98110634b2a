// Shots and their ammunition on small rooms built in code: the hero's normal shot for an apple, the
// charged shot after a long hold, what a shot does to the enemies, terrain and bricks it touches,
// the apple pickup, and the shooting hero's own rules of play, looks and keys. Enemies come as
// minimal stand-ins of their categories.
#include <cmath>
#include <string>
#include <vector>

#include "core/enemy.hpp"
#include "core/run_jump_body.hpp"
#include "game_stage.hpp"
#include "heroes/player.hpp"
#include "heroes/shots.hpp"

namespace {

using game::Player;
using rt::key::left;
using rt::key::z;

// A ground enemy standing still, its position at its feet, that keeps what a hit does to its body.
struct Walker : game::Enemy, game::RunJumpBody {
    void on_create() override {
        set_mask_rect({-16, -32, 16, 0});
        hp = 10;
        hsp = 1.5;
        gotodir = 1;
    }
    void knock_back(double h, double v, double d) override {
        hsp = h;
        vsp = v;
        gotodir = d;
    }
};
// A flying enemy, its position near the top of its figure; it has no body for a hit to push.
struct Flyer : game::Enemy {
    void on_create() override {
        set_mask_rect({-16, -8, 16, 24});
        hp = 10;
    }
};
// Harmless to a plain hero only when stomped; used here to show the shooting hero ignores them.
struct Shell : game::Enemy {
    void on_create() override { set_mask_rect({-16, -16, 16, 0}); }
};
struct Rura : game::Enemy {
    void on_create() override { set_mask_rect({-16, -32, 16, 0}); }
};

// The real game on the built assets, playing one room made in code at a time.
struct ShotStage : test::GameStage {
    void add_types(rt::TypeRegistry& t) override {
        t.add<Walker>("test_walker", {"npc"});
        t.add<Flyer>("test_flyer", {"npc_ptak"});
        t.add<Shell>("test_skorupiak", {"skorupiak_death"});
        t.add<Rura>("test_rura", {"red_rura"});
    }
    void room(bool hd = false, int w = 2000) { GameStage::room({.hd = hd, .width = w}); }
    // Hero 8 is the shooting hero, a type of its own; any other number a roster hero.
    Player* hero(double n, double x, double y = ground_y) {
        state().player = n;
        return rt().spawn_as<Player>(x, y, n == 8 ? "falcino" : "player");
    }
    // One press of Z and its release.
    void tap_fire() {
        frames(1, {z});
        frames(1);
    }
    std::vector<rt::Entity*> shots(const char* type) { return rt().all(rt().types().id(type)); }
    std::string sprite_name(const rt::Entity& e) { return rt().sprites().get(e.sprite()).name; }
};

TEST_F(ShotStage, ANormalShotCostsAnAppleAndLeavesAtHeadHeight) {
    struct Case {
        const char* name;
        double hero;
        double apples;
        bool facing_left, frozen, hd;
        bool fires;
        double dx, dy, speed;  // where the shot starts from the hero's position, and its speed
        double apples_after;
        const char* sprite;
    };
    const std::vector<Case> cases{
        {"no ammunition", 1, 0, false, false, false, false, 0, 0, 0, 0, ""},
        {"three apples", 1, 3, false, false, false, true, 8, -40, 12, 2, "spr_bullet"},
        {"facing left", 1, 3, true, false, false, true, -8, -40, -12, 2, "spr_bullet"},
        {"high resolution", 6, 3, false, false, true, true, 8, -40, 12, 2, "spr_bullethd"},
        {"frozen by a goal", 1, 3, false, true, false, false, 0, 0, 0, 3, ""},
        {"the shooting hero needs none", 8, 0, false, false, false, true, 8, -12, 8, 0, "spr_bullet"},
        {"and spends none", 8, 3, true, false, false, true, -8, -12, -8, 3, "spr_bullet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room(c.hd);
        Player* p = hero(c.hero, 300);
        frames(1);
        platform().audio_.calls.clear();
        state().apples = c.apples;
        if (c.facing_left) p->dir = 0;
        p->stopcontrol = c.frozen ? 1 : 0;
        frames(1, {z});
        const auto fired = shots("bullet");
        EXPECT_EQ(state().apples, c.apples_after);
        if (!c.fires) {
            EXPECT_TRUE(fired.empty());
            EXPECT_TRUE(platform().audio_.calls.empty());  // no sound either
            continue;
        }
        ASSERT_EQ(fired.size(), 1u);
        const rt::Entity& s = *fired[0];
        EXPECT_EQ(s.type_name(), "bullet");
        EXPECT_EQ(s.xstart, p->x + c.dx);
        EXPECT_EQ(s.ystart, p->y + c.dy);
        EXPECT_EQ(s.hspeed, c.speed);
        EXPECT_EQ(s.x, s.xstart + c.speed);  // already on its way in the frame it was fired
        EXPECT_EQ(sprite_name(s), c.sprite);
        EXPECT_EQ(plays("sfx_laser"), 1);
    }
}

TEST_F(ShotStage, EveryPressOfTheShootingHeroFires) {
    struct Case {
        const char* name;
        double apples;
        bool by_touch;  // its own on-screen Z key, where the level controller has none
    };
    for (const Case& c : {Case{"no apples", 0, false}, Case{"some apples", 2, false}, Case{"its touch key", 0, true}}) {
        SCOPED_TRACE(c.name);
        room();
        Player* p = hero(8, 300);
        state().apples = c.apples;
        rt::RawInput press = test::keys({z});
        if (c.by_touch) {
            // Cell (376, 64) of the touch grid, where the window shows it.
            const auto& v = rt().view();
            const rt::Letterbox lb =
                rt::Letterbox::fit(platform().window_width(), platform().window_height(), v.width, v.height);
            press = {};
            press.pointers.push_back({1, static_cast<int>(lb.offset_x + 376 * v.width / 400.0 * lb.scale),
                                      static_cast<int>(lb.offset_y + 64 * v.height / 240.0 * lb.scale)});
        }
        for (int i = 0; i < 3; ++i) {
            rt().frame(press);
            frames(1);
        }
        const auto fired = shots("bullet");
        ASSERT_EQ(fired.size(), 3u);
        for (const rt::Entity* s : fired) {
            EXPECT_EQ(s->xstart, p->x + 8);
            EXPECT_EQ(s->ystart, p->y - 12);
            EXPECT_EQ(s->hspeed, 8);
        }
        EXPECT_EQ(state().apples, c.apples);
    }
}

TEST_F(ShotStage, AReleaseAfterMoreThanFortyFramesFiresTheChargedShot) {
    struct Case {
        const char* name;
        double hero, apples;
        int held;  // frames Z is down, the press included
        bool charged;
        double dy, speed;
        double normal_shots, apples_after;  // the press fires a normal shot where it can
    };
    const std::vector<Case> cases{
        {"41 frames, no apples", 1, 0, 41, true, -40, 12, 0, 0},
        {"41 frames, with apples", 1, 2, 41, true, -40, 12, 1, 1},
        {"40 frames", 1, 0, 40, false, 0, 0, 0, 0},
        {"the shooting hero", 8, 0, 41, true, -12, 8, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room();
        Player* p = hero(c.hero, 300);
        frames(1);
        state().apples = c.apples;
        frames(c.held, {z});
        EXPECT_EQ(p->charging, c.held);
        EXPECT_TRUE(shots("charged").empty());
        frames(1);  // released
        EXPECT_EQ(p->charging, 0);
        const auto charged = shots("charged");
        ASSERT_EQ(charged.size(), c.charged ? 1u : 0u);
        // Every charged shot is a bullet too.
        EXPECT_EQ(shots("bullet").size() - charged.size(), c.normal_shots);
        EXPECT_EQ(state().apples, c.apples_after);
        EXPECT_EQ(plays("sfx_charged"), c.charged ? 1 : 0);
        if (c.charged) {
            EXPECT_EQ(charged[0]->xstart, p->x + 8);
            EXPECT_EQ(charged[0]->ystart, p->y + c.dy);
            EXPECT_EQ(charged[0]->hspeed, c.speed);
        }
    }
}

TEST_F(ShotStage, TheHeldChargeShowsItsRingsAroundTheHero) {
    // Pixels drawn over the black room beside the figure, in rows of the body (up to 60 pixels
    // above the feet) and below the feet, which the rings must leave alone.
    struct Drawn {
        int beside_body = 0, below_feet = 0;
    };
    auto drawn_beside = [&](const Player& p) {
        Drawn d;
        const int vx = static_cast<int>(p.x - rt().view().x), vy = static_cast<int>(p.y - rt().view().y);
        for (int dy = -60; dy < 30; ++dy)
            for (int dx = 18; dx < 34; ++dx)
                for (int side : {-1, 1})
                    if (dy != 0 && platform().pixel(vx + side * dx, vy + dy) != rt::black)
                        ++(dy < 0 ? d.beside_body : d.below_feet);
        return d;
    };
    // The first rings are small enough to hide behind the figure; by 35 frames they reach past it.
    for (int held : {18, 35, 40}) {
        SCOPED_TRACE(testing::Message() << held << " frames held");
        room();
        Player* p = hero(1, 300);
        rt().view().x = 200;
        rt().view().y = 240;
        frames(held, {z});
        const Drawn d = drawn_beside(*p);
        EXPECT_EQ(d.beside_body > 0, held > 18);
        EXPECT_EQ(d.below_feet, 0);
    }
}

TEST_F(ShotStage, AShotHurtsTheFirstEnemyItMeetsAndIsGone) {
    struct Case {
        const char* name;
        const char* shot;
        const char* enemy;
        bool from_right;  // the shot flies left from the enemy's right
        double hp, gotodir;
    };
    const std::vector<Case> cases{
        {"a bullet at a walker", "bullet", "test_walker", false, 9, -1},
        {"from its right", "bullet", "test_walker", true, 9, 1},
        {"a charged shot", "charged", "test_walker", false, 5, -1},
        {"a bullet at a flyer", "bullet", "test_flyer", false, 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room();
        auto* e = rt().spawn_as<game::Enemy>(600, 360, c.enemy);
        auto* behind = rt().spawn_as<game::Enemy>(c.from_right ? 560 : 640, 360, c.enemy);  // in line behind it
        const double d = c.from_right ? -1 : 1;
        rt::Entity* s = rt().spawn(600 - 100 * d, 350, c.shot);
        s->hspeed = 12 * d;
        frames(12);
        EXPECT_EQ(rt().count("bullet"), 0);
        EXPECT_EQ(e->hp, c.hp);
        EXPECT_EQ(e->damaged, 1);
        EXPECT_EQ(e->contdamg, 10);
        EXPECT_EQ(behind->hp, 10);
        EXPECT_EQ(behind->damaged, 0);
        if (std::string(c.enemy) == "test_walker") {
            auto* w = static_cast<Walker*>(e);
            EXPECT_EQ(w->hsp, 0);
            EXPECT_EQ(w->vsp, -2);
            EXPECT_EQ(w->gotodir, c.gotodir);
        }
    }
}

TEST_F(ShotStage, TerrainStopsAShotAndABrickBreaksWithIt) {
    struct Case {
        const char* name;
        const char* shot;
        const char* obstacle;  // nothing, solid terrain or a block, at x 600
        bool shot_left;        // after 60 frames
        double blocks_left;
    };
    const std::vector<Case> cases{
        {"nothing: it flies on past the scene's edge", "bullet", "", true, 0},
        {"a wall", "bullet", "solid", false, 0},
        {"a brick", "bullet", "brick", false, 0},
        {"a charged shot at a brick", "charged", "brick", false, 0},
        {"a coin block, which ignores shots", "bullet", "coinblock", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room(false, 800);
        const std::string obstacle = c.obstacle;
        if (obstacle == "solid") {
            rt().spawn(600, 300, "solid")->set_mask_rect({0, 0, 32, 100});
        } else if (!obstacle.empty()) {
            rt().spawn(600, 330, obstacle);
        }
        rt::Entity* s = rt().spawn(300, 350, c.shot);
        s->hspeed = 12;
        frames(60);
        EXPECT_EQ(rt().count("bullet"), c.shot_left ? 1 : 0);
        if (c.shot_left) {
            EXPECT_GT(s->x, 800);
        }
        if (!obstacle.empty() && obstacle != "solid") {
            EXPECT_EQ(rt().count(obstacle), c.blocks_left);
        }
    }
}

TEST_F(ShotStage, AnAppleIsOneShotOfAmmunitionForEitherHero) {
    for (double n : {1.0, 8.0}) {
        SCOPED_TRACE(testing::Message() << "hero " << n);
        room();
        Player* p = hero(n, 300);
        state().apples = 0;
        rt::Entity* far = rt().spawn(700, 380, "apple");
        rt().spawn(p->x + 4, p->y - 20, "apple");
        rt().spawn(p->x - 4, p->y - 10, "apple");
        frames(3);
        EXPECT_EQ(state().apples, 2);
        EXPECT_EQ(plays("sfx_coin"), 2);
        EXPECT_EQ(rt().count("apple"), 1);
        EXPECT_EQ(far->image_angle, -3);  // a degree a frame, clockwise
    }
}

TEST_F(ShotStage, TheShootingHeroMeetsOnlyGroundEnemies) {
    struct Case {
        const char* name;
        const char* other;
        double dx, dy;  // its position from the hero's
        double vsp;     // the hero's at the start; 0: standing
        double hp, other_death;
    };
    const std::vector<Case> cases{
        {"a flyer", "test_flyer", 0, -20, 0, 3, 0},
        {"falling onto a flyer", "test_flyer", 0, -20, 2, 3, 0},
        {"spikes", "kolce", -16, -32, 0, 3, 0},
        {"the red pipe plant", "test_rura", 12, 0, 0, 3, 0},
        {"falling onto a shell", "test_skorupiak", 4, 10, 2, 3, 0},
        {"a walker from the side", "test_walker", 12, 0, 0, 2, 0},
        {"falling onto a walker: a silent stomp", "test_walker", 4, 10, 2, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room();
        Player* p = hero(8, 300, c.vsp == 0 ? ground_y : 300);
        p->vsp = c.vsp;
        rt::Entity* e = rt().spawn(p->x + c.dx, p->y + c.dy, c.other);
        frames(1);
        EXPECT_EQ(p->hp, c.hp);
        if (std::string(c.other).starts_with("test_")) {  // the stand-ins are enemies; spikes are not
            EXPECT_EQ(static_cast<game::Enemy*>(e)->death, c.other_death);
        }
        EXPECT_EQ(plays("sfx_damage"), c.hp < 3 ? 1 : 0);
        EXPECT_EQ(plays("sfx_death"), 0);
        EXPECT_EQ(p->image_alpha, 1);  // never faded, hurt or not
    }
}

TEST_F(ShotStage, TheShootingHeroBlinksWhileHurtAndShowsItsHeartsOnALifeBar) {
    room();
    Player* p = hero(8, 300);
    rt().view().x = 200;
    rt().view().y = 240;
    // Falcino's figure in the view, and the life bar's three segments at view (3, 120).
    auto drawn = [&] {
        for (int dy = 1; dy < 40; ++dy)
            for (int dx = -8; dx < 8; ++dx)
                if (platform().pixel(100 + dx, 160 - dy) != rt::black) return true;
        return false;
    };
    const rt::Color full{0xff, 0x4a, 0x6a};
    auto segments = [&] {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            if (platform().pixel(3 + 12 + 19 * i, 120 + 7) == full) ++n;
        return n;
    };
    frames(1);
    EXPECT_EQ(segments(), 3);
    rt::Entity* w = rt().spawn(p->x + 12, p->y, "test_walker");
    for (int f = 1; f <= 70; ++f) {
        frames(1);
        if (f == 1) w->destroy();
        ASSERT_EQ(drawn(), f > 60 || f % 2 == 1) << "frame " << f;
    }
    EXPECT_EQ(segments(), 2);
    rt().spawn(p->x + 12, p->y, "test_walker");
    frames(1);
    EXPECT_EQ(p->hp, 1);
    EXPECT_EQ(segments(), 1);  // after two hits
}

TEST_F(ShotStage, TheShootingHeroGoesRightUpToTheSceneEdge) {
    for (auto [n, bound] : {std::pair{1.0, 50.0}, std::pair{8.0, 5.0}}) {
        SCOPED_TRACE(testing::Message() << "hero " << n);
        room();
        Player* p = hero(n, 80);
        frames(80, {left});
        EXPECT_EQ(p->x, bound);
    }
}

} // namespace
