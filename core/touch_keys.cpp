/*
 * Scales grid rectangles to view-pixel edges and registers each as a virtual key.
 */
#include "touch_keys.hpp"

#include <cmath>

namespace game {

void add_touch_keys(rt::Runtime& rt, std::span<const TouchKey> keys) {
    const double cell_w = rt.view().width / 400.0, cell_h = rt.view().height / 240.0;
    // Edges are floored, not widths, so adjoining keys share an edge even where a cell is
    // fractional.
    auto px = [](double v) { return static_cast<long long>(std::floor(v)); };
    for (const TouchKey& k : keys)
        rt.input().add_virtual_key(k.key, {px(k.left * cell_w), px(k.top * cell_h), px((k.left + k.width) * cell_w),
                                           px((k.top + k.height) * cell_h)});
}

} // namespace game
