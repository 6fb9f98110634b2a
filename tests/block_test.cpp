// Bricks, coin blocks and bouncing blocks on small rooms built in code: the four pieces at both
// scales, the coin effect's hero check, the used-up block's silent first bump, the bump animation's
// sound and length, shots breaking bricks, and every block row against the art.
#include <optional>
#include <string>
#include <vector>

#include "game_stage.hpp"
#include "level/blocks.hpp"
#include "level/effects.hpp"

namespace {

using game::Block;
using game::Player;

// A shot as the blocks see it: a small square of the `bullet` category that only stands there.
struct TestShot : rt::Entity {
    void on_create() override { set_mask_rect({0, 0, 8, 8}); }
};

struct BlockStage : test::GameStage {
    void add_types(rt::TypeRegistry& t) override { t.add<TestShot>("test_shot", {"bullet"}); }
    Block* block(const char* type, double x, double y) { return rt().spawn_as<Block>(x, y, type); }
};

TEST_F(BlockStage, ABrokenBrickThrowsFourPiecesOfItsOwnArtBySpeedsOfTheScale) {
    struct Case {
        const char* type;
        bool hd;
        bool by_shot;  // broken through break_apart, as a shot does, instead of a bump
        const char* piece_type;
        const char* piece_sprite;
        double vmin, vmax, gravity;
    };
    const std::vector<Case> cases{
        {"brick", false, false, "brokenblock", "spr_brokenbrick", -5, -2, 0.2},
        {"brick", false, true, "brokenblock", "spr_brokenbrick", -5, -2, 0.2},
        {"brickhd", true, false, "brokenblock", "spr_brokenbrickhd", -15, -6, 0.6},
        {"brickhd", true, true, "brokenblock", "spr_brokenbrickhd", -15, -6, 0.6},
        {"plaza", false, false, "brokenblock_plaza", "spr_broken_plaza", -5, -2, 0.2},
        {"block_snieg", false, true, "brokenblock_jaskinia", "spr_broken_jaskinia", -5, -2, 0.2},
        {"brick", true, false, "brokenblock", "spr_brokenbrick", -15, -6, 0.6},  // low-res art, HD physics
        {"brickhd", false, false, "brokenblock", "spr_brokenbrickhd", -5, -2, 0.2},
    };
    const double hspeeds[4] = {-1.5, -0.5, 0.5, 1.5};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at hdgraphics " << c.hd << (c.by_shot ? " by a shot" : ""));
        room({.hd = c.hd});
        Block* b = block(c.type, 320, 200);
        rt::Rng expected = rt().rng();  // the pieces draw from the game's one generator, in order
        if (c.by_shot) b->break_apart();
        else b->breakbrick = 1;
        frames(1);
        EXPECT_EQ(rt().count(c.type), 0);
        EXPECT_EQ(plays("sfx_break"), 1);
        const auto pieces = rt().all(rt().types().id(c.piece_type));
        ASSERT_EQ(pieces.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            const rt::Entity& p = *pieces[k];
            EXPECT_EQ(sprite_name(p.sprite()), c.piece_sprite);
            EXPECT_EQ(p.image_index, static_cast<double>(k));
            EXPECT_EQ(p.hspeed, hspeeds[k]);
            EXPECT_EQ(p.gravity, c.gravity);
            const double thrown = p.vspeed - p.gravity;  // one frame of gravity since the break
            EXPECT_GE(thrown, c.vmin);
            EXPECT_LT(thrown, c.vmax);
            EXPECT_NEAR(thrown, expected.real(c.vmin, c.vmax), 1e-9);
            EXPECT_EQ(p.xstart, 320);
            EXPECT_EQ(p.ystart, 200);
        }
    }
}

TEST_F(BlockStage, PiecesGoOnceBelowTheSceneByMoreThanFifty) {
    struct Case {
        double y;
        bool stays;
    };
    for (const Case c : {Case{room_height + 50, true}, Case{room_height + 50.5, false}}) {
        SCOPED_TRACE(testing::Message() << "y " << c.y);
        room();
        rt::Entity* p = rt().spawn(300, c.y, "brokenblock");
        p->image_index = 2;
        frames(30);
        EXPECT_EQ(rt().count("brokenblock"), c.stays ? 1 : 0);
        if (c.stays) {
            EXPECT_EQ(p->image_index, 2);  // it holds the frame it was given
        }
    }
}

