/*
 * Connects the game runtime to SDL2 through two platforms: one with a window, sound, game pads and
 * per-user storage, and one that draws off screen and takes its input from a field. In the
 * windowed one, poll_input drains SDL's event queue, merges it with the devices' present state and
 * hands out one RawInput, while wait_for_frames turns elapsed time into a number of 60 Hz steps
 * and present shows the canvas. Both share the clock fields last and carry with
 * idle_until_focused, which restarts them after a pause. Under Emscripten the frame loop, storage,
 * links and fullscreen go through the web functions instead. Objects made from SDL resources are
 * released before the resources they stand on.
 */
#include "platforms.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <unordered_map>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "../runtime.hpp"
#include "sdl_canvas.hpp"
#ifdef __EMSCRIPTEN__
#include "web.hpp"
#endif

namespace rt::sdl {

namespace {

// Works on scancodes, which name the key's place and not its letter: on a French layout the key
// marked A reports as Q. Several keys may share one code, as both shift keys give 16. A key
// without a code gives -1, which callers must test before using the result as a bit index.
int key_code(SDL_Scancode sc) {
    // SDL numbers the letter scancodes in alphabetical order, so an offset is enough:
    // SDL_SCANCODE_C is two after A and gives 'A' + 2, which is 'C'.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
    switch (sc) {
    // Zero needs a case of its own because SDL places its scancode after 9, not before 1, so the
    // range above cannot cover it.
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_BACKSPACE: return key::backspace;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return key::enter;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return 16;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 17;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 18;
    case SDL_SCANCODE_ESCAPE: return key::escape;
    case SDL_SCANCODE_SPACE: return key::space;
    case SDL_SCANCODE_LEFT: return key::left;
    case SDL_SCANCODE_UP: return key::up;
    case SDL_SCANCODE_RIGHT: return key::right;
    case SDL_SCANCODE_DOWN: return key::down;
    default: return -1;
    }
}

// Serves both the button events and the scan of held buttons in poll_input, so the two agree on
// every button. Callers subtract pad::first from the result to get a bit index, and have to skip
// -1 before they do.
int pad_code(int sdl_button) {
    switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_A: return pad::face1;
    case SDL_CONTROLLER_BUTTON_B: return pad::face2;
    case SDL_CONTROLLER_BUTTON_X: return pad::face3;
    case SDL_CONTROLLER_BUTTON_Y: return pad::face4;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return pad::shoulder_left;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return pad::shoulder_right;
    case SDL_CONTROLLER_BUTTON_BACK: return pad::select;
    case SDL_CONTROLLER_BUTTON_START: return pad::start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return pad::stick_left;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return pad::stick_right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return pad::dpad_up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return pad::dpad_down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return pad::dpad_left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return pad::dpad_right;
    default: return -1;
    }
}

// Sound effects and music through SDL2_mixer, on channels shared by priority: when every channel
// is busy, a sound takes the channel of the lowest-priority sound that is not above its own.
class MixerAudio : public Audio {
public:
    // Without a device the object still exists, so the game needs no special case: the public
    // calls return at once and both maps stay empty.
    explicit MixerAudio(bool device_ok) : ok_(device_ok) {
        if (ok_) {
            // The channel count must match the size of owners_, since play and stop use a mixer
            // channel number directly as an index into it.
            Mix_AllocateChannels(channels);
            owners_.fill({});
        }
    }
    // Playback is halted before the chunks and music it reads from are freed. The object has to be
    // destroyed while the mixer is still open, which the desktop platform's destructor sees to.
    ~MixerAudio() override {
        if (ok_) {
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
        }
        for (auto& [n, c] : chunks_) Mix_FreeChunk(c);
        for (auto& [n, m] : music_) Mix_FreeMusic(m);
    }
    bool load(const std::string& name, const std::string& path, std::string& error) override {
        if (!ok_) return true;  // no sound device: the game plays on silently
        if (is_music(name)) {
            // Music streams from its file while it plays: nothing is decoded ahead.
            Mix_Music* m = Mix_LoadMUS(path.c_str());
            // The new file is read before the old entry is freed, so when a reload fails the sound
            // loaded earlier under that name stays usable.
            if (!m) {
                error = path + ": cannot be read as music (" + Mix_GetError() + ")";
                return false;
            }
            // Loading a name again replaces its entry; the old music is freed here because the map
            // holds bare pointers.
            if (auto it = music_.find(name); it != music_.end()) Mix_FreeMusic(it->second);
            music_[name] = m;
            return true;
        }
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        if (!c) {
            error = path + ": cannot be read as a sound (" + Mix_GetError() + ")";
            return false;
        }
        if (auto it = chunks_.find(name); it != chunks_.end()) Mix_FreeChunk(it->second);
        chunks_[name] = c;
        return true;
    }
    // A name is looked up as music first and as an effect second. An unknown name is ignored, and
    // an effect may also be dropped when every channel holds something more important.
    void play(const std::string& name, int priority, bool loop) override {
        if (!ok_) return;
        if (auto m = music_.find(name); m != music_.end()) {
            // One piece at a time, as the scenes use it.
            if (Mix_PlayMusic(m->second, loop ? -1 : 0) == 0) playing_music_ = name;
            return;
        }
        auto it = chunks_.find(name);
        if (it == chunks_.end()) return;
        // First choice is the lowest channel that is not playing. The owner table is not consulted
        // for this, because its entries stay behind after a sound has ended.
        int ch = -1;
        for (int i = 0; i < channels && ch < 0; ++i)
            if (!Mix_Playing(i)) ch = i;
        // Every channel is busy, so each owner entry describes a sound still playing. Among owners
        // not above the new priority the lowest wins, and the first channel wins a tie: with
        // owners 5, 2, 2 and a new sound of priority 2, the second channel is taken. With priority
        // 1 none qualifies and the sound is dropped.
        if (ch < 0) {
            for (int i = 0; i < channels; ++i)
                if (owners_[static_cast<size_t>(i)].priority <= priority &&
                    (ch < 0 || owners_[static_cast<size_t>(i)].priority < owners_[static_cast<size_t>(ch)].priority))
                    ch = i;
            if (ch < 0) return;
            Mix_HaltChannel(ch);
        }
        // The owner is recorded only once the channel has really started, so a failed start does
        // not put a wrong name or priority in the table.
        if (Mix_PlayChannel(ch, it->second, loop ? -1 : 0) >= 0) owners_[static_cast<size_t>(ch)] = {name, priority};
    }
    // Stops every copy of the sound, since each play call takes a channel of its own and the same
    // name can sound on several at once.
    void stop(const std::string& name) override {
        if (!ok_) return;
        if (name == playing_music_) {
            Mix_HaltMusic();
            playing_music_.clear();
        }
        for (int i = 0; i < channels; ++i)
            if (owners_[static_cast<size_t>(i)].name == name && Mix_Playing(i)) Mix_HaltChannel(i);
    }
    void stop_all() override {
        if (!ok_) return;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        playing_music_.clear();
    }
    // Clamps the gain to 0 to 1 and rounds it to the mixer's whole steps, of which MIX_MAX_VOLUME
    // is 128: a gain of 0.3 gives 38.4 + 0.5, cut to 38.
    void set_master_gain(double gain) override {
        if (!ok_) return;
        const int volume = static_cast<int>(std::clamp(gain, 0.0, 1.0) * MIX_MAX_VOLUME + 0.5);
        Mix_MasterVolume(volume);
        Mix_VolumeMusic(volume);  // the master volume leaves music alone
    }

private:
    static constexpr int channels = 24;
    struct Owner {
        std::string name;
        int priority = 0;
    };
    // A search from the end that may start no later than position 0 can match only there, so this
    // is a prefix test: "snd_a" passes and "a_snd_b" does not. The name alone decides whether load
    // streams a file or decodes it whole.
    static bool is_music(const std::string& name) { return name.rfind("snd_", 0) == 0; }

