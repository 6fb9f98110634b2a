#pragma once
// Every menu and display text is drawn twice: first in the shadow colour at its place, then in
// white one pixel left of and above it.
#include <string>

#include "../runtime/draw.hpp"

namespace game {

inline constexpr rt::Color text_shadow{41, 17, 23};

// (x, y) is the shadow's place, in view pixels.
inline void shadowed_text(rt::Draw& d, double x, double y, const std::string& s) {
    d.text_view(x, y, s, text_shadow);
    d.text_view(x - 1, y - 1, s, rt::white);
}

} // namespace game
