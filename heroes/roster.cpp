/*
 * Holds the constant table of hero physics and images and copies the chosen row onto a Player.
 * Player::on_create calls playerslist after its defaults and before settle, so the row overrides
 * those defaults and settle already sees the row's values.
 */
#include "roster.hpp"

#include <array>

#include "player.hpp"

namespace game {

namespace {

// Heroes 1 and 3 share their physics, as do 2 and 4; they differ only in their images.
constexpr std::array<HeroRow, roster_size> roster{{
    {.label = "BASTIGO", .walksp = 2, .jumpsp = -7, .grav = 0.3, .animsp = 0.2, .jumps = 1, .accel = 0.1,
     .idle = "spr_hero1_idle", .jump = "spr_hero1_jump", .run = "spr_hero1_run", .dead = "spr_hero1_dead",
     .mask = "mask_player"},
    {.label = "MENDIRO", .walksp = 2.5, .jumpsp = -7, .grav = 0.4, .animsp = 0.2, .jumps = 1, .accel = 0.1,
     .idle = "spr_hero2_idle", .jump = "spr_hero2_jump", .run = "spr_hero2_run", .dead = "spr_hero2_dead",
     .mask = "mask_player"},
    {.label = "NES BASTIGO", .walksp = 2, .jumpsp = -7, .grav = 0.3, .animsp = 0.2, .jumps = 1, .accel = 0.1,
     .idle = "spr_hero3_idle", .jump = "spr_hero3_jump", .run = "spr_hero3_run", .dead = "spr_hero3_dead",
     .mask = "mask_player"},
    {.label = "NES MENDIRO", .walksp = 2.5, .jumpsp = -7, .grav = 0.4, .animsp = 0.2, .jumps = 1, .accel = 0.1,
     .idle = "spr_hero4_idle", .jump = "spr_hero4_jump", .run = "spr_hero4_run", .dead = "spr_hero4_dead",
     .mask = "mask_player"},
    // The slow one, with three air jumps.
    {.label = "SLIMY", .walksp = 1.3, .jumpsp = -7, .grav = 0.4, .animsp = 0.15, .jumps = 3, .accel = 0.1,
     .idle = "spr_hero5_idle", .jump = "spr_hero5_jump", .run = "spr_hero5_run", .dead = "spr_hero5_dead",
     .mask = "mask_player"},
    // The large, fast figures of the high-resolution levels.
    {.label = "BASTIGO HD", .walksp = 7.5, .jumpsp = -26, .grav = 1.2, .animsp = 0.15, .jumps = 1, .accel = 0.4,
     .idle = "spr_hero6_idle", .jump = "spr_hero6_jump", .run = "spr_hero6_run", .dead = "spr_hero6_dead",
     .mask = "mask_player128"},
    {.label = "MENDIRO HD", .walksp = 7, .jumpsp = -25, .grav = 1.4, .animsp = 0.15, .jumps = 1, .accel = 0.4,
     .idle = "spr_hero7_idle", .jump = "spr_hero7_jump", .run = "spr_hero7_run", .dead = "spr_hero7_dead",
     .mask = "mask_player128"},
}};

} // namespace

// The number is compared, not cast to an index: 5 gives roster[4], while 0, 8 or 2.5 match no n.
// The row is static, so callers never free it.
const HeroRow* roster_row(double hero) {
    for (int n = 1; n <= roster_size; ++n)
        if (hero == n) return &roster[static_cast<size_t>(n - 1)];
    return nullptr;
}

void playerslist(Player& p) {
    const HeroRow* row = roster_row(p.gs().player);
    // The player then keeps the physics of set_defaults and the spr_hero5 images.
    if (!row) return;
    const rt::SpriteBank& sprites = p.runtime().sprites();
    p.walksp = row->walksp;
    // on_step resets walksp from truesp every frame, so both must hold the row's speed.
    p.truesp = row->walksp;
    // Other launches scale with this: -7 gives -3.5 for a stomp and -10.5 for a spring.
    p.jumpsp = row->jumpsp;
    p.grav = row->grav;
    p.animsp = row->animsp;
    p.jumps = row->jumps;
    // Counts the air jumps left: each one takes 1, and standing refills it from jumps.
    p.jumps_used = row->jumps;
    // Also the standstill limit: with no run key, a motionspd within ±accel moves nothing.
    p.accel = row->accel;
    p.spriteidle = sprites.id(row->idle);
    p.spritejump = sprites.id(row->jump);
    p.spriterun = sprites.id(row->run);
    p.spritedead = sprites.id(row->dead);
    p.set_mask(sprites.id(row->mask));
    p.death = 0;
    p.hero = 1;
    p.thrown = 0;
    p.stopcontrol = 0;
    p.damaged = 0;
}

} // namespace game
