// The art's sizes must fit the fixed offsets of the game logic. These checks run on the real
// sprite data, so redrawing a figure cannot silently break a rule of play.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "heroes/roster.hpp"
#include "level/effects.hpp"
#include "runtime/assets.hpp"
#include "runtime/sdl/platforms.hpp"

namespace {

struct RealArt : ::testing::Test {
    static inline std::unique_ptr<rt::sdl::HeadlessPlatform> platform;
    static inline std::unique_ptr<rt::SpriteBank> sprites;
    static void SetUpTestSuite() {
        platform = std::make_unique<rt::sdl::HeadlessPlatform>(rt::sdl::HeadlessOptions{});
        sprites = std::make_unique<rt::SpriteBank>();
        sprites->load_index(*platform, std::string(GAME_ASSET_DIR) + "/sprites");
    }
    static void TearDownTestSuite() {
        sprites.reset();
        platform.reset();
    }
    rt::SpriteBank& bank = *sprites;
    const rt::Sprite& get(const std::string& name) { return bank.get(bank.id(name)); }
    // The mask's box in scene pixels with the sprite's origin at (x, y).
    rt::IRect box(const std::string& name, long long x, long long y) {
        const rt::Sprite& s = get(name);
        return s.mask.box.moved(x - s.origin_x, y - s.origin_y);
    }
};

// Feet at the position: the figure's mask ends exactly on the origin's row, centred on it.
TEST_F(RealArt, FiguresStandOnTheirPosition) {
    for (const char* mask : {"mask_player", "mask_player128", "mask_falcino"}) {
        const rt::IRect b = box(mask, 1000, 1000);
        EXPECT_EQ(b.bottom, 1000) << mask;
        EXPECT_LT(b.left, 1000) << mask;
        EXPECT_GT(b.right, 1000) << mask;
    }
    for (int hero = 1; hero <= 7; ++hero)
        for (const char* image : {"_idle", "_run", "_jump", "_dead"}) {
            const std::string name = "spr_hero" + std::to_string(hero) + image;
            EXPECT_EQ(get(name).origin_y, get(name).frame_height) << name;
            EXPECT_EQ(get(name).origin_x * 2, get(name).frame_width) << name;
        }
    // The pet wears hero 5's images and probes one pixel below its position for ground.
    EXPECT_EQ(box("spr_hero5_idle", 1000, 1000).bottom, 1000);
}

// A hero in the air shows frame 0 rising, 1 near the top and 2 falling.
TEST_F(RealArt, EveryJumpImageHasItsThreeFrames) {
    std::vector<std::string> images{"spr_falcino_jump"};
    for (int n = 1; n <= game::roster_size; ++n) images.push_back(game::roster_row(n)->jump);
    for (const auto& name : images) EXPECT_EQ(get(name).frame_count(), 3) << name;
}

// The coin that pops out of a bumped block looks for the hero below the block: the hero who just
// hit the block from underneath, flush against it.
TEST_F(RealArt, TheCoinEffectFindsTheHeroWhoBumpedTheBlock) {
    using game::Effect;
    const struct {
        const char* block;
        const char* effect;
        const char* hero_mask;
        double dx, dy;  // where the effect looks, at the scale this art is for
    } cases[] = {
        {"spr_coinblock", "spr_coinup", "mask_player", Effect::coin_check_dx, Effect::coin_check_dy},
        {"spr_coinblockhd", "spr_coinuphd", "mask_player128", Effect::coin_check_dx_hd, Effect::coin_check_dy_hd},
    };
    for (const auto& c : cases) {
        const long long bx = 320, by = 320;
        const rt::Sprite& block = get(c.block);
        const rt::IRect b = box(c.block, bx, by);
        // The hero centred under the block, its head flush with the block's underside.
        const rt::Sprite& hero = get(c.hero_mask);
        const long long hx = b.left + block.frame_width / 2;
        const long long hy = b.bottom - (hero.mask.box.top - hero.origin_y);
        const rt::IRect h = box(c.hero_mask, hx, hy);
        ASSERT_EQ(h.top, b.bottom);
        const auto dx = static_cast<long long>(c.dx), dy = static_cast<long long>(c.dy);
        EXPECT_TRUE(box(c.effect, bx + dx, by + dy).overlaps(h)) << c.effect;
    }
}

// A hero standing on a carrying platform is found by probing 32 pixels below its feet.
TEST_F(RealArt, TheCarryProbeLiesInsideTheCarryingPlatforms) {
    for (const char* platform_sprite : {"spr_horizontal_192", "spr_vertical_192"}) {
        const rt::Sprite& p = get(platform_sprite);
        const long long top = p.mask.box.top - p.origin_y;  // platform placed at 0, 0
        const long long probe_y = top + 32;
        for (long long px : {p.mask.box.left + 1, (p.mask.box.left + p.mask.box.right) / 2, p.mask.box.right - 1})
            EXPECT_TRUE(p.mask.contains(px, probe_y + p.origin_y)) << platform_sprite << " at " << px;
    }
}

} // namespace
