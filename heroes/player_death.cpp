#include "player_death.hpp"

#include "../game/level_controller.hpp"

namespace game {

namespace {

// The death arc: a jump up and a fall, sized to the graphics scale.
constexpr double arc_gravity_low = 0.2, arc_speed_low = -6;
constexpr double arc_gravity_hd = 1, arc_speed_hd = -18;

} // namespace

void PlayerDeath::on_create() {
    // 1. The arc, by built-in motion
    const bool hd = gs().hdgraphics == 1;
    gravity = hd ? arc_gravity_hd : arc_gravity_low;
    vspeed = hd ? arc_speed_hd : arc_speed_low;
    // 2.
    play("sfx_death");
    // 3.
    set_timer(cover_timer, cover_frames);
    set_timer(restart_timer, restart_frames);
}

void PlayerDeath::on_timer(int id) {
    if (id == cover_timer) {
        runtime().spawn(x, y, ids().fadeout);
        // The game goes on at once; what the service does with the request is its own affair.
        runtime().platform().ads().show_interstitial(advert_placement);
    } else if (id == restart_timer) {
        if (gs().lives > 0) {
            gs().lives -= 1;
            // The controller survives the restart and uncovers the restarted level.
            if (auto* c = static_cast<LevelController*>(runtime().first(ids().control))) c->fadein = 1;
        }
        runtime().restart_scene();
    }
}

} // namespace game
