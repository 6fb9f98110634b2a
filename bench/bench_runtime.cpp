// Simulation cost as the scene grows: frames of N moving entities that each ask one overlap query,
// and the cost of a single overlaps_at among 10,000 entities. Entities are not drawn, so the
// numbers are the simulation's own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "runtime/rng.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sdl/platforms.hpp"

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

struct Scene {
    rt::sdl::HeadlessPlatform platform;
    rt::TypeRegistry types;
    rt::SpriteBank sprites;
    NoHost host;
    std::unique_ptr<rt::Runtime> runtime;
    rt::TypeId mover;

    explicit Scene(int n) {
        mover = types.add<Mover>("mover");
        // Keep the density the same at every size: about one entity per 64x64 area.
        const int side = static_cast<int>(64 * std::sqrt(static_cast<double>(n)) + 64);
        rt::SceneData s;
        s.name = "bench";
        s.width = s.height = side;
        rt::Rng pos(3);
        for (int i = 0; i < n; ++i) {
            rt::Placement p;
            p.type = mover;
            p.x = pos.real(0, side - 16);
            p.y = pos.real(0, side - 16);
            s.objects.push_back(p);
        }
        runtime = std::make_unique<rt::Runtime>(types, platform, sprites, host, 1);
        runtime->set_scenes({s});
        runtime->start(0);
    }
};

void BM_Frame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.runtime->frame({});
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_OverlapsAt(benchmark::State& state) {
    Scene scene(10000);
    scene.runtime->frame({});
    auto all = scene.runtime->all(scene.mover);
    rt::Rng rng(5);
    size_t i = 0;
    for (auto _ : state) {
        rt::Entity* e = all[i++ % all.size()];
        benchmark::DoNotOptimize(e->overlaps_at(e->x + 1, e->y, scene.mover));
    }
}
BENCHMARK(BM_OverlapsAt)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
