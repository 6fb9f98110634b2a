/*
 * Works out what was pressed or released by comparing each frame's input with the one before.
 * begin_frame has to run once per frame before the queries: it moves the current state to the
 * previous one, adds the keys whose on-screen rectangles lie under a pointer, and sorts new
 * pointers into presses and double taps. Letterbox turns window pixels into the view pixels those
 * rectangles use.
 */
#include "input.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rt {

// The smaller ratio lets the whole view fit, and from 1 upwards it is rounded down: 800x480 in
// 1920x1080 gives 2.25, so scale 2 and offsets 160 and 60.
Letterbox Letterbox::fit(int window_w, int window_h, int view_w, int view_h) {
    Letterbox lb;
    if (view_w <= 0 || view_h <= 0 || window_w <= 0 || window_h <= 0) return lb;
    const double fit = std::min(static_cast<double>(window_w) / view_w, static_cast<double>(window_h) / view_h);
    lb.scale = fit >= 1 ? std::floor(fit) : fit;
    lb.offset_x = static_cast<int>((window_w - view_w * lb.scale) / 2);
    lb.offset_y = static_cast<int>((window_h - view_h * lb.scale) / 2);
    lb.view_width = view_w;
    lb.view_height = view_h;
    return lb;
}

bool Letterbox::to_view(int wx, int wy, double& vx, double& vy) const {
    vx = (wx - offset_x) / scale;
    vy = (wy - offset_y) / scale;
    if (view_width <= 0 || view_height <= 0) return vx >= 0 && vy >= 0;
    return vx >= 0 && vy >= 0 && vx < view_width && vy < view_height;
}

void Input::begin_frame(const RawInput& raw, const Letterbox& view) {
    // Swapped, then copied over: both keep their pointer lists' room, so no frame allocates.
    std::swap(previous_, raw_);
    raw_ = raw;
    // Saved with the on-screen keys still in it, so a finger resting on one presses it in the
    // first frame only.
    previous_keys_ = keys_;
    keys_ = raw_.keys;
    taken_keys_.reset();
    for (auto& t : taken_pads_) t.reset();
    for (const auto& p : raw_.pointers) {
        double vx = 0, vy = 0;
        if (!view.to_view(p.x, p.y, vx, vy)) continue;
        const auto px = static_cast<long long>(std::floor(vx)), py = static_cast<long long>(std::floor(vy));
        for (const auto& vk : virtual_keys_)
            if (vk.rect.contains(px, py)) keys_.set(static_cast<size_t>(vk.key));
    }
    presses_.clear();
    double_taps_.clear();
    for (const auto& p : raw_.pointers) {
        // Matched by id, so a pointer that moves while down is no new press.
        const bool was_down = std::any_of(previous_.pointers.begin(), previous_.pointers.end(),
                                          [&](const RawInput::Pointer& q) { return q.id == p.id; });
        if (!was_down) (p.double_tap ? double_taps_ : presses_).push_back({p.x, p.y});
    }
}

void Input::keys_pressed(std::vector<int>& out) const {
    out.clear();
    const std::bitset<key::count> pressed = keys_ & ~previous_keys_ & ~taken_keys_;
    if (pressed.none()) return;
    for (int k = 0; k < key::count; ++k)
        if (pressed[static_cast<size_t>(k)]) out.push_back(k);
}

void Input::add_virtual_key(int k, IRect window_rect) {
    for (const auto& vk : virtual_keys_)
        if (vk.key == k && vk.rect.left == window_rect.left && vk.rect.top == window_rect.top &&
            vk.rect.right == window_rect.right && vk.rect.bottom == window_rect.bottom)
            return;
    virtual_keys_.push_back({k, window_rect});
}

} // namespace rt
