// One row per effect type.
#include <array>
#include <string>

#include "coins.hpp"
#include "effects.hpp"
#include "../core/depth.hpp"

namespace game {

namespace {
constexpr std::array rows{
    EffectSettings{.type = "sparks", .sprite = "spr_sparks", .image_speed = 0.3},
    EffectSettings{.type = "hit", .sprite = "spr_hit", .image_speed = 0.5},
    EffectSettings{.type = "coinup", .sprite = "spr_coinup", .image_speed = 0.4, .kind = EffectKind::coin},
    EffectSettings{.type = "coinuphd", .sprite = "spr_coinuphd", .image_speed = 0.4, .kind = EffectKind::coin},
    // A brick's pieces: the breaking block sets the image (low-resolution or HD) and the frame.
    EffectSettings{.type = "brokenblock", .sprite = "spr_brokenbrick", .image_speed = 0, .kind = EffectKind::piece},
    EffectSettings{.type = "brokenblock_plaza", .sprite = "spr_broken_plaza", .image_speed = 0,
                   .kind = EffectKind::piece},
    EffectSettings{.type = "brokenblock_jaskinia", .sprite = "spr_broken_jaskinia", .image_speed = 0,
                   .kind = EffectKind::piece},
};
} // namespace

std::span<const EffectSettings> effect_rows() { return rows; }

void Effect::on_create() {
    set_sprite(settings_->sprite);
    image_speed = settings_->image_speed;
    image_index = 0;
    depth = depth::effect;
    if (settings_->kind == EffectKind::coin) {
        // The check runs by the game's scale, not by the effect's art: a low-resolution coin block
        // in an HD level still pays the large hero under it.
        const bool hd = gs().hdgraphics == 1;
        const double cx = x + (hd ? coin_check_dx_hd : coin_check_dx);
        const double cy = y + (hd ? coin_check_dy_hd : coin_check_dy);
        if (entity_at(cx, cy, ids().player)) {
            gs().coins += 1;
            gs().score += Coin::points;
        }
    }
}

void Effect::on_step() {
    if (settings_->kind == EffectKind::piece && y > runtime().scene_height() + piece_fall_margin) destroy();
}

void Effect::on_animation_end() {
    if (settings_->kind != EffectKind::piece) destroy();
}

} // namespace game
