// The pipe plants on rooms built in code, on their real art at both scales: the cycle of the
// timeline `stonoga` (rise, wait, sink, wait), each plant on its own copy of it; real shots at every
// point of the cycle; the real hero hurt by every plant and never stomping one, and crossing a pipe
// while its plant waits below; the data of every row; and the pipes the levels and the gallery
// give them.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "enemies/plant.hpp"
#include "game_stage.hpp"
#include "heroes/player.hpp"

namespace {

using game::Plant;
using game::Player;

constexpr int ground_y = 400;

// A pipe is two tiles tall, its mouth and one length of shaft: what a plant hides in and rises
// out of.
int pipe_height(bool hd) { return 2 * (hd ? 96 : 32); }

struct PlantStage : test::GameStage {
    Plant* plant(std::string_view type, double x, double y = ground_y) { return rt().spawn_as<Plant>(x, y, type); }
    Plant* find(rt::EntityId id) { return static_cast<Plant*>(rt().find(id)); }
};

// The moves of a plant frame by frame, as runs of equal moves: (move, frames).
std::vector<std::pair<double, int>> runs_of(const std::vector<double>& moves) {
    std::vector<std::pair<double, int>> runs;
    for (double m : moves) {
        if (runs.empty() || runs.back().first != m) runs.push_back({m, 0});
        ++runs.back().second;
    }
    return runs;
}

TEST_F(PlantStage, APlantRisesItsPipesHeightAtOnePixelAFrameWaitsSinksAsFarAndWaitsAgainForEver) {
    for (const bool hd : {false, true})
        for (const game::PlantSettings& row : game::plant_rows()) {
            SCOPED_TRACE(testing::Message() << row.type << (hd ? " at the high scale" : ""));
            room({.hd = hd});
            Plant* p = plant(row.type, 600);
            const double x0 = p->x, y0 = p->y;
            const int h = pipe_height(hd);
            // Three cycles' worth; a cycle is the four legs, found from the moves themselves.
            std::vector<double> moves;
            std::vector<double> ys;
            for (int f = 0; f < 3 * (2 * h + 400); ++f) {
                const double y = p->y;
                frames(1);
                moves.push_back(p->y - y);
                ys.push_back(p->y);
                ASSERT_EQ(p->x, x0);
                ASSERT_LE(p->y, y0);
                ASSERT_GE(p->y, y0 - h);
            }
            const auto runs = runs_of(moves);
            ASSERT_GE(runs.size(), 8u);
            // Up, still, down, still, and again; every frame of a leg moves exactly one pixel.
            for (size_t i = 0; i + 1 < runs.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "leg " << i);
                const double expected[] = {-1, 0, 1, 0};
                EXPECT_EQ(runs[i].first, expected[i % 4]);
                if (runs[i].first != 0) {
                    EXPECT_EQ(runs[i].second, h);
                }
            }
            // Both waits last as long in every cycle, and each cycle ends where the plant started.
            EXPECT_EQ(runs[1].second, runs[5].second);
            EXPECT_EQ(runs[3].second, runs[7].second);
            const int cycle = runs[0].second + runs[1].second + runs[2].second + runs[3].second;
            EXPECT_EQ(ys[static_cast<size_t>(cycle) - 1], y0);
            EXPECT_EQ(ys[static_cast<size_t>(2 * cycle) - 1], y0);
        }
}

TEST_F(PlantStage, TwoPlantsMadeInDifferentFramesRunTheirCyclesOutOfPhase) {
    // One plant alone: how far it has risen after each frame since its making.
    room();
    const Plant* alone = plant("red_rura", 400);
    std::vector<double> course;
    for (int f = 0; f < 600; ++f) {
        frames(1);
        course.push_back(alone->ystart - alone->y);
    }

    room();
    constexpr size_t later = 30;
    const Plant* first = plant("red_rura", 400);
    frames(later);
    const Plant* second = plant("roslina", 800);
    int apart = 0;
    for (size_t f = 0; f < 500; ++f) {
        frames(1);
        const double first_risen = first->ystart - first->y, second_risen = second->ystart - second->y;
        // Each runs its own copy of the cycle from its making.
        ASSERT_EQ(first_risen, course[f + later]) << "frame " << f;
        ASSERT_EQ(second_risen, course[f]) << "frame " << f;
        apart += first_risen != second_risen;
    }
    EXPECT_GT(apart, 0);
}

