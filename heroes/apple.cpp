/*
 * Lists the apple types and runs the pickup: it wears its row's sprite, turns each step and, when
 * touched, adds one to the shared ammunition and destroys itself.
 */
#include "apple.hpp"

#include <array>
#include <string>

namespace game {

namespace {
constexpr std::array rows{
    AppleSettings{.type = "apple", .sprite = "spr_apple"},
    AppleSettings{.type = "applehd", .sprite = "spr_applehd"},  // high-resolution apple
};
} // namespace

// The rows have static storage, so the span stays valid throughout the run.
std::span<const AppleSettings> apple_rows() { return rows; }

void Apple::on_create() {
    set_sprite(std::string(settings_->sprite));
    image_speed = 0;
}

void Apple::on_step() { image_angle += turn_speed; }

void Apple::on_touch(rt::Entity&, rt::TypeId) {
    gs().apples += 1;
    play("sfx_coin");
    destroy();
}

} // namespace game
