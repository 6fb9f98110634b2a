/*
 * Turns the sprites of index.json and plain pictures into texture regions, each a page number and
 * a rectangle. load_index decodes the smaller strips, builds their masks and passes them to add,
 * which has pack copy the frames into shared pages in memory; large backdrops are only noted in
 * unprepared_ until prepare reads them. A packed page has no texture until finish uploads it, so
 * finish must follow load_index or add, while prepare and image call it themselves. An uploaded
 * page is closed and its pixels are freed, so later frames go to other pages.
 */
#include "assets.hpp"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace rt {

namespace {
constexpr int page_size = 2048;

std::u32string utf8_to_u32(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = c;
        int extra = 0;
        // The lead byte tells how many bytes follow, and each of those adds six bits: C3 A9 gives
        // 3, then 3 * 64 + 0x29 = 0xE9. The size check in the inner loop ends a sequence that the
        // string cuts short.
        if (c >= 0xF0) cp = c & 0x07, extra = 3;
        else if (c >= 0xE0) cp = c & 0x0F, extra = 2;
        else if (c >= 0xC0) cp = c & 0x1F, extra = 1;
        ++i;
        for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        out.push_back(cp);
    }
    return out;
}
// A large picture with a plain mask (a backdrop): nothing of it is needed before it is drawn.
bool read_when_prepared(const nlohmann::json& entry) {
    const long long area = entry.at("frame_width").get<long long>() * entry.at("frame_height").get<long long>();
    // The area must exceed 262144, so a 512x512 frame is still packed at load. A precise mask
    // needs the pixels at once, and a font needs its glyph table, so neither is put off.
    return area > SpriteBank::prepared_on_use_area && entry.at("mask").at("kind") == "rect" && !entry.contains("glyphs");
}

} // namespace

bool Mask::contains(long long fx, long long fy) const {
    if (!box.contains(fx, fy)) return false;
    if (pixels.empty()) return true;
    // The box test above keeps the index inside the vector. Rows are box.width() long: with left
    // 2, top 3 and width 10, the point (4, 5) reads entry 2 * 10 + 2 = 22.
    return pixels[static_cast<size_t>((fy - box.top) * box.width() + (fx - box.left))];
}

void Sprite::index_glyphs() {
    ascii_frames.fill(0);
    for (char32_t c = 0; c < 128; ++c) {
        int f = -1;
        for (size_t i = 0; i < glyphs.size() && f < 0; ++i)
            if (glyphs[i] == c) f = static_cast<int>(i);
        // A font without small letters shows its capitals instead; a small letter of its own,
        // found above, wins.
        if (f < 0 && c >= 'a' && c <= 'z')
            for (size_t i = 0; i < glyphs.size() && f < 0; ++i)
                if (glyphs[i] == c - 'a' + 'A') f = static_cast<int>(i);
        // Stored one higher, so that 0 means no frame; glyph_frame subtracts the one again and
        // returns -1 for it. The table is a copy of what glyphs held, so it must be rebuilt
        // whenever glyphs changes.
        ascii_frames[c] = static_cast<short>(f + 1);
    }
}

int Sprite::glyph_frame(char32_t c) const {
    if (c < 128) return ascii_frames[c] - 1;
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i] == c) return static_cast<int>(i);
    if (c >= 'a' && c <= 'z') return glyph_frame(c - 'a' + 'A');
    return -1;
}

// Copies one rectangle of src into the first open page with room, filling shelves from left to
// right. A shelf is as high as its tallest frame: on a page 2048 wide, twenty frames of 100x50
// take 2000 pixels, and the next one starts a new shelf at y = 50.
TextureRegion SpriteBank::pack(const Image& src, int sx, int sy, int w, int h) {
    // A frame larger than the usual page gets a page stretched to fit it, so a new page can hold
    // any frame.
    const int pw = std::max(page_size, w), ph = std::max(page_size, h);
    Page* page = nullptr;
    for (auto& p : pages_) {
        if (p.closed || p.image.width < w) continue;
        if (p.cursor_x + w > p.image.width) {
            p.shelf_y += p.shelf_h;
            p.cursor_x = 0;
            p.shelf_h = 0;
        }
        // The current shelf is the lowest one, so it may still grow downwards for a taller frame,
        // up to the page's limit.
        if (p.shelf_y + h <= p.max_height) {
            page = &p;
            break;
        }
    }
    if (!page) {
        Page p;
        p.image.width = pw;
        p.max_height = ph;
        // Rows are added as the shelves reach them, so what stays unused is never written.
        p.image.rgba.reserve(static_cast<size_t>(pw) * ph * 4);
        pages_.push_back(std::move(p));
        page = &pages_.back();
    }
    const int dx = page->cursor_x, dy = page->shelf_y;
    // The width of a page never changes here, so the resize only adds rows at the bottom and the
    // pixels already packed keep their places.
    if (dy + h > page->image.height) {
        page->image.height = dy + h;
        page->image.rgba.resize(static_cast<size_t>(page->image.width) * page->image.height * 4);
    }
    for (int row = 0; row < h; ++row) {
        const auto* from = &src.rgba[(static_cast<size_t>(sy + row) * src.width + sx) * 4];
        auto* to = &page->image.rgba[(static_cast<size_t>(dy + row) * page->image.width + dx) * 4];
        std::copy(from, from + static_cast<size_t>(w) * 4, to);
    }
    page->cursor_x += w;
    page->shelf_h = std::max(page->shelf_h, h);
    page->dirty = true;
    // The region holds the page's index, not its address, because pages_ may move its elements
    // when it grows.
    return {static_cast<int>(page - pages_.data()), {dx, dy, dx + w, dy + h}};
}

