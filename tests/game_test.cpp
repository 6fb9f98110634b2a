// Game state and scene flow: the pad in use, the bindings, the start codes, the controller across
// restarts, restarting the game, and the command line and replays of the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/bindings.hpp"
#include "game/level_controller.hpp"
#include "game_stage.hpp"

namespace {

rt::RawInput pads(std::initializer_list<int> connected) {
    rt::RawInput in;
    for (int p : connected) in.pads[static_cast<size_t>(p)].connected = true;
    return in;
}

TEST(PadChoice, TheFirstConnectedPadIsInUse) {
    const struct {
        std::initializer_list<int> connected;
        int expected;
    } cases[] = {{{}, 4}, {{2}, 2}, {{1, 3}, 1}, {{0, 1, 2, 3}, 0}, {{3}, 3}};
    for (const auto& c : cases) {
        rt::Input in;
        in.begin_frame(pads(c.connected));
        EXPECT_EQ(game::pick_pad(in), c.expected);
    }
}

TEST(Bindings, TheKeyboardWinsAndThePadInUseStandsIn) {
    using game::Edge;
    auto frame = [](rt::Input& in, std::initializer_list<int> keys, int pad, std::initializer_list<int> buttons) {
        rt::RawInput r = pads({});
        for (int k : keys) r.keys.set(static_cast<size_t>(k));
        if (pad < 4) {
            r.pads[static_cast<size_t>(pad)].connected = true;
            for (int b : buttons) r.pads[static_cast<size_t>(pad)].held.set(static_cast<size_t>(b - rt::pad::first));
        }
        in.begin_frame(r);
    };
    {
        rt::Input in;  // no pad: only the keyboard acts
        frame(in, {}, 4, {});
        frame(in, {rt::key::right}, 4, {});
        EXPECT_TRUE(game::read_action(in, game::pick_pad(in), game::bind::run_right, Edge::held));
        EXPECT_FALSE(game::read_action(in, game::pick_pad(in), game::bind::run_left, Edge::held));
    }
    {
        rt::Input in;  // only pad 2: its d-pad runs and its face button jumps
        frame(in, {}, 2, {});
        frame(in, {}, 2, {rt::pad::dpad_left, rt::pad::face1});
        const int p = game::pick_pad(in);
        EXPECT_EQ(p, 2);
        EXPECT_TRUE(game::read_action(in, p, game::bind::run_left, Edge::held));
        EXPECT_TRUE(game::read_action(in, p, game::bind::jump, Edge::pressed));
        frame(in, {}, 2, {rt::pad::dpad_left});
        EXPECT_TRUE(game::read_action(in, p, game::bind::jump, Edge::released));
        EXPECT_FALSE(game::read_action(in, p, game::bind::jump, Edge::pressed));
    }
    {
        rt::Input in;  // a button on a pad that is not in use does nothing
        rt::RawInput r = pads({1, 3});
        r.pads[3].held.set(rt::pad::face1 - rt::pad::first);
        in.begin_frame(r);
        EXPECT_FALSE(game::read_action(in, game::pick_pad(in), game::bind::jump, Edge::held));
    }
    {
        rt::Input in;  // space held on the keyboard: the jump is held whatever the pad does
        frame(in, {rt::key::space}, 0, {});
        frame(in, {rt::key::space}, 0, {rt::pad::face1});
        EXPECT_TRUE(game::read_action(in, 0, game::bind::jump, Edge::held));
        EXPECT_TRUE(game::read_action(in, 0, game::bind::jump, Edge::pressed));  // pressed on the pad this frame
        EXPECT_FALSE(game::read_action(in, 0, game::bind::pause, Edge::pressed));
    }
}

struct RealGame : test::GameStage {
    game::LevelController* controller() { return static_cast<game::LevelController*>(rt().first("control")); }
};

TEST_F(RealGame, StartCodesSetTheScaleAfterTheCreationHandlers) {
    start("hd_level");
    EXPECT_EQ(state().hdgraphics, 1);
    ASSERT_NE(controller(), nullptr);
    EXPECT_EQ(controller()->ingame, 1);  // its creation set 0; the start code ran after it
    rt().goto_scene("Level1_1");
    rt().frame({});
    EXPECT_EQ(state().hdgraphics, 0);
    rt().goto_scene("title");
    platform().audio_.calls.clear();
    rt().frame({});
    EXPECT_EQ(state().hdgraphics, 0);
    // Everything is stopped after the title's entities were made; only its own music starts again.
    const auto& calls = platform().audio_.calls;
    const auto stop_all = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.op == "stop_all"; });
    ASSERT_NE(stop_all, calls.end());
    for (auto c = stop_all + 1; c != calls.end(); ++c) EXPECT_EQ(c->name, "snd_muzyka_menu") << c->op;
}

