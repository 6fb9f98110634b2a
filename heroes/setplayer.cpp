#include "setplayer.hpp"

namespace game {

namespace {
constexpr double shooting_hero = 8;  // heroes from 8 on are the shooting hero
}

void SetPlayer::on_create() {
    runtime().spawn(x, y, gs().player < shooting_hero ? ids().player : ids().falcino);
    destroy();
}

} // namespace game
