// pixelart: compiles the game's text pixel-art sources into PNGs and metadata.
//
//   pixelart build <art_dir> <sprites_out> <tilesets_out>
//   pixelart sheet <sprites_dir> <out.png> [--zoom N] [--match TEXT] [--tilesets DIR]
//   pixelart icon <sprites_dir> <sprite> <size> <out.png>   a size x size icon from frame 0
//
// The source format is described at the top of art.cpp and in assets/art/README.md.
// Exit codes: 0 ok, 1 bad source or failed write, 2 wrong usage.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "art.hpp"

namespace fs = std::filesystem;
using pixelart::Image;

namespace {

// Command-line front end of the art compiler, with three subcommands that main picks by argument
// count and first word. build compiles the sources and writes one PNG per sprite and per tileset
// plus JSON metadata; sheet and icon never touch the sources but read back the index.json and PNGs
// that build wrote, so build has to run first. In memory, pixels travel as Image values packed
// 0xRRGGBBAA, and save_png and load_png convert them to and from SDL surfaces. Errors are thrown
// as exceptions, Failure for those raised here, and main turns them into a message and exit code
// 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void save_png(const Image& img, const fs::path& path) {
    // SDL_PIXELFORMAT_RGBA32 means R, G, B, A in memory byte order on any CPU, which is what lets
    // the loop write channels by byte offset. An empty image is still given a surface of at least
    // 1x1.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(img.w, 1), std::max(img.h, 1), 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) throw Failure(std::string("cannot make an image: ") + SDL_GetError());
    for (int y = 0; y < img.h; ++y) {
        // Rows are stepped by pitch, not 4 * w, because SDL may pad each row.
        auto* row = static_cast<unsigned char*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
        for (int x = 0; x < img.w; ++x) {
            std::uint32_t c = img.at(x, y);
            row[4 * x + 0] = (c >> 24) & 0xff;
            row[4 * x + 1] = (c >> 16) & 0xff;
            row[4 * x + 2] = (c >> 8) & 0xff;
            row[4 * x + 3] = c & 0xff;
        }
    }
    int rc = IMG_SavePNG(s, path.string().c_str());
    // Freed before the result is checked, so the throw below does not leak the surface.
    SDL_FreeSurface(s);
    if (rc != 0) throw Failure("cannot write " + path.string() + ": " + IMG_GetError());
}

Image load_png(const fs::path& path) {
    SDL_Surface* raw = IMG_Load(path.string().c_str());
    if (!raw) throw Failure("cannot read " + path.string() + ": " + IMG_GetError());
    // PNGs may load as palette, RGB or other layouts; converting to one format lets the loop below
    // assume four bytes per pixel.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) throw Failure("cannot convert " + path.string() + ": " + SDL_GetError());
    Image img(s->w, s->h);
    for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<const unsigned char*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
        for (int x = 0; x < s->w; ++x)
            img.at(x, y) = std::uint32_t(row[4 * x]) << 24 | std::uint32_t(row[4 * x + 1]) << 16 | std::uint32_t(row[4 * x + 2]) << 8 | row[4 * x + 3];
    }
    SDL_FreeSurface(s);
    return img;
}

void write_text(const fs::path& path, const std::string& text) {
    // Binary mode keeps "\n" as it is on Windows, so the output bytes are the same on every
    // platform.
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw Failure("cannot write " + path.string());
}

// Removes earlier outputs so a deleted source does not leave a stale image behind.
void clear_outputs(const fs::path& dir) {
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(dir)) {
        auto ext = e.path().extension();
        // Only the kinds of file build writes are removed, and only directly in this folder;
        // subfolders and other files stay.
        if (e.is_regular_file() && (ext == ".png" || ext == ".tsj" || e.path().filename() == "index.json")) fs::remove(e.path());
    }
}

int build(const fs::path& art_dir, const fs::path& sprites_out, const fs::path& tilesets_out) {
    // Compiling comes before clearing: a source fault throws here and leaves the previous outputs
    // in place.
    pixelart::Art art = pixelart::compile_dir(art_dir);
    clear_outputs(sprites_out);
    // Both folders are cleared before anything is written. If this ran after the sprite loop, a
    // tileset folder that is the same place as the sprite folder would lose its new sprites.
    if (tilesets_out != sprites_out) clear_outputs(tilesets_out);
    for (const auto& s : art.sprites) save_png(pixelart::strip(s), sprites_out / (s.name + ".png"));
    write_text(sprites_out / "index.json", pixelart::index_json(art.sprites).dump(1, '\t') + "\n");
    for (const auto& t : art.tilesets) {
        save_png(pixelart::sheet_of(t), tilesets_out / (t.name + ".png"));
        write_text(tilesets_out / (t.name + ".tsj"), pixelart::tileset_json(t).dump(1, '\t') + "\n");
    }
    std::cout << "pixelart: " << art.sprites.size() << " sprites, " << art.tilesets.size() << " tilesets\n";
    return 0;
}

