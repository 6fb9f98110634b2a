#pragma once
// Short-lived effects that play their animation once and vanish: the sparkle of a collected coin,
// the flash of a hit. One class; each type's image and speed come from its row in effect_types.cpp.
#include <string_view>

#include "../game/game.hpp"

namespace game {

struct EffectSettings {
    std::string_view type;    // entity type name
    std::string_view sprite;  // image shown
    double image_speed;       // frames of animation per game frame
};

class Effect : public Actor {
public:
    void on_create() override;
    void on_animation_end() override { destroy(); }
};

const EffectSettings& effect_settings(std::string_view type);

} // namespace game
