#pragma once
// Drawing for draw handlers: sprites, tiled backgrounds, filled rectangles and text, in scene
// pixels or in view pixels (offsets from the camera view's top-left). Draw handlers run in depth
// order (larger depth first), so later drawing covers earlier drawing, with one rule over it:
// what handlers draw in view pixels (the display, hearts, menus, wipes) is the screen's overlay
// and lies over everything drawn in scene pixels, whatever the depths, in the order it was drawn.
// Backdrops (tiled_view, backdrop_view) are drawn where they are asked for, behind the level.
// While the canvas draws nothing (Canvas::drawing), every call returns at once.
#include <string>
#include <vector>

#include "assets.hpp"
#include "geometry.hpp"

namespace rt {

class Canvas;

struct SpriteStyle {
    double xscale = 1, yscale = 1;
    double angle = 0;  // degrees, counter-clockwise about the origin
    double alpha = 1;
    Color tint = white;
};

class Draw {
public:
    Draw(Canvas& canvas, const SpriteBank& sprites) : canvas_(canvas), sprites_(sprites) {}

    void set_view(double x, double y, int w, int h) {
        view_x_ = x;
        view_y_ = y;
        view_w_ = w;
        view_h_ = h;
    }

    // Scene pixels.
    void sprite(SpriteId s, double frame, double x, double y, const SpriteStyle& style = {});
    void rect(double x1, double y1, double x2, double y2, Color c, double alpha = 1);
    void text(double x, double y, const std::string& s, Color c = white);
    // View pixels.
    void sprite_view(SpriteId s, double frame, double x, double y, const SpriteStyle& style = {});
    void rect_view(double x1, double y1, double x2, double y2, Color c, double alpha = 1);
    void text_view(double x, double y, const std::string& s, Color c = white);
    // A still picture behind the level, in view pixels.
    void backdrop_view(SpriteId s, double frame, double x, double y, const SpriteStyle& style = {});
    // A sprite repeated across the whole view, scrolled by `parallax` of the view's position.
    void tiled_view(SpriteId s, double frame, double parallax_x, double parallax_y, double offset_x = 0, double offset_y = 0,
                    double scale = 1);
    // A raw image region (tiles).
    void region(const TextureRegion& r, double x, double y, bool flip_x = false, bool flip_y = false);

    // The font stays in effect until it is changed, across frames. A line break in a text starts
    // the next line under the last, one glyph's height down.
    void set_font(SpriteId font) { font_ = font; }
    SpriteId font() const { return font_; }
    int text_width(const std::string& s) const;  // of its widest line
    const SpriteBank& sprites() const { return sprites_; }

    double view_x() const { return view_x_; }
    double view_y() const { return view_y_; }
    int view_width() const { return view_w_; }
    int view_height() const { return view_h_; }

    // The runtime holds the overlay back while the draw handlers run, then draws it on top.
    void begin_overlay();
    void end_overlay();

private:
    struct Deferred {
        enum class Kind { sprite, rect, text } kind = Kind::sprite;
        SpriteId sprite = no_sprite;  // the sprite, or the font of a text
        double frame = 0, x = 0, y = 0, x2 = 0, y2 = 0, alpha = 1;
        SpriteStyle style;
        Color color = white;
        std::string text;
    };
    Deferred& defer();
    void fill(double x1, double y1, double x2, double y2, Color c, double alpha);

    void sprite_at(SpriteId s, double frame, double vx, double vy, const SpriteStyle& style);
    void text_at(double vx, double vy, const std::string& s, Color c);

    Canvas& canvas_;
    const SpriteBank& sprites_;
    double view_x_ = 0, view_y_ = 0;
    int view_w_ = 0, view_h_ = 0;
    SpriteId font_ = no_sprite;
    bool holding_ = false;
    std::vector<Deferred> deferred_;  // reused from frame to frame
    size_t deferred_count_ = 0;
};

} // namespace rt