// --- contact sheet -------------------------------------------------------

struct Font {
    // A strip with one glyph per frame: the character at index i of glyphs is drawn from x = i *
    // w. Without a font, w and h stay 0.
    Image img;
    int w = 0, h = 0;
    std::string glyphs;
};

// Draws a w x h part of src onto dst, clipping against dst only, so the caller must keep the
// source rectangle inside src. A tint of 0 means no tint; otherwise its RGB replaces the source
// colour and the source alpha is kept.
void blit(Image& dst, const Image& src, int sx, int sy, int w, int h, int dx, int dy, std::uint32_t tint = 0) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int tx = dx + x, ty = dy + y;
            if (tx < 0 || ty < 0 || tx >= dst.w || ty >= dst.h) continue;
            std::uint32_t c = src.at(sx + x, sy + y);
            unsigned a = c & 0xff;
            if (!a) continue;
            if (tint) c = (tint & 0xffffff00u) | a;
            std::uint32_t d = dst.at(tx, ty);
            auto mix = [&](int shift) {
                unsigned s1 = (c >> shift) & 0xff, d1 = (d >> shift) & 0xff;
                // Source-over blend that treats the destination as opaque. For example, 255 at
                // alpha 128 over 48 gives (255 * 128 + 48 * 127) / 255 = 151.
                return std::uint32_t((s1 * a + d1 * (255 - a)) / 255) << shift;
            };
            dst.at(tx, ty) = mix(24) | mix(16) | mix(8) | 0xffu;
        }
}

void text(Image& dst, const Font& f, const std::string& s, int x, int y) {
    if (f.glyphs.empty()) return;
    for (char c : s) {
        auto at = f.glyphs.find(c);
        // Falls back to the capital when the font lacks the letter as written. A character found
        // in neither form still advances x, leaving a gap.
        if (at == std::string::npos) at = f.glyphs.find(char(std::toupper(static_cast<unsigned char>(c))));
        if (at != std::string::npos) blit(dst, f.img, int(at) * f.w, 0, f.w, f.h, x, y, 0xffffffffu);
        x += f.w;
    }
}

// Works in three passes: collect cells with their sizes, assign positions, then draw. The output
// size is known only after the second pass.
int sheet(const fs::path& dir, const fs::path& out_path, int zoom, const std::string& match, const fs::path& tiles) {
    std::ifstream in(dir / "index.json");
    if (!in) throw Failure("cannot read " + (dir / "index.json").string());
    nlohmann::json index = nlohmann::json::parse(in);
    const auto& sprites = index.at("sprites");

    Font font;  // labels use the game's own small font when it is there
    if (sprites.contains("pstart")) {
        const auto& p = sprites["pstart"];
        font.img = load_png(dir / p["image"].get<std::string>());
        font.w = p["frame_width"], font.h = p["frame_height"];
        font.glyphs = p.value("glyphs", "");
    }
    // The width limit shrinks as zoom grows, so the enlarged sheet stays near 1600 pixels, but
    // never goes below 480: zoom 2 gives 800, zoom 4 gives 480.
    const int pad = 6, max_w = std::max(480, 1600 / zoom), label_h = font.h ? font.h + 3 : 0;

    struct Cell {
        std::string name;
        Image img;
        // fw and fh are the size of one frame; w and h are the whole footprint including the
        // label.
        int fw, fh, frames, x = 0, y = 0, w = 0, h = 0;
    };
    std::vector<Cell> cells;
    for (auto it = sprites.begin(); it != sprites.end(); ++it) {
        if (!match.empty() && it.key().find(match) == std::string::npos) continue;
        Cell c{it.key(), load_png(dir / it.value()["image"].get<std::string>()), it.value()["frame_width"], it.value()["frame_height"],
               it.value()["frames"]};
        // Frames sit 2 pixels apart with no gap after the last: three 16-wide frames take 3 * 18 -
        // 2 = 52. A longer label widens the cell.
        c.w = std::max(c.frames * (c.fw + 2) - 2, int(c.name.size()) * font.w);
        c.h = c.fh + label_h;
        cells.push_back(std::move(c));
    }
    if (!tiles.empty()) {  // whole tileset images after the sprites
        std::vector<fs::path> tsj;
        for (const auto& e : fs::directory_iterator(tiles))
            if (e.path().extension() == ".tsj") tsj.push_back(e.path());
        // Directory order is unspecified; sorting keeps the sheet the same between runs.
        std::sort(tsj.begin(), tsj.end());
        for (const fs::path& t : tsj) {
            std::ifstream tin(t);
            nlohmann::json j = nlohmann::json::parse(tin);
            std::string name = j["name"];
            Image img = load_png(tiles / j["image"].get<std::string>());
            // The whole tileset image is treated as a single frame. The match filter does not
            // apply here.
            Cell c{name, img, img.w, img.h, 1};
            c.w = std::max(c.fw, int(name.size()) * font.w);
            c.h = c.fh + label_h;
            cells.push_back(std::move(c));
        }
    }
    // Shelf packing, in name order, so related sprites sit together.
    int x = pad, y = pad, shelf = 0, width = 0;
    for (Cell& c : cells) {
        // The x > pad test keeps a cell wider than max_w from starting a new shelf when it is
        // already first on one.
        if (x > pad && x + c.w + pad > max_w) x = pad, y += shelf + pad, shelf = 0;
        c.x = x, c.y = y;
        x += c.w + pad;
        shelf = std::max(shelf, c.h);
        width = std::max(width, x);
    }
    // x already includes the padding after each cell, so width needs no extra right margin. With
    // no cells it is 0, hence the minimum of 1.
    Image out(std::max(width, 1), y + shelf + pad);
    for (int yy = 0; yy < out.h; ++yy)
        for (int xx = 0; xx < out.w; ++xx) out.at(xx, yy) = 0x303040ffu;
    for (const Cell& c : cells) {
        text(out, font, c.name, c.x, c.y);
        for (int f = 0; f < c.frames; ++f) {
            int fx = c.x + f * (c.fw + 2), fy = c.y + label_h;
            for (int yy = 0; yy < c.fh; ++yy)  // checkerboard shows what is transparent
                for (int xx = 0; xx < c.fw; ++xx) out.at(fx + xx, fy + yy) = ((xx / 4 + yy / 4) & 1) ? 0x8a8a9cffu : 0x9c9cb0ffu;
            // Goes over the opaque checkerboard, as the blend in blit needs.
            blit(out, c.img, f * c.fw, 0, c.fw, c.fh, fx, fy);
        }
    }
    if (zoom > 1) out = pixelart::enlarge_nearest(out, zoom);
    save_png(out, out_path);
    std::cout << "pixelart: sheet of " << cells.size() << " sprites, " << out.w << "x" << out.h << "\n";
    return 0;
}

