#include "walker.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "../core/bumpable.hpp"
#include "../runtime/trace.hpp"

namespace game {

namespace {

// Where a walker looks ahead of its feet, in pixels, times its walking direction.
constexpr double ledge_probe_ahead = 8;  // the point one pixel below the feet
constexpr double wall_probe_ahead = 8;   // its mask moved this far
constexpr double drop_probe_ahead = 16;  // the prober's four points below a drop
constexpr double drop_probe_first = 9, drop_probe_spacing = 8;
constexpr int drop_probe_points = 4;     // the last lies 33 px below the feet: a 32-px drop is jumped
constexpr double bumped_hop = -5;        // pixels per frame, for every kind that survives a bump
constexpr double terminal_speed = 15;    // pixels per frame at both scales, applied after the move
constexpr double path_walk_speed = 0.5;  // pixels per frame along a path
// A hero who is not there (the dying hero's 150 frames, a scene without one) is not far away: the
// walkers go on as they were instead of coasting to rest and sinking slowly in mid-jump.
constexpr double no_hero_distance = 0;

enum class Reaction { nothing, turn, jump, probe, die, hop };

// The kinds as rules: what a ledge, a wall and a bumped block make each of them do.
struct KindRules {
    Reaction ledge, wall, bumped;
    bool wall_in_any_state = false;  // step 3 also in the air, and no wall rule in step 4
    bool turns_at_own_type = false;  // step 4 turns it short of another walker of its type
};

constexpr KindRules rules_of(WalkerKind kind) {
    switch (kind) {
    case WalkerKind::turner: return {.ledge = Reaction::turn, .wall = Reaction::turn, .bumped = Reaction::die};
    case WalkerKind::faller: return {.ledge = Reaction::nothing, .wall = Reaction::turn, .bumped = Reaction::die};
    case WalkerKind::slime_turner:
        return {.ledge = Reaction::turn, .wall = Reaction::turn, .bumped = Reaction::hop, .wall_in_any_state = true,
                .turns_at_own_type = true};
    case WalkerKind::hopper: return {.ledge = Reaction::jump, .wall = Reaction::jump, .bumped = Reaction::hop};
    case WalkerKind::prober: return {.ledge = Reaction::probe, .wall = Reaction::jump, .bumped = Reaction::hop};
    }
    return {.ledge = Reaction::nothing, .wall = Reaction::nothing, .bumped = Reaction::nothing};
}

// Would the walker's mask, moved ahead in its walking direction, overlap something solid?
bool wall_ahead(const Walker& w, rt::TypeId solid) { return w.overlaps_at(w.x + wall_probe_ahead * w.gotodir, w.y, solid); }

// What a walker does about what it met. Probing looks below the drop ahead: ground within reach
// is jumped to, a deeper drop turns it back.
void react(Walker& w, Reaction r, rt::TypeId solid) {
    switch (r) {
    case Reaction::nothing: break;
    case Reaction::turn: w.gotodir = -w.gotodir; break;
    case Reaction::jump: w.vsp = w.jumpsp; break;
    case Reaction::probe: {
        bool ground = false;
        for (int i = 0; i < drop_probe_points && !ground; ++i)
            ground = w.runtime().entity_at_point(w.x + drop_probe_ahead * w.gotodir,
                                                 w.y + drop_probe_first + drop_probe_spacing * i, solid) != nullptr;
        if (ground) w.vsp = w.jumpsp;
        else w.gotodir = -w.gotodir;
        break;
    }
    case Reaction::die: w.death = 1; break;
    case Reaction::hop: w.vsp = bumped_hop; break;
    }
}

} // namespace

std::string Walker::image_name(std::string_view look, LookImage image, bool hd) {
    static constexpr const char* suffixes[] = {"_idle", "_run", "_jump", "_dead"};
    std::string name = "spr_";
    name += look;
    name += suffixes[static_cast<int>(image)];
    return Enemy::image_name(name, hd);
}

void Walker::on_create() {
    const WalkerSettings& s = *settings_;
    // 1. The type's constants and the start values; the look at the scale this scene plays at
    walksp = truesp = s.body.walksp;
    accel = s.body.accel;
    jumpsp = s.body.jumpsp;
    grav = s.body.grav;
    animsp = s.body.animsp;
    motionspd = hsp = vsp = 0;
    gotodir = -1;
    hp = 1;
    damaged = contdamg = death = 0;
    const bool hd = gs().hdgraphics == 1;
    const rt::SpriteBank& sprites = runtime().sprites();
    spriteidle = sprites.id(image_name(s.look, s.stands_as, hd));
    spriterun = sprites.id(image_name(s.look, LookImage::run, hd));
    spritejump = sprites.id(image_name(s.look, LookImage::jump, hd));
    spritedead = sprites.id(image_name(s.look, s.dies_as, hd));
    // One shape whatever it shows, so a change of image never pushes it into a wall.
    set_mask(spriteidle);
    remains_ = runtime().types().id(s.remains);

    // 2. Standing or in the air
    // 3. The idle animation speed
    stand_or_fly(*this);
    // 4. Path types. The runtime's path following comes after every step handler and puts the
    // walker where its path is, relative to where it started: the walker's own move of the frame
    // (steps 10 to 17) is overruled, while the rest of its body runs on as for any walker (it
    // turns, faces, changes its image, bumps blocks, is stomped and shot; a freeze does not hold
    // the path).
    if (s.path) start_path(s.path, path_walk_speed, rt::PathEnd::reverse, true);
}

void Walker::on_step() {
    const TypeIds& id = ids();
    const KindRules rules = rules_of(settings_->kind);

    // 1. Both keys released
    bool right = false, left = false;

    // 2. Ledge, as the last frame left grounded
    if (grounded == 1 && !runtime().entity_at_point(x + ledge_probe_ahead * gotodir, y + 1, id.solid))
        react(*this, rules.ledge, id.solid);

    // 3. Wall while grounded
    if ((grounded == 1 || rules.wall_in_any_state) && wall_ahead(*this, id.solid)) react(*this, rules.wall, id.solid);

    // 4. Wall while falling; the slime turns short of another slime instead
    if (!rules.wall_in_any_state && grounded == 0 && vsp > 0 && wall_ahead(*this, id.solid)) gotodir = -gotodir;
    if (rules.turns_at_own_type && overlaps_at(x + wall_probe_ahead * gotodir, y, type())) gotodir = -gotodir;

    // 5. Bumped block underneath; a death comes in step 22
    if (const auto* b = static_cast<const Bumpable*>(entity_at(x, y + 1, id.block)); b && b->breakbrick == 1)
        react(*this, rules.bumped, id.solid);

    // 6. Keys from the walking direction
    if (gotodir == 1) right = true;
    else left = true;

    // 7. Freeze: far from the hero it lets go of the keys and loses its speeds of this frame, so
    // it coasts to rest by the release rule and sinks by grav a frame in the air, and never jumps
    double away = distance_to(id.player);
    if (away < 0) away = no_hero_distance;
    if (away > settings_->freeze) {
        right = left = false;
        hsp = 0;
        vsp = 0;
    }

    // 8. Acceleration, then the release rule
    if (right) motionspd = std::min(motionspd + accel, walksp);
    if (left) motionspd = std::max(motionspd - accel, -walksp);
    if (motionspd < 0 && !left) motionspd += accel;
    if (motionspd > 0 && !right) motionspd -= accel;

    // 9. Facing and horizontal speed; the art faces right
    if (motionspd > 0) {
        hsp = motionspd;
        image_xscale = 1;
    } else if (motionspd < 0) {
        hsp = motionspd;
        image_xscale = -1;
    }
    if (!right && !left && -accel <= motionspd && motionspd <= accel) hsp = 0;

    // 10. Horizontal collision: every solid blocks a walker from every side, one-way platforms too
    if (overlaps_at(x + hsp, y, id.solid)) {
        if (hsp != 0) step_until_contact(hsp > 0 ? 1 : -1, 0, id.solid);
        hsp = 0;
        motionspd = 0;
    }

    // 11. Horizontal move
    x += hsp;

    // 12. In the air until the landing says otherwise
    grounded = 0;

    // 13. Gravity, also while standing: the landing takes it back
    vsp += grav;

    // 14. Ceiling: one block overhead is bumped
    if (vsp < 0 && overlaps_at(x, y + vsp, id.solid)) {
        if (rt::Entity* b = entity_at(x, y + vsp, id.block)) static_cast<Bumpable*>(b)->breakbrick = 1;
        step_until_contact(0, -1, id.solid);
        vsp = 0;
    }

    // 15. Landing; a walker whose trial pixel row is the one right under it already stands flush
    if (vsp > 0 && overlaps_at(x, y + vsp + 1, id.solid)) {
        if (std::floor(y + vsp + 1) != std::floor(y + 1)) step_until_contact(0, 1, id.solid);
        grounded = 1;
        vsp = 0;
    }

    // 16. Vertical move
    y += vsp;

    // 17. Terminal speed, limiting the next frame's move
    vsp = std::min(vsp, terminal_speed);

    // 18. Image: standing or walking animates, airborne shows rising, apex or falling
    if (grounded == 1) {
        const rt::SpriteId image = hsp != 0 ? spriterun : spriteidle;
        if (sprite() != image) image_index = 0;
        set_sprite(image);
        image_speed = animsp;
    } else {
        set_sprite(spritejump);
        image_index = vsp < 0 ? 0 : vsp > 2 ? 2 : 1;
        image_speed = 0;
    }

    // 19. Hurt look, for this frame
    // 20. Hurt countdown
    // 21. Fallen out of the scene
    // 22. Death: the remains take its place, showing its dead image
    finish_step(remains_, spritedead);
}

// The shot flies on; the shell dies at the end of its next step.
void Walker::on_touch(rt::Entity&, rt::TypeId) { death = 1; }

void Walker::knock_back(double h, double v, double d) {
    hsp = h;
    vsp = v;
    gotodir = d;
}

void Walker::trace(rt::TraceWriter& out) const {
    out.field("motionspd", motionspd);
    out.field("hsp", hsp);
    out.field("vsp", vsp);
    out.field("grounded", grounded);
    out.field("gotodir", gotodir);
    out.field("hp", hp);
    out.field("damaged", damaged);
    out.field("contdamg", contdamg);
    out.field("death", death);
}

} // namespace game
