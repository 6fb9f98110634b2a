#include "player.hpp"

#include <algorithm>
#include <cmath>

#include "../core/enemy.hpp"
#include "../core/bindings.hpp"
#include "../core/bumpable.hpp"
#include "../level/spring.hpp"
#include "../runtime/trace.hpp"
#include "roster.hpp"

namespace game {

namespace {

constexpr double friction = 0.9;           // motionspd kept per frame with no run key
constexpr double air_jump_divisor = 1.2;   // an air jump gives jumpsp / 1.2
constexpr double jump_cut_divisor = 1.7;   // releasing jump divides the rise by 1.7
constexpr double jump_cut_min_rise = -1;   // slower rises are not cut
constexpr double fall_cap_low = 15;        // pixels per frame, hdgraphics 0
constexpr double fall_cap_hd = 45;         // pixels per frame, hdgraphics 1
constexpr double run_image_min = 0.5;      // |hsp| above which the run image shows
constexpr double run_anim_full = 0.3;      // run animation speed at full speed
constexpr double run_anim_min = 0.1;
constexpr double bound_right = 5;          // scene pixels from the right edge
constexpr double carry_probe = 32;         // pixels below the feet where a carrying platform is looked for
constexpr double stomp_points = 200;       // a ground or flying enemy
constexpr double shell_points = 400;
constexpr double stomp_bounce = 0.5;       // a stomp bounces with jumpsp / 2
constexpr double spring_launch = 1.5;      // a spring throws with jumpsp * 1.5
constexpr double bumped_block_launch = -5; // the same for every hero, not scaled by the roster
constexpr double damaged_alpha = 0.5;
// The charge rings, by frames the fire button has been held.
constexpr double charge_ring_from = 19;
constexpr double charged_from = 40;
// A release after more than this many frames held fires the charged shot.
constexpr double charged_shot_after = 40;
constexpr double shot_ahead = 8;  // pixels in front of the position where a shot starts
// The hearts, in view pixels.
constexpr double hearts_x = 200, hearts_spacing = 50, hearts_y = 3;

// Heroes 1 to 7: shots cost ammunition and start at head height.
constexpr HeroRules hero_rules{
    .stomp_sound = true,
    .meets_flyers = true,
    .meets_shells = true,
    .shots_cost_apples = true,
    .shot_rise = 40,
    .shot_speed = 12,
    .bound_left = 50,
    .hurt_by_hazards = true,
    .fades_while_damaged = true,
};

} // namespace

Player::Player() : Player(hero_rules) {}

void Player::on_create() {
    set_defaults();
    // 2. A new hero starts without fire ammunition.
    gs().apples = 0;
    set_motion_and_looks("spr_hero5", "mask_player");
    // 4. The chosen hero's row
    playerslist(*this);
    settle();
}

void Player::set_defaults() {
    // 1. Defaults: hero 1's physics
    walksp = 2;
    truesp = 2;
    jumpsp = -7;
    grav = 0.3;
    animsp = 0.2;
    jumps = 1;
    jumps_used = 1;
    death = 0;
    hero = 1;
    thrown = 0;
    stopcontrol = 0;
    damaged = 0;
    charging = 0;
    hp = 3;
    vswitch = 0;
}

void Player::set_motion_and_looks(const std::string& looks, const std::string& mask) {
    // 3. Motion, the images named `looks`_idle, _jump, _run, _dead, and the mask
    hsp = 0;
    vsp = 0;
    grounded = 1;
    dir = 1;
    motionspd = 0;
    accel = 0.1;
    const rt::SpriteBank& sprites = runtime().sprites();
    spriteidle = sprites.id(looks + "_idle");
    spritejump = sprites.id(looks + "_jump");
    spriterun = sprites.id(looks + "_run");
    spritedead = sprites.id(looks + "_dead");
    set_mask(sprites.id(mask));
    spr_charge_ = sprites.id("spr_charge");
    spr_charged2_ = sprites.id("spr_charged2");
    spr_serce_ = sprites.id("spr_serce");
}

void Player::settle() {
    // 5. Standing or in the air
    // 6. The idle animation speed
    stand_or_fly(*this);
}

void Player::on_timer(int id) {
    if (id == damage_timer) damaged = 0;
}

void Player::on_step() {
    const rt::TypeId solid = ids().solid;
    const rt::TypeId oneway = ids().oneway;

    // 1. Input
    const rt::Input& in = runtime().input();
    const int pad = pick_pad(in);
    gs().gamepad = pad;
    bool right = read_action(in, pad, bind::run_right, Edge::held);
    bool left = read_action(in, pad, bind::run_left, Edge::held);
    bool jump = read_action(in, pad, bind::jump, Edge::pressed);
    bool jump_release = read_action(in, pad, bind::jump, Edge::released);
    bool shot = read_action(in, pad, bind::fire, Edge::pressed);
    const bool charge = read_action(in, pad, bind::fire, Edge::held);
    const bool charge_release = read_action(in, pad, bind::fire, Edge::released);

    // 2. Frozen controls (a charged shot can still be charged and released)
    if (stopcontrol == 1) right = left = jump = jump_release = shot = false;

    // 3. Top speed
    walksp = truesp;

    // 4. Acceleration
    if (right && !left) motionspd = std::min(motionspd + accel, walksp);
    if (left && !right) motionspd = std::max(motionspd - accel, -walksp);

    // 5. Both run keys cancel out
    if (right && left) right = left = false;

    // 6. Friction
    if (motionspd < 0 && !right && !left) motionspd *= friction;
    if (motionspd > 0 && !right && !left) motionspd *= friction;

    // 7. Facing
    if (motionspd > 0) {
        hsp = motionspd;
        dir = 1;
        image_xscale = 1;
    } else if (motionspd < 0) {
        hsp = motionspd;
        dir = 0;
        image_xscale = -1;
    }

    // 8. Standstill: a tiny leftover speed no longer moves the hero
    if (!right && !left && -accel <= motionspd && motionspd <= accel) hsp = 0;

    // 9. Horizontal collision: a one-way platform at the trial position never stops the hero
    if (overlaps_at(x + hsp, y, solid) && !overlaps_at(x + hsp, y, oneway)) {
        if (hsp != 0) step_until_contact(hsp > 0 ? 1 : -1, 0, solid);
        hsp = 0;
        motionspd = 0;
    }

    // 10. Horizontal move
    x += hsp;

    // 11. In the air until the landing says otherwise
    grounded = 0;

    // 12. A launch ends once the rise is over
    if (vsp >= 0 && thrown == 1) thrown = 0;

    // 13. Jump
    if (jump && overlaps_at(x, y + 1, solid) && vsp == 0) {
        vsp = jumpsp;
        play("sfx_jump");
    } else if (jumps_used > 0 && jump && thrown == 0) {
        // An air jump snaps the run to full speed in the held direction, from the next frame on.
        if (left && !right) motionspd = -walksp;
        if (right && !left) motionspd = walksp;
        vsp = jumpsp / air_jump_divisor;
        play("sfx_doublejump");
        jumps_used -= 1;
    }

    // 14. Ground enemy contact
    stomp_or_hurt_by_ground_enemies();

    // 15. Flying enemy contact
    if (rules_->meets_flyers) stomp_or_hurt_by_flyers();

    // 16. Shell contact
    if (rules_->meets_shells) stomp_shells();

    // 17. Spring contact
    launch_from_springs();

    // 18. Jump cut
    if (jump_release && thrown == 0 && vsp < jump_cut_min_rise) vsp /= jump_cut_divisor;

    // 19. Standing on a bumped block
    launch_from_bumped_block();

    // 20. Gravity, also while standing: the landing takes it back
    vsp += grav;

    // 21. Ceiling: one block overhead is bumped; a one-way platform is risen through
    if (vsp < 0 && overlaps_at(x, y + vsp, solid) && !overlaps_at(x, y + vsp, oneway)) {
        if (rt::Entity* b = entity_at(x, y + vsp, ids().block)) static_cast<Bumpable*>(b)->breakbrick = 1;
        step_until_contact(0, -1, solid);
        vsp = 0;
    }

    // 22. Landing, unless still inside a one-way platform that lies above the feet
    if (vsp >= 0 && overlaps_at(x, y + vsp + 1, solid)) {
        const rt::Entity* p = entity_at(x, y, oneway);
        if (!p || p->y >= y) {
            step_until_contact(0, 1, solid);
            grounded = 1;
            vsp = 0;
        }
    }

    // 23. Vertical move
    y += vsp;

    // 24. Fall-speed cap, limiting the next frame's move
    if (gs().hdgraphics == 0) vsp = std::min(vsp, fall_cap_low);
    if (gs().hdgraphics == 1) vsp = std::min(vsp, fall_cap_hd);

    // 25. Normal and charged shot
    fire_shots(shot, charge, charge_release);

    // 26. Animation
    if (grounded == 1 && std::abs(hsp) > run_image_min) {
        if (sprite() != spriterun) image_index = 0;
        set_sprite(spriterun);
        image_speed = std::max(run_anim_full * std::abs(hsp) / walksp, run_anim_min);
    } else if (grounded == 1) {
        if (sprite() != spriteidle) image_index = 0;
        set_sprite(spriteidle);
        image_speed = animsp;
    } else {
        set_sprite(spritejump);
        image_index = vsp < 0 ? 0 : vsp > 2 ? 2 : 1;
        image_speed = 0;
    }

    // 27. Scene bounds
    const double width = runtime().scene_width();
    if (x > width - bound_right) {
        x = width - bound_right;
        hsp = 0;
        motionspd = 0;
    }
    if (x < rules_->bound_left) {
        x = rules_->bound_left;
        hsp = 0;
        motionspd = 0;
    }

    // 28. Air jumps refill while standing
    if (grounded == 1) jumps_used = jumps;

    // 29. Falling out of the scene, running out of hearts
    die_of_fall_or_lost_hearts();

    // 30. Death
    die_when_dead();

    // 31. Hazards
    if (rules_->hurt_by_hazards) hurt_by_hazards();

    // 32. Opacity by damage
    if (rules_->fades_while_damaged) fade_while_damaged();
}

void Player::hit() {
    if (damaged != 0) return;
    play("sfx_damage");
    hp -= 1;
    damaged = 1;
    set_timer(damage_timer, grace_frames);
}

void Player::stomp(rt::Entity& victim, double points) {
    static_cast<Enemy&>(victim).death = 1;
    gs().score += points;
    vsp = jumpsp * stomp_bounce;
    thrown = 1;
}

// Positions are at the feet, so a falling hero whose feet are above a walker's stomps it.
void Player::stomp_or_hurt_by_ground_enemies() {
    rt::Entity* e = entity_at(x, y, ids().npc);
    if (!e) return;
    if (e->y > y && vsp > 0) {
        stomp(*e, stomp_points);
        if (rules_->stomp_sound) play("sfx_death");
    } else {
        hit();
    }
}

// A flyer's position is near the top of its figure: it is stomped when that lies above the feet.
void Player::stomp_or_hurt_by_flyers() {
    rt::Entity* e = entity_at(x, y, ids().npc_ptak);
    if (!e) return;
    if (e->y < y && vsp > 0)
        stomp(*e, stomp_points);
    else
        hit();
}

// A shell touched any other way than from above does nothing to the hero.
void Player::stomp_shells() {
    for (const rt::TypeId shell : {ids().skorupiak_death, ids().pancernik_death}) {
        rt::Entity* e = entity_at(x, y, shell);
        if (e && e->y > y && vsp > 0) stomp(*e, shell_points);
    }
}

// Again in every frame of the touch; the spring plays its animation once and rests by itself.
void Player::launch_from_springs() {
    rt::Entity* s = entity_at(x, y, ids().spring);
    if (!s) return;
    s->image_speed = Spring::bounce_speed;
    play("sfx_spring");
    vsp = jumpsp * spring_launch;
    thrown = 1;
}

// A block bumped from below by someone else while the hero stands on it.
void Player::launch_from_bumped_block() {
    rt::Entity* b = entity_at(x, y + 1, ids().block);
    if (b && static_cast<Bumpable*>(b)->breakbrick == 1) {
        vsp = bumped_block_launch;
        thrown = 1;
    }
}

void Player::fire_shots(bool shot, bool charge, bool charge_release) {
    const double d = dir == 1 ? 1 : -1;
    // 25.1 Normal shot
    if (shot && (!rules_->shots_cost_apples || gs().apples > 0)) {
        shoot(ids().bullet, d);
        if (rules_->shots_cost_apples) gs().apples -= 1;
    }
    // 25.2 Charging counts the frame of the press too, not the frame of the release.
    if (charge) charging += 1;
    // 25.3 Charged shot: free, and only after more than 40 frames held
    if (charge_release) {
        if (charging > charged_shot_after) shoot(ids().charged, d);
        charging = 0;
    }
}

void Player::shoot(rt::TypeId type, double d) {
    runtime().spawn(x + shot_ahead * d, y - rules_->shot_rise, type)->hspeed = rules_->shot_speed * d;
}

void Player::die_of_fall_or_lost_hearts() {
    if (y > runtime().scene_height()) death = 1;
    if (hp <= 0) death = 1;
}

// The rest of this frame's step still runs; the hero is gone when it ends.
void Player::die_when_dead() {
    if (death != 1) return;
    runtime().spawn(x, y, ids().player_death)->set_sprite(spritedead);
    destroy();
}

void Player::hurt_by_hazards() {
    if (overlaps_at(x, y, ids().red_rura)) hit();
    if (overlaps_at(x, y, ids().kolce)) hit();
}

void Player::fade_while_damaged() { image_alpha = damaged == 1 ? damaged_alpha : 1; }

void Player::draw_unless_blinking() {
    if (damaged == 1) {
        if (vswitch == 1) {
            vswitch = 0;
        } else {
            vswitch = 1;
            draw_self();
        }
    } else {
        draw_self();
    }
}

void Player::on_draw() {
    // 1.
    draw_self();
    // 2. The second copy comes in every other frame while damaged, so the faded figure flickers.
    draw_unless_blinking();
    // 3. and 4.
    draw_charge();
    // 5. Hearts left
    rt::Draw& d = runtime().draw();
    for (int i = 0; i < hp; ++i) d.sprite_view(spr_serce_, image_index, hearts_x + hearts_spacing * i, hearts_y);
}

// The charge rings; frame numbers past the last frame start again from the first.
void Player::draw_charge() {
    rt::Draw& d = runtime().draw();
    if (charging >= charged_from)
        d.sprite(spr_charged2_, charging, x, y);
    else if (charging >= charge_ring_from)
        d.sprite(spr_charge_, charging - charge_ring_from, x, y);
}

void Player::on_end_step() {
    // A carry never takes the hero sideways into a wall: against one, the platform slides on
    // under him. (Where he already overlaps terrain it goes on, so it cannot hold him there.)
    auto wall_at = [&](double px) { return overlaps_at(px, y, ids().solid) && !overlaps_at(px, y, ids().oneway); };
    auto carry = [&](double dx, double dy) {
        if (dx != 0 && !(wall_at(x + dx) && !wall_at(x))) x += dx;
        y += dy;
    };
    // Platform carry: the platforms' own move of this frame, after every step handler; the
    // vertical one is looked for from where the horizontal one left the hero.
    for (const rt::TypeId carrier : {ids().horizontal_192, ids().vertical_192})
        if (const rt::Entity* p = runtime().entity_at_point(x, y + carry_probe, carrier))
            carry(p->x - p->xprevious(), p->y - p->yprevious());
    // The slow lift carries too, whoever stood on it before its move, judged by the whole mask
    // rather than one probe: a solid that rises into a hero it does not carry leaves him sinking
    // through it, and so would one whose edge a probe misses.
    if (const rt::Entity* p = entity_at(x, y + 2, ids().movingp)) {
        const double dy = p->y - p->yprevious();
        if (entity_at(x, y + 1 + dy, ids().movingp) == p && !overlaps_at(x, y + dy, ids().movingp)) carry(0, dy);
    }
}

void Player::trace(rt::TraceWriter& out) const {
    out.field("hsp", hsp);
    out.field("vsp", vsp);
    out.field("motionspd", motionspd);
    out.field("grounded", grounded);
    out.field("hp", hp);
    out.field("damaged", damaged);
    out.field("dir", dir);
    out.field("jumps_used", jumps_used);
    out.field("thrown", thrown);
    out.field("stopcontrol", stopcontrol);
    out.field("charging", charging);
    out.field("death", death);
    out.field("hero", hero);
    out.field("walksp", walksp);
    out.field("truesp", truesp);
    out.field("jumpsp", jumpsp);
    out.field("grav", grav);
    out.field("animsp", animsp);
    out.field("jumps", jumps);
    out.field("accel", accel);
}

} // namespace game
