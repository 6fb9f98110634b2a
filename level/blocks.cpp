#include "blocks.hpp"

#include <string>

#include "../runtime/runtime.hpp"
#include "../runtime/trace.hpp"

namespace game {

namespace {
// Ten additions of 0.4 fall just short of 4; without this slack the bump would last a frame longer.
constexpr double frame_slack = 1e-9;
} // namespace

void Block::on_create() {
    set_sprite(settings_->sprite);
    breakbrick = 0;
    mute = 0;
    image_index = 0;
    image_speed = settings_->bump == BlockBump::pays_out ? coin_spin_speed : 0;
}

void Block::on_step() {
    switch (settings_->bump) {
    case BlockBump::breaks:
        if (breakbrick == 1) break_apart();
        break;
    case BlockBump::pays_out:
        image_speed = coin_spin_speed;
        if (breakbrick == 1) pay_out();
        break;
    case BlockBump::bounces:
        bounce();
        break;
    }
}

void Block::on_touch(rt::Entity& shot, rt::TypeId) {
    // Coin blocks and bouncing blocks ignore shots, whatever they are registered to touch.
    if (settings_->bump != BlockBump::breaks) return;
    break_apart();
    // A placed brick meets a shot before the shot meets it (touches run in creation order), and a
    // shot would never meet a brick that is already gone: it would fly on through the wall. So the
    // shot goes with the brick it breaks, as it would at any other terrain.
    shot.destroy();
}

void Block::on_animation_end() {
    if (settings_->bump == BlockBump::bounces) breakbrick = 0;
}

void Block::break_apart() {
    const bool hd = gs().hdgraphics == 1;
    rt::Rng& rng = runtime().rng();
    const rt::SpriteId piece_sprite = runtime().sprites().id(settings_->piece_sprite);
    for (int k = 0; k < 4; ++k) {
        rt::Entity* piece = runtime().spawn(x, y, settings_->piece_type);
        piece->set_sprite(piece_sprite);
        piece->image_index = k;
        piece->hspeed = piece_hspeeds[k];
        piece->vspeed = hd ? rng.real(piece_vspeed_min_hd, piece_vspeed_max_hd)
                           : rng.real(piece_vspeed_min, piece_vspeed_max);
        piece->gravity = hd ? piece_gravity_hd : piece_gravity;
    }
    play("sfx_break");
    destroy();
}

void Block::pay_out() {
    play("sfx_coin");
    // The used-up block starts a silent bump at once, so whatever stands on it is thrown as from
    // any bumped block, and its animation is what brings breakbrick back to 0.
    auto* used = runtime().spawn_as<Block>(x, y, settings_->used_up);
    used->breakbrick = 1;
    used->mute = 1;
    runtime().spawn(x, y, settings_->coin);
    destroy();
}

void Block::bounce() {
    if (breakbrick == 1) {
        // Only the first frame of a bump sounds; a bump in mid-animation runs on unchanged.
        if (image_index == 0 && mute == 0) play("sfx_hit");
        image_speed = bump_speed;
        if (image_index >= bump_last_frame - frame_slack) breakbrick = 0;
    } else {
        image_speed = 0;
        image_index = 0;
        mute = 0;
    }
}

void Block::trace(rt::TraceWriter& out) const {
    out.field("breakbrick", breakbrick);
    out.field("mute", mute);
}

} // namespace game
