#include "flyer.hpp"

#include "../runtime/trace.hpp"

namespace game {

void Flyer::on_create() {
    const FlyerSettings& s = *settings_;
    const bool hd = gs().hdgraphics == 1;
    const rt::SpriteBank& sprites = runtime().sprites();
    spd = patrol_speed;
    xmov = s.family == FlyerFamily::horizontal ? spd : 0;
    ymov = s.family == FlyerFamily::vertical ? spd : 0;
    hp = 1;
    damaged = contdamg = death = 0;
    set_sprite(sprites.id(image_name(s.sprite, hd)));
    // One shape whatever it shows, so the hurt look never pushes it into a wall.
    set_mask(sprite());
    spritedead = sprites.id(image_name(s.sprite_dead, hd));
    image_speed = wing_speed;
}

void Flyer::on_step() {
    const rt::TypeId solid = ids().solid, marker = ids().strzalka_obrot;
    // Each test sees the move as the tests before it left it, so a flyer turns in the frame its
    // next position would meet a wall and flies a full step away from it in that same frame.

    // 1. Wall ahead, across
    if (overlaps_at(x + xmov, y, solid)) xmov = -xmov;

    // 2. Floor or ceiling ahead
    if (overlaps_at(x, y + ymov, solid)) ymov = -ymov;

    // 3. Turn marker ahead, across
    if (overlaps_at(x + xmov, y, marker)) xmov = -xmov;

    // 4. Turn marker ahead, up or down
    if (overlaps_at(x, y + ymov, marker)) ymov = -ymov;

    // 5. Move
    x += xmov;
    y += ymov;

    // 6. Hurt look: once hurt it keeps the dead image
    // 7. Hurt countdown
    // 8. Flown out through the bottom of the scene
    // 9. Death: the falling body takes its place, showing the dead image
    finish_step(ids().npc_death, spritedead);
}

void Flyer::knock_back(double h, double v, double d) {
    hsp = h;
    vsp = v;
    gotodir = d;
}

void Flyer::trace(rt::TraceWriter& out) const {
    out.field("xmov", xmov);
    out.field("ymov", ymov);
    out.field("hp", hp);
    out.field("damaged", damaged);
    out.field("contdamg", contdamg);
    out.field("death", death);
}

void FlyerTurnMarker::on_create() {
    set_sprite(Flyer::image_name(sprite, gs().hdgraphics == 1));
    visible = false;
}

void FlyerTurnMarker::apply_properties(const rt::Properties& p) { visible = p.number("shown") == 1; }

} // namespace game
