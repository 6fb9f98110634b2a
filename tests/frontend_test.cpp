// The front end on the real game: the keyboard and pad menu, the sound switch and the music across
// scenes, the exit key, the page and scene buttons, the start-up entities, double taps, the
// backdrops, and replays from the title into the levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "frontend/backdrops.hpp"
#include "frontend/buttons.hpp"
#include "frontend/main_menu.hpp"
#include "runtime/replay.hpp"
#include "runtime/scene_data.hpp"
#include "runtime/sdl/platforms.hpp"

namespace {

using rt::key::down;
using rt::key::enter;
using rt::key::space;
using rt::key::up;

struct DrawCall {
    int texture;
    rt::IRect src;
    rt::FRect dst;
};

// Passes everything on to the real canvas and keeps the pictures drawn in the last frame.
class RecordingCanvas : public rt::Canvas {
public:
    explicit RecordingCanvas(rt::Canvas& inner) : inner_(inner) {}
    int create_texture(const rt::Image& image) override { return inner_.create_texture(image); }
    void update_texture(int texture, const rt::Image& image) override { inner_.update_texture(texture, image); }
    void begin_frame(int w, int h, rt::Color clear) override {
        draws.clear();
        inner_.begin_frame(w, h, clear);
    }
    void draw_texture(int texture, const rt::IRect& src, const rt::FRect& dst, double angle, double cx, double cy, bool fx,
                      bool fy, rt::Color tint, double alpha) override {
        draws.push_back({texture, src, dst});
        inner_.draw_texture(texture, src, dst, angle, cx, cy, fx, fy, tint, alpha);
    }
    void fill_rect(const rt::FRect& dst, rt::Color color, double alpha) override { inner_.fill_rect(dst, color, alpha); }
    void end_frame() override { inner_.end_frame(); }
    bool save_png(const std::string& path, std::string& error) override { return inner_.save_png(path, error); }

    std::vector<DrawCall> draws;

private:
    rt::Canvas& inner_;
};

// The headless platform, watched: every picture drawn, and how many sound calls had been made when
// each page was opened.
struct WatchedPlatform : rt::sdl::HeadlessPlatform {
    struct Opened {
        std::string url;
        size_t sound_calls_before;
    };
    struct Pages : rt::Browser {
        const rt::RecordingAudio* audio = nullptr;
        std::vector<Opened> opened;
        void open_url(const std::string& url) override { opened.push_back({url, audio->calls.size()}); }
    };

    RecordingCanvas recorder{rt::sdl::HeadlessPlatform::canvas()};
    Pages pages;

    WatchedPlatform() { pages.audio = &audio_; }
    rt::Canvas& canvas() override { return recorder; }
    rt::Browser& browser() override { return pages; }
};

rt::RawInput keys(std::initializer_list<int> held) {
    rt::RawInput in;
    for (int k : held) in.keys.set(static_cast<size_t>(k));
    return in;
}

// Pads `connected` plugged in, `button` held on pad `slot` (none when slot is -1).
rt::RawInput pads(std::initializer_list<int> connected, int slot = -1, int button = 0) {
    rt::RawInput in;
    for (int p : connected) in.pads[static_cast<size_t>(p)].connected = true;
    if (slot >= 0) in.pads[static_cast<size_t>(slot)].held.set(static_cast<size_t>(button - rt::pad::first));
    return in;
}

// `n` presses of a key, each followed by a frame with the key up.
std::vector<rt::RawInput> presses(int key, int n) {
    std::vector<rt::RawInput> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(keys({key}));
        out.push_back({});
    }
    return out;
}

