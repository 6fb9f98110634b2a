#pragma once
// The model every menu shares (the pause menu, the main menu): two lists, a cursor counted from 1
// and kept within 1..menusize, a flag naming the list on show, and a lock that a choice sets and
// that clears two frames later, so one press never chooses twice.
#include <string>
#include <vector>

#include "../runtime/entity.hpp"
#include "../runtime/trace.hpp"

namespace game {

struct MenuModel {
    static constexpr int wait_timer = 1;  // the owner's timer that clears the lock
    static constexpr int wait_frames = 2;

    std::vector<std::string> menu_main;
    std::vector<std::string> menu_options;
    double submenu = 0;  // 0: menu_main is on show, 1: menu_options
    double selector = 1;
    double menusize = 0;
    double optionssize = 0;
    double wait = 0;     // 1: choices are locked

    void set_lists(std::vector<std::string> main, std::vector<std::string> options) {
        menu_main = std::move(main);
        menu_options = std::move(options);
        optionssize = static_cast<double>(menu_options.size());
        show_main();
    }
    // The cursor moves by one and stops at either end.
    void cursor_up() {
        if (selector > 1) --selector;
    }
    void cursor_down() {
        if (selector < menusize) ++selector;
    }
    // One row per press, up then down, stopping at either end; returns the presses, each of which
    // the menu answers with a beep, even where the cursor cannot move.
    int steer(bool up, bool down) {
        if (up) cursor_up();
        if (down) cursor_down();
        return static_cast<int>(up) + static_cast<int>(down);
    }
    void show_main() {
        submenu = 0;
        selector = 1;
        menusize = static_cast<double>(menu_main.size());
    }
    void show_options() {
        submenu = 1;
        selector = 1;
        menusize = optionssize;
    }
    // Row i (from 1) of the list on show.
    const std::string& row(int i) const {
        const auto& list = submenu == 0 ? menu_main : menu_options;
        return list.at(static_cast<size_t>(i - 1));
    }
    void lock(rt::Entity& owner) {
        wait = 1;
        owner.set_timer(wait_timer, wait_frames);
    }
    // The owner's timer handler passes its timers here.
    void on_timer(int id) {
        if (id == wait_timer) wait = 0;
    }
    void trace_menu(rt::TraceWriter& out) const {
        out.field("submenu", submenu);
        out.field("selector", selector);
        out.field("wait", wait);
    }
};

} // namespace game
