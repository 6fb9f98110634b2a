// The desktop platform on SDL's dummy drivers: it opens, loads every sound of the game through
// SDL2_mixer, and draws a frame.
#include <gtest/gtest.h>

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
