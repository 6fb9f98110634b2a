#include "web.hpp"

#include <emscripten.h>
#include <emscripten/stack.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "../scene_data.hpp"
#include "../services.hpp"

namespace rt::sdl::web {

namespace {

struct Loop {
    std::function<void()> frame;
    std::function<bool()> done;
};

// An error stops the loop with the message the native game stops with.
void run_one(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    try {
        if (!loop->done()) {
            loop->frame();
            return;
        }
    } catch (const SceneError& e) {
        std::fprintf(stderr, "cannot enter the scene:\n%s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    emscripten_cancel_main_loop();
    EM_ASM(Module.onGameStopped(););
}

// IniStorage whose every close is followed by writing the folder back to IndexedDB (the page
// queues the writes so that they never overlap).
class SyncedStorage : public Storage {
public:
    explicit SyncedStorage(const std::string& folder) : ini_(folder) {}
    bool open(const std::string& file_name) override { return ini_.open(file_name); }
    double read(const std::string& section, const std::string& key, double fallback) override {
        return ini_.read(section, key, fallback);
    }
    void write(const std::string& section, const std::string& key, double value) override { ini_.write(section, key, value); }
    void close() override {
        ini_.close();
        EM_ASM(Module.syncStorage(););
    }

private:
    IniStorage ini_;
};

} // namespace

// The caller's game stays on its stack, below main. Leaving for the page's event loop unwinds
// through main, and Emscripten's exception catching puts the stack pointer back to main's on the
// way, which would let the next calls overwrite that game: the page sets it back to here before
// anything else runs (web/pre.js).
void run_frames(std::function<void()> frame, std::function<bool()> done) {
    auto* loop = new Loop{std::move(frame), std::move(done)};  // lives as long as the page
    EM_ASM({ Module.frameLoopStack = $0; }, emscripten_stack_get_current());
    // 0: the page's animation frames (the display's rate) drive the loop; the platform's clock
    // turns them into 60 simulated frames a second, as on the desktop.
    emscripten_set_main_loop_arg(run_one, loop, 0, 1);
    std::abort();  // not reached: the call above leaves this function for good
}

std::unique_ptr<Storage> make_storage(const std::string& folder) { return std::make_unique<SyncedStorage>(folder); }

int device_class() {
    // 3: a handheld browser, whatever its system; 7: any other, as on a desktop.
    return EM_ASM_INT(return window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 1 : 0;) ? 3 : 7;
}

int take_back_presses() {
    return EM_ASM_INT({
        const n = Module.backPresses | 0;
        Module.backPresses = 0;
        return n;
    });
}

void toggle_fullscreen() { EM_ASM(Module.toggleFullscreen();); }

void open_in_new_tab(const std::string& url) {
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
}

void storage_check(Storage& storage) {
    const double value = EM_ASM_DOUBLE({
        const v = new URLSearchParams(location.search).get('storage-check');
        return !v || isNaN(Number(v)) ? NaN : Number(v);
    });
    if (std::isnan(value)) return;  // no check asked for
    storage.open("storage-check.ini");
    const double before = storage.read("check", "value", -1);
    storage.write("check", "value", value);
    storage.close();
    EM_ASM({ Module.storageCheckRead = $0; }, before);
}

} // namespace rt::sdl::web
