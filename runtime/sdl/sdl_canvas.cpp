/*
 * Draws textured and filled rectangles through an SDL renderer and moves pictures between PNG
 * files and tightly packed RGBA memory. A frame runs from begin_frame through the draw calls to
 * end_frame, and takes one of two routes: into an off-screen target texture of the view's size,
 * or, in direct mode, straight into the window with SDL's viewport and scale doing the
 * letterboxing. Draw calls use view pixels on both routes. With drawing switched off, a frame
 * records its view size and touches no pixel. Pictures loaded here become textures that callers
 * know by index.
 */
#include "sdl_canvas.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../input.hpp"

namespace rt::sdl {

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, bool uses_target_texture)
    : renderer_(renderer), uses_target_(uses_target_texture) {}

// The renderer is not destroyed here, and it must still exist at this point because the textures
// belong to it.
SdlCanvas::~SdlCanvas() {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    if (target_) SDL_DestroyTexture(target_);
}

// The result is an index into textures_, whose entries stay in place until the destructor, so an
// index once given out remains valid. On failure it is -1, which draw_texture and update_texture
// ignore.
int SdlCanvas::create_texture(const Image& image) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!t) return -1;
    // Without blending, the transparent parts of a picture would overwrite what lies behind them.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(t, nullptr, image.rgba.data(), image.width * 4);
    textures_.push_back(t);
    return static_cast<int>(textures_.size()) - 1;
}

// Replaces all the pixels. SDL reads as many as the texture was created with, so the image must
// have the same size as the one given to create_texture.
void SdlCanvas::update_texture(int texture, const Image& image) {
    if (texture < 0 || texture >= static_cast<int>(textures_.size())) return;
    SDL_UpdateTexture(textures_[static_cast<size_t>(texture)], nullptr, image.rgba.data(), image.width * 4);
}

// The software renderer blits fast between ARGB8888 surfaces; other formats take a slow path.
constexpr Uint32 target_format = SDL_PIXELFORMAT_ARGB8888;

void SdlCanvas::begin_frame(int view_width, int view_height, Color clear) {
    if (!drawing_) {
        view_w_ = view_width;
        view_h_ = view_height;
        return;
    }
    if (direct_) {
        begin_direct_frame(view_width, view_height, clear);
        return;
    }
    // The target texture is kept from frame to frame and made anew when the view changes size.
    if (uses_target_ && (!target_ || view_width != view_w_ || view_height != view_h_)) {
        if (target_) SDL_DestroyTexture(target_);
        target_ = SDL_CreateTexture(renderer_, target_format, SDL_TEXTUREACCESS_TARGET, view_width, view_height);
    }
    view_w_ = view_width;
    view_h_ = view_height;
    if (uses_target_) SDL_SetRenderTarget(renderer_, target_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer_);
}

// The whole window is cleared to black; the view's place in it, found by the same letterbox the
// input uses, is cleared to the scene's colour and drawn into at the letterbox's scale.
void SdlCanvas::begin_direct_frame(int view_width, int view_height, Color clear) {
    view_w_ = view_width;
    view_h_ = view_height;
    // The window becomes the target before the resets, since SDL keeps a separate viewport and
    // scale for it and reports the output size of the current target. The resets undo what the
    // previous direct frame left set.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetScale(renderer_, 1, 1);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const Letterbox lb = Letterbox::fit(ow, oh, view_width, view_height);
    const float scale = static_cast<float>(lb.scale);
    SDL_RenderSetScale(renderer_, scale, scale);
    // The viewport is given before scaling.
    const SDL_Rect place{static_cast<int>(std::lround(lb.offset_x / lb.scale)), static_cast<int>(std::lround(lb.offset_y / lb.scale)),
                         view_width, view_height};
    // Here `place` is in view units: with an offset of 60 window pixels and a scale of 2 it starts
    // at 30, which SDL multiplies back to 60. From now on drawing is relative to the view's corner
    // and is cut off at its edges, keeping the bars black.
    SDL_RenderSetViewport(renderer_, &place);
    // SDL_RenderClear ignores the viewport and would paint over the black bars too, so the view is
    // filled as a rectangle.
    fill_rect({0, 0, static_cast<double>(view_width), static_cast<double>(view_height)}, clear, 1);
    new_frame_ = true;
}

void SdlCanvas::draw_texture(int texture, const IRect& src, const FRect& dst, double angle, double center_x,
                             double center_y, bool flip_x, bool flip_y, Color tint, double alpha) {
    if (!drawing_ || texture < 0 || texture >= static_cast<int>(textures_.size()) || alpha <= 0) return;
    SDL_Texture* t = textures_[static_cast<size_t>(texture)];
    // Tint and alpha are stored in the texture itself, so they are set at each draw; otherwise the
    // values of an earlier draw would carry over.
    SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
    // Adding 0.5 rounds to the nearest step: an alpha of 0.5 gives 127.5 + 0.5 = 128. Values above
    // 1 are clamped to 255.
    SDL_SetTextureAlphaMod(t, static_cast<Uint8>(std::clamp(alpha, 0.0, 1.0) * 255 + 0.5));
    const SDL_Rect s{static_cast<int>(src.left), static_cast<int>(src.top), static_cast<int>(src.width()),
                     static_cast<int>(src.height())};
    const SDL_FRect d{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w), static_cast<float>(dst.h)};
    const SDL_FPoint c{static_cast<float>(center_x), static_cast<float>(center_y)};
    const int flip = (flip_x ? SDL_FLIP_HORIZONTAL : 0) | (flip_y ? SDL_FLIP_VERTICAL : 0);
    // SDL turns clockwise; the game's angles turn counter-clockwise.
    SDL_RenderCopyExF(renderer_, t, &s, &d, -angle, &c, static_cast<SDL_RendererFlip>(flip));
}