    bool ok_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_map<std::string, Mix_Music*> music_;
    std::string playing_music_;
    // Name and priority last started on each channel. Entries are not cleared when a sound ends,
    // so a reader must also ask the mixer whether the channel is playing.
    std::array<Owner, channels> owners_;
};

class SdlBrowser : public Browser {
public:
    void open_url(const std::string& url) override {
        // An address that is_web_address turns down is dropped without a message, before either
        // way of opening it is reached.
        if (!is_web_address(url)) return;
#ifdef __EMSCRIPTEN__
        web::open_in_new_tab(url);
#else
        SDL_OpenURL(url.c_str());
#endif
    }
};

} // namespace

// SDL's base path ends in a path separator, and so does the fallback "./", so a file name can be
// appended directly. SDL allocates the string, so it is copied and then freed; SDL_free accepts
// the null of the failed case.
std::string executable_dir() {
    char* base = SDL_GetBasePath();
    std::string dir = base ? base : "./";
    SDL_free(base);
    return dir;
}

// --- desktop -------------------------------------------------------------------------------------

// The sounds' format, as tools/synth renders them.
constexpr int sound_rate = 22050;

// Stands stderr aside for as long as it lives.
class QuietStderr {
public:
    // Works on the file descriptor and not on the stream, so text from C libraries that write to
    // descriptor 2 themselves is caught too. This holds for the whole process while the object
    // lives. On other systems it does nothing.
    QuietStderr() {
#if defined(__unix__) || defined(__APPLE__)
        // Text already buffered belongs to the real stderr, so it has to leave before the
        // descriptor is switched.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        // Redirects only if the old descriptor could be kept; otherwise the destructor would have
        // nothing to put back and stderr would stay lost.
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
#endif
    }
    ~QuietStderr() {
#if defined(__unix__) || defined(__APPLE__)
        // Anything buffered during the quiet time is flushed while the descriptor still points at
        // /dev/null; flushed later, it would appear on the restored stderr.
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
#endif
    }
    // A copy would hold the same saved descriptor, and the second destructor would restore from
    // and close a number that is no longer its own.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

struct DesktopPlatform::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlCanvas> canvas;
    std::unique_ptr<MixerAudio> audio;
    std::unique_ptr<Storage> storage;
    SdlBrowser browser;
    LocalAds ads;
    int device_class = 7;
    std::array<SDL_GameController*, pad::slots> pads{};
    // Fingers now on the glass, keyed by SDL's full id. Motion updates the entry and lifting the
    // finger removes it, so poll_input can report resting fingers that send no events.
    std::map<SDL_FingerID, RawInput::Pointer> fingers;
    // Presses seen since the last poll. A key, button or touch that went down and up again between
    // two frames still counts as held in the next frame, so a quick tap is never lost; its release
    // shows a frame later.
    std::bitset<key::count> keys_down_seen;
    std::array<std::bitset<pad::button_count>, pad::slots> pad_down_seen{};
    std::vector<RawInput::Pointer> pointers_down_seen;
    DoubleTaps taps;
    std::vector<int> double_tapped;  // pointers that went down as double taps since the last poll
    // Set by Alt+Enter and cleared when Return comes up; until then poll_input hides enter from
    // the game.
    bool enter_swallowed = false;
    // Performance counter value at the last time measurement, and below it the seconds measured
    // but not yet handed out as frames.
    Uint64 last = 0;
    double carry = 0;
    bool vsync = false;
    bool mixer_open = false;
    bool focused = true;
    // Remembers a quit event taken off the queue by idle_until_focused, so that the next
    // poll_input can still report it.
    bool quit_pending = false;

