#include "falcino.hpp"

namespace game {

// The hero's creation without the roster and without touching the ammunition.
void Falcino::on_create() {
    set_defaults();
    set_motion_and_looks("spr_falcino", "mask_falcino");
    settle();
}

} // namespace game
