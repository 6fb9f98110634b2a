// The game's command line: starts the desktop game, or runs it headless for screenshots,
// replays and traces.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "../runtime/replay.hpp"
#include "../runtime/sdl/platforms.hpp"
#include "asset_dir.hpp"
#include "game.hpp"
#include "startup_timings.hpp"
#include "tiled_export.hpp"

namespace {

// A command-line value that cannot be used: reported with exit code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Several defaults double as "not given" marks that run() tests: hero 0, frames and device_class
// -1, and the empty strings. They lie outside what the validators in main() accept, so widening a
// range to include such a value would make the two cases look alike.
struct Options {
    std::string scene;
    int hero = 0;
    bool fullscreen = false;
    int scale = 2;
    bool mute = false;
    bool headless = false;
    long long frames = -1;
    std::string screenshot;
    std::string record, replay, trace;
    std::uint64_t seed = 1;
    int device_class = -1;
    std::string assets;
    bool check_scenes = false;
    std::string export_tiled;
    bool timings = false;
};

// Designer commands: they need the game's types and art, never a window.
int run_tool(const Options& o, const std::string& assets) {
    rt::sdl::HeadlessPlatform platform{rt::sdl::HeadlessOptions{}};
    game::Game g(platform, assets, 1);
    if (!o.export_tiled.empty()) {
        std::ofstream out(o.export_tiled, std::ios::trunc);
        out << game::tiled_project(g.runtime().types());
        // The flush comes before the test so that buffered text which fails to reach the disk is
        // noticed here. A file that could not be opened fails the same test.
        if (!out.flush()) throw std::runtime_error(o.export_tiled + ": cannot be written");
        std::printf("wrote %s\n", o.export_tiled.c_str());
    }
    // The two designer commands can be combined: the project file is written first, then the
    // scenes are read. Faults give exit code 1, so a script can tell without reading the output.
    if (!o.check_scenes) return 0;
    const auto faults = g.check_scenes();
    for (const auto& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    std::printf("%zu scenes checked, %zu with faults\n", g.scene_names().size(), faults.size());
    return faults.empty() ? 0 : 1;
}

// Sends the state through the same trace() as --trace but keeps just its hash, padded to 16 hex
// digits so that the lines of two runs compare as text.
void print_hash(const rt::Runtime& rt) {
    rt::TraceWriter w(false);
    rt.trace(w);
    std::printf("state hash: %016llx\n", static_cast<unsigned long long>(w.hash()));
}

int run(const Options& o, game::StartupTimings& timings) {
    std::string no_assets;
    const std::string assets = !o.assets.empty() ? o.assets : game::find_asset_dir(rt::sdl::executable_dir(), no_assets);
    if (assets.empty()) throw UsageError(no_assets);
    // The designer commands leave here, before a replay is read or a window made, so the play
    // options have no effect beside them.
    if (o.check_scenes || !o.export_tiled.empty()) return run_tool(o, assets);

    rt::Replay replay;
    if (!o.replay.empty()) {
        try {
            replay = rt::read_replay(o.replay);
        } catch (const std::runtime_error& e) {
            // Turned into a UsageError so that an unreadable replay ends with exit code 2, like
            // other unusable option values, and not with 1.
            throw UsageError(e.what());
        }
    }
    // A replay brings its own scene, hero and seed, and these win over --scene, --hero and --seed:
    // its inputs repeat the recorded run only from the same start.
    const std::string scene = !o.replay.empty() ? replay.scene : o.scene;
    const int hero = !o.replay.empty() ? replay.hero : o.hero;
    const std::uint64_t seed = !o.replay.empty() ? replay.seed : o.seed;

    // Declared before the Game, which keeps a reference to it, so it is destroyed after the Game.
    // The two raw pointers own nothing: one of them points at this same object, the other stays
    // null, and that decides which loop runs below.
    std::unique_ptr<rt::Platform> platform;
    rt::sdl::HeadlessPlatform* headless = nullptr;
    rt::sdl::DesktopPlatform* desktop = nullptr;
    if (o.headless) {
        rt::sdl::HeadlessOptions ho;
        if (!o.replay.empty()) {
            ho.window_width = replay.window_width;
            ho.window_height = replay.window_height;
        }
        if (o.device_class >= 0) ho.device_class = o.device_class;
        ho.keep_sound_calls = false;
        auto p = std::make_unique<rt::sdl::HeadlessPlatform>(ho);
        headless = p.get();
        platform = std::move(p);
    } else {
        rt::sdl::DesktopOptions d;
        d.title = "Bastigo";
        d.scale = o.scale;
        d.fullscreen = o.fullscreen;
        d.mute = o.mute;
        d.device_class = o.device_class;
        d.organisation = "bastigo";
        d.application = "bastigo";
        auto p = std::make_unique<rt::sdl::DesktopPlatform>(d);
        desktop = p.get();
        platform = std::move(p);
    }

    timings.phase_done("platform");
    game::Game g(*platform, assets, seed, [&](const char* phase) { timings.phase_done(phase); });
    for (const auto& w : g.warnings()) std::fprintf(stderr, "warning: %s\n", w.c_str());
    // A level the scene order does not list yet plays by name too.
    if (!scene.empty() && !g.add_scene(scene)) {
        std::string names;
        for (const auto& n : g.scene_names()) names += (names.empty() ? "" : ", ") + n;
        throw UsageError("there is no scene named " + scene + "; the scenes are: " + names);
    }
    // A hero from --hero or the replay comes first. Otherwise a named scene decides by its start
    // code: level_hd gives hero 6, level_low hero 1, and the title code leaves the state alone.
    // This is settled before start(), which creates the scene's entities.
    if (hero > 0) g.state().player = hero;
    // A level started on its own plays the hero it is made for: the large one at the high scale.
    else if (!scene.empty()) {
        // This needs add_scene() to have run already: a name without a scene number makes
        // start_code_of() throw.
        const std::string code = g.start_code_of(scene);
        if (code == game::start_code::level_hd) g.state().player = 6;
        else if (code == game::start_code::level_low) g.state().player = 1;
    }
    g.start(scene);
    timings.phase_done("first scene");
    rt::Runtime& rt = g.runtime();

    std::ofstream trace;
    if (!o.trace.empty()) {
        // Opened before the first frame, so a path that cannot be written ends the run at once and
        // not after a long simulation.
        trace.open(o.trace, std::ios::trunc);
        if (!trace) throw std::runtime_error(o.trace + ": cannot be written");
    }
    // Does nothing without --trace. It is called once before the loop and once after each
    // simulated frame, so a run of 3 frames writes 4 lines. A fresh writer per call keeps each
    // line to one frame.
    auto trace_frame = [&] {
        if (!trace.is_open()) return;
        rt::TraceWriter w(true);
        rt.trace(w);
        trace << w.json() << '\n';
    };
    trace_frame();  // the scene as its creation left it, before the first frame

    rt::Replay recording;
    // The header is filled from what the run really started with, so the file needs no other
    // options to play back. The scene name is read now because the loop may move on to another
    // scene.
    recording.scene = scene.empty() ? rt.scene_name() : scene;
    recording.hero = g.state().player > 0 ? static_cast<int>(g.state().player) : 1;
    recording.seed = seed;
    recording.window_width = platform->window_width();
    recording.window_height = platform->window_height();

    if (headless) {
        // An explicit --frames wins over the replay's length: a replay of 500 frames with --frames
        // 100 stops after 100, and --frames 0 runs none. The run also stops early when the game
        // ends.
        const long long frames = o.frames >= 0 ? o.frames : (!o.replay.empty() ? replay.frame_count() : 1);
        rt::ReplayPlayer player(replay);
        // Nothing is drawn but the frame that is saved: the simulation is the same either way.
        headless->set_drawing(false);
        for (long long f = 0; f < frames && !rt.ended(); ++f) {
            // Switched on before the frame runs, since the frame does its own drawing: with 10
            // frames this happens at f == 9.
            if (f == frames - 1 && !o.screenshot.empty()) headless->set_drawing(true);
            headless->next_input = player.next();
            if (!o.record.empty()) recording.add_frame(headless->next_input);
            // Through the platform, which applies the double-tap rule as the desktop does.
            rt.frame(headless->poll_input());
            trace_frame();
            if (f == 0 && o.timings) {
                timings.phase_done("first frame");
                timings.print(stderr);
            }
        }
    } else {
        // --frames stops the window after that many frames (measurements, scripted checks).
        long long done = 0, shown = 0;
        // Asked inside the batch as well as between batches, because one wait can hand out several
        // frames: with --frames 10, 9 done and 3 due, one more runs and the other two do not.
        auto more = [&] { return !rt.ended() && (o.frames < 0 || done < o.frames); };
        const auto desktop_frame = [&] {
            // The number of simulation steps now due. They share the single present() below, so
            // the picture may be shown less often than the game advances.
            const int n = desktop->wait_for_frames();
            for (int i = 0; i < n && more(); ++i) {
                rt::RawInput in = platform->poll_input();
                // Losing the window's focus changes the game (a level pauses), so it is kept;
                // closing the window ends the recording anyway.
                rt::RawInput kept = in;
                kept.quit = false;
                if (!o.record.empty()) recording.add_frame(kept);
                rt.frame(in);
                ++done;
                trace_frame();
                // The rest of the batch is dropped once the focus is gone, so the game does not
                // run on unseen before the wait below.
                if (!desktop->focused()) break;
            }
            platform->present();
            if (shown++ == 0 && o.timings) {
                timings.phase_done("first frame presented");
                timings.print(stderr);
            }
            // Away from the game: a level has just paused itself; anything else simply waits.
            if (!desktop->focused()) desktop->idle_until_focused();
        };
        desktop->run(desktop_frame, [&] { return !more(); });
    }

    if (!o.screenshot.empty()) {
        std::string error;
        if (!platform->canvas().save_png(o.screenshot, error)) throw std::runtime_error(error);
    }
    // The inputs are held in memory until here, so a run that ends in an exception writes no
    // replay.
    if (!o.record.empty()) {
        std::string error;
        if (!rt::write_replay(o.record, recording, error)) throw std::runtime_error(error);
    }
    if (!o.replay.empty() || o.headless) print_hash(rt);
    if (const long long kb = game::StartupTimings::resident_kb(); o.timings && kb >= 0)
        std::fprintf(stderr, "timings: resident memory at exit %.1f MB\n", kb / 1024.0);
    return 0;
}

} // namespace

// A whole number within [lo, hi]; says which of the two a wrong value is not.
CLI::Validator number_in(double lo, double hi) {
    return CLI::Validator(
        [lo, hi](std::string& v) -> std::string {
            // Digits alone pass, so "-1" and "2.5" are refused as not whole. Nineteen characters
            // are just enough for the largest bound in use, 1e18, and keep std::stod far from
            // overflow. An empty result means the value is good; "9" against 1 to 8 gives "9 is
            // not within 1 to 8".
            const bool digits = !v.empty() && v.size() <= 19 &&
                                std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); });
            if (!digits) return "\"" + v + "\" is not a whole number";
            const double n = std::stod(v);
            if (n < lo || n > hi) return v + " is not within " + CLI::detail::to_string(static_cast<long long>(lo)) + " to " +
                                         CLI::detail::to_string(static_cast<long long>(hi));
            return {};
        },
        "", "");
}