    // Takes a device index, as SDL's added event and the constructor's loop supply it. The same
    // pad can arrive by both ways, so the slots are searched for its pointer before a free one is
    // given out.
    void add_pad(int device_index) {
        if (!SDL_IsGameController(device_index)) return;
        SDL_GameController* c = SDL_GameControllerOpen(device_index);
        if (!c) return;
        for (auto*& slot : pads)
            if (slot == c) return;
        for (auto*& slot : pads)
            if (!slot) {
                slot = c;
                return;
            }
        SDL_GameControllerClose(c);  // a fifth pad has no slot
    }
    // Window coordinates (a mouse's) to the renderer's pixels, which the game's window size is
    // given in: they differ on a high-density display.
    void to_drawable(int& x, int& y) const {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        if (SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0 || ww <= 0 || wh <= 0) return;
        x = static_cast<int>(static_cast<long long>(x) * ow / ww);
        y = static_cast<int>(static_cast<long long>(y) * oh / wh);
    }
    // What the window's events say about its focus and about closing.
    void note_window_event(const SDL_Event& ev) {
        if (ev.type == SDL_QUIT) quit_pending = true;
        if (ev.type == SDL_APP_DIDENTERFOREGROUND) focused = true;
        if (ev.type == SDL_WINDOWEVENT &&
            (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || ev.window.event == SDL_WINDOWEVENT_RESTORED))
            focused = true;
    }
    // Matches on the joystick's instance id, which stays with a pad while it is connected, whereas
    // device indexes shift as pads come and go. The emptied slot is reused by the next pad, and
    // the others keep their places.
    void remove_pad(SDL_JoystickID id) {
        for (auto*& slot : pads)
            if (slot && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot)) == id) {
                SDL_GameControllerClose(slot);
                slot = nullptr;
            }
    }
};

