#include "sound_switch.hpp"

namespace game {

namespace {
constexpr int switch_sound_priority = 0;
} // namespace

void SoundSwitch::on_create() {
    on_image_ = runtime().sprites().id("spr_dzwiek_on");
    off_image_ = runtime().sprites().id("spr_dzwiek_off");
    set_sprite(gs().sounds == 1 ? off_image_ : on_image_);
    image_speed = 0;
}

void SoundSwitch::on_tap() {
    // 2. Off: silent from the coin on. 3. On: the coin is the first sound heard again.
    if (gs().sounds == 0) {
        runtime().audio().set_master_gain(0);
        play("sfx_coin", switch_sound_priority);
        gs().sounds = 1;
    } else if (gs().sounds == 1) {
        runtime().audio().set_master_gain(1);
        play("sfx_coin", switch_sound_priority);
        gs().sounds = 0;
    }
}

void SoundSwitch::on_step() {
    // 1. The image says what the player hears
    if (gs().sounds == 0) set_sprite(on_image_);
    else if (gs().sounds == 1) set_sprite(off_image_);
}

} // namespace game
