#pragma once
// The two platforms. Both draw with the same SDL renderer code (SdlCanvas).
//  - DesktopPlatform: a resizable window, nearest-neighbour letterboxed scaling, keyboard, pads
//    (hot-plugged, in slots 0 to 3), mouse and touch, sound through SDL2_mixer. Built with
//    Emscripten it is the browser's, with the differences in web.hpp.
//  - HeadlessPlatform: no window and no sound device; frames are drawn off screen and can be saved
//    as PNG, input comes from a script, sound calls are recorded.
#include <functional>
#include <memory>
#include <string>

#include "../platform.hpp"
#include "../services.hpp"

namespace rt::sdl {

struct DesktopOptions {
    std::string title = "Game";
    int scale = 2;  // window size: view size times this
    int view_width = 400, view_height = 240;
    bool fullscreen = false;
    bool mute = false;
    int device_class = -1;  // -1: what the system is
    std::string organisation, application;  // names of the per-user data folder
};

// The folder of the running program (where its assets are gathered), with a trailing slash.
std::string executable_dir();

class DesktopPlatform : public Platform {
public:
    explicit DesktopPlatform(const DesktopOptions& options);  // throws std::runtime_error
    ~DesktopPlatform() override;

    Canvas& canvas() override;
    Audio& audio() override;
    Storage& storage() override;
    Browser& browser() override;
    Ads& ads() override;
    std::optional<Image> load_image(const std::string& path, std::string& error) override;
    RawInput poll_input() override;
    int window_width() const override;
    int window_height() const override;
    int device_class() const override;
    void present() override;
    // Mouse clicks and touches alike, by the time between their presses.
    void set_double_tap_detection(bool on) override;
    void set_drawing_surface(bool on) override;

    // Calls `frame` until `done` says so: on the desktop a plain loop; in a web browser once per
    // animation frame of the page while it has the focus, and it never returns (the caller's
    // stack frame stays alive for as long as the page runs).
    void run(const std::function<void()>& frame, const std::function<bool()>& done);
    // Waits until the next simulated frame is due; returns how many frames to simulate (at least
    // 1, or 0 on a display faster than 60 Hz: show the same picture again). Keeps a steady 60 per
    // second whatever the display's rate.
    int wait_for_frames();
    // While the window is in the background nothing is simulated: this waits until it comes back
    // (or is closed), and the clock starts afresh so no frames are made up. A browser cannot be
    // waited on: there it only looks at what has come in, and run() asks again next frame.
    bool focused() const;
    void idle_until_focused();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct HeadlessOptions {
    int window_width = 800, window_height = 480;
    int device_class = 7;
    std::string storage_folder;  // empty: storage stays in memory
    bool keep_sound_calls = true;  // for tests to read; a long replay keeps none
};

class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(const HeadlessOptions& options = {});
    ~HeadlessPlatform() override;

    Canvas& canvas() override;
    Audio& audio() override { return audio_; }
    Storage& storage() override { return *storage_; }
    Browser& browser() override { return browser_; }
    Ads& ads() override { return ads_; }
    std::optional<Image> load_image(const std::string& path, std::string& error) override;
    // `next_input`, with the double taps found in it: every call is one frame of 1/60 second.
    RawInput poll_input() override;
    int window_width() const override { return options_.window_width; }
    int window_height() const override { return options_.window_height; }
    int device_class() const override { return options_.device_class; }
    void present() override {}
    void set_double_tap_detection(bool on) override { taps_.set_on(on); }
    bool double_tap_detection() const { return taps_.on(); }
    // Without a window the off-screen picture is the only one there is: the choice is kept, so a
    // test can see it was made, and changes nothing.
    void set_drawing_surface(bool on) override { drawing_surface_ = on; }
    bool drawing_surface() const { return drawing_surface_; }
    // Off: frames run their draw handlers but nothing reaches the picture, which stays as it was.
    // Runs that save no picture and read no pixel leave it off.
    void set_drawing(bool on);
    // The window changes size (a turn of the device, a resize by the player).
    void resize(int width, int height) {
        options_.window_width = width;
        options_.window_height = height;
    }

    // What poll_input returns: tests and replays set it before each frame.
    RawInput next_input;
    RecordingAudio audio_;
    RecordingBrowser browser_;
    LocalAds ads_;
    // Reads one pixel of the last finished frame (view pixels).
    Color pixel(int x, int y) const;

private:
    HeadlessOptions options_;
    std::unique_ptr<Storage> storage_;
    DoubleTaps taps_;
    RawInput last_polled_;
    long long polls_ = 0;
    bool drawing_surface_ = true;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rt::sdl