void SdlCanvas::fill_rect(const FRect& dst, Color color, double alpha) {
    if (!drawing_ || alpha <= 0) return;
    // An opaque fill simply replaces the pixels, so blending is turned on only below full alpha.
    SDL_SetRenderDrawBlendMode(renderer_, alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, static_cast<Uint8>(std::clamp(alpha, 0.0, 1.0) * 255 + 0.5));
    const SDL_FRect r{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w), static_cast<float>(dst.h)};
    SDL_RenderFillRectF(renderer_, &r);
}

void SdlCanvas::end_frame() {
    // Drawing goes back to the window, so that the finished target texture can be copied there. A
    // direct frame is there already.
    if (drawing_ && uses_target_ && !direct_) SDL_SetRenderTarget(renderer_, nullptr);
}

bool SdlCanvas::save_png(const std::string& path, std::string& error) {
    // Drawn straight into the window, the picture is the view as the window shows it, scaled.
    SDL_Rect area{0, 0, view_w_, view_h_};
    // The area to read is in window pixels, so viewport and scale are reset first. They are not
    // put back: begin_direct_frame sets them again. A 400 by 240 view at scale 2 is read as 800 by
    // 480.
    if (direct_) {
        SDL_RenderSetViewport(renderer_, nullptr);
        SDL_RenderSetScale(renderer_, 1, 1);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        const Letterbox lb = Letterbox::fit(ow, oh, view_w_, view_h_);
        area = {lb.offset_x, lb.offset_y, static_cast<int>(view_w_ * lb.scale), static_cast<int>(view_h_ * lb.scale)};
    } else if (uses_target_) {
        SDL_SetRenderTarget(renderer_, target_);
    }
    // If the surface cannot be made, the && below skips the read and the failure is reported
    // through `error`.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ABGR8888);
    bool ok = shot && SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ABGR8888, shot->pixels, shot->pitch) == 0;
    if (ok) {
        // The picture is opaque whatever the blending left in the alpha channel.
        auto* px = static_cast<Uint8*>(shot->pixels);
        for (int y = 0; y < area.h; ++y)
            for (int x = 0; x < area.w; ++x) px[y * shot->pitch + x * 4 + 3] = 255;
        ok = IMG_SavePNG(shot, path.c_str()) == 0;
    }
    if (!ok) error = path + ": cannot write the screenshot (" + SDL_GetError() + ")";
    if (shot) SDL_FreeSurface(shot);
    if (uses_target_ && !direct_) SDL_SetRenderTarget(renderer_, nullptr);
    return ok;
}

std::optional<Image> load_png(const std::string& path, std::string& error) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) {
        error = path + ": cannot be read as an image (" + IMG_GetError() + ")";
        return std::nullopt;
    }
    // Most images come out of the decoder in the format wanted already.
    SDL_Surface* s = raw;
    // Conversion makes a second surface, so the decoded one is freed at once. From here `s` is the
    // only surface to free, and it is null if the conversion failed.
    if (raw->format->format != SDL_PIXELFORMAT_ABGR8888) {
        s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(raw);
    }
    if (!s) {
        error = path + ": cannot be converted (" + std::string(SDL_GetError()) + ")";
        return std::nullopt;
    }
    Image img;
    img.width = s->w;
    img.height = s->h;
    // Appended row by row: nothing is cleared first only to be written over.
    const size_t row = static_cast<size_t>(s->w) * 4;
    img.rgba.reserve(row * s->h);
    // A surface's rows may be padded to a pitch wider than width * 4. Copying only `row` bytes of
    // each drops the padding, giving the packed layout that create_texture uploads.
    for (int y = 0; y < s->h; ++y) {
        const Uint8* from = static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        img.rgba.insert(img.rgba.end(), from, from + row);
    }
    SDL_FreeSurface(s);
    return img;
}

// Unlike the canvas's own save_png, this keeps the alpha values of the image.
bool save_png(const Image& image, const std::string& path, std::string& error) {
    // The size is at least 1 by 1, so a 0 by 0 image still gets a surface; the loop then copies
    // nothing and a single transparent pixel is saved.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(image.width, 1), std::max(image.height, 1), 32,
                                                    SDL_PIXELFORMAT_ABGR8888);
    bool ok = s != nullptr;
    if (ok) {
        // Rows are copied one at a time because the surface's pitch can differ from the image's
        // packed width * 4.
        for (int y = 0; y < image.height; ++y)
            std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch, &image.rgba[static_cast<size_t>(y) * image.width * 4],
                        static_cast<size_t>(image.width) * 4);
        ok = IMG_SavePNG(s, path.c_str()) == 0;
    }
    if (!ok) error = path + ": cannot write the picture (" + SDL_GetError() + ")";
    if (s) SDL_FreeSurface(s);
    return ok;
}

} // namespace rt::sdl
