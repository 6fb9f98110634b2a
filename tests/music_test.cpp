// The music entity: the piece loops at low priority and is never started twice over itself, and
// the player's sound switch stands.
#include <gtest/gtest.h>

#include "app/game.hpp"
#include "runtime/sdl/platforms.hpp"

namespace {

TEST(Music, StartsItsPieceLoopingAndStopsItFirst) {
    rt::sdl::HeadlessPlatform platform;
    game::Game g(platform, GAME_ASSET_DIR, 1);
    g.start("Level1_1");
    g.state().sounds = 1;
    platform.audio_.calls.clear();
    for (int i = 0; i < 2; ++i) g.runtime().spawn(0, 0, "muzyka");
    EXPECT_EQ(g.state().sounds, 1);
    int playing = 0;
    for (const auto& c : platform.audio_.calls) {
        if (c.name != "snd_muzyka_zima") continue;
        if (c.op == "stop") playing = 0;
        if (c.op == "play") {
            ++playing;
            EXPECT_TRUE(c.loop);
            EXPECT_EQ(c.priority, 0);
        }
        EXPECT_LE(playing, 1);
    }
    EXPECT_EQ(playing, 1);
}

} // namespace
