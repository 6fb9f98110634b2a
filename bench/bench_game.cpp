// The real game, headless: frames a second of the test levels with and without drawing, what a
// steady frame allocates, snapshots and restores, and the start-up phases one by one.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "app/game.hpp"
#include "runtime/sdl/platforms.hpp"

namespace {
std::atomic<long long> allocations{0};
} // namespace

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The hero runs right and jumps now and then, as a player crossing the level would.
rt::RawInput play(long long frame) {
    rt::RawInput in;
    in.keys.set(rt::key::right);
    if (frame % 50 < 12) in.keys.set(rt::key::space);
    return in;
}

struct Level {
    rt::sdl::HeadlessPlatform platform;
    game::Game game{platform, GAME_ASSET_DIR, 1};
    long long frame = 0;
    Level(const std::string& scene, int hero, bool drawing) {
        platform.set_drawing(drawing);
        game.state().player = hero;
        game.start(scene);
    }
    void step() {
        game.runtime().frame(play(frame++));
        // Start over before the hero reaches the end, so every measured frame is one of play.
        if (frame == 600) {
            game.runtime().restart_scene();
            frame = 0;
        }
    }
};

void frames(benchmark::State& state, const char* scene, int hero) {
    Level level(scene, hero, state.range(0) != 0);
    for (int i = 0; i < 120; ++i) level.step();  // warmed up: the scene's first frames are behind
    long long allocated = 0;
    for (auto _ : state) {
        const long long before = allocations.load(std::memory_order_relaxed);
        level.step();
        allocated += allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
}

// A steady frame: the hero stands, nothing is made or destroyed.
void BM_SteadyFrame(benchmark::State& state) {
    Level level(state.range(0) ? "hd_level" : "Level1_1", state.range(0) ? 6 : 1, true);
    for (int i = 0; i < 120; ++i) level.game.runtime().frame({});
    long long allocated = 0;
    for (auto _ : state) {
        const long long before = allocations.load(std::memory_order_relaxed);
        level.game.runtime().frame({});
        allocated += allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyFrame)->ArgName("hd")->Arg(0)->Arg(1);

void BM_Level1_1(benchmark::State& state) { frames(state, "Level1_1", 1); }
void BM_hd_level(benchmark::State& state) { frames(state, "hd_level", 6); }
BENCHMARK(BM_Level1_1)->ArgName("drawing")->Arg(0)->Arg(1);
BENCHMARK(BM_hd_level)->ArgName("drawing")->Arg(0)->Arg(1);

// The level tool's solver takes a snapshot of every state it reaches and restores one before
// every input pattern it tries: both, mid-level in hd_level and in the longest composed level
// there is (the scene of the argument, when it is in the asset folder).
void snapshots(benchmark::State& state, const std::string& scene, bool restore) {
    rt::sdl::HeadlessPlatform platform;
    platform.set_drawing(false);
    game::Game g(platform, GAME_ASSET_DIR, 1);
    if (!g.add_scene(scene)) {
        state.SkipWithError((scene + " is not in the asset folder").c_str());
        return;
    }
    g.state().player = 6;
    g.start(scene);
    for (long long f = 0; f < 300; ++f) g.runtime().frame(play(f));
    const rt::Snapshot snap = g.runtime().snapshot();
    for (auto _ : state) {
        if (restore) g.runtime().restore(snap);
        else benchmark::DoNotOptimize(g.runtime().snapshot());
    }
    state.counters["entities"] = static_cast<double>(g.runtime().entity_count());
}
void BM_Snapshot(benchmark::State& state) { snapshots(state, state.range(0) ? "poziom_25" : "hd_level", false); }
void BM_Restore(benchmark::State& state) { snapshots(state, state.range(0) ? "poziom_25" : "hd_level", true); }
BENCHMARK(BM_Snapshot)->ArgName("poziom_25")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Restore)->ArgName("poziom_25")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Start-up, phase by phase: the game object (sprites, sounds, scene order), the first scene, the
// first frame.
void BM_StartUp(benchmark::State& state) {
    for (auto _ : state) {
        rt::sdl::HeadlessPlatform platform;
        auto t0 = std::chrono::steady_clock::now();
        game::Game g(platform, GAME_ASSET_DIR, 1);
        auto t1 = std::chrono::steady_clock::now();
        g.state().player = 6;
        g.start("hd_level");
        auto t2 = std::chrono::steady_clock::now();
        g.runtime().frame({});
        auto t3 = std::chrono::steady_clock::now();
        auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
        state.counters["assets_ms"] = ms(t0, t1);
        state.counters["scene_ms"] = ms(t1, t2);
        state.counters["first_frame_ms"] = ms(t2, t3);
    }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every scene read and checked, as --check-scenes does.
void BM_CheckScenes(benchmark::State& state) {
    rt::sdl::HeadlessPlatform platform;
    game::Game g(platform, GAME_ASSET_DIR, 1);
    for (auto _ : state) benchmark::DoNotOptimize(g.check_scenes());
}
BENCHMARK(BM_CheckScenes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
