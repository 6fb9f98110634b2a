#pragma once
// Sprites, fonts and tileset images, loaded from the asset folder and packed into texture atlases.
// A sprite is a strip of equal frames with an origin and a collision mask; a font is a sprite whose
// frames are its glyphs.
#include <memory>
#include <stdexcept>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geometry.hpp"
#include "platform.hpp"

namespace rt {

struct AssetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct TextureRegion {
    int page = -1;  // atlas page; SpriteBank::texture() gives its texture
    IRect src;
};

// The collision shape of a sprite, in frame pixels relative to the frame's top-left corner.
struct Mask {
    IRect box;                 // bounding rectangle; overlap tests use it
    std::vector<bool> pixels;  // exact shape inside `box`, row by row; empty = the whole box
    bool contains(long long fx, long long fy) const;
};

struct Sprite {
    std::string name;
    int frame_width = 0, frame_height = 0;
    int origin_x = 0, origin_y = 0;
    Mask mask;
    std::vector<TextureRegion> frames;
    std::u32string glyphs;  // fonts only: the character of each frame
    int advance = 0;        // fonts only: pixels from one character to the next

    int frame_count() const { return static_cast<int>(frames.size()); }
    int glyph_frame(char32_t c) const;  // -1 when the font lacks it
    // Builds the table glyph_frame reads the common characters from.
    void index_glyphs();
    std::array<short, 128> ascii_frames{};  // frame + 1 of each ASCII character, 0 for none
};

using SpriteId = int;
inline constexpr SpriteId no_sprite = -1;

class SpriteBank {
public:
    // Sprites with frames larger than this (the backdrops of the high-resolution view) are read
    // only when prepared: start-up then reads only what every scene needs, and a run holds only
    // the pictures of the scenes it entered.
    static constexpr long long prepared_on_use_area = 512 * 512;

    // Loads `<dir>/index.json` and its images. Throws AssetError naming the file and the fault.
    void load_index(Platform& platform, const std::string& dir);
    // Reads a large sprite's image into a texture of its own, once; until then it has no frames
    // and draws nothing. Other sprites are ready from the start. Throws AssetError.
    void prepare(Platform& platform, SpriteId id);
    // A sprite made in code (tests, tools); frames are laid side by side in `image`.
    SpriteId add(Platform& platform, const std::string& name, const Image& image, int frame_width, int frame_height,
                 int origin_x, int origin_y, Mask mask);
    // A plain image (a tileset), loaded once per path.
    TextureRegion image(Platform& platform, const std::string& path, int* width = nullptr, int* height = nullptr);

    SpriteId find(std::string_view name) const;  // no_sprite when unknown
    SpriteId id(std::string_view name) const;    // throws AssetError naming the sprite
    const Sprite& get(SpriteId id) const { return sprites_.at(id); }
    int size() const { return static_cast<int>(sprites_.size()); }
    std::vector<std::string> names() const;

    // Uploads everything packed since the last call, once.
    void finish(Platform& platform);
    int texture(int page) const { return pages_.at(page).texture; }

private:
    struct Page {
        Image image;          // the rows in use so far
        int max_height = 0;   // the rows it may grow to
        int shelf_y = 0, shelf_h = 0, cursor_x = 0;
        int texture = -1;
        bool dirty = true;
        bool closed = false;  // uploaded: its pixels are gone from memory
    };
    TextureRegion pack(const Image& src, int sx, int sy, int w, int h);

    std::vector<Sprite> sprites_;
    // Looked up by any string, so that a name held as a view is not copied to be found.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, SpriteId, NameHash, std::equal_to<>> by_name_;
    std::unordered_map<std::string, std::pair<TextureRegion, std::pair<int, int>>> images_;
    std::vector<Page> pages_;
    struct Unprepared {
        std::string file;
        int frames = 0;
    };
    std::unordered_map<SpriteId, Unprepared> unprepared_;
};

} // namespace rt
