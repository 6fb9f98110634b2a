/*
 * Buttons take their art from their row on creation; scene buttons also look up their target's
 * number then, while page buttons read their address at the tap.
 */
#include "buttons.hpp"

namespace game {

void SceneButton::on_create() {
    set_sprite(std::string(settings_->sprite));
    image_speed = 0;
    scene_ = runtime().scene_number(std::string(settings_->scene));
}

void PageButton::on_create() {
    set_sprite(std::string(settings_->sprite));
    image_speed = 0;
}

void PageButton::on_tap() {
    runtime().platform().browser().open_url(game().settings().*settings_->address);
    play("sfx_coin");
}

} // namespace game
