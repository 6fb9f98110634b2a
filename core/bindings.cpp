/*
 * Turns bindings into key and pad queries: the number from pick_pad goes to read_action and
 * take_action, where 4 (no pad) rules out the pad half and leaves the keyboard working.
 */
#include "bindings.hpp"

namespace game {

int pick_pad(const rt::Input& input) {
    int pad = 0;
    while (pad <= 3 && !input.pad_connected(pad)) ++pad;
    return pad;
}

bool read_action(const rt::Input& input, int pad, Binding b, Edge edge) {
    if (b.key >= 0) {
        const bool k = edge == Edge::held      ? input.key_held(b.key)
                       : edge == Edge::pressed ? input.key_pressed(b.key)
                                               : input.key_released(b.key);
        if (k) return true;
    }
    // Pad 4 ends here, before it can reach a pad query.
    if (b.pad_button < 0 || pad > 3) return false;
    return edge == Edge::held      ? input.pad_held(pad, b.pad_button)
           : edge == Edge::pressed ? input.pad_pressed(pad, b.pad_button)
                                   : input.pad_released(pad, b.pad_button);
}

void take_action(rt::Input& input, int pad, Binding b) {
    // Key and button are both taken, whichever one fired, so pressing the two together cannot act
    // twice.
    if (b.key >= 0) input.take_key(b.key);
    if (b.pad_button >= 0 && pad <= 3) input.take_pad_button(pad, b.pad_button);
}

} // namespace game