// --- application icon ----------------------------------------------------

int icon(const fs::path& dir, const std::string& name, const std::string& size_text, const fs::path& out_path) {
    // Text that does not start with a number becomes 0 and is rejected by the range check.
    const int size = std::atoi(size_text.c_str());
    if (size < 1 || size > 1024) throw Failure("icon size must be 1 to 1024, not " + size_text);
    std::ifstream in(dir / "index.json");
    if (!in) throw Failure("cannot read " + (dir / "index.json").string());
    const nlohmann::json sprites = nlohmann::json::parse(in).at("sprites");
    if (!sprites.contains(name)) throw Failure("there is no sprite named " + name);
    const auto& s = sprites[name];
    const Image strip = load_png(dir / s["image"].get<std::string>());
    Image frame(s["frame_width"], s["frame_height"]);
    // Image::at does no bounds checks, so an index that disagrees with its PNG must be caught
    // before the copy.
    if (strip.w < frame.w || strip.h < frame.h) throw Failure(name + ": the image is smaller than one frame");
    // Frames lie side by side from the left, so frame 0 is the top left corner of the strip.
    for (int y = 0; y < frame.h; ++y)
        for (int x = 0; x < frame.w; ++x) frame.at(x, y) = strip.at(x, y);
    save_png(pixelart::icon_of(frame, size), out_path);
    return 0;
}

int usage() {
    std::cerr << "usage: pixelart build <art_dir> <sprites_out> <tilesets_out>\n"
                 "       pixelart sheet <sprites_dir> <out.png> [--zoom N] [--match TEXT] [--tilesets DIR]\n"
                 "       pixelart icon <sprites_dir> <sprite> <size> <out.png>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    try {
        if (a.size() == 4 && a[0] == "build") return build(a[1], a[2], a[3]);
        if (a.size() >= 3 && a[0] == "sheet") {
            int zoom = 1;
            std::string match;
            fs::path tiles;
            // Options come in name and value pairs; a name without a value ends in the usage text.
            for (std::size_t i = 3; i < a.size(); i += 2) {
                if (i + 1 >= a.size()) return usage();
                // Text that is not a number becomes 0 and is clamped to 1; 40 becomes 16.
                if (a[i] == "--zoom") zoom = std::clamp(std::atoi(a[i + 1].c_str()), 1, 16);
                else if (a[i] == "--match") match = a[i + 1];
                else if (a[i] == "--tilesets") tiles = a[i + 1];
                else return usage();
            }
            return sheet(a[1], a[2], zoom, match, tiles);
        }
        if (a.size() == 5 && a[0] == "icon") return icon(a[1], a[2], a[3], a[4]);
        return usage();
    } catch (const pixelart::ArtError& e) {
        std::cerr << "pixelart: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "pixelart: " << e.what() << "\n";
    }
    // Reached only after one of the handlers above has printed its message.
    return 1;
}
