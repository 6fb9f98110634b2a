/*
 * Turns drawing calls in scene or view pixels into canvas calls. Scene calls subtract the view's
 * position and draw at once; the overlay calls in view pixels are queued between begin_overlay and
 * end_overlay, and draw at once outside that pair. Both routes meet in sprite_at, fill and
 * text_at, which round positions down to whole pixels and call the canvas. set_view has to come
 * before the drawing it applies to, because its position and size are read during each call. The
 * current font is shared state, so queued text carries its own.
 */
#include "draw.hpp"

#include <algorithm>
#include <cmath>

#include "platform.hpp"

namespace rt {

namespace {
// Whether a picture at dst, turned by `angle` about (cx, cy) from its top-left corner, may reach
// the view: off-screen sprites cost a draw call each and show nothing. A pixel of margin keeps
// the renderer's own rounding on the safe side.
bool may_show(const FRect& dst, double angle, double cx, double cy, int view_w, int view_h) {
    double left = dst.x, top = dst.y, right = dst.x + dst.w, bottom = dst.y + dst.h;
    if (angle != 0) {
        // The farthest corner from the pivot gives the radius of a circle that holds the picture
        // at any angle, so the test needs no sine or cosine. A 16 by 32 picture with its pivot at
        // (8, 24) has rx 8 and ry 24, so r is about 25.3.
        const double rx = std::max(cx, dst.w - cx), ry = std::max(cy, dst.h - cy), r = std::sqrt(rx * rx + ry * ry);
        left = dst.x + cx - r;
        right = dst.x + cx + r;
        top = dst.y + cy - r;
        bottom = dst.y + cy + r;
    }
    return right > -1 && bottom > -1 && left < view_w + 1 && top < view_h + 1;
}

int frame_of(const Sprite& sp, double frame) {
    const int n = sp.frame_count();
    if (n == 0) return -1;
    const long long f = static_cast<long long>(std::floor(frame));
    return static_cast<int>(((f % n) + n) % n);
}
} // namespace

void Draw::sprite_at(SpriteId s, double frame, double vx, double vy, const SpriteStyle& st) {
    if (s == no_sprite || !canvas_.drawing()) return;
    const Sprite& sp = sprites_.get(s);
    const int f = frame_of(sp, frame);
    if (f < 0) return;
    const auto& region = sp.frames[static_cast<size_t>(f)];
    const double w = sp.frame_width * std::abs(st.xscale), h = sp.frame_height * std::abs(st.yscale);
    // The origin stays put under mirroring and rotation.
    const double ox = st.xscale >= 0 ? sp.origin_x * st.xscale : (sp.frame_width - sp.origin_x) * -st.xscale;
    // A negative scale measures the origin from the opposite edge: height 32, origin 24 and scale
    // -2 give (32 - 24) * 2 = 16 pixels from the drawn top.
    const double oy = st.yscale >= 0 ? sp.origin_y * st.yscale : (sp.frame_height - sp.origin_y) * -st.yscale;
    // Only the position is floored, so a scaled origin can still leave a fraction: origin 5 at
    // scale 0.5 shifts the picture by 2.5.
    const FRect dst{std::floor(vx) - ox, std::floor(vy) - oy, w, h};
    if (!may_show(dst, st.angle, ox, oy, view_w_, view_h_)) return;
    canvas_.draw_texture(sprites_.texture(region.page), region.src, dst, st.angle, ox, oy, st.xscale < 0, st.yscale < 0,
                         st.tint, st.alpha);
}

void Draw::sprite(SpriteId s, double frame, double x, double y, const SpriteStyle& style) {
    sprite_at(s, frame, x - view_x_, y - view_y_, style);
}

// Hands out the next queue entry, growing the list only when all entries are in use. A reused
// entry keeps its old values, so the caller must set each field that end_overlay reads for its
// kind. The reference holds only until the next call, which may move the list in memory.
Draw::Deferred& Draw::defer() {
    if (deferred_count_ == deferred_.size()) deferred_.emplace_back();
    return deferred_[deferred_count_++];
}

void Draw::begin_overlay() {
    holding_ = true;
    deferred_count_ = 0;
}

void Draw::end_overlay() {
    // Must be cleared before the replay: rect_view checks it, and would otherwise queue the
    // rectangle again into the list being walked.
    holding_ = false;
    // Replayed texts each switch to the font they were queued with, so the caller's font is put
    // aside here and restored after the loop.
    const SpriteId font = font_;
    for (size_t i = 0; i < deferred_count_; ++i) {
        const Deferred& d = deferred_[i];
        switch (d.kind) {
        case Deferred::Kind::sprite: sprite_at(d.sprite, d.frame, d.x, d.y, d.style); break;
        case Deferred::Kind::rect: rect_view(d.x, d.y, d.x2, d.y2, d.color, d.alpha); break;
        case Deferred::Kind::text:
            font_ = d.sprite;
            text_at(d.x, d.y, d.text, d.color);
            break;
        }
    }
    font_ = font;
    deferred_count_ = 0;
}

void Draw::sprite_view(SpriteId s, double frame, double x, double y, const SpriteStyle& style) {
    if (!canvas_.drawing()) return;
    if (holding_) {
        Deferred& d = defer();
        d.kind = Deferred::Kind::sprite;
        d.sprite = s;
        d.frame = frame;
        d.x = x;
        d.y = y;
        d.style = style;
        return;
    }
    sprite_at(s, frame, x, y, style);
}

// Ignores holding_, unlike sprite_view, so the picture goes to the canvas before the queued
// overlay does.
void Draw::backdrop_view(SpriteId s, double frame, double x, double y, const SpriteStyle& style) {
    sprite_at(s, frame, x, y, style);
}

void Draw::rect(double x1, double y1, double x2, double y2, Color c, double alpha) {
    fill(x1 - view_x_, y1 - view_y_, x2 - view_x_, y2 - view_y_, c, alpha);
}

void Draw::rect_view(double x1, double y1, double x2, double y2, Color c, double alpha) {
    if (!canvas_.drawing()) return;
    if (holding_) {
        Deferred& d = defer();
        d.kind = Deferred::Kind::rect;
        d.x = x1;
        d.y = y1;
        d.x2 = x2;
        d.y2 = y2;
        d.color = c;
        d.alpha = alpha;
        return;
    }
    fill(x1, y1, x2, y2, c, alpha);
}

void Draw::fill(double x1, double y1, double x2, double y2, Color c, double alpha) {
    if (!canvas_.drawing()) return;
    // Corners may come in either order. Edges are floored rather than sizes, so rectangles that
    // share an edge meet without gap or overlap: 1.5 to 3.9 covers pixels 1 and 2, and the next
    // one starts at 3. A span within one pixel, such as 1.2 to 1.8, gets width 0.
    const double l = std::floor(std::min(x1, x2)), t = std::floor(std::min(y1, y2));
    const double r = std::floor(std::max(x1, x2)), b = std::floor(std::max(y1, y2));
    canvas_.fill_rect({l, t, r - l, b - t}, c, alpha);
}

void Draw::text_at(double vx, double vy, const std::string& s, Color c) {
    if (font_ == no_sprite || !canvas_.drawing()) return;
    const Sprite& f = sprites_.get(font_);
    double pen = std::floor(vx), line = std::floor(vy);
    const SpriteStyle style{1, 1, 0, 1, c};
    // Read as unsigned so that bytes above 127 reach glyph_frame as positive numbers.
    for (unsigned char ch : s) {
        if (ch == '\n') {
            pen = std::floor(vx);
            line += f.frame_height;
            continue;
        }
        const int g = f.glyph_frame(ch);
        if (g >= 0) {
            const auto& region = f.frames[static_cast<size_t>(g)];
            canvas_.draw_texture(sprites_.texture(region.page), region.src,
                                 {pen, line, static_cast<double>(f.frame_width), static_cast<double>(f.frame_height)},
                                 0, 0, 0, false, false, style.tint, style.alpha);
        }
        // A character without a glyph still takes up its advance, which keeps the drawn line in
        // step with text_width.
        pen += f.advance;
    }
}

void Draw::text(double x, double y, const std::string& s, Color c) { text_at(x - view_x_, y - view_y_, s, c); }
void Draw::text_view(double x, double y, const std::string& s, Color c) {
    if (!canvas_.drawing()) return;
    if (holding_) {
        Deferred& d = defer();
        d.kind = Deferred::Kind::text;
        // The font is stored with the text, since set_font may be called again before the overlay
        // is replayed.
        d.sprite = font_;
        d.x = x;
        d.y = y;
        d.color = c;
        d.text.assign(s);
        return;
    }
    text_at(x, y, s, c);
}

// Counts bytes per line and multiplies the longest run by the fixed advance: "ab", a line break
// and "abcd" measure 4 advances.
int Draw::text_width(const std::string& s) const {
    if (font_ == no_sprite) return 0;
    size_t widest = 0, run = 0;
    for (char ch : s) {
        run = ch == '\n' ? 0 : run + 1;
        widest = std::max(widest, run);
    }
    return static_cast<int>(widest) * sprites_.get(font_).advance;
}

void Draw::tiled_view(SpriteId s, double frame, double px, double py, double offset_x, double offset_y, double scale) {
    if (s == no_sprite || scale <= 0 || !canvas_.drawing()) return;
    const Sprite& sp = sprites_.get(s);
    const double w = sp.frame_width * scale, h = sp.frame_height * scale;
    if (w <= 0 || h <= 0) return;
    // fmod keeps the sign of its first argument, so sx lies between -w and w, and the loops start
    // one tile earlier to cover the left and top edges. With w 64, a scroll of 50 gives sx -50 and
    // tiles from -114; a scroll of -50 gives sx 50 and tiles from -14.
    const double sx = -std::fmod(view_x_ * px + offset_x, w);
    const double sy = -std::fmod(view_y_ * py + offset_y, h);
    for (double y = sy - h; y < view_h_; y += h)
        for (double x = sx - w; x < view_w_; x += w)
            sprite_at(s, frame, x + sp.origin_x * scale, y + sp.origin_y * scale, {scale, scale});
}

void Draw::region(const TextureRegion& r, double x, double y, bool flip_x, bool flip_y) {
    if (!canvas_.drawing()) return;
    const FRect dst{std::floor(x - view_x_), std::floor(y - view_y_), static_cast<double>(r.src.width()),
                    static_cast<double>(r.src.height())};
    if (!may_show(dst, 0, 0, 0, view_w_, view_h_)) return;
    canvas_.draw_texture(sprites_.texture(r.page), r.src, dst, 0, 0, 0, flip_x, flip_y, white, 1);
}

} // namespace rt
