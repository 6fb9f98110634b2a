#include "wipes.hpp"

#include "../runtime/trace.hpp"

namespace game {

void RevealWipe::on_create() {
    rectstart = runtime().view().width + overhang;
}

void Wipe::on_draw() {
    auto& d = runtime().draw();
    const double h = d.view_height();
    // The band lies between the fixed side and the edge, whichever side of it the fixed side is.
    d.rect_view(reveals() ? rectend : rectstart, 0, reveals() ? rectstart : rectend, h, rt::black);
    const rt::SpriteId edge = runtime().sprites().find(reveals() ? "spr_transition2" : "spr_transition");
    for (int y = 0; y <= h; y += edge_step) d.sprite_view(edge, 0, rectend, y);
    rectend += spd;
    if (reveals() && rectend >= d.view_width()) destroy();
}

void Wipe::trace(rt::TraceWriter& out) const {
    out.field("rectstart", rectstart);
    out.field("rectend", rectend);
}

} // namespace game
