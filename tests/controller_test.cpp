// The level controller: the pause menu as a state machine, the menu lock, the coin rule, the
// restart keys, pausing on focus loss, and coins.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "game/game.hpp"
#include "game/level_controller.hpp"
#include "runtime/sdl/platforms.hpp"

namespace {

using game::LevelController;

// Wider than the touch grid's proportions, so the cells are 3 pixels wide and 2 tall.
rt::sdl::HeadlessOptions wide_window() {
    rt::sdl::HeadlessOptions o;
    o.window_width = 1200;
    o.window_height = 480;
    return o;
}

struct Controller : ::testing::Test {
    rt::sdl::HeadlessPlatform platform{wide_window()};
    std::unique_ptr<game::Game> g;

    void SetUp() override {
        platform.audio_.calls.clear();
        platform.browser_.opened.clear();
        g = std::make_unique<game::Game>(platform, GAME_ASSET_DIR, 1);
        g->state().player = 1;
        g->start("Level1_1");
    }
    rt::Runtime& rt() { return g->runtime(); }
    LevelController& control() { return *static_cast<LevelController*>(rt().first("control")); }
    void frame(const rt::RawInput& in = {}) { rt().frame(in); }
    void press(int key) {
        rt::RawInput in;
        in.keys.set(static_cast<size_t>(key));
        frame(in);
    }
    void press_pad(int button) {
        rt::RawInput in;
        in.pads[0].connected = true;
        in.pads[0].held.set(static_cast<size_t>(button - rt::pad::first));
        frame(in);
    }
    int plays(const std::string& s) const { return platform.audio_.plays(s); }
    int menu_sounds() const { return plays("sfx_coin") + plays("sfx_beep"); }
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
        SetUp();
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
        platform.audio_.calls.clear();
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
        for (const auto& call : platform.audio_.calls)
            if (call.op == "play") {
                EXPECT_EQ(call.priority, 10) << r.what << ": " << call.name;
                EXPECT_FALSE(call.loop) << r.what << ": " << call.name;
            }
        ASSERT_EQ(platform.browser_.opened.size(), r.opened_page ? 1u : 0u) << r.what;
        if (r.opened_page) {
            EXPECT_EQ(platform.browser_.opened[0], g->settings().privacy_url) << r.what;
        }
        // Paused means everything else stands still and is out of sight.
        EXPECT_EQ(rt().count("solid") == 0, c.pause == 1) << r.what;
    }
}

TEST_F(Controller, AChoiceLocksTheMenuForTheNextFrame) {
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
        SetUp();
        g->state().coins = coins;
        g->state().lives = 3;
        platform.audio_.calls.clear();
        frame();
        EXPECT_EQ(g->state().lives, 4);
        EXPECT_EQ(g->state().coins, 0);
        EXPECT_EQ(plays("sfx_1up"), 1);
        frame();
        EXPECT_EQ(g->state().lives, 4);
    }
}

TEST_F(Controller, F12RestartsTheLevelKeepingTheCountersAndF11TheGame) {
    g->state().score = 1200;
    g->state().coins = 40;
    g->state().lives = 1;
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
    EXPECT_EQ(g->state().score, 1200);
    EXPECT_EQ(g->state().coins, 40);
    EXPECT_EQ(g->state().lives, 1);
    EXPECT_EQ(control().ingame, 1);
    frame();
    press(rt::key::f11);
    EXPECT_EQ(rt().scene_number(), 0);
    EXPECT_EQ(g->state().score, 0);
    EXPECT_EQ(g->state().lives, 0);
    EXPECT_EQ(g->state().player, 1);  // cleared, then set again by the first scene's entities
}

TEST_F(Controller, ARestartWhilePausedKeepsTheLevelStill) {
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

TEST_F(Controller, ARevealAskedForInTheFrameOfARestartIsSpawnedInTheRestartedScene) {
    control().fadein = 1;
    rt().restart_scene();
    frame();  // the restart happens at the end of this frame, before the controller steps again
    EXPECT_EQ(rt().count("fadein"), 0);
    frame();
    EXPECT_EQ(rt().count("fadein"), 1);
    EXPECT_EQ(control().fadein, 0);
}

TEST_F(Controller, TwoCoinsTouchedInOneFrameBothCount) {
    rt::Entity* hero = rt().first("player");
    ASSERT_NE(hero, nullptr);
    const int lying = rt().count("coin");
    for (int i = 0; i < 2; ++i) rt().spawn(hero->x - 4, hero->y - 30, "coin");
    platform.audio_.calls.clear();
    frame();
    EXPECT_EQ(g->state().coins, 2);
    EXPECT_EQ(g->state().score, 200);
    EXPECT_EQ(rt().count("coin"), lying);
    EXPECT_EQ(rt().count("sparks"), 2);
    // Stopped and restarted: heard once, from the second coin.
    std::vector<std::string> ops;
    for (const auto& c : platform.audio_.calls)
        if (c.name == "sfx_coin") ops.push_back(c.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"stop", "play", "stop", "play"}));
}

TEST_F(Controller, TheOnScreenKeysSitInTheirGridCells) {
    // The 1200 x 480 window: cells 3 pixels wide and 2 tall. Window pixels, right and bottom
    // exclusive; space reaches past the window's right edge.
    const struct Key {
        const char* name;
        int key;
        int left, top, right, bottom;
    } keys[] = {
        {"left", rt::key::left, 0, 200, 204, 480},   {"right", rt::key::right, 204, 200, 504, 480},
        {"space", rt::key::space, 810, 320, 1290, 480}, {"z", rt::key::z, 960, 192, 1200, 320},
        {"enter", rt::key::enter, 1008, 0, 1200, 96},
    };
    const int ww = 1200, wh = 480;
    auto held_at = [&](int key, int x, int y) {
        rt::RawInput touch;
        touch.pointers.push_back({1, x, y});
        rt().input().begin_frame(touch);
        const bool held = rt().input().key_held(key);
        rt().input().begin_frame({});
        return held;
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        const int r = std::min(k.right, ww) - 1, b = std::min(k.bottom, wh) - 1;
        // Inside, at all four corners.
        for (auto [x, y] : {std::pair{k.left, k.top}, {r, k.top}, {k.left, b}, {r, b}}) {
            EXPECT_TRUE(held_at(k.key, x, y)) << x << ", " << y;
        }
        // One pixel outside each edge that lies inside the window.
        std::vector<std::pair<int, int>> outside{{k.left, k.top - 1}, {r, k.top - 1}};
        if (k.left > 0) outside.insert(outside.end(), {{k.left - 1, k.top}, {k.left - 1, b}});
        if (k.right < ww) outside.insert(outside.end(), {{k.right, k.top}, {k.right, b}});
        if (k.bottom < wh) outside.insert(outside.end(), {{k.left, k.bottom}, {r, k.bottom}});
        for (auto [x, y] : outside) {
            if (y < 0) continue;
            EXPECT_FALSE(held_at(k.key, x, y)) << x << ", " << y;
        }
    }
    // The enter key pauses as the keyboard's does.
    rt::RawInput top_right;
    top_right.pointers.push_back({2, 1190, 10});
    frame(top_right);
    EXPECT_TRUE(rt().input().key_pressed(rt::key::enter));
    EXPECT_EQ(control().pause, 1);
}

} // namespace