DesktopPlatform::DesktopPlatform(const DesktopOptions& o) : impl_(std::make_unique<Impl>()) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Stops SDL from turning touches into mouse events and the reverse. Otherwise one finger would
    // arrive twice, as itself and as the mouse pointer -1.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
    // A scale below 1 counts as 1, so a 400 by 240 view at scale 0 still opens at 400 by 240, and
    // at scale 3 at 1200 by 720.
    const int w = o.view_width * std::max(1, o.scale), h = o.view_height * std::max(1, o.scale);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl_->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl_->window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(impl_->window, o.view_width, o.view_height);
    impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                                                SDL_RENDERER_TARGETTEXTURE);
    // wait_for_frames reads this to choose its pacing: with it, presenting is left to set the
    // rhythm; without it, as with the software renderer below, the function sleeps until a frame
    // is due.
    impl_->vsync = impl_->renderer != nullptr;
    if (!impl_->renderer) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl_->renderer) throw std::runtime_error(std::string("cannot draw into the window: ") + SDL_GetError());
    impl_->canvas = std::make_unique<SdlCanvas>(impl_->renderer, true);

    // Muted, the game opens no sound device at all: the game's own sound switch works on the
    // master gain, and a gain the game did not set would leave the switch showing the wrong state.
    bool sound = false;
    if (!o.mute) {
        // The system's audio libraries print their own trail of errors when there is no sound
        // device; the player gets one line from us instead.
        const QuietStderr quiet;
        // The rate and layout the sounds are rendered in at build time, so none is converted at
        // start; the system's audio layer converts the mixed stream as it plays.
        sound = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(sound_rate, AUDIO_S16SYS, 1, 512) == 0;
    }
    // The QuietStderr object ended with the block above, so this line reaches the real stderr.
    if (!sound && !o.mute) std::fprintf(stderr, "no sound device (%s): the game plays silently\n", SDL_GetError());
    impl_->mixer_open = sound;
    impl_->audio = std::make_unique<MixerAudio>(sound);

    if (char* pref = SDL_GetPrefPath(o.organisation.c_str(), o.application.c_str())) {
#ifdef __EMSCRIPTEN__
        impl_->storage = web::make_storage(pref);
        web::storage_check(*impl_->storage);
#else
        impl_->storage = std::make_unique<IniStorage>(pref);
#endif
        SDL_free(pref);
    } else {
        std::fprintf(stderr, "no per-user data folder (%s): progress is kept for this session only\n", SDL_GetError());
        impl_->storage = std::make_unique<MemoryStorage>();
    }

    const std::string platform = SDL_GetPlatform();
    // A class of 0 or more from the options overrides detection, and a negative one asks for it.
    // Platforms not named here, Linux among them, get 7.
    if (o.device_class >= 0) impl_->device_class = o.device_class;
    else if (platform == "Android") impl_->device_class = 1;
    else if (platform == "iOS") impl_->device_class = 2;
    else if (platform == "Windows") impl_->device_class = 5;
    else if (platform == "Mac OS X") impl_->device_class = 6;
#ifdef __EMSCRIPTEN__
    else if (platform == "Emscripten") impl_->device_class = web::device_class();
