#pragma once
// The input bindings of the whole game. An action is true when its keyboard key (or the on-screen
// key standing in for it) does it; failing that, when the button of the pad in use does it.
#include "../runtime/input.hpp"

namespace game {

// The pad in use: the first of pads 0 to 3 that is connected, or 4 when none is. Every handler
// that reads pad buttons picks it anew each frame.
int pick_pad(const rt::Input& input);

enum class Edge { held, pressed, released };

struct Binding {
    int key;         // keyboard key, or -1 for none
    int pad_button;  // pad button, or -1 for none
};

// Reads one action: the keyboard first, the pad in use only where the key is not doing it.
bool read_action(const rt::Input& input, int pad, Binding b, Edge edge);

// The action's press was acted on: nobody else sees it in this frame.
void take_action(rt::Input& input, int pad, Binding b);

// Every action of the game and its keys.
namespace bind {
inline constexpr Binding run_right{rt::key::right, rt::pad::dpad_right};
inline constexpr Binding run_left{rt::key::left, rt::pad::dpad_left};
inline constexpr Binding jump{rt::key::space, rt::pad::face1};  // pressed: jump; released: cut the jump
inline constexpr Binding fire{rt::key::z, rt::pad::face3};      // pressed: shot; held: charge; released: charged shot
inline constexpr Binding pause{rt::key::enter, rt::pad::start};
inline constexpr Binding pause_up{rt::key::left, rt::pad::dpad_up};
inline constexpr Binding pause_down{rt::key::right, rt::pad::dpad_down};
inline constexpr Binding pause_choose{rt::key::space, rt::pad::face1};
// Beyond the design, for comfort: escape pauses like enter, up and down move the cursor too.
inline constexpr Binding pause_escape{rt::key::escape, -1};
inline constexpr Binding pause_up_arrow{rt::key::up, -1};
inline constexpr Binding pause_down_arrow{rt::key::down, -1};
inline constexpr Binding restart_scene{rt::key::f12, -1};
inline constexpr Binding restart_game{rt::key::f11, -1};
inline constexpr Binding menu_up{rt::key::up, rt::pad::dpad_up};
inline constexpr Binding menu_down{rt::key::down, rt::pad::dpad_down};
inline constexpr Binding menu_choose{rt::key::space, rt::pad::face1};
inline constexpr Binding menu_choose_enter{rt::key::enter, -1};
inline constexpr Binding end_game{rt::key::backspace, -1};
// Beyond the design, for desktop players: the level-select pages are walked with the arrows or
// the d-pad, and space, enter or face button 1 presses the highlighted control.
inline constexpr Binding page_left{rt::key::left, rt::pad::dpad_left};
inline constexpr Binding page_right{rt::key::right, rt::pad::dpad_right};
inline constexpr Binding page_up{rt::key::up, rt::pad::dpad_up};
inline constexpr Binding page_down{rt::key::down, rt::pad::dpad_down};
inline constexpr Binding page_press{rt::key::space, rt::pad::face1};
inline constexpr Binding page_press_enter{rt::key::enter, -1};
} // namespace bind

} // namespace game