SpriteId SpriteBank::add(Platform&, const std::string& name, const Image& image, int frame_width, int frame_height,
                         int origin_x, int origin_y, Mask mask) {
    // The width must divide evenly because it alone gives the number of frames. Extra height is
    // accepted, and the rows below frame_height are not packed.
    if (frame_width <= 0 || frame_height <= 0 || image.width % frame_width != 0 || image.height < frame_height)
        throw AssetError("sprite " + name + ": the image is not a strip of " + std::to_string(frame_width) + "x" +
                         std::to_string(frame_height) + " frames");
    Sprite s;
    s.name = name;
    s.frame_width = frame_width;
    s.frame_height = frame_height;
    s.origin_x = origin_x;
    s.origin_y = origin_y;
    s.mask = std::move(mask);
    s.advance = frame_width;
    for (int f = 0; f < image.width / frame_width; ++f) s.frames.push_back(pack(image, f * frame_width, 0, frame_width, frame_height));
    const SpriteId id = static_cast<SpriteId>(sprites_.size());
    // A name already known keeps its id and only its sprite is replaced, so ids held elsewhere
    // stay valid.
    if (auto it = by_name_.find(name); it != by_name_.end()) {
        sprites_[it->second] = std::move(s);
        return it->second;
    }
    sprites_.push_back(std::move(s));
    by_name_[name] = id;
    return id;
}

void SpriteBank::load_index(Platform& platform, const std::string& dir) {
    const std::string index_path = dir + "/index.json";
    std::ifstream in(index_path);
    if (!in) throw AssetError(index_path + ": cannot be read");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw AssetError(index_path + ": not valid JSON (" + e.what() + ")");
    }
    if (!doc.contains("sprites") || !doc["sprites"].is_object()) throw AssetError(index_path + ": no \"sprites\" object");
    for (const auto& [name, s] : doc["sprites"].items()) {
        const std::string where = index_path + ": sprite " + name;
        try {
            const std::string file = dir + "/" + s.at("image").get<std::string>();
            if (read_when_prepared(s)) {
                // The picture is not opened yet, but a missing file already stops the load here
                // instead of surfacing when a scene prepares it.
                if (!std::filesystem::exists(file)) throw AssetError(file + ": cannot be read (missing)");
                Sprite sp;
                sp.name = name;
                sp.frame_width = s.at("frame_width");
                sp.frame_height = s.at("frame_height");
                sp.origin_x = s.at("origin").at(0);
                sp.origin_y = s.at("origin").at(1);
                const auto& m = s.at("mask");
                const int left = m.at("left"), top = m.at("top");
                sp.mask.box = {left, top, left + m.at("width").get<int>(), top + m.at("height").get<int>()};
                sp.advance = sp.frame_width;
                const SpriteId id = static_cast<SpriteId>(sprites_.size());
                sprites_.push_back(std::move(sp));
                by_name_[name] = id;
                unprepared_[id] = {file, s.at("frames").get<int>()};
                continue;
            }
            std::string error;
            auto image = platform.load_image(file, error);
            if (!image) throw AssetError(error);
            Mask mask;
            const auto& m = s.at("mask");
            const int left = m.at("left"), top = m.at("top"), w = m.at("width"), h = m.at("height");
            mask.box = {left, top, left + w, top + h};
            const int fw = s.at("frame_width"), fh = s.at("frame_height");
            if (m.at("kind") == "precise") {
                mask.pixels.resize(static_cast<size_t>(w) * h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const int ix = left + x, iy = top + y;
                        // The mask is taken from the first frame alone. Box pixels outside that
                        // frame or the image count as empty; without the test, a box reaching past
                        // the frame would pick up the next frame's pixels.
                        const bool in_frame = ix >= 0 && iy >= 0 && ix < fw && iy < fh && ix < image->width && iy < image->height;
                        mask.pixels[static_cast<size_t>(y) * w + x] = in_frame && image->alpha(ix, iy) > 0;
                    }
            } else if (m.at("kind") != "rect") {
                throw AssetError(where + ": mask kind must be \"rect\" or \"precise\"");
            }
            const int frames = s.at("frames");
            if (image->width < frames * fw || image->height < fh)
                throw AssetError(where + ": " + file + " is smaller than " + std::to_string(frames) + " frames of " +
                                 std::to_string(fw) + "x" + std::to_string(fh));
            Image strip = std::move(*image);
            if (strip.width != frames * fw) {
                // Tolerate extra width: only the declared frames are used.
                Image cut;
                // add counts frames by dividing the width, so the surplus has to go first: three
                // 32-pixel frames in an image 130 wide are cut to 96, while 130 itself would be
                // refused.
                cut.width = frames * fw;
                cut.height = strip.height;
                cut.rgba.resize(static_cast<size_t>(cut.width) * cut.height * 4);
                for (int y = 0; y < cut.height; ++y)
                    std::copy_n(&strip.rgba[static_cast<size_t>(y) * strip.width * 4], static_cast<size_t>(cut.width) * 4,
                                &cut.rgba[static_cast<size_t>(y) * cut.width * 4]);
                strip = std::move(cut);
            }
            const SpriteId id = add(platform, name, strip, fw, fh, s.at("origin").at(0), s.at("origin").at(1), std::move(mask));
            if (s.contains("glyphs")) {
                sprites_[id].glyphs = utf8_to_u32(s["glyphs"].get<std::string>());
                // Must come after the glyphs are assigned, since the table is built from them.
                sprites_[id].index_glyphs();
            }
            if (s.contains("advance")) sprites_[id].advance = s["advance"];
        } catch (const nlohmann::json::exception& e) {
            throw AssetError(where + ": missing or malformed field (" + e.what() + ")");
        } catch (const AssetError& e) {
            // A message that already starts with the index path passes unchanged; others, such as
            // a failed image load, gain the path and the sprite's name.
            throw AssetError(std::string(e.what()).find(index_path) == 0 ? e.what() : where + ": " + e.what());
        }
    }
}