#endif
    else impl_->device_class = 7;

    for (int i = 0; i < SDL_NumJoysticks(); ++i) impl_->add_pad(i);
    // Taken last, so the time spent opening the window and the sound device does not count as game
    // time in the first wait_for_frames.
    impl_->last = SDL_GetPerformanceCounter();
}

// The order matters: sounds go before the mixer closes, the canvas before its renderer, the
// renderer before its window, and SDL itself last.
DesktopPlatform::~DesktopPlatform() {
    for (auto* p : impl_->pads)
        if (p) SDL_GameControllerClose(p);
    impl_->audio.reset();
    impl_->canvas.reset();
    if (impl_->mixer_open) Mix_CloseAudio();
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SDL_Quit();
}

Canvas& DesktopPlatform::canvas() { return *impl_->canvas; }
Audio& DesktopPlatform::audio() { return *impl_->audio; }
Storage& DesktopPlatform::storage() { return *impl_->storage; }
Browser& DesktopPlatform::browser() { return impl_->browser; }
Ads& DesktopPlatform::ads() { return impl_->ads; }
std::optional<Image> DesktopPlatform::load_image(const std::string& path, std::string& error) { return load_png(path, error); }
int DesktopPlatform::device_class() const { return impl_->device_class; }

// In the renderer's pixels, as the frame is letterboxed into them (see present).
int DesktopPlatform::window_width() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(impl_->renderer, &w, &h) != 0) SDL_GetWindowSize(impl_->window, &w, &h);
    return w;
}

int DesktopPlatform::window_height() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(impl_->renderer, &w, &h) != 0) SDL_GetWindowSize(impl_->window, &w, &h);
    return h;
}

bool DesktopPlatform::focused() const { return impl_->focused; }

// On the desktop this blocks in SDL_WaitEvent, so a game in the background uses next to no
// processor time. A browser page must not block, so there it drains the queue and returns, and run
// calls it again at the next frame.
void DesktopPlatform::idle_until_focused() {
    SDL_Event ev;
#ifdef __EMSCRIPTEN__
    while (!impl_->focused && !impl_->quit_pending && SDL_PollEvent(&ev)) impl_->note_window_event(ev);
    if (!impl_->focused) return;
#else
    while (!impl_->focused && !impl_->quit_pending && SDL_WaitEvent(&ev)) {
        impl_->note_window_event(ev);
        // No frames run while waiting, so a window that is uncovered has to be repainted from
        // here.
        if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED) present();
    }
#endif
    // Restarts the clock, or the pause would count as play: 0.21 seconds away would come back as
    // 12 frames to simulate at once.
    impl_->last = SDL_GetPerformanceCounter();
    impl_->carry = 0;
}

void DesktopPlatform::run(const std::function<void()>& frame, const std::function<bool()>& done) {
#ifdef __EMSCRIPTEN__
    // The frame callback is captured by value, so the lambda has its own copy and does not depend
    // on the reference passed to run.
    web::run_frames(
        [this, frame] {
            if (!impl_->focused) idle_until_focused();
            if (impl_->focused) frame();
        },
        done);
#else
    while (!done()) frame();
#endif
}

