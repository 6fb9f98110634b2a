#pragma once
// Scene backdrops: drawing-only entities placed in a scene, behind every tile layer, so that a
// scene gets its backdrop the way it gets everything else. The parallax backdrop `scrollingbg`
// tiles the three layers of its world across the scene, each following the camera a little less
// than the level does; the seven still drawers (`draw_tlo_zielone` and the others) each show one
// picture fixed to the screen. In a view taller than its art, each takes the art's
// high-resolution twin (`<name>_hd`).
#include <array>
#include <span>
#include <string_view>

#include "../core/actor.hpp"

namespace game {

// `bg`: draws `image` side by side along one row, from scene position (x, y) rightwards, until
// the next copy would start past the scene's width: 1 + (scene width / image width) copies, the
// last ending past x + scene width. It never draws left of x; an image without width draws nothing.
void bg(rt::Draw& d, rt::SpriteId image, double x, double y, int scene_width);

// The art a backdrop shows in the view on show: the `_hd` twin of `name` when the view is taller
// than `name` and the twin exists, else `name` itself (no_sprite when neither exists). A twin is
// large: it is read once prepared (rt::SpriteBank::prepare).
rt::SpriteId backdrop_art(rt::Runtime& rt, std::string_view name);

// One world's three parallax layers, drawn far to near; each is as tall as the view and
// transparent where the layers behind it show through.
struct ParallaxWorld {
    std::string_view far, middle, near;
};

// The worlds, in world order: the `world` property of `scrollingbg` counts them from 1
// (backdrop_types.cpp).
std::span<const ParallaxWorld> parallax_worlds();

class ParallaxBackdrop : public Actor {
public:
    // How far each row follows the camera: it starts at the view's left edge times this, rounded.
    // 0.95 moves the far layer 0.05 pixels left on the screen per pixel the camera moves right.
    static constexpr double far_follow = 0.95, middle_follow = 0.92, near_follow = 0.85;

    double world = 1;  // 1 to 7

    void on_create() override;
    void apply_properties(const rt::Properties& p) override;
    void on_draw() override;
    bool traced() const override { return false; }

private:
    void choose_world();
    std::array<rt::SpriteId, 3> layers_{rt::no_sprite, rt::no_sprite, rt::no_sprite};
    bool read_ = false;  // the layers' pictures are ready to draw
};

struct StillBackdropSettings {
    std::string_view type;   // entity type name
    std::string_view image;  // the picture; its `_hd` twin serves the high-resolution view
};

// The seven still drawers (backdrop_types.cpp).
std::span<const StillBackdropSettings> still_backdrop_rows();

class StillBackdrop : public Actor {
public:
    explicit StillBackdrop(const StillBackdropSettings& row) : settings_(&row) {}

    void on_create() override;
    void on_draw() override;
    bool traced() const override { return false; }

private:
    const StillBackdropSettings* settings_;
    rt::SpriteId image_ = rt::no_sprite;
};

} // namespace game