void SpriteBank::prepare(Platform& platform, SpriteId id) {
    auto it = unprepared_.find(id);
    if (it == unprepared_.end()) return;
    const auto [file, frames] = it->second;
    Sprite& sp = sprites_.at(id);
    std::string error;
    auto img = platform.load_image(file, error);
    if (!img) throw AssetError(error);
    // Both failures throw before anything is changed, so the sprite stays in unprepared_ and a
    // later call tries again.
    if (img->width < frames * sp.frame_width || img->height < sp.frame_height)
        throw AssetError(file + " is smaller than " + std::to_string(frames) + " frames of " + std::to_string(sp.frame_width) +
                         "x" + std::to_string(sp.frame_height));
    // A texture of its own, like a tileset image.
    Page p;
    p.image = std::move(*img);
    const int page = static_cast<int>(pages_.size());
    pages_.push_back(std::move(p));
    for (int f = 0; f < frames; ++f)
        sp.frames.push_back({page, {f * sp.frame_width, 0, (f + 1) * sp.frame_width, sp.frame_height}});
    // With the entry gone, further calls for this sprite return at once. finish then uploads the
    // new page, along with any packed page still waiting.
    unprepared_.erase(it);
    finish(platform);
}

TextureRegion SpriteBank::image(Platform& platform, const std::string& path, int* width, int* height) {
    auto it = images_.find(path);
    if (it == images_.end()) {
        std::string error;
        auto img = platform.load_image(path, error);
        if (!img) throw AssetError(error);
        // A page of its own, exactly its size: the sprite pages are never uploaded again for it.
        Page p;
        p.image = std::move(*img);
        p.max_height = p.image.height;
        // The page is not in the list yet, so the current size is the index it is about to get.
        const TextureRegion region{static_cast<int>(pages_.size()), {0, 0, p.image.width, p.image.height}};
        pages_.push_back(std::move(p));
        it = images_.emplace(path, std::make_pair(region, std::make_pair(region.src.width(), region.src.height()))).first;
        finish(platform);
    }
    if (width) *width = it->second.second.first;
    if (height) *height = it->second.second.second;
    return it->second.first;
}

// Each page goes to the graphics once, as many rows as its shelves reached; its memory here is
// then given back (swapped out: assigning {} would keep it) and the page takes no more images
// (what is packed later goes to a new page).
void SpriteBank::finish(Platform& platform) {
    for (auto& p : pages_) {
        if (!p.dirty || p.closed) continue;
        p.texture = platform.canvas().create_texture(p.image);
        // The width and height stay in the image; only the pixel memory is released.
        std::vector<std::uint8_t>().swap(p.image.rgba);
        p.dirty = false;
        p.closed = true;
    }
}

SpriteId SpriteBank::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? no_sprite : it->second;
}

SpriteId SpriteBank::id(std::string_view name) const {
    const SpriteId s = find(name);
    if (s == no_sprite) throw AssetError("unknown sprite: " + std::string(name));
    return s;
}

std::vector<std::string> SpriteBank::names() const {
    std::vector<std::string> out;
    // Names come in id order, so the position of a name in the result is its sprite's id.
    for (const auto& s : sprites_) out.push_back(s.name);
    return out;
}

} // namespace rt
