// The level controller: the pause menu as a state machine, the menu lock, the coin rule, the
// restart keys, pausing on focus loss, and coins.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "game/level_controller.hpp"
#include "runtime/replay.hpp"
#include "game_stage.hpp"

namespace {

using game::LevelController;

// Wider than the view, so the view is letterboxed.
rt::sdl::HeadlessOptions wide_window() {
    rt::sdl::HeadlessOptions o;
    o.window_width = 1200;
    o.window_height = 480;
    return o;
}

// Each test, and each row of a table, plays the first level of a new game with hero 1.
struct Controller : test::GameStage {
    Controller() : GameStage(wide_window()) {}

    void new_level() {
        fresh();
        state().player = 1;
        start("Level1_1");
    }
    LevelController& control() { return *static_cast<LevelController*>(rt().first("control")); }
    void press(int key) { frames(1, {key}); }
    void press_pad(int button) {
        rt::RawInput in;
        in.pads[0].connected = true;
        in.pads[0].held.set(static_cast<size_t>(button - rt::pad::first));
        frame(in);
    }
    int menu_sounds() { return plays("sfx_coin") + plays("sfx_beep"); }
};

TEST_F(Controller, ThePauseMenuMovesBetweenItsStates) {
    enum class Start { playing, main, confirm };
    const struct Row {
        const char* what;
        Start start;
        double selector;
        double ingame;
        int key;
        double pause, submenu, next_selector, menusize;
        const char* sound;  // nullptr: none
        bool restarted, opened_page;
    } rows[] = {
        {"pause", Start::playing, 1, 1, rt::key::enter, 1, 0, 1, 3, "sfx_coin", false, false},
        {"no pausing outside a level", Start::playing, 1, 0, rt::key::enter, 0, 0, 1, 3, nullptr, false, false},
        {"pause key resumes", Start::main, 2, 1, rt::key::enter, 0, 0, 2, 3, nullptr, false, false},
        {"resume", Start::main, 1, 1, rt::key::space, 0, 0, 1, 3, nullptr, false, false},
        {"quit to title asks first", Start::main, 2, 1, rt::key::space, 1, 1, 1, 2, "sfx_coin", false, false},
        {"privacy policy", Start::main, 3, 1, rt::key::space, 1, 0, 3, 3, "sfx_coin", false, true},
        {"no", Start::confirm, 2, 1, rt::key::space, 1, 0, 1, 3, "sfx_coin", false, false},
        {"pause key leaves the confirmation up", Start::confirm, 2, 1, rt::key::enter, 0, 1, 2, 2, nullptr, false, false},
        {"down beeps, stops at the last row", Start::main, 3, 1, rt::key::right, 1, 0, 3, 3, "sfx_beep", false, false},
        {"up beeps, stops at the first row", Start::main, 1, 1, rt::key::left, 1, 0, 1, 3, "sfx_beep", false, false},
        {"yes", Start::confirm, 1, 1, rt::key::space, -1, -1, -1, -1, nullptr, true, false},
    };
    for (const Row& r : rows) {
        new_level();
        auto& c = control();
        c.ingame = r.ingame;
        if (r.start != Start::playing) {
            rt().deactivate_all_except(c);
            c.pause = 1;
        }
        if (r.start == Start::confirm) {
            c.submenu = 1;
            c.menusize = 2;
        }
        c.selector = r.selector;
        platform().audio_.calls.clear();
        press(r.key);
        if (r.restarted) {
            EXPECT_EQ(rt().scene_number(), 0) << r.what;
            continue;
        }
        EXPECT_EQ(c.pause, r.pause) << r.what;
        EXPECT_EQ(c.submenu, r.submenu) << r.what;
        EXPECT_EQ(c.selector, r.next_selector) << r.what;
        EXPECT_EQ(c.menusize, r.menusize) << r.what;
        EXPECT_EQ(menu_sounds(), r.sound ? 1 : 0) << r.what;
        if (r.sound) {
            EXPECT_EQ(plays(r.sound), 1) << r.what;
        }
        for (const auto& call : platform().audio_.calls)
            if (call.op == "play") {
                EXPECT_EQ(call.priority, 10) << r.what << ": " << call.name;
                EXPECT_FALSE(call.loop) << r.what << ": " << call.name;
            }
        ASSERT_EQ(platform().browser_.opened.size(), r.opened_page ? 1u : 0u) << r.what;
        if (r.opened_page) {
            EXPECT_EQ(platform().browser_.opened[0], game().settings().privacy_url) << r.what;
        }
        // Paused means everything else stands still and is out of sight.
        EXPECT_EQ(rt().count("solid") == 0, c.pause == 1) << r.what;
    }
}

TEST_F(Controller, AChoiceLocksTheMenuForTheNextFrame) {
    new_level();
    auto& c = control();
    press(rt::key::enter);     // pause
    press(rt::key::right);     // cursor to "Quit to title"
    press(rt::key::space);     // frame F: the confirmation opens, cursor on "Yes"
    EXPECT_EQ(c.submenu, 1);
    EXPECT_EQ(c.selector, 1);
    press_pad(rt::pad::face1);  // F + 1: ignored
    EXPECT_EQ(rt().scene_name(), "Level1_1");
    press(rt::key::space);      // F + 2: taken
    EXPECT_EQ(rt().scene_number(), 0);
}

TEST_F(Controller, EveryHundredCoinsGiveOneLife) {
    for (double coins : {99.0 + 1, 105.0}) {
        new_level();
        state().coins = coins;
        state().lives = 3;
        platform().audio_.calls.clear();
        frame();
        EXPECT_EQ(state().lives, 4);
        EXPECT_EQ(state().coins, 0);
        EXPECT_EQ(plays("sfx_1up"), 1);
        frame();
        EXPECT_EQ(state().lives, 4);
    }
}

TEST_F(Controller, F12RestartsTheLevelKeepingTheCountersAndF11TheGame) {
    new_level();
    state().score = 1200;
    state().coins = 40;
    state().lives = 1;
    const auto id = control().id();
    const auto hero_id = rt().first("player")->id();
    const int lying = rt().count("coin");
    ASSERT_GT(lying, 0);
    rt().first("coin")->destroy();  // as if collected
    frame();
    ASSERT_EQ(rt().count("coin"), lying - 1);
    press(rt::key::f12);
    EXPECT_EQ(rt().scene_name(), "Level1_1");
    EXPECT_EQ(control().id(), id);
    // The level itself starts over: a new hero, and the collected coin is back.
    ASSERT_NE(rt().first("player"), nullptr);
    EXPECT_NE(rt().first("player")->id(), hero_id);
    EXPECT_EQ(rt().count("coin"), lying);
    EXPECT_EQ(state().score, 1200);
    EXPECT_EQ(state().coins, 40);
    EXPECT_EQ(state().lives, 1);
    EXPECT_EQ(control().ingame, 1);
    frame();
    press(rt::key::f11);
    EXPECT_EQ(rt().scene_number(), 0);
    EXPECT_EQ(state().score, 0);
    EXPECT_EQ(state().lives, 0);
    EXPECT_EQ(state().player, 6);  // cleared, then set again by the title's start control
}

TEST_F(Controller, ARestartWhilePausedKeepsTheLevelStill) {
    new_level();
    const auto hero_id = rt().first("player")->id();
    press(rt::key::enter);
    press(rt::key::f12);
    frame();
    EXPECT_EQ(control().pause, 1);
    EXPECT_EQ(rt().count("solid"), 0);
    press(rt::key::enter);
    EXPECT_EQ(control().pause, 0);
    EXPECT_GT(rt().count("solid"), 0);
    ASSERT_NE(rt().first("player"), nullptr);
    EXPECT_NE(rt().first("player")->id(), hero_id);  // the restart did happen behind the pause
}

TEST_F(Controller, ThePauseKeyDoesNothingUntilALevelCodeHasRun) {
    new_level();
    rt().goto_scene("title");
    frame();
    auto* c = static_cast<LevelController*>(rt().spawn(0, 0, "control"));
    const rt::EntityId id = c->id();
    rt().deactivate_all_except(*c);  // the title card would leave the scene on enter
    press(rt::key::enter);
    ASSERT_EQ(rt().find(id), c);
    EXPECT_EQ(rt().scene_name(), "title");
    EXPECT_EQ(c->pause, 0);
    EXPECT_EQ(plays("sfx_coin"), 0);
}

TEST_F(Controller, LosingFocusPausesAndOnlyThePlayerResumes) {
    new_level();
    rt::RawInput away;
    away.focus_lost = true;
    frame(away);
    EXPECT_EQ(control().pause, 1);
    EXPECT_EQ(rt().count("solid"), 0);
    frame();
    frame();
    EXPECT_EQ(control().pause, 1);
    press(rt::key::enter);
    EXPECT_EQ(control().pause, 0);
}

// What a recording keeps of a lost focus pauses the played-back level as it paused the session.
TEST_F(Controller, ARecordedLossOfFocusPausesThePlayback) {
    const std::string path = testing::TempDir() + "away_" + std::to_string(::getpid()) + ".replay";
    rt::Replay recorded;
    recorded.scene = "Level1_1";
    rt::RawInput away;
    away.focus_lost = true;
    recorded.add_frame({});
    recorded.add_frame(away);
    recorded.add_frame({});
    std::string error;
    ASSERT_TRUE(rt::write_replay(path, recorded, error)) << error;
    const rt::Replay r = rt::read_replay(path);
    std::remove(path.c_str());
    new_level();
    for (rt::ReplayPlayer play(r); !play.done();) frame(play.next());
    EXPECT_EQ(control().pause, 1);
}

TEST_F(Controller, ARevealAskedForInTheFrameOfARestartIsSpawnedInTheRestartedScene) {
    new_level();
    control().fadein = 1;
    rt().restart_scene();
    frame();  // the restart happens at the end of this frame, before the controller steps again
    EXPECT_EQ(rt().count("fadein"), 0);
    frame();
    EXPECT_EQ(rt().count("fadein"), 1);
    EXPECT_EQ(control().fadein, 0);
}

TEST_F(Controller, TwoCoinsTouchedInOneFrameBothCount) {
    new_level();
    rt::Entity* hero = rt().first("player");
    ASSERT_NE(hero, nullptr);
    const int lying = rt().count("coin");
    for (int i = 0; i < 2; ++i) rt().spawn(hero->x - 4, hero->y - 30, "coin");
    platform().audio_.calls.clear();
    frame();
    EXPECT_EQ(state().coins, 2);
    EXPECT_EQ(state().score, 200);
    EXPECT_EQ(rt().count("coin"), lying);
    EXPECT_EQ(rt().count("sparks"), 2);
    // Stopped and restarted: heard once, from the second coin.
    std::vector<std::string> ops;
    for (const auto& c : platform().audio_.calls)
        if (c.name == "sfx_coin") ops.push_back(c.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"stop", "play", "stop", "play"}));
}

