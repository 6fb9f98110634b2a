/*
 * Builds pictures in memory as RGBA bytes, taking tiles, entities and fonts from a headless game
 * session. The level picture starts the scene but runs no frames, so it shows entities where the
 * start leaves them, and paints tiles first, then entities, then markers, each over the last.
 * Scaling down, markers and lettering all end in one clipped blend, while the contact sheet copies
 * finished pictures row by row without clipping and depends on its size being worked out
 * beforehand. Sprite strips are loaded on first use and kept for the length of one picture.
 */
#include "pictures.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "map_file.hpp"
#include "runtime/sdl/sdl_canvas.hpp"
#include "session.hpp"

namespace levels {

namespace {

// Sides are at least 1, so a scene smaller than the scale still gives a valid image. The
// background is opaque whatever alpha the colour has.
rt::Image blank(int w, int h, rt::Color c) {
    rt::Image img;
    img.width = std::max(w, 1);
    img.height = std::max(h, 1);
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = c.r;
        img.rgba[i + 1] = c.g;
        img.rgba[i + 2] = c.b;
        img.rgba[i + 3] = 255;
    }
    return img;
}

// Pixels outside the picture are dropped here, so callers may draw across its edges. The target's
// alpha stays as it is; a channel at 100 blended with 200 at a = 0.25 becomes 125.
void blend(rt::Image& dst, int x, int y, double r, double g, double b, double a) {
    if (x < 0 || y < 0 || x >= dst.width || y >= dst.height || a <= 0) return;
    std::uint8_t* p = &dst.rgba[(static_cast<size_t>(y) * dst.width + x) * 4];
    p[0] = static_cast<std::uint8_t>(std::lround(p[0] * (1 - a) + r * a));
    p[1] = static_cast<std::uint8_t>(std::lround(p[1] * (1 - a) + g * a));
    p[2] = static_cast<std::uint8_t>(std::lround(p[2] * (1 - a) + b * a));
}

// The source rectangle (sx, sy, sw, sh) of `src` drawn 1/scale the size with its top-left at
// scene pixel (x, y), each picture pixel the average of the scene pixels it covers.
void draw_scaled(rt::Image& dst, const rt::Image& src, int sx, int sy, int sw, int sh, double x, double y, int scale,
                 bool mirror = false, double alpha = 1) {
    // Rounding outwards takes in picture pixels that are only partly covered. With x = 10, sw = 16
    // and scale 4, the columns run from 2 up to but not including 7.
    const int x0 = static_cast<int>(std::floor(x / scale)), y0 = static_cast<int>(std::floor(y / scale));
    const int x1 = static_cast<int>(std::ceil((x + sw) / scale)), y1 = static_cast<int>(std::ceil((y + sh) / scale));
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int qy = py * scale; qy < (py + 1) * scale; ++qy)
                for (int qx = px * scale; qx < (px + 1) * scale; ++qx) {
                    // Scene pixels outside the source count too, so edges fade. In the example
                    // above, column 2 covers scene pixels 8 to 11, of which 10 and 11 hit the
                    // source: half the opacity, if the rows are fully covered.
                    ++n;
                    int u = static_cast<int>(std::floor(qx - x)), v = static_cast<int>(std::floor(qy - y));
                    if (u < 0 || v < 0 || u >= sw || v >= sh) continue;
                    if (mirror) u = sw - 1 - u;
                    const std::uint8_t* s = &src.rgba[(static_cast<size_t>(sy + v) * src.width + sx + u) * 4];
                    const double sa = s[3] / 255.0;
                    // Colours are weighted by their alpha, and divided by its sum below, so the
                    // hidden colour of transparent pixels does not tint the average.
                    r += s[0] * sa;
                    g += s[1] * sa;
                    b += s[2] * sa;
                    a += sa;
                }
            if (a <= 0) continue;
            blend(dst, px, py, r / a, g / a, b / a, alpha * a / n);
        }
}

void dot(rt::Image& dst, int x, int y, rt::Color c, int radius = 0) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) blend(dst, x + dx, y + dy, c.r, c.g, c.b, 1);
}