std::vector<rt::RawInput> join(std::initializer_list<std::vector<rt::RawInput>> parts) {
    std::vector<rt::RawInput> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The real game on a platform of its own: a table's rows each call SetUp for a fresh start.
struct FrontEnd : ::testing::Test {
    std::unique_ptr<WatchedPlatform> watched;
    std::unique_ptr<game::Game> g;

    void SetUp() override {
        g.reset();
        watched = std::make_unique<WatchedPlatform>();
        g = std::make_unique<game::Game>(*watched, GAME_ASSET_DIR, 1);
    }
    WatchedPlatform& platform() const { return *watched; }
    rt::Runtime& rt() { return g->runtime(); }
    void frame(const rt::RawInput& in = {}) { rt().frame(in); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    rt::Entity& first(const char* type) {
        rt::Entity* e = rt().first(type);
        if (!e) throw std::runtime_error(std::string("no ") + type + " in " + rt().scene_name());
        return *e;
    }
    int plays(const std::string& name) const { return platform().audio_.plays(name); }
    // The master gain as the game last set it (1 until it sets one).
    double gain() const {
        for (auto it = platform().audio_.calls.rbegin(); it != platform().audio_.calls.rend(); ++it)
            if (it->op == "gain") return std::stod(it->name);
        return 1;
    }
    // A touch going down in the middle of an entity's tap area, in window pixels.
    rt::RawInput touch(const rt::Entity& e) const {
        const rt::IRect box = e.bbox();
        const auto& view = g->runtime().view();
        const rt::Letterbox lb = rt::Letterbox::fit(platform().window_width(), platform().window_height(), view.width, view.height);
        rt::RawInput in;
        rt::RawInput::Pointer p;
        p.x = static_cast<int>(lb.offset_x + ((box.left + box.right) / 2.0 - view.x) * lb.scale);
        p.y = static_cast<int>(lb.offset_y + ((box.top + box.bottom) / 2.0 - view.y) * lb.scale);
        in.pointers.push_back(p);
        return in;
    }
    void tap(const char* type) {
        frame(touch(first(type)));
        frame();
    }

    // The title as it stands, but with the main menu alone in it: the touch start control beside
    // it selects the large hero for touch players, and the menu's own rules are seen without it.
    void start_menu() {
        rt::SceneRules rules;
        rules.types = &rt().types();
        rules.start_codes = {game::start_code::title, game::start_code::level_hd, game::start_code::level_low};
        const std::string dir = std::string(GAME_ASSET_DIR) + "/scenes/";
        const std::vector<std::string> names = g->scene_names();
        const rt::TypeId menu = rt().types().id("mainmenu");
        rt().set_scenes(names, [=](int n) {
            const std::string& name = names[static_cast<size_t>(n)];
            rt::SceneData s = rt::load_scene(name, dir + name + ".tmj", rules);
            if (name == "title") std::erase_if(s.objects, [&](const rt::Placement& p) { return p.type != menu; });
            return s;
        });
        rt().start(rt().scene_number("title"));
    }
    game::MainMenu& menu() { return static_cast<game::MainMenu&>(first("mainmenu")); }

    // A room as wide as asked, holding one backdrop, with a view of the given size that stays
    // where a test puts it.
    void start_backdrop_room(const char* type, int width, int view_w, int view_h, double world = 0) {
        rt::SceneData s;
        s.name = "room";
        s.width = width;
        s.height = view_h;
        s.tile_width = s.tile_height = 32;
        s.view_width = view_w;
        s.view_height = view_h;
        rt::Placement p;
        p.type = rt().types().id(type);
        if (world > 0) p.properties.values.push_back({"world", world, ""});
        s.objects.push_back(p);
        rt().set_scenes({s});
        rt().start(0);
    }
    // Where each copy of a sprite's first frame was drawn in the last frame, in view pixels.
    std::vector<double> lefts(const std::string& sprite) {
        const rt::SpriteId id = rt().sprites().id(sprite);
        const rt::Sprite& sp = rt().sprites().get(id);
        std::vector<double> out;
        if (sp.frames.empty()) return out;
        const rt::TextureRegion& r = sp.frames[0];
        for (const DrawCall& d : platform().recorder.draws)
            if (d.texture == rt().sprites().texture(r.page) && d.src.left == r.src.left && d.src.top == r.src.top &&
                d.src.right == r.src.right && d.src.bottom == r.src.bottom)
                out.push_back(d.dst.x);
        std::sort(out.begin(), out.end());
        return out;
    }
};

// --- the main menu -------------------------------------------------------------------------------

TEST_F(FrontEnd, TheMainMenuMovesChoosesAndLeadsToTheHerosScene) {
    const std::string next = "next";  // the scene after the title in scene order
    const struct Case {
        const char* what;
        std::vector<rt::RawInput> frames;  // from the menu's first frame
        const char* scene;                 // where the frames end: "" for the title
        double submenu, selector, player, gamepad;
        int beeps, coins;
        bool ended;
    } cases[] = {
        {"a choose press in the first frame is ignored", {keys({space})}, "", 0, 1, 1, 4, 0, 0, false},
        {"Start opens the heroes on BASTIGO; the same press starts no game", {{}, keys({space})}, "", 1, 1, 1, 4, 0, 1, false},
        {"enter chooses as space does", {{}, keys({enter})}, "", 1, 1, 1, 4, 0, 1, false},
        {"up on the first row beeps and stays", {keys({up})}, "", 0, 1, 1, 4, 1, 0, false},
        {"down stops at the last row of the list on show", join({presses(down, 3)}), "", 0, 2, 1, 4, 3, 0, false},
        {"down on row 8 beeps and stays", join({{{}, keys({space})}, presses(down, 8)}), "", 1, 8, 1, 4, 8, 1, false},
        {"BASTIGO is hero 1 in the next scene", {{}, keys({space}), {}, keys({space})}, "next", -1, -1, 1, 4, 0, 1, false},
        {"BASTIGO HD is hero 6 in hd_level", join({{{}, keys({space})}, presses(down, 5), {keys({space})}}), "hd_level", -1,
         -1, 6, 4, 5, 1, false},
        {"MENDIRO HD is hero 7 in hd_level", join({{{}, keys({space})}, presses(down, 6), {keys({space})}}), "hd_level", -1,
         -1, 7, 4, 6, 1, false},
        {"FALCINO is hero 8 in the next scene", join({{{}, keys({space})}, presses(down, 7), {keys({space})}}), "next", -1,
         -1, 8, 4, 7, 1, false},
        {"End Game ends the game", {{}, keys({down}), {}, keys({space})}, "", 0, 2, 1, 4, 1, 0, true},
        {"the first connected pad chooses; a later one does nothing",
         {pads({1, 3}), pads({1, 3}, 3, rt::pad::face1), pads({1, 3}), pads({1, 3}, 1, rt::pad::face1)}, "", 1, 1, 1, 1, 0, 1,
         false},
        {"the pad in use moves the cursor", {pads({0}), pads({0}, 0, rt::pad::dpad_down)}, "", 0, 2, 1, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        g->state().player = 5;  // whatever came before, the menu starts on hero 1
        start_menu();
        const std::string title_next = g->scene_names().at(static_cast<size_t>(rt().scene_number("title") + 1));
        EXPECT_EQ(g->state().player, 1) << c.what;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            frame(c.frames[i]);
            if (i + 1 < c.frames.size()) {
                EXPECT_EQ(g->state().player, 1) << c.what << ", frame " << i + 1;
            }
        }
        const std::string scene = std::string(c.scene) == next ? title_next : std::string(c.scene).empty() ? "title" : c.scene;
        EXPECT_EQ(rt().ended(), c.ended) << c.what;
        EXPECT_EQ(rt().scene_name(), scene) << c.what;
        EXPECT_EQ(g->state().player, c.player) << c.what;
        EXPECT_EQ(g->state().gamepad, c.gamepad) << c.what;
        EXPECT_EQ(plays("sfx_beep"), c.beeps) << c.what;
        EXPECT_EQ(plays("sfx_coin"), c.coins) << c.what;
        if (scene == "title" && !c.ended) {
            EXPECT_EQ(menu().submenu, c.submenu) << c.what;
            EXPECT_EQ(menu().selector, c.selector) << c.what;
            EXPECT_EQ(menu().menusize, c.submenu == 1 ? 8 : 2) << c.what;
        }
    }
}

// --- the sound switch and the music ---------------------------------------------------------------

TEST_F(FrontEnd, TheSoundSwitchTogglesOncePerTapAndShowsWhatIsHeard) {
    const struct Case {
        const char* what;
        std::vector<int> holds;  // frames each touch is held, one frame up between touches
        double sounds;
        const char* image;
        double gain;
    } cases[] = {
        {"a tap switches every sound off", {1}, 1, "spr_dzwiek_off", 0},
        {"a second tap switches it on again", {1, 1}, 0, "spr_dzwiek_on", 1},
        {"holding the switch down toggles it once", {30}, 1, "spr_dzwiek_off", 0},
    };
    for (const Case& c : cases) {
        SetUp();
        g->start("title");
        frame();
        const rt::RawInput press = touch(first("dzwiek_on"));
        for (int hold : c.holds) {
            platform().audio_.calls.clear();
            for (int i = 0; i < hold; ++i) {
                frame(press);
                // The image follows in the frame of the tap.
                EXPECT_EQ(rt().sprites().get(first("dzwiek_on").sprite()).name,
                          g->state().sounds == 1 ? "spr_dzwiek_off" : "spr_dzwiek_on")
                    << c.what;
            }
            frame();
            // The gain changes first: the coin of switching off is silent, of switching on heard.
            const auto& calls = platform().audio_.calls;
            auto coin = std::find_if(calls.begin(), calls.end(), [](const auto& k) { return k.op == "play" && k.name == "sfx_coin"; });
            ASSERT_NE(coin, calls.end()) << c.what;
            EXPECT_EQ(coin->priority, 0) << c.what;
            ASSERT_NE(coin, calls.begin()) << c.what;
            EXPECT_EQ(std::prev(coin)->op, "gain") << c.what;
            EXPECT_EQ(plays("sfx_coin"), 1) << c.what;
        }
        EXPECT_EQ(g->state().sounds, c.sounds) << c.what;
        EXPECT_EQ(rt().sprites().get(first("dzwiek_on").sprite()).name, c.image) << c.what;
        EXPECT_EQ(gain(), c.gain) << c.what;
    }
}

// A scene's music starts silently after the sound was switched off, so the switch still shows
// what is heard wherever the player goes, and is heard once the sound is switched on again.
TEST_F(FrontEnd, SwitchedOffTheSoundStaysOffInEveryScene) {
    g->state().player = 1;
    g->start("title");
    frame();
    tap("dzwiek_on");
    ASSERT_EQ(gain(), 0);
    const size_t muted_at = platform().audio_.calls.size();
    for (const std::string& scene : g->scene_names()) {
        rt().goto_scene(scene);
        frame();
        for (int i = 0; i < 20; ++i) frame(keys({space, rt::key::right}));  // the heroes jump: sfx_jump
        frames(5);
    }
    rt().goto_scene("title");
    frame();
    for (size_t i = muted_at; i < platform().audio_.calls.size(); ++i)
        EXPECT_NE(platform().audio_.calls[i].op, "gain") << "call " << i;
    EXPECT_EQ(gain(), 0);
    EXPECT_GT(plays("snd_muzyka"), 0);  // the level's music was started, silently
    EXPECT_EQ(g->state().sounds, 1);
    EXPECT_EQ(rt().sprites().get(first("dzwiek_on").sprite()).name, "spr_dzwiek_off");
    tap("dzwiek_on");
    EXPECT_EQ(gain(), 1);
    EXPECT_EQ(rt().sprites().get(first("dzwiek_on").sprite()).name, "spr_dzwiek_on");
}

// A restart of the game clears the switch to "on"; the sound comes back on with it.
TEST_F(FrontEnd, RestartingTheGameSwitchesTheSoundBackOn) {
    g->start("title");
    frame();
    tap("dzwiek_on");
    ASSERT_EQ(gain(), 0);
    rt().restart_game();
    frame();
    frame();
    EXPECT_EQ(g->state().sounds, 0);
    EXPECT_EQ(gain(), 1);
    EXPECT_EQ(rt().sprites().get(first("dzwiek_on").sprite()).name, "spr_dzwiek_on");
}

// Into the credits and back, twice: the title's music plays from the title on, one copy at a time.
TEST_F(FrontEnd, TheTitlesMusicNeverPlaysTwice) {
    g->start("title");
    frame();
    for (int round = 0; round < 2; ++round) {
        tap("kredyty");
        ASSERT_EQ(rt().scene_name(), "room_kredyty");
        frames(10);
        tap("kredyty_strzalka");
        ASSERT_EQ(rt().scene_name(), "title");
        frames(10);
    }
    std::map<std::string, int> playing;
    for (const auto& c : platform().audio_.calls) {
        if (c.op == "stop_all") playing.clear();
        if (c.op == "stop") playing[c.name] = 0;
        if (c.op == "play" && c.loop) {
            ++playing[c.name];
            EXPECT_EQ(playing[c.name], 1) << c.name;
        }
    }
    EXPECT_EQ(playing["snd_muzyka_menu"], 1);
}

// --- the exit key, the buttons and the start-up entities -------------------------------------------

TEST_F(FrontEnd, BackspaceEndsTheGameWhereExitGameStands) {
    for (const auto& [scene, ends] : {std::pair{"title", true}, {"room_kredyty", false}, {"Level1_1", false}}) {
        SetUp();
        g->state().player = 1;
        g->start(scene);
        frame();
        frame(keys({rt::key::backspace}));
        EXPECT_EQ(rt().ended(), ends) << scene;
    }
}

TEST_F(FrontEnd, APageButtonOpensItsAddressThenPlaysTheCoinAndStays) {
    for (const auto& row : game::page_button_rows()) {
        const std::string type(row.type);
        SetUp();
        g->start("title");
        frame();
        platform().audio_.calls.clear();
        tap(type.c_str());
        ASSERT_EQ(platform().pages.opened.size(), 1u) << type;
        EXPECT_EQ(platform().pages.opened[0].url, g->settings().*row.address) << type;
        EXPECT_EQ(platform().pages.opened[0].sound_calls_before, 0u) << type;  // the coin comes after
        EXPECT_EQ(plays("sfx_coin"), 1) << type;
        frames(10);
        EXPECT_EQ(rt().scene_name(), "title") << type;
        EXPECT_EQ(platform().pages.opened.size(), 1u) << type;
    }
}

TEST_F(FrontEnd, SceneButtonsLeadToTheirScreensSilently) {
    for (const auto& row : game::scene_button_rows()) {
        const std::string type(row.type);
        SetUp();
        g->start(type == "kredyty" ? "title" : "room_kredyty");
        frame();
        platform().audio_.calls.clear();
        tap(type.c_str());
        EXPECT_EQ(rt().scene_name(), row.scene) << type;
        EXPECT_EQ(plays("sfx_coin"), 0) << type;
    }
}

// The title sets the device up and starts the advertising service, restricted, before any advert.
TEST_F(FrontEnd, TheTitleSetsUpTheDeviceAndTheAdvertisingService) {
    g->start("title");
    EXPECT_FALSE(platform().double_tap_detection());
    EXPECT_FALSE(platform().drawing_surface());
    EXPECT_EQ(platform().ads_.calls(), (std::vector<std::string>{"restrict", "start " + g->settings().ad_app_id}));
    rt().spawn(0, 0, "show_advert");
    EXPECT_EQ(platform().ads_.calls().back(), "interstitial 117");
}

// --- double taps ---------------------------------------------------------------------------------

// The platform's double-tap rule, as its input reaches the game: frames are 1/60 second.
TEST(DoubleTaps, ASecondQuickTapInOnePlaceIsNoPressWhileDetectionIsOn) {
    const struct Case {
        const char* what;
        bool detection;
        std::vector<int> gaps;     // frames from one tap going down to the next
        std::vector<int> x;        // where each tap goes down
        std::vector<bool> presses;
    } cases[] = {
        {"a quick second tap is a double tap; a third is a press again", true, {0, 5, 5}, {100, 104, 100}, {true, false, true}},
        {"taps half a second apart and more are presses", true, {0, 40}, {100, 100}, {true, true}},
        {"a quick tap elsewhere is a press", true, {0, 5}, {100, 300}, {true, true}},
        {"switched off, every tap is a press", false, {0, 5, 5}, {100, 100, 100}, {true, true, true}},
    };
    for (const Case& c : cases) {
        rt::sdl::HeadlessPlatform platform;
        platform.set_double_tap_detection(c.detection);
        rt::Input in;
        auto poll = [&](bool down, int x) {
            platform.next_input = {};
            if (down) platform.next_input.pointers.push_back({0, x, 200});
            in.begin_frame(platform.poll_input());
        };
        for (size_t i = 0; i < c.gaps.size(); ++i) {
            for (int f = 1; f < c.gaps[i]; ++f) poll(false, 0);
            poll(true, c.x[i]);
            EXPECT_EQ(!in.pointer_presses().empty(), c.presses[i]) << c.what << ", tap " << i + 1;
            EXPECT_EQ(in.double_taps().empty(), c.presses[i]) << c.what << ", tap " << i + 1;
        }
    }
}

// On the title, whose `double_click_off` turned the detection off, two quick taps on the switch
// are two presses.
TEST_F(FrontEnd, TwoQuickTapsOnTheSwitchAreTwoTapsOnceDetectionIsOff) {
    for (bool detection : {false, true}) {
        SetUp();
        g->start("title");
        platform().set_double_tap_detection(detection);
        frame(platform().poll_input());
        const rt::RawInput press = touch(first("dzwiek_on"));
        for (const rt::RawInput& in : {press, rt::RawInput{}, press, rt::RawInput{}}) {
            platform().next_input = in;
            frame(platform().poll_input());
        }
        EXPECT_EQ(g->state().sounds, detection ? 1 : 0) << (detection ? "detection on" : "detection off");
    }
}

// --- backdrops -----------------------------------------------------------------------------------

TEST_F(FrontEnd, ParallaxRowsStartAtTheirShareOfTheViewsLeftAndCoverTheView) {
    const struct Case {
        double camera;
        double far, middle, near;  // scene x where each row starts
    } cases[] = {{0, 0, 0, 0}, {1000, 950, 920, 850}, {10, 10, 9, 9}, {2599, 2469, 2391, 2209}};
    for (const Case& c : cases) {
        SetUp();
        start_backdrop_room("scrollingbg", 3000, 400, 240);
        rt().view().x = c.camera;
        frame();
        ASSERT_EQ(rt().view().x, c.camera);
        const struct {
            const char* sprite;
            double start;
        } rows[] = {{"bg_zielone_far", c.far}, {"bg_zielone_middle", c.middle}, {"bg_zielone_near", c.near}};
        for (const auto& r : rows) {
            const std::vector<double> at = lefts(r.sprite);
            ASSERT_FALSE(at.empty()) << r.sprite;
            EXPECT_EQ(at.front() + c.camera, r.start) << r.sprite << " with the camera at " << c.camera;
            const int w = rt().sprites().get(rt().sprites().id(r.sprite)).frame_width;
            EXPECT_LE(at.front(), 0) << r.sprite;
            EXPECT_GE(at.back() + w, 400) << r.sprite;
        }
    }
}

TEST_F(FrontEnd, AnImageAsWideAsTheSceneIsDrawnTwicePerRow) {
    start_backdrop_room("scrollingbg", 400, 400, 240);
    frame();
    for (const char* layer : {"bg_zielone_far", "bg_zielone_middle", "bg_zielone_near"})
        EXPECT_EQ(lefts(layer), (std::vector<double>{0, 400})) << layer;
}

TEST_F(FrontEnd, AStillBackdropStaysPutWhileTheCameraMoves) {
    for (const auto& row : game::still_backdrop_rows()) {
        SetUp();
        start_backdrop_room(std::string(row.type).c_str(), 3000, 400, 240);
        for (double camera : {0.0, 700.0, 1500.0, 300.0, 0.0}) {
            rt().view().x = camera;
            frame();
            EXPECT_EQ(lefts(std::string(row.image)), (std::vector<double>{0})) << row.type << " at " << camera;
        }
    }
}

// The high-resolution view shows the twins drawn for it; the world property picks the layers.
TEST_F(FrontEnd, EachBackdropShowsTheArtMadeForItsViewAndWorld) {
    const struct Case {
        const char* type;
        double world;
        int view_w, view_h;
        const char* shown;
    } cases[] = {
        {"scrollingbg", 0, 400, 240, "bg_zielone_far"},
        {"scrollingbg", 0, 1200, 720, "bg_zielone_far_hd"},
        {"scrollingbg", 5, 400, 240, "bg_zima_far"},
        {"scrollingbg", 7, 1200, 720, "bg_wild_west_near_hd"},
        {"draw_tlo_zielone", 0, 400, 240, "bg_tlo_zielone"},
        {"draw_jaskinia_tlo", 0, 1200, 720, "bg_tlo_jaskinia_hd"},
    };
    for (const Case& c : cases) {
        SetUp();
        start_backdrop_room(c.type, 4000, c.view_w, c.view_h, c.world);
        frame();
        EXPECT_FALSE(lefts(c.shown).empty()) << c.type << " world " << c.world << " in " << c.view_w << "x" << c.view_h;
    }
}

// Every backdrop's picture and its high-resolution twin are there, at the sizes of the two views.
TEST_F(FrontEnd, EveryBackdropHasItsPictureAndItsTwin) {
    std::vector<std::string> pictures;
    for (const auto& w : game::parallax_worlds())
        for (auto layer : {w.far, w.middle, w.near}) pictures.emplace_back(layer);
    for (const auto& row : game::still_backdrop_rows()) pictures.emplace_back(row.image);
    auto& bank = rt().sprites();
    for (const std::string& name : pictures) {
        const rt::SpriteId low = bank.find(name), high = bank.find(name + "_hd");
        ASSERT_NE(low, rt::no_sprite) << name;
        ASSERT_NE(high, rt::no_sprite) << name + "_hd";
        EXPECT_EQ(bank.get(low).frame_width, 400) << name;
        EXPECT_EQ(bank.get(low).frame_height, 240) << name;
        EXPECT_EQ(bank.get(high).frame_width, 1200) << name;
        EXPECT_EQ(bank.get(high).frame_height, 720) << name;
    }
}

// --- whole runs from the title -------------------------------------------------------------------

TEST(FrontEndReplays, FromTheTitleIntoTheLevels) {
    const struct Case {
        const char* replay;
        std::vector<std::string> scenes;  // every scene entered, in order
        double player;
    } cases[] = {
        {"title_menu_level1_1.replay", {"title", "Level1_1"}, 1},
        {"title_menu_hd_level.replay", {"title", "hd_level"}, 6},
        {"title_credits_tour.replay", {"title", "room_kredyty", "title", "Level1_1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replay);
        const rt::Replay r = rt::read_replay(std::string(GAME_SOURCE_DIR) + "/tests/replays/" + c.replay);
        rt::sdl::HeadlessOptions o;
        o.window_width = r.window_width;
        o.window_height = r.window_height;
        rt::sdl::HeadlessPlatform platform(o);
        platform.set_drawing(false);
        game::Game g(platform, GAME_ASSET_DIR, r.seed);
        g.state().player = r.hero;
        g.start(r.scene);
        std::vector<std::string> entered{g.runtime().scene_name()};
        for (rt::ReplayPlayer play(r); !play.done();) {
            platform.next_input = play.next();
            g.runtime().frame(platform.poll_input());
            if (g.runtime().scene_name() != entered.back()) entered.push_back(g.runtime().scene_name());
        }
        EXPECT_EQ(entered, c.scenes);
        EXPECT_EQ(g.state().player, c.player);
        EXPECT_NE(g.runtime().first("player"), nullptr);  // the hero is alive at the end
        EXPECT_EQ(g.runtime().first("player_death"), nullptr);
    }
}

} // namespace
