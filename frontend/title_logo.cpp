/*
 * Each step advances a phase that wraps at the period, and drawing turns it into a whole-pixel
 * lift: phase 45 of 180 draws 2 pixels higher, 135 draws 2 lower.
 */
#include "title_logo.hpp"

#include <cmath>
#include <numbers>

namespace game {

void TitleLogo::on_create() {
    set_sprite("spr_logo");
    image_speed = 0;
}

void TitleLogo::on_step() { phase_ = std::fmod(phase_ + 1, float_period); }

void TitleLogo::on_draw() {
    const double lift = std::round(std::sin(phase_ / float_period * 2 * std::numbers::pi) * float_height);
    runtime().draw().sprite(sprite(), 0, x, y - lift);
}

} // namespace game
