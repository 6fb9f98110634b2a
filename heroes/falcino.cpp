#include "falcino.hpp"

#include "../core/touch_keys.hpp"

namespace game {

namespace {

// Everything that sets the shooting hero's play apart from the hero's.
constexpr HeroRules falcino_rules{
    .stomp_sound = false,
    .meets_flyers = false,
    .meets_shells = false,
    .shots_cost_apples = false,
    .shot_rise = 12,
    .shot_speed = 8,
    .bound_left = 5,
    .hurt_by_hazards = false,
    .fades_while_damaged = false,
};

// Its keys, besides the level controller's, in cells of the touch grid: both arrows side by side
// at the lower left, Z above space at the right edge, and the controller's own enter key.
constexpr TouchKey touch_keys[] = {
    {rt::key::left, 0, 128, 64, 48},
    {rt::key::right, 64, 128, 64, 48},
    {rt::key::space, 352, 120, 48, 64},
    {rt::key::z, 352, 56, 48, 64},
    {rt::key::enter, 336, 0, 64, 48},
};

// The life bar, in view pixels.
constexpr double lifebar_x = 3, lifebar_y = 120;

} // namespace

Falcino::Falcino() : Player(falcino_rules) {}

// The hero's creation without the roster and without touching the ammunition.
void Falcino::on_create() {
    set_defaults();
    set_motion_and_looks("spr_falcino", "mask_falcino");
    settle();
    add_touch_keys(runtime(), touch_keys);
    spr_lifebar_ = runtime().sprites().id("spr_lifebar");
}

void Falcino::on_draw() {
    // 1. Hurt, it shows in every other frame only.
    draw_unless_blinking();
    // 2.
    draw_charge();
    // 3. The life bar, one frame per heart left
    runtime().draw().sprite_view(spr_lifebar_, hp, lifebar_x, lifebar_y);
}

} // namespace game
