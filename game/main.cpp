// The game's command line: starts the desktop game, or runs it headless for screenshots,
// replays and traces.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "../runtime/replay.hpp"
#include "../runtime/sdl/platforms.hpp"
#include "game.hpp"

namespace {

// A command-line value that cannot be used: reported with exit code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Defaults double as "not given": hero 0 keeps the game's own choice, -1 for frames or
// device_class leaves the fallback in place, and an empty path turns that output off. The range
// checks in main refuse negative numbers for both, so -1 can't come from the command line.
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
};

// The hash is read only after rt.trace has fed the state to the writer.
void print_hash(const rt::Runtime& rt) {
    rt::TraceWriter w(false);
    rt.trace(w);
    std::printf("state hash: %016llx\n", static_cast<unsigned long long>(w.hash()));
}

// Builds the platform, then the game on top of it, runs frames until the game ends or the count is
// used up, and writes the requested files last. Bad option values leave as UsageError, other
// failures as other exceptions; main turns both into exit codes.
int run(const Options& o) {
    const std::string assets = o.assets.empty() ? rt::sdl::executable_dir() + "assets" : o.assets;

    // Stays default-constructed without --replay; the headless loop builds its player from it
    // either way.
    rt::Replay replay;
    if (!o.replay.empty()) {
        try {
            replay = rt::read_replay(o.replay);
        } catch (const std::runtime_error& e) {
            // Rethrown as UsageError so that an unreadable replay exits with 2, not with the 1 of
            // a general runtime error.
            throw UsageError(e.what());
        }
    }
    // A replay's own scene, hero and seed override the command line, so the playback starts as the
    // recording did.
    const std::string scene = !o.replay.empty() ? replay.scene : o.scene;
    const int hero = !o.replay.empty() ? replay.hero : o.hero;
    const std::uint64_t seed = !o.replay.empty() ? replay.seed : o.seed;

    std::unique_ptr<rt::Platform> platform;
    // Non-owning views of the concrete platform, taken before the unique_ptr is moved into
    // `platform`. Exactly one becomes non-null, and it decides which loop runs below.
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

    // Declared after `platform`, so it is destroyed before the platform it was built on.
    game::Game g(*platform, assets, seed);
    for (const auto& w : g.warnings()) std::fprintf(stderr, "warning: %s\n", w.c_str());
    // Set before g.start, so the first scene already begins with the chosen hero.
    if (hero > 0) g.state().player = hero;
    // An empty name skips this check and goes to g.start as it is.
    if (!scene.empty() && g.runtime().scene_number(scene) < 0) throw UsageError("there is no scene named " + scene);
    g.start(scene);
    rt::Runtime& rt = g.runtime();

    std::ofstream trace;
    if (!o.trace.empty()) {
        trace.open(o.trace, std::ios::trunc);
        if (!trace) throw std::runtime_error(o.trace + ": cannot be written");
    }
    auto trace_frame = [&] {
        if (!trace.is_open()) return;
        rt::TraceWriter w(true);
        rt.trace(w);
        trace << w.json() << '\n';
    };

    rt::Replay recording;
    // Filled in after g.start, so that a run without --scene records the name of the scene it
    // really began in.
    recording.scene = scene.empty() ? rt.scene_name() : scene;
    recording.hero = hero > 0 ? hero : 1;
    recording.seed = seed;
    recording.window_width = platform->window_width();
    recording.window_height = platform->window_height();

    if (headless) {
        // An explicit count wins, then the replay's length, then a single frame. With --frames 0
        // nothing runs, since 0 counts as given.
        const long long frames = o.frames >= 0 ? o.frames : (!o.replay.empty() ? replay.frame_count() : 1);
        rt::ReplayPlayer player(replay);
        for (long long f = 0; f < frames && !rt.ended(); ++f) {
            headless->next_input = player.next();
            if (!o.record.empty()) recording.add_frame(headless->next_input);
            rt.frame(headless->next_input);
            trace_frame();
        }
    } else {
        while (!rt.ended()) {
            const int n = desktop->wait_for_frames();
            // Several frames may be due at once: with n = 3 the game advances three times, each
            // with freshly polled input, and is presented once.
            for (int i = 0; i < n && !rt.ended(); ++i) {
                rt::RawInput in = platform->poll_input();
                rt::RawInput kept = in;
                kept.quit = kept.focus_lost = false;
                if (!o.record.empty()) recording.add_frame(kept);
                rt.frame(in);
                trace_frame();
                // Checked after the frame has run, so the game sees the loss of focus before the
                // remaining due frames are dropped.
                if (!desktop->focused()) break;
            }
            platform->present();
            // Away from the game: a level has just paused itself; anything else simply waits.
            if (!desktop->focused()) desktop->idle_until_focused();
        }
    }

    if (!o.screenshot.empty()) {
        std::string error;
        if (!platform->canvas().save_png(o.screenshot, error)) throw std::runtime_error(error);
    }
    // Written only here, so a run that ends in an exception leaves no new replay, while the trace
    // grows frame by frame.
    if (!o.record.empty()) {
        std::string error;
        if (!rt::write_replay(o.record, recording, error)) throw std::runtime_error(error);
    }
    if (!o.replay.empty() || o.headless) print_hash(rt);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Bastigo: a side-scrolling platform game."};
    Options o;
    app.add_option("--scene", o.scene, "Start on this scene (a name from the scene manifest)");
    app.add_option("--hero", o.hero, "The hero to play: 1 to 7, or 8 for the shooting hero")->check(CLI::Range(1, 8));
    app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (Alt+Enter toggles it)");
    app.add_option("--scale", o.scale, "Window size as a multiple of the view, 1 to 8")->check(CLI::Range(1, 8));
    app.add_flag("--mute", o.mute, "No sound");
    app.add_flag("--headless", o.headless, "No window and no sound device");
    app.add_option("--frames", o.frames, "Headless: frames to run (default: the replay's length, else 1)")
        ->check(CLI::Range(0LL, 100'000'000LL));
    app.add_option("--screenshot", o.screenshot, "Save the last frame as a PNG");
    app.add_option("--record", o.record, "Write the input of every frame to this replay file");
    app.add_option("--replay", o.replay, "Play this replay file back (headless) and print the state hash")
        ->check(CLI::ExistingFile);
    app.add_option("--trace", o.trace, "Write one JSON line of game state per frame to this file");
    app.add_option("--seed", o.seed, "Seed of the random generator");
    app.add_option("--device-class", o.device_class, "Pretend to be this device class (0 to 4 are handhelds)")
        ->check(CLI::Range(0, 20));
    app.add_option("--assets", o.assets, "The asset folder (default: assets beside the program)")
        ->check(CLI::ExistingDirectory);
    try {
        // Help arrives as an exception too. It is a kind of ParseError, so its handler must come
        // first to keep its own exit code.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Prints the message; CLI11's own code is dropped in favour of 2, the code for every usage
        // error here.
        app.exit(e);
        return 2;
    }
    // Must precede the --frames test, so that --replay with --frames is accepted without
    // --headless.
    if (!o.replay.empty()) o.headless = true;
    if (o.frames >= 0 && !o.headless) {
        std::fprintf(stderr, "--frames needs --headless\n");
        return 2;
    }
    try {
        // Handlers are tried in order, so the general std::exception one has to stay last or it
        // would swallow the usage errors.
        return run(o);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const game::StartupError& e) {
        std::fprintf(stderr, "cannot start:\n%s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
