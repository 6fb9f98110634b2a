// The desktop platform on SDL's dummy drivers: it opens, loads every sound of the game through
// SDL2_mixer, and draws a frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "app/game.hpp"
#include "runtime/sdl/platforms.hpp"

namespace {

TEST(Desktop, OpensLoadsEverySoundAndRunsTheGame) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", testing::TempDir().c_str(), 1);  // keep the per-user folder out of the home
    rt::sdl::DesktopOptions o;
    o.organisation = o.application = "bastigo-test";
    rt::sdl::DesktopPlatform platform(o);
    for (const auto& name : game::Game::sound_names()) {
        std::string error;
        EXPECT_TRUE(platform.audio().load(name, std::string(GAME_ASSET_DIR) + "/sounds/" + name + ".wav", error)) << error;
    }
    game::Game g(platform, GAME_ASSET_DIR, 1);
    EXPECT_TRUE(g.warnings().empty()) << g.warnings().front();
    g.start("Level1_1");
    for (int i = 0; i < 30; ++i) g.runtime().frame(platform.poll_input());
    platform.present();
    EXPECT_EQ(g.runtime().scene_name(), "Level1_1");
}

} // namespace

namespace {

// A press that comes and goes between two polls (a fast player, a key-repeat tool) is held in the
// next frame and released in the one after, so the game sees its press and its release.
TEST(Desktop, AQuickTapBetweenTwoFramesIsHeldForOneFrame) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", testing::TempDir().c_str(), 1);
    rt::sdl::DesktopOptions o;
    o.organisation = o.application = "bastigo-test";
    rt::sdl::DesktopPlatform platform(o);
    platform.poll_input();

    SDL_Event down{}, up{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = SDL_SCANCODE_SPACE;
    up.type = SDL_KEYUP;
    up.key.keysym.scancode = SDL_SCANCODE_SPACE;
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    SDL_Event click{}, unclick{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 120;
    click.button.y = 80;
    unclick = click;
    unclick.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&click);
    SDL_PushEvent(&unclick);

    const rt::RawInput first = platform.poll_input();
    EXPECT_TRUE(first.keys[rt::key::space]);
    ASSERT_EQ(first.pointers.size(), 1u);
    EXPECT_EQ(first.pointers[0].x, 120);
    EXPECT_EQ(first.pointers[0].y, 80);
    const rt::RawInput second = platform.poll_input();
    EXPECT_FALSE(second.keys[rt::key::space]);
    EXPECT_TRUE(second.pointers.empty());
}

} // namespace
