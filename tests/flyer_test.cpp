// The flying patrols on rooms built in code, on their real art at both scales: shuttling between
// walls and turn markers without touching them, flying out through the bottom, passing through
// other enemies; the real hero's stomp (its position test reversed for flyers) and its hurt from
// below and beside; real shots; the data of every row; and where the levels and the gallery place
// them.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "enemies/flyer.hpp"
#include "game_stage.hpp"
#include "heroes/player.hpp"

namespace {

using game::Flyer;
using game::FlyerFamily;
using game::Player;

constexpr int ground_y = 400;

struct FlyerStage : test::GameStage {
    Flyer* flyer(std::string_view type, double x, double y) { return rt().spawn_as<Flyer>(x, y, type); }
    Flyer* find(rt::EntityId id) { return static_cast<Flyer*>(rt().find(id)); }
    // Turn markers side by side from `left` to `right` and from `top` to `bottom` (scene pixels),
    // as many as cover it.
    void markers(double left, double top, double right, double bottom) {
        const double size = state().hdgraphics == 1 ? 96 : 32;
        for (double y = top; y < bottom; y += size)
            for (double x = left; x < right; x += size) rt().spawn(x, y, "strzalka_obrot");
    }
};

bool vertical(const game::FlyerSettings& row) { return row.family == FlyerFamily::vertical; }

// Both families between a wall and a second obstacle, a wall or a turn marker: the flyer turns in
// the frame its next step would meet either, so it never touches them, yet it comes within one step
// of each, and it keeps to its line at its speed.
TEST_F(FlyerStage, EveryFlyerShuttlesBetweenAWallAndAWallOrATurnMarkerWithoutTouchingEither) {
    constexpr double start = 1200, gap = 400;  // scene pixels between the two obstacles
    for (const bool hd : {false, true})
        for (const std::string_view far : {"solid", "strzalka_obrot"})
            for (const game::FlyerSettings& row : game::flyer_rows()) {
                SCOPED_TRACE(testing::Message() << row.type << " against " << far << (hd ? " at the high scale" : ""));
                room({.hd = hd, .ground = false, .width = 3000, .height = 3000});
                Flyer* f = flyer(row.type, start, start);
                const rt::IRect box = f->bbox();
                const double size = hd ? 96 : 32;
                // The near obstacle lies behind where it sets off (left of a horizontal patrol, under
                // a vertical one), the far one the gap away across its way; `near` and `far_side`
                // are their sides that face it.
                double near = 0, far_side = 0;
                if (vertical(row)) {
                    near = static_cast<double>(box.bottom) + 20;
                    far_side = near - gap;
                    put("solid", 0, near, {0, 0, 3000, 32});
                    if (far == "solid") put("solid", 0, far_side - 32, {0, 0, 3000, 32});
                    else markers(static_cast<double>(box.left) - size, far_side - size,
                                 static_cast<double>(box.right) + size, far_side);
                } else {
                    near = static_cast<double>(box.left) - 20;
                    far_side = near + gap;
                    put("solid", near - 32, 0, {0, 0, 32, 3000});
                    if (far == "solid") put("solid", far_side, 0, {0, 0, 32, 3000});
                    else markers(far_side, static_cast<double>(box.top) - size, far_side + 1,
                                 static_cast<double>(box.bottom) + size);
                }
                const rt::TypeId solid = type("solid"), marker = type("strzalka_obrot");
                int turns = 0;
                double nearest = 1e9, farthest = 1e9;  // the least room left before each
                for (int frame = 0; frame < 900; ++frame) {
                    const double was = vertical(row) ? f->ymov : f->xmov;
                    frames(1);
                    ASSERT_FALSE(f->overlaps_at(f->x, f->y, solid)) << "frame " << frame;
                    ASSERT_FALSE(f->overlaps_at(f->x, f->y, marker)) << "frame " << frame;
                    ASSERT_EQ(std::abs(f->xmov) + std::abs(f->ymov), Flyer::patrol_speed) << "frame " << frame;
                    ASSERT_EQ(vertical(row) ? f->x : f->y, start) << "frame " << frame;
                    turns += (vertical(row) ? f->ymov : f->xmov) != was;
                    const rt::IRect b = f->bbox();
                    if (vertical(row)) {
                        nearest = std::min(nearest, near - static_cast<double>(b.bottom));
                        farthest = std::min(farthest, static_cast<double>(b.top) - far_side);
                    } else {
                        nearest = std::min(nearest, static_cast<double>(b.left) - near);
                        farthest = std::min(farthest, far_side - static_cast<double>(b.right));
                    }
                }
                EXPECT_GE(turns, 4);
                EXPECT_LE(nearest, Flyer::patrol_speed);
                EXPECT_LE(farthest, Flyer::patrol_speed);
            }
}

// With nothing below, a vertical patrol flies down out of the scene and dies in the step in which
// its position passes the scene's bottom, leaving its falling body there with its dead image.
TEST_F(FlyerStage, AVerticalFlyerWithNothingBelowFliesOutOfTheSceneAndDiesThere) {
    for (const game::FlyerSettings& row : game::flyer_rows()) {
        if (!vertical(row)) continue;
        SCOPED_TRACE(row.type);
        room({.ground = false, .height = 1000});
        Flyer* f = flyer(row.type, 600, 900);
        const rt::EntityId id = f->id();
        const rt::SpriteId dead = f->spritedead;
        double last_y = f->y;
        int frame = 0;
        while (find(id) && frame < 200) {
            last_y = f->y;
            frames(1);
            ++frame;
        }
        ASSERT_EQ(find(id), nullptr);
        EXPECT_LE(last_y, 1000);
        ASSERT_EQ(rt().count("npc_death"), 1);
        const rt::Entity* body = rt().first("npc_death");
        EXPECT_EQ(body->ystart, last_y + Flyer::patrol_speed);
        EXPECT_GT(body->ystart, 1000);
        EXPECT_EQ(body->sprite(), dead);
    }
}

// Enemies of every sort, another flyer, a spring and spikes across its way do not turn it: only
// terrain and turn markers do.
TEST_F(FlyerStage, AFlyerPassesThroughOtherEnemiesAndTurnsOnlyAtWalls) {
    room({.width = 3000});
    constexpr double left_wall = 300, right_wall = 1500;
    put("solid", left_wall - 32, 0, {0, 0, 32, ground_y});
    put("solid", right_wall, 0, {0, 0, 32, ground_y});
    // Level with the bodies of what stands on the ground.
    Flyer* f = flyer("bluebird_horizontal", 330, ground_y - 24);
    const std::vector<rt::Entity*> in_the_way{
        rt().spawn(500, ground_y - 1, "green_niespadnij"),
        rt().spawn(650, ground_y - 1, "skorupiak_death"),
        rt().spawn(800, ground_y, "red_rura"),
        rt().spawn(1100, ground_y - 32, "kolce"),
        rt().spawn(1250, ground_y - 32, "spring"),
        // It turns at the far wall first and meets the bird head on.
        flyer("bee_horizontal", 1400, ground_y - 24),
    };
    std::vector<bool> met(in_the_way.size(), false);
    int frame = 0;
    while (f->xmov > 0 && frame < 1000) {
        frames(1);
        ++frame;
        for (size_t i = 0; i < in_the_way.size(); ++i)
            met[i] = met[i] || f->shapes_overlap_at(f->x, f->y, *in_the_way[i]);
    }
    EXPECT_EQ(met, std::vector<bool>(in_the_way.size(), true));
    // It turned within a step of the wall and has made one step back.
    EXPECT_LE(right_wall - f->bbox().right, 2 * Flyer::patrol_speed) << "its first turn is at the far wall";
}

// Falling onto a flyer from above stomps it, and so does falling into it from the side while its
// position, near the top of its figure, lies above the hero's feet: the hero's test for flyers is
// the reverse of the one for walkers. Rising into it, or standing where it flies into the hero,
// hurts. Every type at both scales, through the real hero.
TEST_F(FlyerStage, TheHeroStompsAFlyerFallingOntoOrAgainstItAndIsHurtByItOtherwise) {
    enum class Meet { falling_from_above, falling_beside, rising_from_below, standing_beside };
    struct Case {
        const char* name;
        Meet meet;
        bool stomped;
    };
    const std::vector<Case> cases{
        {"falling onto it", Meet::falling_from_above, true},
        {"falling past its side", Meet::falling_beside, true},
        {"jumping up into it", Meet::rising_from_below, false},
        {"standing where it flies", Meet::standing_beside, false},
    };
    struct Scale {
        bool hd;
        double hero;
    };
    for (const Scale s : {Scale{false, 1}, Scale{true, 6}})
        for (const auto& c : cases)
            for (const game::FlyerSettings& row : game::flyer_rows()) {
                SCOPED_TRACE(testing::Message() << row.type << ", " << c.name << (s.hd ? " at the high scale" : ""));
                room({.hd = s.hd, .ground = true});
                // In the air, so that the flyer's own move this frame meets nothing.
                Flyer* f = flyer(row.type, 600, ground_y - (s.hd ? 400 : 150));
                const rt::EntityId id = f->id();
                const rt::IRect box = f->bbox();
                Player* p = hero(s.hero, 600, ground_y);
                const rt::IRect hero_box = p->bbox();
                const double hero_h = static_cast<double>(hero_box.height());
                switch (c.meet) {
                case Meet::falling_from_above:
                    p->y = static_cast<double>(box.top) - 1;  // its feet just above the flyer's top
                    p->vsp = 4;
                    break;
                case Meet::falling_beside:
                    p->x = static_cast<double>(box.right) + hero_box.width() / 2.0 - 2;
                    p->y = static_cast<double>(box.bottom) + hero_h / 2;
                    p->vsp = 1;
                    break;
                case Meet::rising_from_below:
                    p->y = static_cast<double>(box.bottom) + hero_h + 6;
                    p->vsp = -8;
                    break;
                case Meet::standing_beside:
                    // On the ground under a flyer that hangs at head height.
                    f->y = ground_y - hero_h / 2 - (f->y - static_cast<double>(box.top));
                    p->x = 600 + box.width() / 2.0 + hero_box.width() / 2.0 - 2;
                    break;
                }
                frames(5);  // the meeting, then the flyer's own next step
                EXPECT_EQ(find(id) == nullptr, c.stomped);
                EXPECT_EQ(p->hp, c.stomped ? 3 : 2);
                EXPECT_EQ(state().score, c.stomped ? 200 : 0);
                if (c.stomped) {
                    EXPECT_EQ(rt().count("npc_death"), 1);
                }
            }
}

// A shot's hit empties a flyer's single hit point: it dies at its next step, leaving its body with
// the dead image, and the shot is spent. One that survives a hit shows its dead image from then on
// and flies on as before: what the shot writes into its speeds and facing does not move it.
TEST_F(FlyerStage, AShotKillsAFlyerAtItsNextStepAndOneThatSurvivesKeepsItsCourseAndTheHurtLook) {
    for (const bool hd : {false, true})
        for (const game::FlyerSettings& row : game::flyer_rows()) {
            SCOPED_TRACE(testing::Message() << row.type << (hd ? " at the high scale" : ""));
            room({.hd = hd, .ground = false});
            Flyer* f = flyer(row.type, 900, 400);
            const rt::EntityId id = f->id();
            const double mid = (static_cast<double>(f->bbox().top) + f->bbox().bottom) / 2;
            rt::Entity* shot = rt().spawn(f->x - 100, mid + f->ymov * 8, "bullet");
            shot->hspeed = 12;
            const rt::EntityId shot_id = shot->id();
            int frame = 0;
            while (f->hp > 0 && frame < 20) {
                frames(1);
                ++frame;
            }
            ASSERT_EQ(f->hp, 0) << "the shot met it";
            EXPECT_EQ(rt().find(shot_id), nullptr) << "spent";
            ASSERT_NE(find(id), nullptr) << "alive until its next step";
            const rt::SpriteId dead = f->spritedead;
            frames(1);
            EXPECT_EQ(find(id), nullptr);
            ASSERT_EQ(rt().count("npc_death"), 1);
            EXPECT_EQ(rt().first("npc_death")->sprite(), dead);
        }

    room();
    Flyer* f = flyer("ptero_horizontal", 900, 200);
    f->hp = 2;
    rt::Entity* shot = rt().spawn(840, 220, "bullet");
    shot->hspeed = 12;
    for (int frame = 0; frame < 20 && f->damaged == 0; ++frame) frames(1);
    ASSERT_EQ(f->hp, 1);
    EXPECT_EQ(f->gotodir, -1);  // toward the shot, which came from the left
    EXPECT_EQ(f->vsp, -2);
    const double x = f->x;
    frames(30);
    EXPECT_EQ(f->x, x + 30 * Flyer::patrol_speed);
    EXPECT_EQ(f->sprite(), f->spritedead) << "nothing gives it its own look back";
    EXPECT_EQ(f->damaged, 0);
}

// Every row's images exist at both scales, the live ones with a few wing frames and their mask's
// top row on the origin (so that a hero above it is above its position), the mask centred on it;
// every type is an `npc_ptak` and no `npc`, so the hero's flyer rule, not its walker rule, meets it.
TEST_F(FlyerStage, EveryRowsImagesExistAtBothScalesAndEveryTypeIsAFlyingEnemy) {
    const rt::SpriteBank& sprites = rt().sprites();
    const rt::TypeRegistry& types = rt().types();
    for (const game::FlyerSettings& row : game::flyer_rows()) {
        SCOPED_TRACE(row.type);
        const rt::TypeId t = types.id(row.type);
        EXPECT_TRUE(types.is_a(t, types.id("npc_ptak")));
        EXPECT_FALSE(types.is_a(t, types.id("npc")));
        for (const bool hd : {false, true}) {
            const std::string live = Flyer::image_name(row.sprite, hd), dead = Flyer::image_name(row.sprite_dead, hd);
            const rt::SpriteId id = sprites.find(live);
            ASSERT_NE(id, rt::no_sprite) << live;
            ASSERT_NE(sprites.find(dead), rt::no_sprite) << dead;
            const rt::Sprite& s = sprites.get(id);
            EXPECT_GE(s.frame_count(), 3) << live;
            EXPECT_EQ(s.mask.box.top, s.origin_y) << live;
            EXPECT_EQ(s.mask.box.left + s.mask.box.right, 2 * s.origin_x) << live;
        }
    }
    // The two families, as the rows say.
    room({.ground = false});
    for (const game::FlyerSettings& row : game::flyer_rows()) {
        SCOPED_TRACE(row.type);
        const Flyer* f = flyer(row.type, 600, 300);
        EXPECT_EQ(f->xmov, vertical(row) ? 0 : Flyer::patrol_speed);
        EXPECT_EQ(f->ymov, vertical(row) ? Flyer::patrol_speed : 0);
    }
}

// Both test levels hold flyers of both families and turn markers, unseen; the gallery holds every
// flyer once, each still on its own stage after a while, and a turn marker that shows.
TEST_F(FlyerStage, TheLevelsHoldBothFamiliesAndHiddenMarkersAndTheGalleryEveryFlyerAndAShownMarker) {
    auto row_of = [](std::string_view type) -> const game::FlyerSettings* {
        for (const game::FlyerSettings& row : game::flyer_rows())
            if (row.type == type) return &row;
        return nullptr;
    };
    for (const char* level : {"Level1_1", "hd_level"}) {
        SCOPED_TRACE(level);
        start(level);
        int families[2] = {0, 0};
        for (const rt::Entity* e : rt().all(type("npc_ptak")))
            if (const game::FlyerSettings* row = row_of(e->type_name())) ++families[static_cast<int>(row->family)];
        EXPECT_GE(families[0], 1);
        EXPECT_GE(families[1], 1);
        const auto markers = rt().all(type("strzalka_obrot"));
        EXPECT_FALSE(markers.empty());
        for (const rt::Entity* m : markers) EXPECT_FALSE(m->visible);
    }

    start("enemy_gallery");
    struct Placed {
        rt::EntityId id;
        double x, y;
    };
    std::vector<Placed> placed;
    for (const game::FlyerSettings& row : game::flyer_rows()) {
        SCOPED_TRACE(row.type);
        ASSERT_EQ(rt().count(row.type), 1);
        const rt::Entity* e = rt().first(row.type);
        placed.push_back({e->id(), e->x, e->y});
    }
    const auto markers = rt().all(type("strzalka_obrot"));
    EXPECT_TRUE(std::any_of(markers.begin(), markers.end(), [](const rt::Entity* m) { return m->visible; }));
    rt().view().width = rt().view().height = 64;  // the picture is not what this looks at
    frames(600);
    for (const Placed& p : placed) {
        const rt::Entity* e = rt().find(p.id);
        ASSERT_NE(e, nullptr);
        SCOPED_TRACE(e->type_name());
        EXPECT_LT(std::abs(e->x - p.x), 192);  // still on its own stage
        EXPECT_LT(std::abs(e->y - p.y), 192);
    }
}

} // namespace
