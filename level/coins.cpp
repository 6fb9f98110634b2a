#include "coins.hpp"

namespace game {

bool Coin::sparkles() const { return type_name() == "coin"; }

void Coin::on_create() {
    set_sprite(sparkles() ? "spr_coin" : "spr_coinhd");
    image_speed = spin_speed;
}

void Coin::on_touch(rt::Entity&, rt::TypeId) {
    runtime().audio().stop("sfx_coin");
    play("sfx_coin");
    gs().coins += 1;
    gs().score += points;
    if (sparkles()) runtime().spawn(x, y, "sparks");
    destroy();
}

} // namespace game