// A shot that touches a plant, wherever the plant is in its cycle, kills it at the plant's next
// step, and flies on through it: the plant leaves its falling body showing its own image.
TEST_F(PlantStage, AShotKillsAPlantAtAnyPointOfItsCycleAndFliesOnThroughIt) {
    struct Phase {
        const char* name;
        int frames;  // into the cycle at the low scale, where the shot is fired
    };
    const std::vector<Phase> phases{
        {"just made", 0}, {"rising", 30}, {"at the top", 90}, {"sinking", 150}, {"at the bottom", 220},
    };
    for (const game::PlantSettings& row : game::plant_rows())
        for (const Phase& ph : phases) {
            SCOPED_TRACE(testing::Message() << row.type << ", " << ph.name);
            room({.ground = false});
            Plant* p = plant(row.type, 600);
            const rt::EntityId id = p->id();
            frames(ph.frames);
            const double middle = (static_cast<double>(p->bbox().top) + p->bbox().bottom) / 2;
            rt::Entity* shot = rt().spawn(p->x - 60, middle, "bullet");
            shot->hspeed = 12;
            const rt::EntityId shot_id = shot->id();
            int frame = 0;
            while (p->death == 0 && frame < 20) {
                frames(1);
                ++frame;
            }
            ASSERT_EQ(p->death, 1) << "the shot met it";
            ASSERT_NE(find(id), nullptr) << "alive until its next step";
            const rt::SpriteId look = p->sprite();
            frames(1);
            EXPECT_EQ(find(id), nullptr);
            ASSERT_EQ(rt().count("npc_death"), 1);
            EXPECT_EQ(rt().first("npc_death")->sprite(), look);
            frames(5);
            ASSERT_EQ(rt().find(shot_id), shot) << "it flew on";
            EXPECT_EQ(shot->x, shot->xstart + 12 * (frame + 6)) << "never slowed";
        }
}

// Every plant hurts a hero who touches it, from the side or from above: it is no `npc`, so it is
// never stomped, and all four count as `red_rura` for the hero's hazard rule.
TEST_F(PlantStage, EveryPlantHurtsTheHeroThatTouchesItAndIsNeverStomped) {
    for (const game::PlantSettings& row : game::plant_rows())
        for (const bool from_above : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.type << (from_above ? ", falling onto it" : ", walked into"));
            room();
            Plant* p = plant(row.type, 600);
            const rt::EntityId id = p->id();
            const rt::IRect box = p->bbox();
            Player* h = hero(1, 600, ground_y);
            if (from_above) {
                h->y = static_cast<double>(box.top) - 1;
                h->vsp = 3;
                frames(3);
            } else {
                h->x = static_cast<double>(box.right) + 20;
                for (int f = 0; f < 60 && h->hp == 3; ++f) frames(1, {rt::key::left});
            }
            EXPECT_EQ(h->hp, 2);
            EXPECT_EQ(state().score, 0);
            EXPECT_NE(find(id), nullptr);
            EXPECT_EQ(p->death, 0);
        }
}