// Works in two passes: the event loop collects short presses and changes of state, then the
// devices are read for what is held now. The second pass must follow the first, because SDL
// updates its key and mouse state while it gathers events.
RawInput DesktopPlatform::poll_input() {
    RawInput in;
    in.quit = impl_->quit_pending;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT: in.quit = true; break;
        case SDL_KEYDOWN:
            if (ev.key.keysym.scancode == SDL_SCANCODE_RETURN && (ev.key.keysym.mod & KMOD_ALT)) {
                if (!ev.key.repeat) {
#ifdef __EMSCRIPTEN__
                    web::toggle_fullscreen();  // the page's, as its button does
#else
                    const bool full = SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                    SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
#endif
                }
                impl_->enter_swallowed = true;  // Alt+Enter is not the game's enter
            } else if (!ev.key.repeat) {
                const int k = key_code(ev.key.keysym.scancode);
                if (k >= 0) impl_->keys_down_seen.set(static_cast<size_t>(k));
            }
            break;
        case SDL_KEYUP:
            if (ev.key.keysym.scancode == SDL_SCANCODE_RETURN) impl_->enter_swallowed = false;
            break;
        case SDL_CONTROLLERBUTTONDOWN: {
            // Button events name a pad by instance id, so the slot is found by comparing ids. A
            // button without a code ends the loop before it starts.
            const int code = pad_code(ev.cbutton.button);
            for (int slot = 0; slot < pad::slots && code >= 0; ++slot)
                if (SDL_GameController* c = impl_->pads[static_cast<size_t>(slot)];
                    c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == ev.cbutton.which)
                    impl_->pad_down_seen[static_cast<size_t>(slot)].set(static_cast<size_t>(code - pad::first));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // The mouse is pointer -1. Its presses are scaled to the renderer's pixels before they
            // are stored, so double taps are measured in the same units for mouse and touch.
            if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) {
                RawInput::Pointer p{-1, ev.button.x, ev.button.y};
                impl_->to_drawable(p.x, p.y);
                impl_->pointers_down_seen.push_back(p);
                if (impl_->taps.press(ev.button.timestamp, p.x, p.y)) impl_->double_tapped.push_back(-1);
            }
            break;
        // SDL fills the same field differently in these two events: a device index when a pad is
        // added, an instance id when it is removed.
        case SDL_CONTROLLERDEVICEADDED: impl_->add_pad(ev.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: impl_->remove_pad(ev.cdevice.which); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION: {
            RawInput::Pointer p;
            // The mask keeps the id within a non-negative int, so a finger can never be taken for
            // the mouse's -1.
            p.id = static_cast<int>(ev.tfinger.fingerId & 0x3FFFFFFF);
            // SDL gives finger positions as fractions of the window, so multiplying by the size in
            // renderer pixels is enough: 0.25 across an output of 1600 is 400.
            p.x = static_cast<int>(ev.tfinger.x * window_width());
            p.y = static_cast<int>(ev.tfinger.y * window_height());
            impl_->fingers[ev.tfinger.fingerId] = p;
            if (ev.type == SDL_FINGERDOWN) {
                impl_->pointers_down_seen.push_back(p);
                if (impl_->taps.press(ev.tfinger.timestamp, p.x, p.y)) impl_->double_tapped.push_back(p.id);
            }
            break;
        }
        case SDL_FINGERUP: impl_->fingers.erase(ev.tfinger.fingerId); break;
        case SDL_WINDOWEVENT:
            // focus_lost stays set in this result even if focus returns within the same poll, so
            // the game learns of a short loss too.
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                in.focus_lost = true;
                impl_->focused = false;
            }
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) impl_->focused = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            in.focus_lost = true;
            impl_->focused = false;
            break;
        case SDL_APP_DIDENTERFOREGROUND: impl_->focused = true; break;
        default: break;
        }
    }
    int n = 0;
    const Uint8* ks = SDL_GetKeyboardState(&n);
    for (int sc = 0; sc < n; ++sc)
        if (ks[sc]) {
            const int k = key_code(static_cast<SDL_Scancode>(sc));
            if (k >= 0) in.keys.set(static_cast<size_t>(k));
        }
#ifdef __EMSCRIPTEN__
    // The browser's back gesture is the page's Escape.
    if (web::take_back_presses() > 0) impl_->keys_down_seen.set(key::escape);
