#pragma once
// What the runtime needs from the machine it runs on. Two platforms implement these: the SDL2
// desktop one (window, speakers, pads) and the headless one (off-screen picture, recorded sound,
// scripted input) used by tests and tools. Nothing above this header knows which one it has.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry.hpp"
#include "input_codes.hpp"

namespace rt {

// An RGBA image in memory, 4 bytes a pixel, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    std::uint8_t alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

// The state of every input device in one frame, as the platform saw it.
struct RawInput {
    struct Pointer {
        int id = 0;  // -1 is the mouse; touches carry their finger number
        int x = 0, y = 0;  // window pixels
        // It went down as the second of two quick taps in one place, while the platform's
        // double-tap detection is on: a double tap, and no press of the left button.
        bool double_tap = false;
    };
    struct Pad {
        bool connected = false;
        std::bitset<pad::button_count> held;
    };

    std::bitset<key::count> keys;
    std::array<Pad, pad::slots> pads{};
    std::vector<Pointer> pointers;  // every pointer that is down in this frame
    bool quit = false;              // the window was closed
    bool focus_lost = false;        // the window or app went to the background in this frame

    // What was held. A double tap is the platform's reading of it, found again when a replay of
    // the same input is played.
    friend bool operator==(const RawInput& a, const RawInput& b) {
        if (a.keys != b.keys || a.pointers.size() != b.pointers.size() || a.focus_lost != b.focus_lost) return false;
        for (int i = 0; i < pad::slots; ++i)
            if (a.pads[i].connected != b.pads[i].connected || a.pads[i].held != b.pads[i].held) return false;
        for (size_t i = 0; i < a.pointers.size(); ++i)
            if (a.pointers[i].id != b.pointers[i].id || a.pointers[i].x != b.pointers[i].x ||
                a.pointers[i].y != b.pointers[i].y)
                return false;
        return true;
    }
};

// Draws into the frame being built. Coordinates are view pixels; the platform scales the finished
// frame to the window.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual int create_texture(const Image& image) = 0;
    virtual void update_texture(int texture, const Image& image) = 0;
    virtual void begin_frame(int view_width, int view_height, Color clear) = 0;
    // angle: degrees counter-clockwise about center (relative to dst's top-left).
    virtual void draw_texture(int texture, const IRect& src, const FRect& dst, double angle, double center_x,
                              double center_y, bool flip_x, bool flip_y, Color tint, double alpha) = 0;
    virtual void fill_rect(const FRect& dst, Color color, double alpha) = 0;
    virtual void end_frame() = 0;
    // False while nothing reaches the picture (a headless run that saves none): whoever draws may
    // then leave out the work of drawing.
    virtual bool drawing() const { return true; }
    // Writes the last finished frame as a PNG; false with a reason when it cannot.
    virtual bool save_png(const std::string& path, std::string& error) = 0;
};

class Audio {
public:
    virtual ~Audio() = default;
    // Loads every sound of the folder; false with a message naming the file when one is unreadable.
    virtual bool load(const std::string& name, const std::string& path, std::string& error) = 0;
    virtual void play(const std::string& name, int priority, bool loop) = 0;
    virtual void stop(const std::string& name) = 0;
    virtual void stop_all() = 0;
    virtual void set_master_gain(double gain) = 0;  // 0 to 1
};

// Number storage in an INI file of the per-user data folder.
class Storage {
public:
    virtual ~Storage() = default;
    virtual bool open(const std::string& file_name) = 0;
    virtual double read(const std::string& section, const std::string& key, double fallback) = 0;
    virtual void write(const std::string& section, const std::string& key, double value) = 0;
    virtual void close() = 0;  // writes the file if anything changed
};

class Browser {
public:
    virtual ~Browser() = default;
    virtual void open_url(const std::string& url) = 0;
};

// The interstitial advertising service.
class Ads {
public:
    virtual ~Ads() = default;
    virtual void start(const std::string& app_id, const std::string& signature) = 0;
    virtual void restrict_data_collection() = 0;
    virtual void show_interstitial(int placement) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual Canvas& canvas() = 0;
    virtual Audio& audio() = 0;
    virtual Storage& storage() = 0;
    virtual Browser& browser() = 0;
    virtual Ads& ads() = 0;
    // Reads a PNG; nullopt with a message naming the file when it cannot.
    virtual std::optional<Image> load_image(const std::string& path, std::string& error) = 0;
    // Collects the input for the next frame.
    virtual RawInput poll_input() = 0;
    virtual int window_width() const = 0;
    virtual int window_height() const = 0;
    // 0 to 4 are handhelds (phones and tablets); anything else is a desktop.
    virtual int device_class() const = 0;
    // Shows the finished frame (a no-op without a window).
    virtual void present() = 0;

    // Double-tap detection, on until it is switched off: while on, a tap that follows the last
    // one quickly and close by comes as a double tap (RawInput::Pointer::double_tap) instead of a
    // press; off, every tap is a press of the left button and nothing else.
    virtual void set_double_tap_detection(bool on) = 0;
    // The off-screen drawing surface, on until it is switched off: while on, each frame is drawn
    // into a picture of the view's size that is then scaled into the window; off, it is drawn
    // straight into the window.
    virtual void set_drawing_surface(bool on) = 0;
};

} // namespace rt
