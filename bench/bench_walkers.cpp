// The whole frame of a level crowded with walkers, on the real game and its art: N walkers of
// every type in turn, four to a pen (floor, walls, a ceiling and a 32-px step to jump onto), the
// hero standing in an empty pen in the middle with the camera on it. Most walkers are
// beyond their freeze distance, as in a long level; those near the hero walk, turn and jump. The
// frame includes everything: steps, queries, built-in motion, paths, animation and drawing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "app/game.hpp"
#include "enemies/walker.hpp"
#include "heroes/player.hpp"
#include "runtime/sdl/platforms.hpp"

namespace {

constexpr int pen_w = 512, pen_h = 128;  // pixels; the floor is the lowest 32 of them
constexpr int per_pen = 4;

struct CrowdedLevel {
    rt::sdl::HeadlessPlatform platform;
    game::Game game{platform, GAME_ASSET_DIR, 1};

    explicit CrowdedLevel(int n) {
        rt::Runtime& rt = game.runtime();
        const auto rows = game::walker_rows();
        const int pens = n / per_pen + 4;
        const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(pens)) * 1.4));
        const int lines = (pens + cols - 1) / cols;
        const rt::TypeId solid = rt.types().id("solid");
        rt::SceneData s;
        s.name = "crowd";
        s.width = cols * pen_w + 32;
        s.height = lines * pen_h + 32;
        s.tile_width = s.tile_height = 32;
        s.start_code = game::start_code::level_low;
        s.follow = "player";
        const int hero_c = cols / 2, hero_r = lines / 2;
        int placed = 0;
        for (int r = 0; r < lines; ++r) {
            const long long floor_y = static_cast<long long>(r + 1) * pen_h;  // the top of this line's floor
            s.terrain.push_back({solid, {0, floor_y, s.width, floor_y + 32}});
            for (int c = 0; c <= cols; ++c) {
                const long long x = static_cast<long long>(c) * pen_w;
                s.terrain.push_back({solid, {x, floor_y - pen_h + 32, x + 32, floor_y}});
                if (c == cols) break;
                s.terrain.push_back({solid, {x + pen_w - 96, floor_y - 32, x + pen_w, floor_y}});
                const bool by_hero = r == hero_r && std::abs(c - hero_c) <= 1;
                for (int k = 0; k < per_pen && !by_hero && placed < n; ++k, ++placed) {
                    rt::Placement p;
                    p.type = rt.types().id(rows[static_cast<size_t>(placed % rows.size())].type);
                    p.x = static_cast<double>(x + 80 + 80 * k);
                    p.y = static_cast<double>(floor_y - 1);
                    s.objects.push_back(p);
                }
            }
        }
        game.state().player = 1;
        rt::Placement hero;
        hero.type = rt.types().id("setplayer");
        hero.x = hero_c * pen_w + 96;
        hero.y = static_cast<double>((hero_r + 1) * pen_h);
        s.objects.push_back(hero);
        rt.set_scenes({s});
        rt.start(0);
        for (int i = 0; i < 60; ++i) rt.frame({});  // past the first landings and turns
    }
};

void BM_WalkerFrame(benchmark::State& state) {
    CrowdedLevel level(static_cast<int>(state.range(0)));
    rt::Runtime& rt = level.game.runtime();
    for (auto _ : state) rt.frame({});
    if (rt.count("player") != 1) state.SkipWithError("the hero did not survive the crowd");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WalkerFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
