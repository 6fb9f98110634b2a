#include "spring.hpp"

namespace game {

void Spring::on_create() {
    set_sprite(type_name() == "spring_hd" ? "spr_spring_hd" : "spr_spring");
    image_speed = 0;
}

void Spring::on_animation_end() {
    image_speed = 0;
    image_index = 0;
}

} // namespace game
