#include "input.hpp"

#include <algorithm>

namespace rt {

void Input::begin_frame(const RawInput& raw) {
    previous_ = std::move(raw_);
    raw_ = raw;
    previous_keys_ = keys_;
    keys_ = raw_.keys;
    for (const auto& p : raw_.pointers)
        for (const auto& vk : virtual_keys_)
            if (vk.rect.contains(p.x, p.y)) keys_.set(static_cast<size_t>(vk.key));
    presses_.clear();
    for (const auto& p : raw_.pointers) {
        const bool was_down = std::any_of(previous_.pointers.begin(), previous_.pointers.end(),
                                          [&](const RawInput::Pointer& q) { return q.id == p.id; });
        if (!was_down) presses_.push_back({p.x, p.y});
    }
}

std::vector<int> Input::keys_pressed() const {
    std::vector<int> out;
    for (int k = 0; k < key::count; ++k)
        if (key_pressed(k)) out.push_back(k);
    return out;
}

void Input::add_virtual_key(int k, IRect window_rect) {
    for (const auto& vk : virtual_keys_)
        if (vk.key == k && vk.rect.left == window_rect.left && vk.rect.top == window_rect.top &&
            vk.rect.right == window_rect.right && vk.rect.bottom == window_rect.bottom)
            return;
    virtual_keys_.push_back({k, window_rect});
}

} // namespace rt
