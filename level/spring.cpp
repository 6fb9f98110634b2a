/*
 * Holds the spring rows and the rest state: a spring stands still until outside code sets
 * image_speed, and the animation's end stops and rewinds it.
 */
#include "spring.hpp"

#include <array>
#include <string>

namespace game {

namespace {
constexpr std::array rows{
    SpringSettings{.type = "spring", .sprite = "spr_spring"},
    SpringSettings{.type = "spring_hd", .sprite = "spr_spring_hd", .kind_of = "spring"},  // high-resolution spring
};
} // namespace

std::span<const SpringSettings> spring_rows() { return rows; }

void Spring::on_create() {
    set_sprite(settings_->sprite);
    image_speed = 0;
}

void Spring::on_animation_end() {
    image_speed = 0;
    image_index = 0;
}

} // namespace game
