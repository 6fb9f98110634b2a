// One row per effect type.
#include <array>
#include <stdexcept>

#include "effects.hpp"

namespace game {

namespace {
constexpr std::array effect_rows{
    EffectSettings{.type = "sparks", .sprite = "spr_sparks", .image_speed = 0.3},
    EffectSettings{.type = "hit", .sprite = "spr_hit", .image_speed = 0.5},
};
} // namespace

const EffectSettings& effect_settings(std::string_view type) {
    for (const auto& row : effect_rows)
        if (row.type == type) return row;
    throw std::out_of_range("no effect settings for " + std::string(type));
}

void Effect::on_create() {
    const EffectSettings& s = effect_settings(type_name());
    set_sprite(std::string(s.sprite));
    image_speed = s.image_speed;
    image_index = 0;
    depth = -10;
}

} // namespace game
