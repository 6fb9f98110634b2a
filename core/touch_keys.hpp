#pragma once
// On-screen keys, laid out on the 400 x 240 touch grid over the view. The level controller and the
// shooting hero each register their own; a key registered twice with the same rectangle counts once.
#include <span>

#include "../runtime/runtime.hpp"

namespace game {

// A rectangle of grid cells that stands in for a keyboard key while touched.
struct TouchKey {
    int key;
    int left, top, width, height;  // grid cells
};

// Registers the keys in view pixels, a cell being view width / 400 by view height / 240, so they
// lie exactly under the overlay drawn over the view whatever the window does.
void add_touch_keys(rt::Runtime& rt, std::span<const TouchKey> keys);

} // namespace game
