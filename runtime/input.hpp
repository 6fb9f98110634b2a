#pragma once
// The input of the current frame: keys, pads and pointers held, pressed (down this frame, up the
// last) and released. On-screen keys are rectangles of the view that act as keyboard keys while a
// pointer is down on them where the view is drawn in the window, whatever the window's size.
#include <array>
#include <bitset>
#include <vector>

#include "platform.hpp"

namespace rt {

// How a view of the given size sits in a window: nearest-neighbour scale (a whole number where it
// fits) and the letterbox offsets.
struct Letterbox {
    double scale = 1;
    int offset_x = 0, offset_y = 0;
    int view_width = 0, view_height = 0;  // 0: no view, window pixels are view pixels
    static Letterbox fit(int window_w, int window_h, int view_w, int view_h);
    // Window pixels to view pixels; false outside the drawn view.
    bool to_view(int wx, int wy, double& vx, double& vy) const;
};

class Input {
public:
    struct PointerPress {
        int x = 0, y = 0;  // window pixels
    };

    // Takes the platform's view of this frame; what was current becomes the previous frame. The
    // letterbox places the view in the window for the on-screen keys.
    void begin_frame(const RawInput& raw, const Letterbox& view = {});

    bool key_held(int k) const { return valid(k) && keys_[k] && !taken_keys_[k]; }
    bool key_pressed(int k) const { return valid(k) && keys_[k] && !previous_keys_[k] && !taken_keys_[k]; }
    bool key_released(int k) const { return valid(k) && !keys_[k] && previous_keys_[k]; }
    // The keys pressed in this frame, into `out` (kept by the caller, so no frame allocates).
    void keys_pressed(std::vector<int>& out) const;

    bool pad_connected(int slot) const { return slot >= 0 && slot < pad::slots && raw_.pads[slot].connected; }
    bool pad_held(int slot, int button) const { return pad_bit(raw_, slot, button) && !taken(slot, button); }
    bool pad_pressed(int slot, int button) const {
        return pad_bit(raw_, slot, button) && !pad_bit(previous_, slot, button) && !taken(slot, button);
    }
    bool pad_released(int slot, int button) const {
        return !pad_bit(raw_, slot, button) && pad_bit(previous_, slot, button);
    }

    // Pointers that went down in this frame, and every pointer that is down. A double tap (see
    // Platform::set_double_tap_detection) is down but no press.
    const std::vector<PointerPress>& pointer_presses() const { return presses_; }
    const std::vector<PointerPress>& double_taps() const { return double_taps_; }
    const std::vector<RawInput::Pointer>& pointers() const { return raw_.pointers; }

    // A rectangle in view pixels. Registering the same key with the same rectangle twice keeps one.
    void add_virtual_key(int k, IRect view_rect);
    void clear_virtual_keys() { virtual_keys_.clear(); }
    size_t virtual_key_count() const { return virtual_keys_.size(); }

    const RawInput& raw() const { return raw_; }

    // A press that one handler has acted on (a menu choice) is held and pressed for nobody else for
    // the rest of this frame; it is not pressed anew in the next one.
    void take_key(int k) {
        if (valid(k)) taken_keys_.set(static_cast<size_t>(k));
    }
    void take_pad_button(int slot, int button) {
        if (slot >= 0 && slot < pad::slots && button >= pad::first && button <= pad::last)
            taken_pads_[static_cast<size_t>(slot)].set(static_cast<size_t>(button - pad::first));
    }

private:
    static bool valid(int k) { return k >= 0 && k < key::count; }
    static bool pad_bit(const RawInput& r, int slot, int button) {
        if (slot < 0 || slot >= pad::slots || button < pad::first || button > pad::last) return false;
        return r.pads[slot].connected && r.pads[slot].held[button - pad::first];
    }

    bool taken(int slot, int button) const {
        return slot >= 0 && slot < pad::slots && button >= pad::first && button <= pad::last &&
               taken_pads_[static_cast<size_t>(slot)][static_cast<size_t>(button - pad::first)];
    }

    struct VirtualKey {
        int key;
        IRect rect;
    };
    RawInput raw_, previous_;
    std::bitset<key::count> keys_, previous_keys_, taken_keys_;
    std::array<std::bitset<pad::button_count>, pad::slots> taken_pads_{};
    std::vector<VirtualKey> virtual_keys_;
    std::vector<PointerPress> presses_;
    std::vector<PointerPress> double_taps_;
};

} // namespace rt
