// The music entity: the piece loops at low priority and is never started twice over itself, and
// the player's sound switch stands.
#include "game_stage.hpp"

namespace {

using Music = test::GameStage;

TEST_F(Music, StartsItsPieceLoopingAndStopsItFirst) {
    start("Level1_1");
    state().sounds = 1;
    platform().audio_.calls.clear();
    for (int i = 0; i < 2; ++i) rt().spawn(0, 0, "muzyka");
    EXPECT_EQ(state().sounds, 1);
    int playing = 0;
    for (const auto& c : platform().audio_.calls) {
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
