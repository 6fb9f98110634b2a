// The real game, headless: frames a second of the test levels with and without drawing, stored
// replays played as `--replay` plays them, what a frame of play allocates, snapshots and restores,
// and the start-up phases one by one (headless, and on the desktop platform over SDL's dummy
// drivers, where the sounds go through the mixer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/game.hpp"
#include "runtime/replay.hpp"
#include "runtime/sdl/platforms.hpp"
#include "counting_new.hpp"

namespace {

// The hero runs right and jumps now and then, as a player crossing the level would.
rt::RawInput play(long long frame) {
    rt::RawInput in;
    in.keys.set(rt::key::right);
    if (frame % 50 < 12) in.keys.set(rt::key::space);
    return in;
}

// Counts what the frames allocate, leaving out the frames that (re)start a scene: a scene start
// reads a map and makes every entity anew, which is not a frame of play. A frame started a scene
// when the scene's first entity (terrain, which nothing destroys) is gone after it.
struct AllocationCount {
    rt::Runtime& runtime;
    rt::EntityId anchor = 0;
    long long play_frames = 0, play_allocations = 0;
    long long all_frames = 0, all_allocations = 0;

    explicit AllocationCount(rt::Runtime& r) : runtime(r) { anchor_on_scene(); }
    void anchor_on_scene() {
        const rt::Entity* first = runtime.first(runtime.types().id("solid"));
        anchor = first ? first->id() : 0;
    }
    template <class F>
    void frame(F&& run) {
        const long long before = bench::allocations.load(std::memory_order_relaxed);
        run();
        const long long made = bench::allocations.load(std::memory_order_relaxed) - before;
        ++all_frames;
        all_allocations += made;
        if (runtime.find(anchor)) {
            ++play_frames;
            play_allocations += made;
        } else {
            anchor_on_scene();
        }
    }
    void report(benchmark::State& state) const {
        state.counters["allocs/frame"] = static_cast<double>(play_allocations) / std::max(1LL, play_frames);
        state.counters["allocs/frame_with_restarts"] = static_cast<double>(all_allocations) / std::max(1LL, all_frames);
    }
};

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
    AllocationCount count(level.game.runtime());
    for (auto _ : state) count.frame([&] { level.step(); });
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    count.report(state);
}

// A steady frame: the hero stands, nothing is made or destroyed.
void BM_SteadyFrame(benchmark::State& state) {
    Level level(state.range(0) ? "hd_level" : "Level1_1", state.range(0) ? 6 : 1, true);
    for (int i = 0; i < 120; ++i) level.game.runtime().frame({});
    AllocationCount count(level.game.runtime());
    for (auto _ : state) count.frame([&] { level.game.runtime().frame({}); });
    count.report(state);
}
BENCHMARK(BM_SteadyFrame)->ArgName("hd")->Arg(0)->Arg(1);

void BM_Level1_1(benchmark::State& state) { frames(state, "Level1_1", 1); }
void BM_hd_level(benchmark::State& state) { frames(state, "hd_level", 6); }
BENCHMARK(BM_Level1_1)->ArgName("drawing")->Arg(0)->Arg(1);
BENCHMARK(BM_hd_level)->ArgName("drawing")->Arg(0)->Arg(1);

// A stored replay played as `build/game --replay` plays it: the replay's window, no sound calls
// kept, input copied to the platform each frame, drawing off unless asked for. One iteration is one
// frame; at the replay's end the game starts afresh (not timed), as another run of the program.
void replay(benchmark::State& state, const char* name) {
    const rt::Replay r = rt::read_replay(std::string(GAME_REPLAY_DIR) + "/" + name + ".replay");
    rt::sdl::HeadlessOptions o;
    o.window_width = r.window_width;
    o.window_height = r.window_height;
    o.keep_sound_calls = false;
    std::unique_ptr<rt::sdl::HeadlessPlatform> platform;
    std::unique_ptr<game::Game> g;
    std::unique_ptr<rt::ReplayPlayer> player;
    long long left = 0;
    auto begin = [&] {
        g.reset();
        platform = std::make_unique<rt::sdl::HeadlessPlatform>(o);
        platform->set_drawing(state.range(0) != 0);
        g = std::make_unique<game::Game>(*platform, GAME_ASSET_DIR, r.seed);
        g->state().player = r.hero;
        g->start(r.scene);
        player = std::make_unique<rt::ReplayPlayer>(r);
        left = r.frame_count();
    };
    begin();
    for (auto _ : state) {
        if (left-- == 0 || g->runtime().ended()) {
            state.PauseTiming();
            begin();
            --left;
            state.ResumeTiming();
        }
        platform->next_input = player->next();
        g->runtime().frame(platform->next_input);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_ReplayLevel1_1(benchmark::State& state) { replay(state, "level1_1_first_half"); }
void BM_ReplayHdLevel(benchmark::State& state) { replay(state, "hd_level_first_half"); }
BENCHMARK(BM_ReplayLevel1_1)->ArgName("drawing")->Arg(0)->Arg(1);
BENCHMARK(BM_ReplayHdLevel)->ArgName("drawing")->Arg(0)->Arg(1);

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

// Start-up, phase by phase, as --timings names them: the platform (on the desktop one, SDL's video
// and sound on their dummy drivers), the game object's sprites, sounds and scene order, the first
// scene, the first frame.
void BM_StartUp(benchmark::State& state) {
    const bool desktop = state.range(0) != 0;
    if (desktop) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_DATA_HOME", (std::string(GAME_ASSET_DIR) + "/../bench-data").c_str(), 1);
    }
    using clock = std::chrono::steady_clock;
    auto ms = [](clock::time_point a, clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::map<std::string, double> total;
    for (auto _ : state) {
        auto last = clock::now();
        auto phase = [&](const char* name) {
            const auto now = clock::now();
            std::string counter = std::string(name) + "_ms";
            std::replace(counter.begin(), counter.end(), ' ', '_');
            total[counter] += ms(last, now);
            last = now;
        };
        std::unique_ptr<rt::Platform> platform;
        if (desktop) {
            rt::sdl::DesktopOptions d;
            d.organisation = d.application = "bastigo-bench";
            platform = std::make_unique<rt::sdl::DesktopPlatform>(d);
        } else {
            platform = std::make_unique<rt::sdl::HeadlessPlatform>();
        }
        phase("platform");
        game::Game g(*platform, GAME_ASSET_DIR, 1, phase);
        g.state().player = 6;
        g.start("hd_level");
        phase("first_scene");
        g.runtime().frame({});
        platform->present();
        phase("first_frame");
    }
    for (const auto& [name, sum] : total) state.counters[name] = sum / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartUp)->ArgName("desktop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every scene read and checked, as --check-scenes does.
void BM_CheckScenes(benchmark::State& state) {
    rt::sdl::HeadlessPlatform platform;
    game::Game g(platform, GAME_ASSET_DIR, 1);
    for (auto _ : state) benchmark::DoNotOptimize(g.check_scenes());
}
BENCHMARK(BM_CheckScenes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
