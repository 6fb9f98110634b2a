#pragma once
// The drawing code of both platforms: an SDL renderer drawing into a view-sized target. On the
// desktop the target is a texture scaled into the window, or the window itself once the drawing
// surface is switched off; headless, it is a software surface.
#include <SDL.h>

#include <vector>

#include "../platform.hpp"

namespace rt::sdl {

class SdlCanvas : public Canvas {
public:
    // `renderer` draws into `target` (a texture, or null to draw straight into a software surface).
    explicit SdlCanvas(SDL_Renderer* renderer, bool uses_target_texture);
    ~SdlCanvas() override;

    int create_texture(const Image& image) override;
    void update_texture(int texture, const Image& image) override;
    void begin_frame(int view_width, int view_height, Color clear) override;
    void draw_texture(int texture, const IRect& src, const FRect& dst, double angle, double center_x, double center_y,
                      bool flip_x, bool flip_y, Color tint, double alpha) override;
    void fill_rect(const FRect& dst, Color color, double alpha) override;
    void end_frame() override;
    bool save_png(const std::string& path, std::string& error) override;

    // Off: frames are not drawn at all (headless runs that show no picture); textures are still
    // made, so drawing can be switched on for the frame that is saved.
    void set_drawing(bool on) { drawing_ = on; }
    bool drawing() const override { return drawing_; }

    // Off: frames go straight into the renderer's window, placed and scaled by the letterbox, with
    // no view-sized texture between (the desktop without its drawing surface).
    void set_surface(bool on) { direct_ = !on; }
    bool direct() const { return direct_; }
    // A frame was drawn since the last call: a window drawn into directly can show it.
    bool take_new_frame() {
        const bool n = new_frame_;
        new_frame_ = false;
        return n;
    }

    SDL_Texture* target() const { return target_; }
    int view_width() const { return view_w_; }
    int view_height() const { return view_h_; }

private:
    void begin_direct_frame(int view_width, int view_height, Color clear);

    SDL_Renderer* renderer_;
    bool uses_target_;
    SDL_Texture* target_ = nullptr;
    int view_w_ = 0, view_h_ = 0;
    bool drawing_ = true;
    bool direct_ = false;
    bool new_frame_ = false;
    std::vector<SDL_Texture*> textures_;
};

// Reads a PNG into an RGBA image.
std::optional<Image> load_png(const std::string& path, std::string& error);
// Writes an RGBA image as a PNG; false with a reason when it cannot.
bool save_png(const Image& image, const std::string& path, std::string& error);

} // namespace rt::sdl