int main(int argc, char** argv) {
    game::StartupTimings timings;
    CLI::App app{"Bastigo: a side-scrolling platform game."};
    Options o;
    app.add_option("--scene", o.scene, "Start on this scene (a name from the scene manifest)");
    app.add_option("--hero", o.hero, "The hero to play: 1 to 7, or 8 for the shooting hero")
        ->check(number_in(1, 8));
    app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (Alt+Enter toggles it)");
    app.add_option("--scale", o.scale, "Window size as a multiple of the view, 1 to 8")->check(number_in(1, 8));
    app.add_flag("--mute", o.mute, "No sound");
    app.add_flag("--headless", o.headless, "No window and no sound device");
    app.add_option("--frames", o.frames, "Frames to run, then exit (headless default: the replay's length, else 1)")
        ->check(number_in(0, 100'000'000));
    app.add_option("--screenshot", o.screenshot, "Save the last frame as a PNG");
    app.add_option("--record", o.record, "Write the input of every frame to this replay file");
    app.add_option("--replay", o.replay, "Play this replay file back (headless) and print the state hash")
        ->check(CLI::ExistingFile);
    app.add_option("--trace", o.trace, "Write one JSON line of game state per frame to this file");
    app.add_option("--seed", o.seed, "Seed of the random generator")->check(number_in(0, 1e18));
    app.add_option("--device-class", o.device_class, "Pretend to be this device class (0 to 4 are handhelds)")
        ->check(number_in(0, 20));
    app.add_option("--assets", o.assets, "The asset folder (default: beside the program, else the installed one)")
        ->check(CLI::ExistingDirectory);
    app.add_flag("--timings", o.timings, "Print the start-up phases and the resident memory at exit on stderr");
    app.add_flag("--check-scenes", o.check_scenes, "Read every scene and report each fault, then exit");
    app.add_option("--export-tiled", o.export_tiled, "Write the entity types as a Tiled project file, then exit");
    app.set_version_flag("--version", std::string("bastigo ") + GAME_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help and version requests are kinds of ParseError in CLI11, so they are caught before
        // it; otherwise --help would end with exit code 2.
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints; the library's own exit code is dropped in favour of
        // the 2 that stands for wrong usage.
        app.exit(e);
        return 2;
    }
    // Only the headless loop feeds a replay's inputs to the game, so --replay has to imply
    // --headless.
    if (!o.replay.empty()) o.headless = true;
    try {
        return run(o, timings);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const game::StartupError& e) {
        std::fprintf(stderr, "cannot start:\n%s\n", e.what());
        return 1;
    } catch (const rt::SceneError& e) {
        // Faults of the first scene arrive as StartupError, because Game::start() and
        // start_code_of() convert them. This one is for a scene entered later in the run.
        std::fprintf(stderr, "cannot enter the scene:\n%s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