TEST_F(BlockStage, TheRealHeroJumpingIntoABlockBumpsIt) {
    struct Case {
        const char* type;
        bool hd;
        double hero;
        double bx, by;      // the block
        double hx;          // the hero, standing on the ground under it
        const char* after;  // the type standing at the block's place afterwards, or none
        int pieces;
        double coins;
        const char* sound;
    };
    const std::vector<Case> cases{
        {"brick", false, 1, 300, 300, 316, nullptr, 4, 0, "sfx_break"},
        {"block_snieg", false, 1, 300, 300, 316, nullptr, 4, 0, "sfx_break"},
        {"coinblock", false, 1, 300, 300, 316, "empty", 0, 1, "sfx_coin"},
        {"coinblockhd", true, 6, 300, 100, 348, "emtpyhd", 0, 1, "sfx_coin"},
        {"plaza_blockhd", true, 6, 300, 100, 348, "plaza_blockhd", 0, 0, "sfx_hit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        room({.hd = c.hd});
        block(c.type, c.bx, c.by);
        hero(c.hero, c.hx, ground_y);
        frames(10, {rt::key::space});
        frames(40);
        const rt::Entity* there = nullptr;
        for (rt::Entity* e : rt().all(rt().types().id("block")))
            if (e->x == c.bx && e->y == c.by) there = e;
        if (c.after) {
            ASSERT_NE(there, nullptr);
            EXPECT_EQ(there->type_name(), c.after);
        } else {
            EXPECT_EQ(there, nullptr);
        }
        EXPECT_EQ(rt().count("brokenblock") + rt().count("brokenblock_jaskinia"), c.pieces);
        EXPECT_EQ(state().coins, c.coins);
        EXPECT_EQ(state().score, 100 * c.coins);
        EXPECT_EQ(plays(c.sound), 1);
    }
}

TEST_F(BlockStage, ACoinBlockPaysOnlyAHeroAtTheCheckPositionOfTheScale) {
    struct Case {
        const char* name;
        const char* type;
        bool hd;
        std::optional<double> hero;  // hero number, or no hero at all
        double hx, hy;               // from the block's top-left corner
        bool pays;
    };
    // Hero 1's mask spans 10 pixels either side of its x and 44 above its feet; hero 6's 30 and 120.
    const std::vector<Case> cases{
        {"right under it", "coinblock", false, 1, 16, 76, true},
        {"nobody there", "coinblock", false, {}, 0, 0, false},
        {"off to the side", "coinblock", false, 1, 56, 76, false},
        {"HD scale looks lower, at (32, 100)", "coinblock", true, 1, 16, 76, false},
        {"and finds a hero there", "coinblock", true, 1, 40, 120, true},
        {"which the low-res scale misses", "coinblock", false, 1, 40, 120, false},
        {"HD art at low-res scale looks at (8, 48)", "coinblockhd", false, 1, 16, 76, true},
        {"HD art, HD scale, the large hero under it", "coinblockhd", true, 6, 48, 216, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << ": " << c.name);
        room({.hd = c.hd, .ground = false});
        const double bx = 300, by = 200;
        Block* b = block(c.type, bx, by);
        const std::string used_up(b->settings().used_up);
        if (c.hero) hero(*c.hero, bx + c.hx, by + c.hy);
        b->breakbrick = 1;
        frames(1);
        EXPECT_EQ(state().coins, c.pays ? 1 : 0);
        EXPECT_EQ(state().score, c.pays ? 100 : 0);
        EXPECT_EQ(plays("sfx_coin"), 1);
        EXPECT_EQ(rt().count(c.type), 0);
        auto* left = static_cast<Block*>(rt().first(used_up));
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->x, bx);
        EXPECT_EQ(left->y, by);
        frames(60);
        EXPECT_EQ(state().coins, c.pays ? 1 : 0);  // it pays once
        EXPECT_EQ(rt().count("coinup") + rt().count("coinuphd"), 0);  // the coin is gone after one pass
    }
}

TEST_F(BlockStage, TheUsedUpBlockBumpsSilentlyFirstThrowingAStandingHeroThenSoundsLater) {
    struct Case {
        const char* type;
        bool hd;
        double hero;
        double hx;  // from the block's left edge
    };
    for (const Case c : {Case{"coinblock", false, 1, 16}, Case{"coinblockhd", true, 6, 48}}) {
        SCOPED_TRACE(c.type);
        room({.hd = c.hd, .ground = false});
        const double by = 600;
        Block* b = block(c.type, 300, by);
        const std::string used_up(b->settings().used_up);  // the bump replaces the block
        Player* p = hero(c.hero, 300 + c.hx, by);  // standing on it
        frames(1);
        ASSERT_EQ(p->grounded, 1);
        b->breakbrick = 1;
        frames(1);
        auto* used = static_cast<Block*>(rt().first(used_up));
        ASSERT_NE(used, nullptr);
        EXPECT_EQ(used->breakbrick, 1);
        EXPECT_EQ(p->thrown, 1);
        EXPECT_LT(p->y, by);
        frames(20);
        EXPECT_EQ(used->breakbrick, 0);
        EXPECT_EQ(used->mute, 0);
        EXPECT_EQ(plays("sfx_hit"), 0);
        frames(60);  // the hero is back on the block
        used->breakbrick = 1;
        frames(1);
        EXPECT_EQ(plays("sfx_hit"), 1);
    }
}