#endif
    // A key down event counts even if the key is up again by now; Alt+Enter's enter never does.
    in.keys |= impl_->keys_down_seen;
    impl_->keys_down_seen.reset();
    // Comes after both sources are merged, since enter may be in either the held keys or the
    // presses seen.
    if (impl_->enter_swallowed) in.keys.reset(key::enter);

    for (int slot = 0; slot < pad::slots; ++slot) {
        SDL_GameController* c = impl_->pads[static_cast<size_t>(slot)];
        // An empty slot or a detached pad leaves its entry as RawInput made it, without the
        // connected mark.
        if (!c || !SDL_GameControllerGetAttached(c)) continue;
        auto& p = in.pads[static_cast<size_t>(slot)];
        p.connected = true;
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            const int code = pad_code(b);
            if (code >= 0 && SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)))
                p.held.set(static_cast<size_t>(code - pad::first));
        }
        // The left stick and the triggers act as buttons too.
        constexpr int dead = 16000;
        // Axes run from -32768 to 32767, so a direction counts from about half way; a negative y
        // is up. Two axes past the limit together give a diagonal.
        const int ax = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        const int ay = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
        if (ax < -dead) p.held.set(pad::dpad_left - pad::first);
        if (ax > dead) p.held.set(pad::dpad_right - pad::first);
        if (ay < -dead) p.held.set(pad::dpad_up - pad::first);
        if (ay > dead) p.held.set(pad::dpad_down - pad::first);
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > dead) p.held.set(pad::trigger_left - pad::first);
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > dead) p.held.set(pad::trigger_right - pad::first);
        p.held |= impl_->pad_down_seen[static_cast<size_t>(slot)];
    }
    // Clears every slot, also those skipped above, so a press seen on a pad that has since gone
    // cannot show up later.
    for (auto& seen : impl_->pad_down_seen) seen.reset();

    int mx = 0, my = 0;
    if (SDL_GetMouseState(&mx, &my) & SDL_BUTTON_LMASK) {
        impl_->to_drawable(mx, my);
        in.pointers.push_back({-1, mx, my});
    }
    for (const auto& [id, p] : impl_->fingers) in.pointers.push_back(p);
    // A pointer that went down and up again since the last poll: held for this one frame where it
    // went down.
    for (const auto& p : impl_->pointers_down_seen)
        if (std::none_of(in.pointers.begin(), in.pointers.end(), [&](const RawInput::Pointer& q) { return q.id == p.id; }))
            in.pointers.push_back(p);
    impl_->pointers_down_seen.clear();
    for (auto& p : in.pointers)
        p.double_tap = std::find(impl_->double_tapped.begin(), impl_->double_tapped.end(), p.id) != impl_->double_tapped.end();
    // Cleared after marking, so a double tap is flagged in the one poll that follows the press and
    // not for as long as the pointer is held.
    impl_->double_tapped.clear();
    return in;
}

void DesktopPlatform::set_double_tap_detection(bool on) { impl_->taps.set_on(on); }

void DesktopPlatform::set_drawing_surface(bool on) {
#ifdef __EMSCRIPTEN__
    // The page scales the canvas itself and keeps it crisp only for a picture drawn at the view's
    // size, so in a browser every frame is drawn through the view-sized surface.
    (void)on;
#else
    impl_->canvas->set_surface(on);
#endif
}

void DesktopPlatform::present() {
    SDL_Renderer* r = impl_->renderer;
    if (impl_->canvas->direct()) {
        // The frame is in the window already. A window's old frame cannot be shown again, so with
        // no new one this only gives the time back.
        if (impl_->canvas->take_new_frame()) SDL_RenderPresent(r);
        else SDL_Delay(1);
        return;
    }
    // Draws to the window itself from here on: black first, which leaves the bars around the
    // fitted picture black, then the canvas's surface scaled into the middle. Without a surface or
    // a view size the window is just black.
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    const int vw = impl_->canvas->view_width(), vh = impl_->canvas->view_height();
    if (impl_->canvas->target() && vw > 0 && vh > 0) {
        const Letterbox lb = Letterbox::fit(ow, oh, vw, vh);
        const SDL_Rect dst{lb.offset_x, lb.offset_y, static_cast<int>(vw * lb.scale), static_cast<int>(vh * lb.scale)};
        SDL_RenderCopy(r, impl_->canvas->target(), nullptr, &dst);
    }
    SDL_RenderPresent(r);
}

