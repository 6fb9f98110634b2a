// The camera on rooms made in code, played by the real heroes with scripted input on both view
// sizes: a jump leaves the view's height alone, a double jump keeps the ground in view, landing on a
// ledge and falling into a pit move the view over several frames, running looks ahead and a turn
// shifts the look-ahead gradually, the view stays inside the scene, and a scene start or restart
// places it at once. In every frame of every case, and of every stored replay through the real
// levels, the hero stays wholly in view and the view keeps to whole pixels inside the scene.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game_stage.hpp"
#include "app/game.hpp"
#include "runtime/replay.hpp"

namespace {

using rt::key::left;
using rt::key::right;
using rt::key::space;

// What the README promises of the camera.
constexpr double look_ahead = 0.1;  // of the view width: a running hero's distance behind the middle
constexpr double top_speed = 0.07;  // of the view height: the most the view moves in a frame

struct Hold {
    int frames;
    std::vector<int> keys;
};

// What the room holds beside flat ground across its width.
enum class Shape {
    flat,
    ledge,        // a one-way ledge above the start, within a jump
    pit,          // a gap just right of the start, with a floor far below
    scene_bottom  // the scene ends just below the ground, so the view sits on its bottom edge
};

// One scale for the low-resolution view (400 x 240, tiles of 32) and the high-resolution one
// (1200 x 720, tiles of 96).
struct Scale {
    bool hd;
    double hero;
    int view_w, view_h, tile;
};
constexpr Scale low{.hd = false, .hero = 1, .view_w = 400, .view_h = 240, .tile = 32};
constexpr Scale high{.hd = true, .hero = 6, .view_w = 1200, .view_h = 720, .tile = 96};

struct Frame {
    double view_x, view_y;
    rt::IRect hero;
    double hero_x, hero_y;
    rt::EntityId hero_id;  // a new one after a scene (re)start
};

// The hero's feet, in view pixels from the view's top.
double feet_on_screen(const Frame& f) { return f.hero_y - f.view_y; }

// What holds in every frame: whole pixels inside the scene, the hero wholly in view with its feet
// above the view's lowest eighth (a falling hero sees where it falls) unless the view stands on
// the scene's bottom edge, and no move of the view's height beyond its top speed, except where a
// scene (re)start placed it.
void expect_steady_and_in_view(const std::vector<Frame>& log, const rt::Runtime& rt) {
    const double w = rt.view().width, h = rt.view().height;
    const long long scene_w = rt.scene_width();
    const double max_x = scene_w - w, max_y = rt.scene_height() - h;
    for (size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Frame& f = log[i];
        ASSERT_EQ(f.view_x, std::floor(f.view_x));
        ASSERT_EQ(f.view_y, std::floor(f.view_y));
        ASSERT_GE(f.view_x, 0);
        ASSERT_LE(f.view_x, max_x);
        ASSERT_GE(f.view_y, 0);
        ASSERT_LE(f.view_y, max_y);
        // A hero at the scene's edge may stand partly beyond it, and out of view there.
        ASSERT_GE(std::max(f.hero.left, 0LL), f.view_x);
        ASSERT_LE(std::min(f.hero.right, scene_w), f.view_x + w);
        ASSERT_GE(f.hero.top, f.view_y);
        ASSERT_LE(f.hero.bottom, f.view_y + h);
        if (f.view_y < max_y) {
            ASSERT_LE(feet_on_screen(f), h * 7 / 8);
        }
        if (i > 0 && f.hero_id == log[i - 1].hero_id) {
            ASSERT_LE(std::abs(f.view_y - log[i - 1].view_y), top_speed * h);
        }
    }
}

// The frame as the camera shows it; nothing while the hero is gone (dying).
std::optional<Frame> snap(const rt::Runtime& rt) {
    const rt::Entity* p = rt.first(rt.types().id("player"));
    if (!p) return std::nullopt;
    return Frame{rt.view().x, rt.view().y, p->bbox(), p->x, p->y, p->id()};
}

// The real game on the built assets, one room at a time, recording the view and the hero after
// every frame.
struct CameraStage : ::testing::Test {
    rt::sdl::HeadlessPlatform platform;
    game::Game game{platform, GAME_ASSET_DIR, 1};
    long long ground_y = 0;
    std::vector<Frame> log;

    rt::Runtime& rt() { return game.runtime(); }

