/*
 * Picks backdrop art on creation and draws it relative to the view. The parallax entity turns its
 * world number into three sprites, again when properties arrive, and prepares them at its first
 * draw; the still one prepares its single picture at once. Both get their art through the same
 * choice between normal and high-resolution pictures.
 */
#include "backdrops.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "../core/depth.hpp"

namespace game {

void bg(rt::Draw& d, rt::SpriteId image, double x, double y, int scene_width) {
    if (image == rt::no_sprite) return;
    const int w = d.sprites().get(image).frame_width;
    // A zero width would keep the loop below from ever advancing.
    if (w <= 0) return;
    // With art 320 wide and a scene 640 wide, copies start at offsets 0, 320 and 640.
    for (double offset = 0; offset <= scene_width; offset += w)
        d.backdrop_view(image, 0, x + offset - d.view_x(), y - d.view_y());
}

rt::SpriteId backdrop_art(rt::Runtime& rt, std::string_view name) {
    const rt::SpriteId low = rt.sprites().find(std::string(name));
    // The missing-sprite test comes first, so the height is read only from a sprite that exists.
    // Art 270 tall serves a view of 270; a view of 271 asks for the twin, and falls back to the
    // low art without one.
    const bool taller = low == rt::no_sprite || rt.view().height > rt.sprites().get(low).frame_height;
    if (taller) {
        const rt::SpriteId high = rt.sprites().find(std::string(name) + "_hd");
        if (high != rt::no_sprite) return high;
    }
    return low;
}

void ParallaxBackdrop::on_create() {
    depth = depth::backdrop;
    choose_world();
}

void ParallaxBackdrop::apply_properties(const rt::Properties& p) {
    world = p.number("world", world);
    choose_world();
}

void ParallaxBackdrop::choose_world() {
    const auto worlds = parallax_worlds();
    // Clamping before the subtraction keeps the index inside the table: world 0 gives index 0, 2.7
    // is cut to 1, and 9 gives 6.
    const auto index = static_cast<size_t>(std::clamp(world, 1.0, static_cast<double>(worlds.size())) - 1);
    const ParallaxWorld& w = worlds[index];
    layers_ = {backdrop_art(runtime(), w.far), backdrop_art(runtime(), w.middle), backdrop_art(runtime(), w.near)};
}

void ParallaxBackdrop::on_draw() {
    // A placed backdrop learns its world after its creation: its pictures are read when first drawn.
    if (!read_) {
        for (rt::SpriteId layer : layers_)
            if (layer != rt::no_sprite) runtime().sprites().prepare(runtime().platform(), layer);
        read_ = true;
    }
    auto& d = runtime().draw();
    const double left = d.view_x(), top = d.view_y();
    const int scene_width = runtime().scene_width();
    // With the view's left edge at 100 the rows start at 95, 92 and 85, so on screen they sit 5, 8
    // and 15 pixels left. Nearer rows must be drawn later to cover the farther ones.
    bg(d, layers_[0], std::round(left * far_follow), top, scene_width);
    bg(d, layers_[1], std::round(left * middle_follow), top, scene_width);
    bg(d, layers_[2], std::round(left * near_follow), top, scene_width);
}

void StillBackdrop::on_create() {
    depth = depth::backdrop;
    image_ = backdrop_art(runtime(), settings_->image);
    if (image_ != rt::no_sprite) runtime().sprites().prepare(runtime().platform(), image_);
}

void StillBackdrop::on_draw() { runtime().draw().backdrop_view(image_, 0, 0, 0); }

} // namespace game
