#include "remains.hpp"

namespace game {

void SquashedRemains::on_create() {
    // 1. It never moves and plays no sound.
    set_timer(vanish_timer, lie_frames);
}

void SquashedRemains::on_timer(int id) {
    // 2.
    if (id == vanish_timer) destroy();
}

void FallingRemains::on_create() {
    // 1. The pop, by built-in motion, and the death sound
    vspeed = pop_speed;
    gravity = fall_gravity;
    play("sfx_death");
}

void FallingRemains::on_step() {
    // 2. Only once falling: a body that pops up from below the view is not cut off on its way up.
    if (vspeed <= 0) return;
    const rt::View& view = runtime().view();
    if (y > view.y + view.height + gone_below) destroy();
    if (y > runtime().scene_height() + gone_below) destroy();
}

} // namespace game
