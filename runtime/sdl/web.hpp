#pragma once
// What the desktop platform does differently in a web browser (an Emscripten build only): the page
// owns the frame loop, the per-user folder lives in IndexedDB, the device class comes from the
// kind of pointer, the browser's back gesture stands for Escape, Alt+Enter is the page's
// fullscreen and web addresses open in a tab of their own. The page side of these is in
// web/shell.html and web/pre.js.
#include <functional>
#include <memory>
#include <string>

#include "../platform.hpp"

namespace rt::sdl::web {

// Runs `frame` on every animation frame of the page until `done` says so. Never returns: the
// caller's stack frame stays alive for as long as the page runs.
[[noreturn]] void run_frames(std::function<void()> frame, std::function<bool()> done);

// INI storage in `folder` (on IndexedDB) that is written back to the browser's database after
// every close.
std::unique_ptr<Storage> make_storage(const std::string& folder);

// A phone or tablet (a coarse pointer: the overlay's keys are to be touched) or a desktop.
int device_class();

// How often the browser's back gesture was made since the last call.
int take_back_presses();

// Switches the page in or out of fullscreen.
void toggle_fullscreen();

// Opens a web address in a new tab that cannot reach back into the game's page.
void open_in_new_tab(const std::string& url);

// The browser test's proof that the per-user folder survives a reload: with ?storage-check=N in
// the page's address this reads the number the previous page left, publishes it to the page, and
// stores N in its place. Does nothing without it.
void storage_check(Storage& storage);

} // namespace rt::sdl::web
