// Simulation cost as the scene grows: frames of N moving entities that each ask one overlap query,
// frames of N moving platforms (wide, spanning several grid cells, four queries each, as the
// game's own do), how the cost of a frame grows from 1,000 to 10,000 of either (linear is 10), the
// same for movers created in order of position, what a frame allocates, and the cost of a single
// overlaps_at among 10,000 entities. Entities are not drawn, so the numbers are the simulation's
// own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "runtime/rng.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sdl/platforms.hpp"
#include "counting_new.hpp"

namespace {

struct NoHost : rt::Host {
    void on_scene_start(const std::string&) override {}
    void on_game_restart() override {}
};

// Drifts and bounces off the scene's edges, asking each frame whether it touches another.
struct Mover : rt::Entity {
    int hits = 0;
    void on_create() override {
        set_mask_rect({0, 0, 16, 16});
        visible = false;
        hspeed = runtime().rng().real(-2, 2);
        vspeed = runtime().rng().real(-2, 2);
    }
    void on_step() override {
        if (x < 0 || x > runtime().scene_width() - 16) hspeed = -hspeed;
        if (y < 0 || y > runtime().scene_height() - 16) vspeed = -vspeed;
        hits += overlaps_at(x + hspeed, y + vspeed, type());
    }
};

// A moving platform as the game has them: 192 by 16 pixels (or 16 by 192), a kind of solid, turning
// at anything solid or at the scene's edges, asking four queries a frame and moving by its position.
struct Platform : rt::Entity {
    static inline rt::TypeId solid = rt::no_type, marker = rt::no_type;
    double xmov = 0, ymov = 0;
    void on_create() override {
        const bool across = runtime().rng().real(0, 1) < 0.5;
        set_mask_rect(across ? rt::IRect{0, 0, 192, 16} : rt::IRect{0, 0, 16, 192});
        visible = false;
        (across ? xmov : ymov) = runtime().rng().real(1, 3);
    }
    void on_step() override {
        if (overlaps_at(x + xmov, y, solid) || x + xmov < 0 || x + xmov > runtime().scene_width() - 192) xmov = -xmov;
        if (overlaps_at(x, y + ymov, solid) || y + ymov < 0 || y + ymov > runtime().scene_height() - 192) ymov = -ymov;
        if (overlaps_at(x + xmov, y, marker)) xmov = -xmov;
        if (overlaps_at(x, y + ymov, marker)) ymov = -ymov;
        x += xmov;
        y += ymov;
    }
};

enum class Kind { movers, platforms };

struct Scene {
    rt::sdl::HeadlessPlatform platform;
    rt::TypeRegistry types;
    rt::SpriteBank sprites;
    NoHost host;
    std::unique_ptr<rt::Runtime> runtime;
    rt::TypeId mover;

    // ordered: created in order of position, row by row of the grid, as a level file lists its
    // objects; otherwise at random.
    Scene(int n, Kind kind, bool ordered = false) {
        // Keep the density the same at every size: about one mover per 64x64 area, one platform
        // per 256x256.
        const double spacing = kind == Kind::movers ? 64 : 256;
        const int side = static_cast<int>(spacing * std::sqrt(static_cast<double>(n)) + spacing);
        Platform::solid = types.add("solid");
        Platform::marker = types.add("marker");
        mover = kind == Kind::movers ? types.add<Mover>("mover") : types.add<Platform>("platform", {"solid"});
        rt::SceneData s;
        s.name = "bench";
        s.width = s.height = side;
        const double room = kind == Kind::movers ? side - 16 : side - 192;
        rt::Rng pos(3);
        for (int i = 0; i < n; ++i) {
            rt::Placement p;
            p.type = mover;
            p.x = pos.real(0, room);
            p.y = pos.real(0, room);
            s.objects.push_back(p);
        }
        if (ordered)
            std::sort(s.objects.begin(), s.objects.end(), [](const rt::Placement& a, const rt::Placement& b) {
                return std::pair(std::floor(a.y / 64), a.x) < std::pair(std::floor(b.y / 64), b.x);
            });
        platform.set_drawing(false);  // nor is the empty picture cleared, which would hide the simulation's cost
        runtime = std::make_unique<rt::Runtime>(types, platform, sprites, host, 1);
        runtime->set_scenes({s});
        runtime->start(0);
        for (int i = 0; i < 10; ++i) runtime->frame({});  // the lists have grown to their size
    }
};

void frames(benchmark::State& state, Kind kind) {
    Scene scene(static_cast<int>(state.range(0)), kind);
    long long allocated = 0;
    for (auto _ : state) {
        const long long before = bench::allocations.load(std::memory_order_relaxed);
        scene.runtime->frame({});
        allocated += bench::allocations.load(std::memory_order_relaxed) - before;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
}

void BM_Frame(benchmark::State& state) { frames(state, Kind::movers); }
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
void BM_Platforms(benchmark::State& state) { frames(state, Kind::platforms); }
BENCHMARK(BM_Platforms)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The three sizes side by side in one measurement, so their ratio is a counter: each iteration runs
// a round of frames of every size, and the cost of each is its best round (the least disturbed by
// the rest of the machine). us_N is a frame of N entities; ratio is us_10000 / us_1000.
void scaling(benchmark::State& state, Kind kind, bool ordered = false) {
    Scene s100(100, kind, ordered), s1000(1000, kind, ordered), s10000(10000, kind, ordered);
    double best[3] = {1e300, 1e300, 1e300};
    auto round = [](Scene& s, int frames) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) s.runtime->frame({});
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / frames;
    };
    for (auto _ : state) {
        best[0] = std::min(best[0], round(s100, 200));
        best[1] = std::min(best[1], round(s1000, 40));
        best[2] = std::min(best[2], round(s10000, 4));
    }
    state.counters["us_100"] = best[0];
    state.counters["us_1000"] = best[1];
    state.counters["us_10000"] = best[2];
    state.counters["ratio"] = best[2] / best[1];
}
void BM_Scaling(benchmark::State& state) { scaling(state, Kind::movers); }
BENCHMARK(BM_Scaling)->Iterations(60)->Unit(benchmark::kMillisecond);
void BM_PlatformScaling(benchmark::State& state) { scaling(state, Kind::platforms); }
BENCHMARK(BM_PlatformScaling)->Iterations(60)->Unit(benchmark::kMillisecond);
// The movers again, created in order of position: creation order is the order in which the step
// handlers run, so here each query finds the grid cells its predecessor just read. What sets
// BM_Scaling's ratio above this one is the cache misses of queries that jump across the scene.
void BM_ScalingInPositionOrder(benchmark::State& state) { scaling(state, Kind::movers, true); }
BENCHMARK(BM_ScalingInPositionOrder)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_OverlapsAt(benchmark::State& state) {
    Scene scene(10000, Kind::movers);
    auto all = scene.runtime->all(scene.mover);
    size_t i = 0;
    for (auto _ : state) {
        rt::Entity* e = all[i++ % all.size()];
        benchmark::DoNotOptimize(e->overlaps_at(e->x + 1, e->y, scene.mover));
    }
}
BENCHMARK(BM_OverlapsAt)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