    // A room `widths` views wide and four views tall (two on the scene's bottom), the hero standing
    // on the ground `at` views from its left edge. The hero is a placed object, so a restart puts
    // it back.
    void room(Scale s, Shape shape, int widths = 6, double at = 2) {
        const int k = s.tile, w = s.view_w * widths;
        const int h = s.view_h * (shape == Shape::scene_bottom ? 2 : 4);
        ground_y = shape == Shape::scene_bottom ? h - 2 * k : h / 2;
        const double start_x = s.view_w * at;
        rt::SceneData d = test::room_data(rt(), w, h, s.hd, false, 0);
        d.view_width = s.view_w;
        d.view_height = s.view_h;
        d.follow = "player";
        const rt::TypeId solid = rt().types().id("solid");
        const long long x0 = static_cast<long long>(start_x);
        if (shape == Shape::pit) {
            d.terrain.push_back({solid, {0, ground_y, x0 + k, ground_y + k}});
            d.terrain.push_back({solid, {x0 + 8 * k, ground_y, w, ground_y + k}});
            d.terrain.push_back({solid, {0, ground_y + 12 * k, w, ground_y + 13 * k}});
        } else {
            d.terrain.push_back({solid, {0, ground_y, w, ground_y + k}});
        }
        const long long ledge_y = ground_y - 2 * k;
        if (shape == Shape::ledge)
            d.terrain.push_back({rt().types().id("oneway"), {x0 - 2 * k, ledge_y, x0 + 2 * k, ledge_y + k / 2}});
        rt::Placement hero;
        hero.type = rt().types().id("player");
        hero.x = start_x;
        hero.y = static_cast<double>(ground_y);
        d.objects.push_back(hero);
        game.state().player = s.hero;
        log.clear();
        test::start_room(rt(), d);
        record();
    }
    void record() {
        const std::optional<Frame> f = snap(rt());
        ASSERT_TRUE(f);
        log.push_back(*f);
    }
    void play(const std::vector<Hold>& script) {
        for (const Hold& h : script)
            for (int i = 0; i < h.frames; ++i) {
                rt::RawInput in;
                for (int key : h.keys) in.keys.set(static_cast<size_t>(key));
                rt().frame(in);
                record();
            }
    }
};

TEST_F(CameraStage, TheHeightFollowsLandingsOnNewHeightsAndLeavingTheDeadZoneOnly) {
    struct Case {
        const char* name;
        Scale scale;
        Shape shape;
        std::vector<Hold> script;
        bool still;           // the view's height never changes
        bool ground_in_view;  // the top of the ground below the start is on screen in every frame
        int moving_frames;    // at least this many frames move the view's height
        int way;              // every move of the height goes this way: -1 up, 1 down, 0 either
    };
    const std::vector<Case> cases{
        {"a jump, low resolution", low, Shape::flat, {{1, {space}}, {80, {space}}}, true, true, 0, 0},
        {"a jump, high resolution", high, Shape::flat, {{1, {space}}, {80, {space}}}, true, true, 0, 0},
        {"a double jump at its top, low resolution", low, Shape::flat,
         {{1, {space}}, {22, {space}}, {1, {}}, {1, {space}}, {100, {space}}}, false, true, 0, 0},
        {"a double jump at its top, high resolution", high, Shape::flat,
         {{1, {space}}, {20, {space}}, {1, {}}, {1, {space}}, {100, {space}}}, false, true, 8, 0},
        {"a jump onto a ledge, low resolution", low, Shape::ledge, {{1, {space}}, {40, {space}}, {100, {}}}, false,
         true, 8, -1},
        {"a jump onto a ledge, high resolution", high, Shape::ledge, {{1, {space}}, {40, {space}}, {100, {}}}, false,
         true, 8, -1},
        {"a fall into a pit, low resolution", low, Shape::pit, {{40, {right}}, {150, {}}}, false, false, 8, 1},
        {"a fall into a pit, high resolution", high, Shape::pit, {{40, {right}}, {150, {}}}, false, false, 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        room(c.scale, c.shape);
        play(c.script);
        expect_steady_and_in_view(log, rt());
        int moving = 0;
        for (size_t i = 1; i < log.size(); ++i) {
            const double dy = log[i].view_y - log[i - 1].view_y;
            moving += dy != 0;
            if (c.way != 0) {
                EXPECT_GE(dy * c.way, 0) << "frame " << i;
            }
        }
        if (c.still) {
            EXPECT_EQ(moving, 0);
        }
        EXPECT_GE(moving, c.moving_frames);
        if (c.ground_in_view)
            for (const Frame& f : log) {
                ASSERT_GT(ground_y, f.view_y);
                ASSERT_LT(ground_y, f.view_y + c.scale.view_h);
            }
        // At rest again, on whatever height, the hero is framed as it was at the start.
        EXPECT_EQ(log.back().view_y, log[log.size() - 2].view_y);
        EXPECT_NEAR(feet_on_screen(log.back()), feet_on_screen(log.front()), 1);
        if (c.shape != Shape::flat) {
            EXPECT_NE(log.back().hero_y, log.front().hero_y);  // the hero did reach a new height
        }
    }
}

TEST_F(CameraStage, RunningLooksAheadAndATurnShiftsTheLookAheadGradually) {
    for (const Scale s : {low, high}) {
        SCOPED_TRACE(s.hd ? "high resolution" : "low resolution");
        room(s, Shape::flat, 8, 4);
        const double w = s.view_w;
        auto on_screen = [](const Frame& f) { return f.hero_x - f.view_x; };
        play({{120, {right}}});
        EXPECT_NEAR(on_screen(log.back()), w / 2 - look_ahead * w, 1);
        const size_t turn = log.size();
        play({{200, {left}}});
        EXPECT_NEAR(on_screen(log.back()), w / 2 + look_ahead * w, 1);
        expect_steady_and_in_view(log, rt());
        // The hero crosses from left of the middle to right of it on screen over many frames.
        size_t leaves = 0, arrives = 0;
        for (size_t i = turn; i < log.size(); ++i) {
            ASSERT_LE(std::abs(on_screen(log[i]) - on_screen(log[i - 1])), w / 100) << "frame " << i;
            if (!leaves && on_screen(log[i]) > w / 2 - look_ahead * w + 2) leaves = i;
            if (!arrives && on_screen(log[i]) > w / 2 + look_ahead * w - 2) arrives = i;
        }
        EXPECT_GE(arrives - leaves, 20u);
    }
}

TEST_F(CameraStage, TheViewStaysInsideTheSceneAndIsPlacedAtOnceOnStartAndRestart) {
    for (const Scale s : {low, high}) {
        SCOPED_TRACE(s.hd ? "high resolution" : "low resolution");
        room(s, Shape::scene_bottom, 3, 1.5);
        const double w = s.view_w, h = s.view_h;
        const Frame start = log.front();
        // Before any frame ran: framed, and already on the scene's bottom edge.
        EXPECT_EQ(start.hero_x - start.view_x, w / 2 - look_ahead * w);
        EXPECT_EQ(start.view_y, rt().scene_height() - h);
        play({{60, {}}});
        EXPECT_EQ(log.back().view_x, start.view_x);
        EXPECT_EQ(log.back().view_y, start.view_y);
        play({{400, {right}}});
        EXPECT_EQ(log.back().view_x, rt().scene_width() - w);
        play({{1000, {left}}});
        EXPECT_EQ(log.back().view_x, 0);
        expect_steady_and_in_view(log, rt());
        rt().restart_scene();
        play({{1, {}}});
        EXPECT_EQ(log.back().view_x, start.view_x);
        EXPECT_EQ(log.back().view_y, start.view_y);
    }
}

// Every stored replay through the real levels, deaths and restarts included.
TEST(WholeLevels, TheCameraKeepsTheHeroInViewAndMovesSteadily) {
    std::vector<std::filesystem::path> replays;
    for (const auto& f : std::filesystem::directory_iterator(std::string(GAME_SOURCE_DIR) + "/tests/replays"))
        if (f.path().extension() == ".replay") replays.push_back(f.path());
    std::sort(replays.begin(), replays.end());
    ASSERT_FALSE(replays.empty());
    for (const auto& path : replays) {
        SCOPED_TRACE(path.filename().string());
        const rt::Replay r = rt::read_replay(path.string());
        rt::sdl::HeadlessOptions o;
        o.window_width = r.window_width;
        o.window_height = r.window_height;
        rt::sdl::HeadlessPlatform platform(o);
        platform.set_drawing(false);  // the state is all these look at
        game::Game g(platform, GAME_ASSET_DIR, r.seed);
        g.state().player = r.hero;
        g.start(r.scene);
        std::vector<Frame> log;
        for (rt::ReplayPlayer play(r); !play.done();) {
            platform.next_input = play.next();
            g.runtime().frame(platform.next_input);
            if (const auto f = snap(g.runtime())) log.push_back(*f);
        }
        EXPECT_GT(static_cast<long long>(log.size()), r.frame_count() / 2);
        expect_steady_and_in_view(log, g.runtime());
    }
}

} // namespace
