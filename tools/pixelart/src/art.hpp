// The art compiler: reads *.sprite and *.tileset sources (text pixel grids)
// and turns them into RGBA images plus the metadata the engine and Tiled read.
// The source format is described in art.cpp and in assets/art/README.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pixelart {

// A fault in a source file; what() reads "file:line: message".
class ArtError : public std::runtime_error {
public:
    ArtError(std::string file, int line, const std::string& message);
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& message() const { return message_; }

private:
    std::string file_;
    int line_;
    std::string message_;
};

struct Image {
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> px;  // 0xRRGGBBAA, row-major

    Image() = default;
    Image(int width, int height) : w(width), h(height), px(std::size_t(width) * std::size_t(height), 0) {}
    std::uint32_t at(int x, int y) const { return px[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
    std::uint32_t& at(int x, int y) { return px[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
    static bool opaque(std::uint32_t c) { return (c & 0xffu) != 0; }
};

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

struct Sprite {
    std::string name;
    int frame_w = 0, frame_h = 0;
    int origin_x = 0, origin_y = 0;
    bool precise = false;  // mask kind: precise (alpha of frame 0) or rect
    Rect mask;
    std::vector<Image> frames;
    std::optional<std::string> glyphs;
    std::optional<int> advance;
};

struct Tileset {
    std::string name;
    int tile_w = 0, tile_h = 0;
    int columns = 0;
    std::vector<Image> tiles;
    std::vector<std::string> collision;  // per tile: "", "solid" or "oneway"
};

// One source file's text, already read, named for messages.
struct Source {
    std::string path;  // as shown in messages (relative to the art folder)
    std::string text;
};

// Reads an include relative to the including file; returns nullopt if missing.
using IncludeReader = std::optional<Source> (*)(const std::string& from, const std::string& rel, void* ctx);

struct Art {
    std::vector<Sprite> sprites;    // sorted by name
    std::vector<Tileset> tilesets;  // sorted by name
};

// Compiles a set of sources (both kinds) into finished sprites and tilesets.
// Throws ArtError on the first fault.
Art compile(const std::vector<Source>& sources, IncludeReader reader = nullptr, void* ctx = nullptr);

// Reads every *.sprite / *.tileset under dir (recursively, sorted) and compiles them.
Art compile_dir(const std::filesystem::path& dir);

Image strip(const Sprite& s);  // frames side by side
Image sheet_of(const Tileset& t);
nlohmann::json index_json(const std::vector<Sprite>& sprites);
nlohmann::json tileset_json(const Tileset& t);

Image enlarge_nearest(const Image& src, int factor);
Image enlarge_smooth3(const Image& src);  // edge-aware 3x
Image enlarge_smooth2(const Image& src);  // edge-aware 2x

// An application icon, size x size: the opaque part of frame enlarged by the largest whole factor
// that fits (pixels stay square blocks) and centred on a transparent square. Throws
// std::invalid_argument when frame has no opaque pixel or its opaque part is larger than size.
Image icon_of(const Image& frame, int size);

}  // namespace pixelart