// The press that chooses "Resume" ends the pause and nothing more: the hero, active again in the
// same frame, does not jump on it, from the keyboard or the pad.
TEST_F(Controller, ThePressThatResumesDoesNotReachTheHero) {
    for (bool by_pad : {false, true}) {
        new_level();
        for (int i = 0; i < 10; ++i) frame();  // the hero has landed
        press(rt::key::enter);
        frame();
        platform().audio_.calls.clear();
        if (by_pad) press_pad(rt::pad::face1);
        else press(rt::key::space);
        EXPECT_EQ(control().pause, 0) << by_pad;
        EXPECT_EQ(plays("sfx_jump"), 0) << by_pad;
        // Held on, it is no new press in the next frame either.
        if (by_pad) press_pad(rt::pad::face1);
        else press(rt::key::space);
        EXPECT_EQ(plays("sfx_jump"), 0) << by_pad;
    }
}

TEST_F(Controller, EscapePausesLikeEnterAndTheArrowsMoveTheCursor) {
    new_level();
    press(rt::key::escape);
    EXPECT_EQ(control().pause, 1);
    for (auto [key, selector] : {std::pair{rt::key::down, 2}, {rt::key::down, 3}, {rt::key::up, 2}}) {
        frame();
        press(key);
        EXPECT_EQ(control().selector, selector);
    }
    EXPECT_EQ(plays("sfx_beep"), 3);
    frame();
    press(rt::key::escape);
    EXPECT_EQ(control().pause, 0);
}