TEST_F(RealGame, TheControllerCarriesItsCountersThroughARestart) {
    start("Level1_1");
    state().score = 700;
    state().coins = 12;
    state().lives = 2;
    state().apples = 5;
    controller()->fadein = 1;
    const auto id = controller()->id();
    rt().restart_scene();
    rt().frame({});
    EXPECT_EQ(rt().count("control"), 1);
    EXPECT_EQ(controller()->id(), id);
    EXPECT_EQ(controller()->fadein, 1);
    EXPECT_EQ(state().score, 700);
    EXPECT_EQ(state().lives, 2);
    EXPECT_EQ(controller()->ingame, 1);
    // Entering the level anew (not a restart) makes a fresh controller with fresh counters.
    rt().goto_scene("hd_level");
    rt().frame({});
    EXPECT_NE(controller()->id(), id);
    EXPECT_EQ(state().score, 0);
    EXPECT_EQ(state().coins, 0);
    EXPECT_EQ(state().lives, 3);
    EXPECT_EQ(state().apples, 0);
}

TEST_F(RealGame, RestartingTheGameClearsTheStateAndStartsAtTheFirstScene) {
    start("hd_level");
    state().player = 6;
    state().unlocked[5] = 1;
    state().sounds = 1;
    rt().restart_game();
    rt().frame({});
    EXPECT_EQ(rt().scene_number(), 0);
    EXPECT_EQ(state().player, 6);  // cleared, then set again by the title's start control
    EXPECT_EQ(state().unlocked[5], 0);
    EXPECT_EQ(state().sounds, 0);
    EXPECT_EQ(rt().count("control"), 0);
}

