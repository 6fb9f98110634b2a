#pragma once
// Short-lived effects: the sparkle of a collected coin, the flash of a hit, the coin that pops out
// of a coin block, the pieces of a broken brick. One class; each type's image, speed and kind come
// from its row in effect_types.cpp.
#include <span>
#include <string_view>

#include "../core/actor.hpp"

namespace game {

enum class EffectKind {
    once,   // plays its animation once and vanishes
    coin,   // as once, and pays a coin when a hero stands below where it appears
    piece,  // holds the frame it is given and falls by built-in motion until well below the scene
};

struct EffectSettings {
    std::string_view type;    // entity type name
    std::string_view sprite;  // image shown (a breaking block may give a piece another)
    double image_speed;       // frames of animation per game frame
    EffectKind kind = EffectKind::once;
};

class Effect : public Actor {
public:
    explicit Effect(const EffectSettings& row) : settings_(&row) {}

    // Where the coin effect looks for the hero, from its own position, in scene pixels: its mask
    // moved down to where the hero who bumped the block is.
    static constexpr double coin_check_dx = 8, coin_check_dy = 48;       // hdgraphics 0
    static constexpr double coin_check_dx_hd = 32, coin_check_dy_hd = 100;  // hdgraphics 1
    // Pieces fall this far below the scene's bottom before they go, in scene pixels.
    static constexpr double piece_fall_margin = 50;

    void on_create() override;
    void on_step() override;
    void on_animation_end() override;

private:
    const EffectSettings* settings_;
};

// Every effect type, one row each (effect_types.cpp).
std::span<const EffectSettings> effect_rows();

} // namespace game
