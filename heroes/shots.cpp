#include "shots.hpp"

#include <array>
#include <string>

#include "../core/enemy.hpp"
#include "../runtime/trace.hpp"

namespace game {

namespace {
constexpr std::array rows{
    ShotSettings{.type = "bullet", .kind_of = "", .sprite = "spr_bullet", .sprite_hd = "spr_bullethd",
                 .sound = "sfx_laser", .bulletpower = 1},
    ShotSettings{.type = "charged", .kind_of = "bullet", .sprite = "spr_charged", .sprite_hd = "spr_chargedhd",
                 .sound = "sfx_charged", .bulletpower = 5},
};
constexpr double flicker_speed = 0.5;  // animation frames per game frame
} // namespace

std::span<const ShotSettings> shot_rows() { return rows; }

void Shot::on_create() {
    play(std::string(settings_->sound));
    bulletpower = settings_->bulletpower;
    // Shots are only ever fired in play, after the level's start code has chosen the scale.
    set_sprite(std::string(gs().hdgraphics == 1 ? settings_->sprite_hd : settings_->sprite));
    image_speed = flicker_speed;
}

// Not in the shot's rules of play: a shot flies on until the scene ends, but once it is this far
// out nothing can meet it, so it goes and the number of shots in a scene stays bounded.
void Shot::on_step() {
    if (x < -far_out || x > runtime().scene_width() + far_out) destroy();
}

void Shot::on_touch(rt::Entity& other, rt::TypeId category) {
    // Ground and flying enemies take the hit, in this order; terrain only stops the shot.
    if (category != ids().solid) {
        auto& e = static_cast<Enemy&>(other);
        e.hp -= bulletpower;
        e.damaged = 1;
        e.contdamg = hurt_frames;
        // The enemy turns toward the side the shot came from.
        e.knock_back(0, hop_speed, e.x < x ? 1 : -1);
    }
    destroy();
}

void Shot::trace(rt::TraceWriter& out) const { out.field("bulletpower", bulletpower); }

} // namespace game
