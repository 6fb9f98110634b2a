#pragma once
// Every menu and display text is drawn twice: first in the shadow colour at its place, then in
// white one pixel left of and above it.
#include <cmath>
#include <cstdio>
#include <string>

#include "../runtime/draw.hpp"

namespace game {

inline constexpr rt::Color text_shadow{41, 17, 23};

// A label and a whole number ("lives:3"), formatted again only when the number changes, so a
// display drawn every frame builds no strings.
class NumberText {
public:
    explicit NumberText(std::string label) : label_(std::move(label)) {}
    const std::string& operator()(double value) {
        const double whole = std::trunc(value);
        if (!valid_ || whole != value_) {
            char digits[32];
            std::snprintf(digits, sizeof digits, "%.0f", whole);
            text_ = label_;
            text_ += digits;
            value_ = whole;
            valid_ = true;
        }
        return text_;
    }

private:
    std::string label_, text_;
    double value_ = 0;
    bool valid_ = false;
};

// (x, y) is the shadow's place, in view pixels.
inline void shadowed_text(rt::Draw& d, double x, double y, const std::string& s) {
    d.text_view(x, y, s, text_shadow);
    d.text_view(x - 1, y - 1, s, rt::white);
}

// The same in scene pixels, drawn in the caller's depth order (menus that stand in their scene).
inline void shadowed_scene_text(rt::Draw& d, double x, double y, const std::string& s) {
    d.text(x, y, s, text_shadow);
    d.text(x - 1, y - 1, s, rt::white);
}

} // namespace game
