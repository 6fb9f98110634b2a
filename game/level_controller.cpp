#include "level_controller.hpp"

#include "../runtime/trace.hpp"

namespace game {

void LevelController::on_create() {
    persistent_on_restart = true;
    visible = true;
    gs().score = 0;
    gs().coins = 0;
    gs().lives = 3;
    ingame = 0;
    pause = 0;
    fadein = 0;
    gs().apples = 0;
}

void LevelController::trace(rt::TraceWriter& out) const {
    out.field("ingame", ingame);
    out.field("pause", pause);
    out.field("fadein", fadein);
}

} // namespace game
