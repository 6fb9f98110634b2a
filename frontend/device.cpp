/*
 * Two entities switch off a platform feature once, on creation; the third checks its key in each
 * step.
 */
#include "device.hpp"

#include "../core/bindings.hpp"

namespace game {

void DoubleClickOff::on_create() {
    visible = false;
    runtime().platform().set_double_tap_detection(false);
}

void SurfaceOff::on_create() {
    visible = false;
    runtime().platform().set_drawing_surface(false);
}

void ExitGame::on_step() {
    if (runtime().input().key_pressed(bind::end_game.key)) runtime().end_game();
}

} // namespace game
