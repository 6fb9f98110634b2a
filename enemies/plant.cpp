#include "plant.hpp"

#include "../core/depth.hpp"
#include "../runtime/trace.hpp"

namespace game {

namespace {

// `stonoga`, the plant's cycle. A pipe is two tiles tall (its mouth and one length of shaft), 64
// px at the low scale and 192 at the high one; at 1 px a frame the plant rises exactly that far,
// so that it stands clear of the mouth at the top and is hidden at the bottom, and it sinks for as
// many frames, so that it comes back to where it started. At the top it shows itself for 50
// frames. At the bottom it waits 100 frames: the slowest hero (1.3 px a frame) walks across the
// top of a low-scale pipe, 64 px plus its own 20, in about 65, and a jump over it lasts about 47;
// the high-scale heroes cross their pipe in under 40.
constexpr int pipe_height_low = 64, pipe_height_hd = 192;  // pixels
constexpr int top_wait = 50, bottom_wait = 100;            // frames

void rise(rt::Entity& e) {
    e.hspeed = 0;
    e.vspeed = -Plant::speed;
}
void sink(rt::Entity& e) {
    e.hspeed = 0;
    e.vspeed = Plant::speed;
}
void stop(rt::Entity& e) { e.hspeed = e.vspeed = 0; }

// The five moments; the last one only closes the wait at the bottom, after which the cycle starts
// again with the rise.
rt::Timeline stonoga(bool hd) {
    const Plant::Cycle c = Plant::cycle(hd);
    return {{{c.rise, rise}, {c.stop_at_top, stop}, {c.sink, sink}, {c.stop_at_bottom, stop}, {c.last, stop}}};
}

const rt::Timeline& stonoga_at(bool hd) {
    static const rt::Timeline low = stonoga(false), high = stonoga(true);
    return hd ? high : low;
}

} // namespace

Plant::Cycle Plant::cycle(bool hd) {
    const int legs = hd ? pipe_height_hd : pipe_height_low;
    // A moment runs before the frame's motion: the plant moves in the frames from a start up to
    // the frame before the next stop, and rests in the stop's frame and those after it.
    return {.rise = 0,
            .stop_at_top = legs,
            .sink = legs + top_wait,
            .stop_at_bottom = 2 * legs + top_wait,
            .last = 2 * legs + top_wait + bottom_wait - 1};
}

void Plant::on_create() {
    const bool hd = gs().hdgraphics == 1;
    // 1. Its own copy of the cycle, from the rise, at once
    start_timeline(&stonoga_at(hd), true);
    // 2.
    death = 0;
    hp = 1;
    set_sprite(image_name(settings_->sprite, hd));
    spritedead = sprite();
    // 3.
    image_speed = animation_speed;
    depth = depth::plant;
}

void Plant::on_step() {
    if (death == 1) {
        runtime().spawn(x, y, ids().npc_death)->set_sprite(spritedead);
        destroy();
    }
}

void Plant::on_touch(rt::Entity&, rt::TypeId) { death = 1; }

void Plant::trace(rt::TraceWriter& out) const {
    out.field("hp", hp);
    out.field("death", death);
}

} // namespace game