TEST_F(Controller, TheOnScreenKeysLieUnderTheDrawnOverlayOnEveryWindow) {
    new_level();
    // Each key's rectangle in cells of the 400 x 240 grid over the view, right and bottom
    // exclusive; space reaches past the view's right edge.
    const struct Key {
        const char* name;
        int key;
        int left, top, right, bottom;
    } keys[] = {
        {"left", rt::key::left, 0, 100, 68, 240},    {"right", rt::key::right, 68, 100, 168, 240},
        {"space", rt::key::space, 270, 160, 400, 240}, {"z", rt::key::z, 320, 96, 400, 160},
        {"enter", rt::key::enter, 336, 0, 400, 48},
    };
    const int all[] = {rt::key::left, rt::key::right, rt::key::space, rt::key::z, rt::key::enter};
    // Phones held either way, a desktop window, and a resize in the middle of the level.
    const std::pair<int, int> windows[] = {{2400, 1080}, {1080, 2400}, {1000, 700}, {1200, 480}, {801, 479}};
    const double ingame = control().ingame;
    control().ingame = 0;  // no pausing: the menu would take the presses it acts on
    for (auto [ww, wh] : windows) {
        platform().resize(ww, wh);
        const auto& view = rt().view();
        const rt::Letterbox lb = rt::Letterbox::fit(ww, wh, view.width, view.height);
        const double cw = view.width / 400.0, ch = view.height / 240.0;
        // A grid point in the view, as a window pixel where it is drawn.
        auto window_at = [&](double gx, double gy) {
            return std::pair{static_cast<int>(std::floor(lb.offset_x + gx * cw * lb.scale)),
                             static_cast<int>(std::floor(lb.offset_y + gy * ch * lb.scale))};
        };
        auto held_at = [&](std::pair<int, int> at) {
            rt::RawInput touch;
            touch.pointers.push_back({1, at.first, at.second});
            frame(touch);
            std::vector<int> held;
            for (int k : all)
                if (rt().input().key_held(k)) held.push_back(k);
            frame();
            return held;
        };
        for (const Key& k : keys) {
            SCOPED_TRACE(std::string(k.name) + " on " + std::to_string(ww) + " x " + std::to_string(wh));
            const std::vector<int> just{k.key}, none;
            const double r = std::min(k.right, 400) - 0.5, b = k.bottom - 0.5;
            for (auto [gx, gy] : {std::pair<double, double>{(k.left + r) / 2, (k.top + b) / 2},
                                  {k.left + 0.5, k.top + 0.5}, {r, b}})
                EXPECT_EQ(held_at(window_at(gx, gy)), just) << gx << ", " << gy;
            if (k.top > 0 && k.left + 1 < 270) {
                EXPECT_EQ(held_at(window_at(k.left + 0.5, k.top - 0.5)), none);
            }
        }
        // The letterbox bars are no key.
        if (lb.offset_x > 0) {
            EXPECT_EQ(held_at({lb.offset_x - 1, wh - 1}), std::vector<int>{});
        }
    }
    // The fault a player met: on a wide phone, the drawn left arrow ran the hero right.
    platform().resize(2400, 1080);
    rt::RawInput touch;
    touch.pointers.push_back({1, 540, 740});
    frame(touch);
    EXPECT_TRUE(rt().input().key_held(rt::key::left));
    EXPECT_FALSE(rt().input().key_held(rt::key::right));
    frame();
    // The enter key pauses as the keyboard's does.
    control().ingame = ingame;
    platform().resize(1200, 480);
    const auto& view = rt().view();
    const rt::Letterbox lb = rt::Letterbox::fit(1200, 480, view.width, view.height);
    rt::RawInput top_right;
    top_right.pointers.push_back({2, lb.offset_x + static_cast<int>((view.width - 2) * lb.scale), lb.offset_y + 2});
    frame(top_right);
    EXPECT_TRUE(rt().input().key_pressed(rt::key::enter));
    EXPECT_EQ(control().pause, 1);
}

} // namespace