// Sprite strips as the art compiler wrote them, read once.
class Sheets {
public:
    Sheets(rt::Platform& p, std::string dir) : platform_(p), dir_(std::move(dir)) {
        const Json index = read_map(dir_ + "/index.json");
        for (const auto& [name, s] : index["sprites"].items()) files_[name] = s.value("image", "");
    }
    // Returns nullptr for an unknown sprite or one that does not load; a failed load is not
    // remembered and is tried again next time. The pointers stay good as more strips are added,
    // because std::map does not move its elements.
    const rt::Image* get(const std::string& sprite) {
        auto it = images_.find(sprite);
        if (it != images_.end()) return &it->second;
        const auto f = files_.find(sprite);
        if (f == files_.end()) return nullptr;
        std::string error;
        auto img = platform_.load_image(dir_ + "/" + f->second, error);
        if (!img) return nullptr;
        return &images_.emplace(sprite, std::move(*img)).first->second;
    }

private:
    rt::Platform& platform_;
    std::string dir_;
    std::map<std::string, std::string> files_;
    std::map<std::string, rt::Image> images_;
};

void text(rt::Image& dst, Sheets& sheets, const rt::Sprite& font, const std::string& s, int x, int y) {
    const rt::Image* img = sheets.get(font.name);
    if (!img) return;
    // The first pass draws a dark shadow at (x, y), the second the white letters one pixel up and
    // to the left, over it.
    for (int pass = 0; pass < 2; ++pass) {
        int pen = x - pass;
        for (char c : s) {
            const int f = font.glyph_frame(static_cast<unsigned char>(c));
            if (f >= 0) {
                const int fx = f * font.frame_width;
                for (int v = 0; v < font.frame_height; ++v)
                    for (int u = 0; u < font.frame_width; ++u) {
                        const std::uint8_t* p = &img->rgba[(static_cast<size_t>(v) * img->width + fx + u) * 4];
                        if (p[3] > 128) {
                            if (pass == 0) blend(dst, pen + u, y + v, 41, 17, 23, 1);
                            else blend(dst, pen + u, y - 1 + v, 255, 255, 255, 1);
                        }
                    }
            }
            // A character without a glyph still moves the pen, leaving a gap.
            pen += font.advance > 0 ? font.advance : font.frame_width;
        }
    }
}

} // namespace