// Returns how many 60 Hz steps to simulate now and keeps the remainder for the next call. At 144
// Hz, calls about 0.0069 seconds apart return 0, 0 and then 1, with some 0.004 seconds carried on.
int DesktopPlatform::wait_for_frames() {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double period = 1.0 / 60.0;
    for (;;) {
        const Uint64 now = SDL_GetPerformanceCounter();
        double elapsed = static_cast<double>(now - impl_->last) / freq;
        impl_->last = now;
        // A 60 Hz display delivers frames a hair early or late; snapping those to exactly one
        // period keeps one simulated frame per shown frame instead of an occasional double.
        if (std::abs(elapsed - period) < 0.0008) elapsed = period;
        impl_->carry += elapsed;
        if (impl_->carry > 0.25) impl_->carry = period;  // after a stall, do not race to catch up
        const int n = static_cast<int>(impl_->carry / period);
        if (n > 0) {
            impl_->carry -= n * period;
            return n;
        }
        if (impl_->vsync) return 0;  // a faster display: show the same frame again
        // Sleeps about a millisecond short of the due time, because a sleep may overrun; the loop
        // then measures again. With 5 ms carried the wait is 10 ms, from 16.67 - 5 - 1.
        SDL_Delay(static_cast<Uint32>(std::max(0.0, (period - impl_->carry) * 1000 - 1)));
    }
}

// --- headless ------------------------------------------------------------------------------------

struct HeadlessPlatform::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlCanvas> canvas;
};

HeadlessPlatform::HeadlessPlatform(const HeadlessOptions& options) : options_(options), impl_(std::make_unique<Impl>()) {
    // The small surface is there to give the software renderer something to stand on; pixel reads
    // the canvas's own target.
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    impl_->renderer = impl_->surface ? SDL_CreateSoftwareRenderer(impl_->surface) : nullptr;
    if (!impl_->renderer) throw std::runtime_error(std::string("cannot draw off screen: ") + SDL_GetError());
    impl_->canvas = std::make_unique<SdlCanvas>(impl_->renderer, true);
    audio_.keep_calls = options_.keep_sound_calls;
    if (options_.storage_folder.empty()) storage_ = std::make_unique<MemoryStorage>();
    else storage_ = std::make_unique<IniStorage>(options_.storage_folder);
}

// The renderer draws into the surface, so the surface is freed last, after the canvas and the
// renderer.
HeadlessPlatform::~HeadlessPlatform() {
    impl_->canvas.reset();
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    if (impl_->surface) SDL_FreeSurface(impl_->surface);
}

Canvas& HeadlessPlatform::canvas() { return *impl_->canvas; }

// Returns a copy of next_input, which stays in place: the same input is reported at each poll
// until it is changed. Double taps are worked out here, so a value set in next_input is
// overwritten.
RawInput HeadlessPlatform::poll_input() {
    constexpr long long frame_ms = 1000 / 60;
    RawInput in = next_input;
    // Time is counted in polls and not by a clock, 16 ms each by whole division, so a run gives
    // the same double taps however fast it goes: the third poll is at 32 ms.
    const long long now = polls_++ * frame_ms;
    for (auto& p : in.pointers) {
        const bool was_down = std::any_of(last_polled_.pointers.begin(), last_polled_.pointers.end(),
                                          [&](const RawInput::Pointer& q) { return q.id == p.id; });
        // Only a pointer whose id was absent from the previous poll counts as a press. For a held
        // one the short circuit skips press, so holding does not register as tapping.
        p.double_tap = !was_down && taps_.press(now, p.x, p.y);
    }
    last_polled_ = in;
    return in;
}

void HeadlessPlatform::set_drawing(bool on) { impl_->canvas->set_drawing(on); }

std::optional<Image> HeadlessPlatform::load_image(const std::string& path, std::string& error) { return load_png(path, error); }

Color HeadlessPlatform::pixel(int x, int y) const {
    // Reading works on the current render target, so the canvas's is selected for the read and the
    // default one is put back afterwards.
    SDL_SetRenderTarget(impl_->renderer, impl_->canvas->target());
    Uint8 px[4] = {};
    const SDL_Rect r{x, y, 1, 1};
    // On a little-endian machine this format lies in memory as red, green, blue, alpha, so the
    // first three bytes are the colour in order. If the read fails, px keeps its zeros and the
    // result is black.
    SDL_RenderReadPixels(impl_->renderer, &r, SDL_PIXELFORMAT_ABGR8888, px, 4);
    SDL_SetRenderTarget(impl_->renderer, nullptr);
    return {px[0], px[1], px[2]};
}

} // namespace rt::sdl
