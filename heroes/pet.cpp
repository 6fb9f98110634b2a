#include "pet.hpp"

#include <algorithm>
#include <cmath>

#include "../core/bumpable.hpp"
#include "../core/depth.hpp"
#include "../runtime/trace.hpp"
#include "player.hpp"
#include "roster.hpp"

namespace game {

namespace {

// Its physics, the same at both graphics scales.
constexpr double pet_walksp = 2;     // pixels per frame
constexpr double pet_jumpsp = -7;    // pixels per frame
constexpr double pet_grav = 0.3;     // pixels per frame per frame
constexpr double pet_animsp = 0.2;   // animation frames per game frame
constexpr double pet_jumps = 1;      // air jumps per time in the air
constexpr double pet_accel = 0.7;    // acceleration and braking, pixels per frame per frame

constexpr double looks_of_hero = 5;       // the roster row whose images and mask it wears
constexpr double follow_slack = 20;       // pixels either side of the hero in which it keeps its way
constexpr double wait_distance = 10;      // box distance to the hero below which it stops running
constexpr double look_ahead = 8;          // pixels ahead where gaps and walls are looked for
constexpr double stuck_patience = 300;    // frames against a wall, in all, before it is put back
constexpr double bumped_block_throw = -5; // vertical speed from a block bumped under it
constexpr double air_jump_divisor = 1.2;  // an air jump gives jumpsp / 1.2
constexpr double fall_cap = 15;           // pixels per frame at either scale
constexpr double falling_image_from = 2;  // vsp from which the jump image shows its falling frame

// The pixels a move of `d` may step. Terrain found at the end of a move lies within them; when the
// pet already overlaps terrain that moved into it (a platform), this keeps the stepping from
// carrying it on past the move toward whatever terrain lies further off.
int reach(double d) { return static_cast<int>(std::ceil(std::abs(d))); }

} // namespace

void Pet::on_create() {
    walksp = pet_walksp;
    jumpsp = pet_jumpsp;
    grav = pet_grav;
    animsp = pet_animsp;
    jumps = pet_jumps;
    jumps_used = pet_jumps;
    accel = pet_accel;
    motionspd = 0;
    hsp = 0;
    vsp = 0;
    grounded = 1;
    dir = -1;
    gotodir = -1;
    contpatience = 0;
    death = 0;
    // The picture agrees with `dir`: it starts facing left.
    image_xscale = -1;
    depth = depth::pet;

    const HeroRow& looks = *roster_row(looks_of_hero);
    const rt::SpriteBank& sprites = runtime().sprites();
    spriteidle = sprites.id(looks.idle);
    spritejump = sprites.id(looks.jump);
    spriterun = sprites.id(looks.run);
    set_mask(sprites.id(looks.mask));
    stand_or_fly(*this);
}

void Pet::on_step() {
    // One-way platforms are solid to the pet from every side, so `solid` is its only terrain.
    const rt::TypeId solid = ids().solid;
    bool right = false, left = false, jump = false;

    // 1. Following. Sub-steps 4 to 6 see grounded and vsp as the last frame left them. Without a
    // hero (dead, before the restart) the pet gets no input and brakes where it is.
    const auto* hero = static_cast<const Player*>(runtime().first(ids().player));
    if (hero) {
        // Within the slack either side it keeps walking its way, so it does not dither.
        if (x < hero->x - follow_slack)
            gotodir = 1;
        else if (x > hero->x + follow_slack)
            gotodir = -1;
        if (gotodir == 1)
            right = true;
        else
            left = true;
        if (distance_to(ids().player) < wait_distance) right = left = false;
        // A gap or a wall ahead: a silent jump.
        const double ahead = x + look_ahead * gotodir;
        if (!runtime().entity_at_point(ahead, y + 1, solid) && grounded == 1) vsp = jumpsp;
        const bool wall_ahead = overlaps_at(ahead, y, solid);
        if (wall_ahead && grounded == 1) vsp = jumpsp;
        // Stuck: falling against a wall. Nothing else resets the patience.
        if (wall_ahead && grounded == 0 && vsp > 0) {
            contpatience += 1;
            if (contpatience >= stuck_patience) {
                x = hero->x;
                y = hero->y;
                contpatience = 0;
            }
        }
        // The hero rising: jump with it.
        if (hero->grounded == 0 && hero->vsp < 0) jump = true;
    }

    // 2. Bumped block: thrown up by a block bumped under it
    if (const rt::Entity* b = entity_at(x, y + 1, ids().block); b && static_cast<const Bumpable*>(b)->breakbrick == 1)
        vsp = bumped_block_throw;

    // 3. Acceleration
    if (right && !left) motionspd = std::min(motionspd + accel, walksp);
    if (left && !right) motionspd = std::max(motionspd - accel, -walksp);

    // 4. Braking, both tests in the same frame: a pet at rest swings to a small leftward speed
    if (motionspd < 0 && !left) motionspd += accel;
    if (motionspd > 0 && !right) motionspd -= accel;

    // 5. Facing
    if (motionspd > 0) {
        hsp = motionspd;
        dir = 1;
        image_xscale = 1;
    } else if (motionspd < 0) {
        hsp = motionspd;
        dir = -1;
        image_xscale = -1;
    }

    // 6. Standstill: the leftover speed of the braking no longer moves it
    if (!right && !left && -accel <= motionspd && motionspd <= accel) hsp = 0;

    // 7. Horizontal collision, one-way platforms included
    if (overlaps_at(x + hsp, y, solid)) {
        if (hsp != 0) step_until_contact(hsp > 0 ? 1 : -1, 0, solid, reach(hsp));
        hsp = 0;
        motionspd = 0;
    }

    // 8. Horizontal move
    x += hsp;

    // 9. In the air until the landing says otherwise
    grounded = 0;

    // 10. Jump: from the ground with a sound, else an air jump that snaps the run to full speed
    if (jump) {
        const bool footing = overlaps_at(x, y + 1, solid);
        if (footing && vsp == 0) {
            vsp = jumpsp;
            play("sfx_jump");
        } else if (jumps_used > 0 && !footing) {
            if (left && !right) motionspd = -walksp;
            if (right && !left) motionspd = walksp;
            vsp = jumpsp / air_jump_divisor;
            play("sfx_doublejump");
            jumps_used -= 1;
        }
    }

    // 11. Gravity, also while standing: the landing takes it back
    vsp += grav;

    // 12. Ceiling: one block overhead is bumped; a one-way platform stops the head too
    if (vsp < 0 && overlaps_at(x, y + vsp, solid)) {
        if (rt::Entity* b = entity_at(x, y + vsp, ids().block)) static_cast<Bumpable*>(b)->breakbrick = 1;
        step_until_contact(0, -1, solid, reach(vsp));
        vsp = 0;
    }

    // 13. Landing, only while falling
    if (vsp > 0 && overlaps_at(x, y + vsp + 1, solid)) {
        step_until_contact(0, 1, solid, reach(vsp + 1));
        grounded = 1;
        vsp = 0;
    }

    // 14. Vertical move
    y += vsp;

    // 15. Fall-speed cap, limiting the next frame's move
    vsp = std::min(vsp, fall_cap);

    // 16. Animation
    if (grounded == 1 && hsp != 0) {
        if (sprite() != spriterun) image_index = 0;
        set_sprite(spriterun);
        image_speed = animsp;
    } else if (grounded == 1) {
        if (sprite() != spriteidle) image_index = 0;
        set_sprite(spriteidle);
        image_speed = animsp;
    } else {
        set_sprite(spritejump);
        image_index = vsp < 0 ? 0 : vsp > falling_image_from ? 2 : 1;
        image_speed = 0;
    }

    // 17. Air jumps refill while standing
    if (grounded == 1) jumps_used = jumps;

    // 18. Fallen out of the level
    if (y > runtime().scene_height()) death = 1;

    // 19. Put back at the hero; without one it waits, still marked
    if (death == 1 && hero) {
        x = hero->x;
        y = hero->y;
        death = 0;
    }
}

void Pet::trace(rt::TraceWriter& out) const {
    out.field("hsp", hsp);
    out.field("vsp", vsp);
    out.field("motionspd", motionspd);
    out.field("grounded", grounded);
    out.field("dir", dir);
    out.field("gotodir", gotodir);
    out.field("jumps_used", jumps_used);
    out.field("contpatience", contpatience);
    out.field("death", death);
}

} // namespace game