// The wait at the bottom is long enough for the slowest hero of each scale, standing at the left
// end of the pipe's top as the plant comes to rest below, to walk clear of it before it rises; one
// that stays on the pipe is hurt as the plant comes up through the mouth.
TEST_F(PlantStage, TheSlowestHeroCrossesAPipeWhileItsPlantWaitsBelowAndOneThatStaysIsHurt) {
    struct Case {
        const char* name;
        bool hd;
        double hero;
        bool walks;
    };
    const std::vector<Case> cases{
        {"hero 5 walks across", false, 5, true},
        {"hero 7 walks across", true, 7, true},
        {"hero 5 stays", false, 5, false},
        {"hero 7 stays", true, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        room({.hd = c.hd, .width = 4000});
        const int h = pipe_height(c.hd);
        constexpr double left = 1000;
        put("solid", left, ground_y - h, {0, 0, h, h});  // as wide as it is tall: two tiles by two
        Plant* p = plant("red_rura", left + h / 2.0);
        // Down again: the first frame of the wait at the bottom.
        const Plant::Cycle cycle = Plant::cycle(c.hd);
        frames(cycle.stop_at_bottom + 1);
        ASSERT_EQ(p->y, p->ystart);
        Player* hero_on_top = hero(c.hero, left, ground_y - h);
        hero_on_top->x = left + (hero_on_top->x - static_cast<double>(hero_on_top->bbox().left));
        int frames_left = cycle.last - cycle.stop_at_bottom + 60;
        while (frames_left-- > 0 && hero_on_top->hp == 3) {
            if (c.walks) frames(1, {rt::key::right});
            else frames(1);
            if (c.walks && hero_on_top->bbox().left >= p->bbox().right) break;
        }
        EXPECT_EQ(hero_on_top->hp, c.walks ? 3 : 2);
        if (c.walks) {
            EXPECT_EQ(p->y, p->ystart) << "clear of it before it rose";
        }
    }
}

// Every row's frames exist at both scales, fit in the pipe they hide in, and stand on an origin
// under the middle of their last row; every type hurts as a `red_rura`, is no enemy that the hero
// stomps or a shot hits by its own rule, and dies of a shot's touch by its own handler.
TEST_F(PlantStage, EveryRowsImagesFitItsPipeAtBothScalesAndEveryTypeIsAHazardThatShotsKill) {
    const rt::SpriteBank& sprites = rt().sprites();
    const rt::TypeRegistry& types = rt().types();
    for (const game::PlantSettings& row : game::plant_rows()) {
        SCOPED_TRACE(row.type);
        const rt::TypeId t = types.id(row.type);
        EXPECT_TRUE(types.is_a(t, types.id("red_rura")));
        EXPECT_FALSE(types.is_a(t, types.id("npc")));
        EXPECT_FALSE(types.is_a(t, types.id("npc_ptak")));
        const auto& touches = types.info(t).touches;
        EXPECT_NE(std::find(touches.begin(), touches.end(), types.id("bullet")), touches.end());
        for (const bool hd : {false, true}) {
            const std::string name = Plant::image_name(row.sprite, hd);
            const rt::SpriteId id = sprites.find(name);
            ASSERT_NE(id, rt::no_sprite) << name;
            const rt::Sprite& s = sprites.get(id);
            EXPECT_GE(s.frame_count(), 2) << name;
            EXPECT_LE(s.frame_height, pipe_height(hd)) << name;
            EXPECT_LE(s.frame_width, pipe_height(hd)) << name;
            EXPECT_EQ(s.origin_y, s.frame_height) << name;
            EXPECT_EQ(2 * s.origin_x, s.frame_width) << name;
        }
    }
}

// In both test levels and the gallery, every plant stands at the foot of a pipe: hidden inside
// terrain where it starts, clear of it at the top of its rise, and drawn behind the tile layers so
// the pipe covers it. The gallery holds every plant type once.
TEST_F(PlantStage, EveryPlantInTheScenesHidesInAPipeAndIsDrawnBehindIt) {
    const rt::TypeId solid = type("solid");
    for (const char* scene : {"Level1_1", "hd_level", "enemy_gallery"}) {
        SCOPED_TRACE(scene);
        start(scene);
        const bool hd = state().hdgraphics == 1;
        const auto plants = rt().all(type("red_rura"));
        EXPECT_GE(plants.size(), 2u);
        for (const rt::Entity* p : plants) {
            SCOPED_TRACE(testing::Message() << p->type_name() << " at " << p->x << "," << p->y);
            const rt::IRect b = p->bbox();
            for (const auto& [px, py] : {std::pair{b.left, b.top}, std::pair{b.right - 1, b.top},
                                         std::pair{b.left, b.bottom - 1}, std::pair{b.right - 1, b.bottom - 1}})
                EXPECT_NE(rt().entity_at_point(static_cast<double>(px), static_cast<double>(py), solid), nullptr)
                    << "pipe at " << px << "," << py;
            EXPECT_FALSE(p->overlaps_at(p->x, p->y - pipe_height(hd), solid)) << "clear at the top";
            for (const rt::TileLayer& layer : rt().current_scene().layers)
                EXPECT_GT(p->depth, layer.depth) << layer.name;
        }
    }
    // Counted by type: the others are kinds of `red_rura`, which a count of it would include.
    const auto plants = rt().all(type("red_rura"));
    for (const game::PlantSettings& row : game::plant_rows())
        EXPECT_EQ(std::count_if(plants.begin(), plants.end(),
                                [&](const rt::Entity* e) { return e->type_name() == row.type; }),
                  1)
            << row.type;
}

} // namespace
