// The screen wipes: how many frames they take, and that they stay put on screen while the camera
// moves.
#include "fixture.hpp"
#include "game/wipes.hpp"

namespace {

using test::World;

struct Wipes : ::testing::Test {
    World w;
    rt::TypeId cover, reveal;
    static constexpr int k = 8;  // the view is 45 x k wide
    void SetUp() override {
        cover = w.types.add<game::CoverWipe>("fadeout");
        reveal = w.types.add<game::RevealWipe>("fadein");
        auto& s = w.scene("s", 5000, 400);
        s.background = rt::white;
        w.start();
        w.runtime->view().width = 45 * k;
    }
    bool black_at(int x) { return w.platform.pixel(x, 100) == rt::black; }
};

TEST_F(Wipes, TheCoverWipeIsWhollyBlackFromFramekPlusOneOnAndStays) {
    w.runtime->spawn(0, 0, cover);
    for (int j = 1; j <= k + 5; ++j) {
        w.runtime->view().x = 37.0 * j;  // the camera moves; the band does not
        w.frame();
        EXPECT_EQ(black_at(45 * k - 1), j >= k + 1) << j;
        if (j >= 2) {
            EXPECT_TRUE(black_at(std::min(45 * (j - 1), 45 * k) - 1)) << j;
        }
    }
    EXPECT_EQ(w.runtime->count(cover), 1);
}

TEST_F(Wipes, TheRevealWipeRunsItsCourseWhereverTheCameraIs) {
    w.runtime->view().x = 4000;
    w.runtime->spawn(0, 0, reveal);
    for (int j = 1; j <= k; ++j) {
        ASSERT_EQ(w.runtime->count(reveal), 1) << j;
        w.runtime->view().x = 4000 - 29.0 * j;
        w.frame();
        EXPECT_TRUE(black_at(45 * k - 1)) << j;  // the right part is still covered
        EXPECT_EQ(black_at(0), j == 1) << j;     // the first frame is all black
        if (j >= 2) {
            EXPECT_FALSE(black_at(45 * (j - 1) - 1)) << j;
        }
    }
    EXPECT_EQ(w.runtime->count(reveal), 0);  // drawn k times, then gone
}

} // namespace