TEST_F(BlockStage, ABumpSoundsOnceAndLastsTenFramesWhateverBumpsItAgain) {
    struct Case {
        const char* type;
        double mute;
        int rebump;  // the frame before which it is bumped again; 0 = never
        int hits;
    };
    const std::vector<Case> cases{
        {"plaza_blockhd", 0, 0, 1}, {"plaza_blockhd", 0, 5, 1}, {"plaza_blockhd", 0, 10, 1},
        {"empty", 0, 4, 1},         {"emtpyhd", 0, 0, 1},      {"plaza_blockhd", 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " mute " << c.mute << " bumped again before frame " << c.rebump);
        room({.hd = true});
        Block* b = block(c.type, 300, 100);
        frames(2);
        b->breakbrick = 1;
        b->mute = c.mute;
        std::vector<double> flag;
        for (int f = 1; f <= 14; ++f) {
            if (f == c.rebump) b->breakbrick = 1;
            frames(1);
            flag.push_back(b->breakbrick);
            if (f == 5) {
                EXPECT_NEAR(b->image_index, 2, 1e-9);  // the animation ran on
            }
        }
        EXPECT_EQ(flag, (std::vector<double>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
        EXPECT_EQ(plays("sfx_hit"), c.hits);
        EXPECT_EQ(b->image_index, 0);  // at rest again
        EXPECT_EQ(b->mute, 0);
    }
}

TEST_F(BlockStage, AShotTouchingABrickBreaksItAndOtherBlocksIgnoreIt) {
    struct Case {
        const char* type;
        double sx, sy;  // the shot, from the block's top-left corner
        bool breaks;
    };
    const std::vector<Case> cases{
        {"brick", 12, 12, true},       {"plaza", 28, 28, true},  // inside, near the far corner
        {"block_snieg", -4, 12, true}, {"brickhd", 90, 40, true},
        {"brick", 33, 12, false},  // just clear of it
        {"coinblock", 12, 12, false},  {"plaza_blockhd", 12, 12, false}, {"empty", 12, 12, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " shot at " << c.sx << ", " << c.sy);
        room({.ground = false});
        Block* b = block(c.type, 300, 200);
        const std::string piece = c.breaks ? std::string(b->settings().piece_type) : std::string();
        rt().spawn(300 + c.sx, 200 + c.sy, "test_shot");
        frames(1);
        EXPECT_EQ(rt().count(c.type), c.breaks ? 0 : 1);
        EXPECT_EQ(plays("sfx_break"), c.breaks ? 1 : 0);
        if (c.breaks) {
            EXPECT_EQ(rt().count(piece), 4);
        }
        EXPECT_EQ(plays("sfx_coin") + plays("sfx_hit"), 0);
    }
}

// The art and the rows a block row leans on; that every sprite and type a row names exists is
// checked for every family in registry_test.cpp.
TEST_F(BlockStage, EveryBlockRowFitsItsArtAndTheRowsItSpawns) {
    const rt::SpriteBank& sprites = rt().sprites();
    auto row_of = [](std::string_view type) -> const game::BlockSettings* {
        for (const auto& r : game::block_rows())
            if (r.type == type) return &r;
        return nullptr;
    };
    auto effect_of = [](std::string_view type) -> const game::EffectSettings* {
        for (const auto& r : game::effect_rows())
            if (r.type == type) return &r;
        return nullptr;
    };
    for (const game::BlockSettings& s : game::block_rows()) {
        SCOPED_TRACE(s.type);
        const rt::SpriteId art = sprites.find(std::string(s.sprite));
        ASSERT_NE(art, rt::no_sprite);
        EXPECT_EQ(sprites.get(art).frame_width, s.type.ends_with("hd") ? 96 : 32);
        EXPECT_EQ(sprites.get(art).origin_x, 0);  // blocks stand at their top-left corner
        EXPECT_EQ(sprites.get(art).origin_y, 0);
        switch (s.bump) {
        case game::BlockBump::breaks: {
            ASSERT_NE(effect_of(s.piece_type), nullptr);
            EXPECT_EQ(effect_of(s.piece_type)->kind, game::EffectKind::piece);
            const rt::SpriteId pieces = sprites.find(std::string(s.piece_sprite));
            ASSERT_NE(pieces, rt::no_sprite);
            EXPECT_EQ(sprites.get(pieces).frame_count(), 4);  // one frame per piece
            break;
        }
        case game::BlockBump::pays_out:
            ASSERT_NE(row_of(s.used_up), nullptr);
            EXPECT_EQ(row_of(s.used_up)->bump, game::BlockBump::bounces);  // its bump animation ends the bump
            ASSERT_NE(effect_of(s.coin), nullptr);
            EXPECT_EQ(effect_of(s.coin)->kind, game::EffectKind::coin);
            break;
        case game::BlockBump::bounces:
            EXPECT_GE(sprites.get(art).frame_count(), 5);  // rest, then the bump up to frame 4
            break;
        }
    }
}

} // namespace