TEST(Startup, AMissingAssetStopsTheStartNamingTheFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("assets_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* part : {"scenes", "sprites", "tilesets"})
        fs::copy(fs::path(GAME_ASSET_DIR) / part, dir / part, fs::copy_options::recursive);
    // What every scene needs stops the start; what one scene needs stops entering that scene, and
    // the scene check names it before anyone plays.
    const struct {
        const char* removed;
        const char* named;
        const char* scene;  // nullptr: the start itself fails
    } cases[] = {{"tilesets/green_hd.png", "green_hd.png", "hd_level"},
                 {"sprites/spr_coin.png", "spr_coin.png", nullptr},
                 {"scenes/manifest.json", "manifest.json", nullptr}};
    for (const auto& c : cases) {
        const fs::path gone = dir / c.removed, kept = dir / (std::string(c.removed) + ".kept");
        fs::rename(gone, kept);
        rt::sdl::HeadlessPlatform platform;
        try {
            game::Game g(platform, dir.string(), 1);
            if (!c.scene) ADD_FAILURE() << c.removed << " missing, yet the game started";
            // One fault for each scene that uses it, each naming it.
            const auto faults = g.check_scenes();
            ASSERT_FALSE(faults.empty()) << c.removed;
            for (const auto& f : faults) EXPECT_NE(f.find(c.named), std::string::npos) << f;
            EXPECT_THROW(g.start(c.scene), game::StartupError);
        } catch (const game::StartupError& e) {
            EXPECT_EQ(c.scene, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        fs::rename(kept, gone);
    }
    fs::remove_all(dir);
}

// A level waiting for its place in the scene order plays by name, after the listed scenes.
TEST(Startup, AMapTheOrderDoesNotListJoinsItsEndWhenNamed) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("unlisted_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* part : {"scenes", "sprites", "tilesets"})
        fs::copy(fs::path(GAME_ASSET_DIR) / part, dir / part, fs::copy_options::recursive);
    std::ofstream(dir / "scenes" / "manifest.json", std::ios::trunc) << R"({"scenes":["title","Level1_1"]})";
    rt::sdl::HeadlessPlatform platform;
    game::Game g(platform, dir.string(), 1);
    const struct {
        const char* name;
        bool plays;
        int count_after;
    } cases[] = {{"hd_level", true, 3}, {"hd_level", true, 3}, {"title", true, 3}, {"poziom_0", false, 3},
                 {"../scenes/hd_level", false, 3}, {"", false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.add_scene(c.name), c.plays);
        EXPECT_EQ(g.runtime().scene_count(), c.count_after);
    }
    EXPECT_EQ(g.runtime().scene_number("hd_level"), 2);
    EXPECT_NO_THROW(g.start("hd_level"));
    EXPECT_EQ(g.runtime().scene_name(), "hd_level");
    fs::remove_all(dir);
}

// --- the program itself ---------------------------------------------------------------------------

struct ProgramRun {
    int code;
    std::string out;
};

ProgramRun run(const std::string& args) {
    const std::string cmd = std::string("SDL_AUDIODRIVER=dummy ") + GAME_BINARY + " " + args + " 2>&1";
    ProgramRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(CommandLine, AWrongValueIsExplainedWithCode2) {
    const struct {
        std::string args, says;
    } cases[] = {
        {"--hero 9 --headless", "--hero"},
        {"--hero x --headless", "--hero: \"x\" is not a whole number"},
        {"--hero 9 --headless", "9 is not within 1 to 8"},
        {"--scale 0 --headless", "--scale"},
        {"--frames -3 --headless", "--frames"},
        {"--bogus", "bogus"},
        {"--scene nowhere --headless", "no scene named nowhere; the scenes are: title, Level1_1"},
        {"--replay /nonexistent.replay", "--replay"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

// With a window the game stops by itself after --frames, and --timings tells each start-up phase
// and the memory at exit, for tools that measure the real program.
TEST(CommandLine, AWindowStopsAfterItsFramesAndTellsItsTimings) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("XDG_DATA_HOME", testing::TempDir().c_str(), 1);  // keep the per-user folder out of the home
    const ProgramRun r = run("--scene Level1_1 --frames 5 --timings");
    EXPECT_EQ(r.code, 0) << r.out;
    for (const char* phase : {"platform", "sprites", "sounds", "scene order", "first scene", "first frame presented"})
        EXPECT_NE(r.out.find(std::string("timings: ") + phase + " "), std::string::npos) << phase << "\n" << r.out;
#if defined(__linux__)
    EXPECT_NE(r.out.find("timings: resident memory at exit "), std::string::npos) << r.out;
#endif
}

// A high-resolution level started on its own plays the large hero it is made for, not a tiny
// stand-in; a chosen hero stays chosen.
TEST(CommandLine, AHighResolutionSceneWithoutAHeroPlaysHeroSix) {
    const std::string trace = testing::TempDir() + "hd_" + std::to_string(::getpid()) + ".jsonl";
    for (auto [args, player] : {std::pair{"--scene hd_level", "\"player\":6"}, {"--scene hd_level --hero 2", "\"player\":2"},
                                {"--scene Level1_1", "\"player\":1"}}) {
        const ProgramRun r = run(std::string(args) + " --headless --frames 1 --trace " + trace);
        EXPECT_EQ(r.code, 0) << r.out;
        std::ifstream in(trace);
        std::string line;
        std::getline(in, line);
        EXPECT_NE(line.find(player), std::string::npos) << args << ": " << line;
    }
    std::remove(trace.c_str());
}

TEST(CommandLine, ABadReplayFileNamesItsLine) {
    const std::string path = testing::TempDir() + "bad_" + std::to_string(::getpid()) + ".replay";
    std::ofstream(path) << "scene Level1_1\nframes\n10 right\n3 jupm\n";
    const ProgramRun r = run("--replay " + path);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find(":4: unknown input \"jupm\""), std::string::npos) << r.out;
    std::remove(path.c_str());
}

TEST(CommandLine, TheSameReplayGivesTheSameHashAndRecordingRoundTrips) {
    const std::string dir = testing::TempDir();
    const std::string replay = dir + "run_" + std::to_string(::getpid()) + ".replay";
    const std::string again = replay + ".again";
    std::ofstream(replay) << "scene Level1_1\nhero 1\nseed 9\nframes\n20 right\n5 right space\n30 left\n1 f12\n40\n";
    const ProgramRun a = run("--replay " + replay + " --record " + again);
    const ProgramRun b = run("--replay " + replay);
    ASSERT_EQ(a.code, 0) << a.out;
    EXPECT_NE(a.out.find("state hash: "), std::string::npos);
    EXPECT_EQ(a.out, b.out);
    const ProgramRun c = run("--replay " + again);  // what was recorded plays back to the same state
    EXPECT_EQ(c.out, a.out);
    std::remove(replay.c_str());
    std::remove(again.c_str());
}

// A headless run draws only the frame it saves: the state is the same as with every frame drawn,
// and so is the picture.
TEST(CommandLine, AScreenshotRunDrawsOneFrameAndSavesTheSamePicture) {
    const std::string png = testing::TempDir() + "one_" + std::to_string(::getpid()) + ".png";
    const ProgramRun shot = run("--headless --scene Level1_1 --frames 90 --screenshot " + png);
    const ProgramRun plain = run("--headless --scene Level1_1 --frames 90");
    ASSERT_EQ(shot.code, 0) << shot.out;
    EXPECT_EQ(shot.out, plain.out);

    rt::sdl::HeadlessPlatform platform;
    game::Game g(platform, GAME_ASSET_DIR, 1);
    g.state().player = 1;
    g.start("Level1_1");
    for (int i = 0; i < 90; ++i) g.runtime().frame({});
    const std::string every = png + ".every.png";
    std::string error;
    ASSERT_TRUE(platform.canvas().save_png(every, error)) << error;
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(png), bytes(every));
    std::remove(png.c_str());
    std::remove(every.c_str());
}

TEST(CommandLine, HeadlessScreenshotAndTrace) {
    const std::string png = testing::TempDir() + "shot_" + std::to_string(::getpid()) + ".png";
    const std::string trace = png + ".jsonl";
    const ProgramRun r = run("--headless --scene Level1_1 --frames 3 --screenshot " + png + " --trace " + trace);
    ASSERT_EQ(r.code, 0) << r.out;
    std::ifstream shot(png, std::ios::binary);
    char magic[4] = {};
    shot.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    std::ifstream t(trace);
    std::string line;
    int lines = 0;
    while (std::getline(t, line)) {
        // First the state as the scene's creation left it, then one line per frame.
        EXPECT_NE(line.find("\"frame\":" + std::to_string(lines)), std::string::npos) << line.substr(0, 40);
        ++lines;
        EXPECT_NE(line.find("\"scene\":\"Level1_1\""), std::string::npos);
        EXPECT_NE(line.find("\"lives\":3"), std::string::npos);
        // Every field the rules name can be read from outside.
        for (const char* field : {"\"id\":", "\"image\":\"spr_", "\"image_index\":", "\"image_speed\":",
                                  "\"image_xscale\":", "\"image_alpha\":", "\"stopcontrol\":", "\"charging\":",
                                  "\"death\":", "\"jumpsp\":", "\"walksp\":"})
            EXPECT_NE(line.find(field), std::string::npos) << field;
    }
    EXPECT_EQ(lines, 4);
    std::remove(png.c_str());
    std::remove(trace.c_str());
}

} // namespace