rt::Image overview(const std::string& asset_dir, const std::string& scene, int scale, const HeroPath& path) {
    Session s(asset_dir);
    s.start(scene);
    const rt::Runtime& rt = s.rt();
    const rt::SceneData& sd = rt.current_scene();
    rt::Image out = blank(sd.width / scale, sd.height / scale, sd.background);
    Sheets sheets(s.platform(), asset_dir + "/sprites");

    // Tiles, layer by layer.
    std::vector<rt::Image> tilesets;
    // Kept in the order of the scene's tilesets, so one index serves both lists. A tileset that
    // does not load stops the picture, whereas a missing sprite is only left out.
    for (const auto& ts : sd.tilesets) {
        std::string error;
        auto img = s.platform().load_image(ts.image, error);
        if (!img) throw std::runtime_error(error);
        tilesets.push_back(std::move(*img));
    }
    for (const auto& layer : sd.layers)
        for (int r = 0; r < layer.height; ++r)
            for (int c = 0; c < layer.width; ++c) {
                // Clears the top three bits, where Tiled keeps flip flags, so that only the tile
                // number is left: 0x80000005 becomes 5. Zero is an empty cell.
                const std::uint32_t gid = layer.gids[static_cast<size_t>(r) * layer.width + c] & 0x1FFFFFFFu;
                if (!gid) continue;
                // Goes from the last tileset back to the first that starts at or below the number,
                // which needs them in rising order of first_gid. With starts 1 and 101, gid 105 is
                // local tile 4 of the second; at 3 columns that is column 1, row 1.
                for (size_t k = sd.tilesets.size(); k-- > 0;) {
                    const rt::Tileset& ts = sd.tilesets[k];
                    if (gid < ts.first_gid) continue;
                    const int local = static_cast<int>(gid - ts.first_gid);
                    // Tiles stand on the bottom edge of their cell, so one taller than the grid
                    // reaches up into the rows above.
                    draw_scaled(out, tilesets[k], local % ts.columns * ts.tile_width, local / ts.columns * ts.tile_height,
                                ts.tile_width, ts.tile_height, c * sd.tile_width,
                                (r + 1) * sd.tile_height - ts.tile_height, scale);
                    break;
                }
            }

    // Every entity with an image, the hidden ones faintly.
    for (rt::TypeId t = 0; t < rt.types().size(); ++t) {
        for (const rt::Entity* e : rt.all(t)) {
            // Drawing an entity only in the pass for its exact type keeps it from appearing twice
            // if all() lists it under another type as well.
            if (e->type() != t || e->sprite() == rt::no_sprite) continue;
            const rt::Sprite& spr = rt.sprites().get(e->sprite());
            const rt::Image* img = sheets.get(spr.name);
            if (!img) continue;
            const int frame = std::clamp(static_cast<int>(e->image_index), 0, std::max(spr.frame_count() - 1, 0));
            const bool mirror = e->image_xscale < 0;
            // Mirroring moves the origin to the other side of the frame. For a frame 40 wide with
            // origin 10 at x 100, the left edge is 90, or 70 when mirrored.
            const double left = std::floor(e->x) - (mirror ? spr.frame_width - spr.origin_x : spr.origin_x);
            draw_scaled(out, *img, frame * spr.frame_width, 0, spr.frame_width, spr.frame_height, left,
                        std::floor(e->y) - spr.origin_y, scale, mirror, e->visible ? 1 : 0.5);
        }
    }

    // The level's end, and the hero's way.
    if (const double end = s.end_x(); end >= 0)
        for (int y = 0; y < out.height; y += 2) dot(out, static_cast<int>(end / scale), y, {255, 220, 40});
    // Every second position is enough for a trail; up to scale 4 each dot is 3 by 3 pixels, beyond
    // that a single one.
    for (size_t i = 0; i < path.size(); i += 2)
        dot(out, static_cast<int>(path[i].first / scale), static_cast<int>((path[i].second - 60) / scale), {230, 30, 60},
            scale <= 4 ? 1 : 0);
    return out;
}

// width must be above zero, since it divides and steps the strips.
rt::Image contact_sheet(const std::string& asset_dir, const std::vector<Labelled>& pictures, int width) {
    constexpr int gap = 6, label_height = 24;
    Session s(asset_dir);
    Sheets sheets(s.platform(), asset_dir + "/sprites");
    const rt::Sprite& font = s.rt().sprites().get(s.rt().sprites().id("font_impact"));
    int height = gap;
    int widest = 0;
    for (const auto& p : pictures) {
        // Rounds up: a picture 2500 wide at width 1000 takes 3 strips. The height summed here must
        // match how y advances below, or the row copies would run past the image.
        const int strips = (p.picture.width + width - 1) / width;
        height += label_height + strips * (p.picture.height + gap);
        widest = std::max(widest, std::min(p.picture.width, width));
    }
    rt::Image out = blank(widest + 2 * gap, height, {30, 30, 38});
    int y = gap;
    for (const auto& p : pictures) {
        text(out, sheets, font, p.label, gap + 2, y + 4);
        y += label_height;
        for (int x0 = 0; x0 < p.picture.width; x0 += width) {
            const int w = std::min(width, p.picture.width - x0);
            for (int v = 0; v < p.picture.height; ++v)
                std::copy_n(&p.picture.rgba[(static_cast<size_t>(v) * p.picture.width + x0) * 4], static_cast<size_t>(w) * 4,
                            &out.rgba[(static_cast<size_t>(y + v) * out.width + gap) * 4]);
            y += p.picture.height + gap;
        }
    }
    return out;
}

void write_png(const rt::Image& image, const std::string& path) {
    std::string error;
    if (!rt::sdl::save_png(image, path, error)) throw std::runtime_error(error);
}

} // namespace levels
